// The chart page of one flight: a title block and stacked charts over one time axis, with
// one cursor and one zoom for all of them.
(() => {
  const data = pages.readJson('flight-data');
  const units = data.units || {};
  const engineUnit = '°' + (units.engine || 'F');
  const oatUnit = '°' + (units.oat || 'F');
  const fuelUnit = units.fuel_flow || 'GPH';
  const fuelAmount = fuelUnit === 'GPH' ? 'gal' : fuelUnit.replace(/PH$/, '');

  const CYLINDERS = [1, 2, 3, 4, 5, 6, 7, 8, 9];
  // Each chart: its columns' base names, and those drawn against a second axis on the right.
  const GROUPS = [
    {id: 'egt', title: 'EGT', unit: engineUnit, bases: CYLINDERS.map((n) => 'E' + n), split: true},
    {id: 'cht', title: 'CHT', unit: engineUnit, bases: CYLINDERS.map((n) => 'C' + n), split: true},
    {id: 'temps', title: 'Other temperatures', unit: engineUnit,
      bases: ['OIL', 'T1', 'T2', 'CDT', 'IAT', 'OAT'], right: ['OAT'], rightUnit: 'OAT ' + oatUnit},
    {id: 'fuel', title: 'Fuel flow and fuel used', unit: fuelUnit, bases: ['FF', 'USD'],
      right: ['USD'], rightUnit: fuelAmount + ' used'},
    {id: 'engine', title: 'RPM, MAP and HP', unit: 'RPM', bases: ['RPM', 'MAP', 'HP'],
      right: ['MAP', 'HP'], rightUnit: 'MAP inHg, HP %'},
    {id: 'bat', title: 'Battery', unit: 'V', bases: ['BAT']},
    {id: 'dif', title: 'DIF and CLD', unit: engineUnit, bases: ['DIF', 'CLD'], right: ['CLD'],
      rightUnit: 'CLD ' + engineUnit + '/min'},
  ];
  const UNITS = {OAT: oatUnit, FF: fuelUnit, USD: fuelAmount, MAP: 'inHg', HP: '%',
    BAT: 'V', CLD: engineUnit + '/min'};
  const COLOURS = {OIL: '#b8860b', T1: '#6a3d9a', T2: '#b15928', CDT: '#e31a1c', IAT: '#33a02c',
    OAT: '#1f78b4', FF: '#2ca02c', USD: '#555555', RPM: '#1f4e9c', MAP: '#9467bd',
    HP: '#ff7f0e', BAT: '#d62728', DIF: '#8c2d04', CLD: '#17becf'};
  const AXIS_SIZE = 64;
  const NO_CYLINDER = -32768;  // DIF when no cylinder was available: shown as a gap

  const startOfDay = pages.secondsOfDay(data.start);
  const xs = data.time.map((t) => startOfDay + t);
  const localClock = pages.flightClock(data);
  const columns = data.columns.map((name, index) => ({name, index, ...pages.splitColumn(name)}));
  const marksX = (data.marks || []).map((row) => xs[row]).filter((x) => x !== undefined);

  // What the legend shows for a value: the CSV's own text.
  function shown(column, value) {
    if (value == null || (column.base === 'DIF' && value === NO_CYLINDER)) return 'NA';
    return String(value);
  }

  function drawn(column) {
    const values = data.values[column.index];
    return column.base === 'DIF' ? values.map((v) => (v === NO_CYLINDER ? null : v)) : values;
  }

  function colour(column) {
    const cylinder = /^[EC]([1-9])$/.exec(column.base);
    return cylinder ? pages.CYLINDER_COLOURS[cylinder[1] - 1] : COLOURS[column.base] || '#000';
  }

  // Axis labels: HH:MM, with seconds when the ticks are closer than a minute, and the date
  // under the first tick of each new day.
  function timeLabels(u, splits, axisIndex, space, increment) {
    return splits.map((x, i) => {
      const label = pages.clock(localClock(x), increment < 60);
      const day = Math.floor(localClock(x) / 86400);
      const prevDay = i > 0 ? Math.floor(localClock(splits[i - 1]) / 86400) : 0;
      return day > 0 && day !== prevDay ? label + '\n' + pages.addDays(data.date, day) : label;
    });
  }

  function drawMarks(u) {
    if (marksX.length === 0) return;
    const ctx = u.ctx;
    const ratio = u.pxRatio;
    const {top, height} = u.bbox;
    const bottom = top + height;
    ctx.save();
    ctx.strokeStyle = 'rgba(0, 0, 0, 0.3)';
    ctx.fillStyle = '#000';
    ctx.lineWidth = ratio;
    ctx.setLineDash([3 * ratio, 3 * ratio]);
    for (const x of marksX) {
      if (x < u.scales.x.min || x > u.scales.x.max) continue;
      const px = Math.round(u.valToPos(x, 'x', true));
      ctx.beginPath();
      ctx.moveTo(px, top);
      ctx.lineTo(px, bottom);
      ctx.stroke();
      ctx.beginPath();
      ctx.moveTo(px, bottom - 8 * ratio);
      ctx.lineTo(px - 5 * ratio, bottom);
      ctx.lineTo(px + 5 * ratio, bottom);
      ctx.fill();
    }
    ctx.restore();
  }

  function seriesOf(group, chartColumns) {
    const mixedUnits = Boolean(group.right);
    return chartColumns.map((column) => ({
      label: mixedUnits && UNITS[column.base] ? column.name + ' ' + UNITS[column.base] : column.name,
      stroke: colour(column),
      width: 1.5,
      dash: column.engine === 'R' ? [6, 3] : undefined,
      scale: group.right && group.right.includes(column.base) ? 'right' : 'y',
      spanGaps: false,
      points: {show: data.time.length <= 60, size: 5},
      value: (u, v, seriesIndex, row) => (row == null ? '' : shown(column, data.values[column.index][row])),
    }));
  }

  function options(group, chartColumns, width, sync) {
    const series = seriesOf(group, chartColumns);
    const hasRight = series.some((s) => s.scale === 'right');
    const axes = [
      {values: timeLabels, incrs: [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600,
        7200, 10800, 21600, 43200, 86400], space: 60},
      {scale: 'y', label: group.unit, size: AXIS_SIZE, labelSize: 18},
    ];
    if (hasRight) {
      axes.push({scale: 'right', side: 1, label: group.rightUnit, size: AXIS_SIZE, labelSize: 18,
        grid: {show: false}});
    }
    return {
      width,
      height: group.split ? 260 : 190,
      padding: [12, hasRight ? 0 : AXIS_SIZE + 18, 0, 0],
      scales: {x: {time: false, range: pages.exactRange(data.interval_s || 1)}},
      series: [{label: 'Time', value: (u, x) => (x == null ? '' : pages.clock(localClock(x)))},
        ...series],
      axes,
      cursor: {sync: {key: sync.key, setSeries: false}, drag: {x: true, y: false}},
      legend: {live: true},
      hooks: {setScale: [sync.zoom], draw: [drawMarks]},
    };
  }

  function titleBlock() {
    const header = document.getElementById('title');
    const aircraft = data.aircraft ? ' · ' + data.aircraft : '';
    header.append(pages.element('h1', {}, 'Flight ' + data.flight + aircraft));
    document.title = 'Flight ' + data.flight + aircraft + ' · ' + data.date;
    const instrument = data.model != null ?
      'EDM-' + data.model + (data.firmware != null ? ', firmware ' + data.firmware : '') : '';
    const unitText = ['engine ' + engineUnit, 'OAT ' + oatUnit]
        .concat(units.fuel_flow ? ['fuel flow ' + fuelUnit] : []).join(', ');
    header.append(pages.factList([
      ['Date', data.date],
      ['Start', data.start + (data.utc_offset ? ' (UTC' + data.utc_offset + ')' : '')],
      ['Duration', pages.duration(data.duration_s)],
      ['Interval', data.interval_s + ' s'],
      ['Rows', data.rows != null ? data.rows : data.time.length],
      ['Instrument', instrument],
      ['Units', data.units ? unitText : ''],
    ], 'facts'));
    if (data.figures) header.append(figureList(data.figures));
    if (pages.isPageName(data.flights_page)) {
      const back = pages.element('p', {class: 'back'});
      back.append(pages.element('a', {href: data.flights_page}, 'All flights of this file'));
      header.append(back);
    }
  }

  function figureList(f) {
    const range = (low, high, unit) =>
      (low == null && high == null ? '' : (low ?? '?') + ' – ' + (high ?? '?') + ' ' + unit);
    const at = (value, where, unit) =>
      (value == null ? '' : value + ' ' + unit + (where ? ' (' + where + ')' : ''));
    const plain = (value, unit) => (value == null ? '' : value + ' ' + unit);
    return pages.factList([
      ['EGT max', at(f.EGT_max, f.EGT_max_at, engineUnit)],
      ['CHT max', at(f.CHT_max, f.CHT_max_at, engineUnit)],
      ['DIF max', plain(f.DIF_max, engineUnit)],
      ['Oil', range(f.OIL_min, f.OIL_max, engineUnit)],
      ['OAT', range(f.OAT_min, f.OAT_max, oatUnit)],
      ['Battery', range(f.BAT_min, f.BAT_max, 'V')],
      ['FF max', plain(f.FF_max, fuelUnit)],
      ['Fuel used', plain(f.fuel_used, fuelAmount)],
      ['RPM max', plain(f.RPM_max, '')],
      ['MAP max', plain(f.MAP_max, 'inHg')],
      ['Marks', f.marks],
      ['NA fields', f.na_fields],
    ], 'figures');
  }

  // The charts this flight has: one per group, and on the twin one per engine for EGT and CHT.
  function chartPlan() {
    const twin = columns.some((c) => c.engine !== '');
    const plan = [];
    for (const group of GROUPS) {
      const inGroup = columns.filter((c) => group.bases.includes(c.base));
      if (inGroup.length === 0) continue;
      if (twin && group.split) {
        const row = [];
        for (const [engine, side] of [['L', 'left'], ['R', 'right']]) {
          const mine = inGroup.filter((c) => c.engine === engine);
          if (mine.length) row.push({id: group.id + '-' + engine, group, columns: mine, side});
        }
        plan.push(row);
      } else {
        plan.push([{id: group.id, group, columns: inGroup}]);
      }
    }
    return plan;
  }

  function drawCharts() {
    const container = document.getElementById('charts');
    if (data.time.length === 0) {
      container.append(pages.element('p', {class: 'notice'}, 'This flight has no data rows.'));
      return;
    }
    const charts = [];
    const sync = {key: uPlot.sync('flight').key, zoom: pages.syncZoom(charts)};
    const plotData = (chartColumns) => [xs, ...chartColumns.map(drawn)];
    const placed = [];
    for (const row of chartPlan()) {
      const line = pages.element('div', {class: 'row'});
      container.append(line);
      for (const chart of row) {
        const section = pages.element('section', {class: 'chart', 'data-chart': chart.id});
        const side = chart.side ? ', ' + chart.side + ' engine' : '';
        const unit = chart.group.right ? '' : ' ' + chart.group.unit;
        section.append(pages.element('h2', {}, chart.group.title + unit + side));
        line.append(section);
        placed.push({chart, section, row: line, share: row.length});
      }
    }
    for (const {chart, section, row, share} of placed) {
      const width = Math.floor(row.clientWidth / share) - (share > 1 ? 8 : 0);
      const plot = new uPlot(options(chart.group, chart.columns, width, sync),
          plotData(chart.columns), section);
      charts.push(plot);
    }
    window.addEventListener('resize', () => {
      placed.forEach(({row, share}, i) => {
        const width = Math.floor(row.clientWidth / share) - (share > 1 ? 8 : 0);
        charts[i].setSize({width, height: charts[i].height});
      });
    });
  }

  titleBlock();
  if (data.thinned) {
    const notice = document.getElementById('thinned');
    notice.textContent = 'This flight has ' + (data.rows ?? 'more') + ' rows. To draw quickly, ' +
      'the charts show ' + data.time.length + ' of them: the first, lowest and highest values ' +
      'of each step.';
    notice.hidden = false;
  }
  drawCharts();
})();
