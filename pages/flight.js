// The chart page of one flight: a title block and stacked charts over one time axis, with
// one cursor and one zoom for all of them.
(() => {
  const data = PageDom.readJson('flight-data');
  const units = data.units || {};
  const clock = PageClock.flightClock(data);
  const xs = clock.xs;
  const marksX = (data.marks || []).map((row) => xs[row]).filter((x) => x !== undefined);
  const AXIS_SIZE = 58;
  const TIME_STEPS = [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800,
    21600, 43200, 86400, 172800, 604800];

  function drawMarks(u) {
    if (marksX.length === 0) return;
    const ctx = u.ctx;
    const ratio = u.pxRatio;
    const {top, height} = u.bbox;
    const bottom = top + height;
    ctx.save();
    ctx.strokeStyle = 'rgba(0, 0, 0, 0.35)';
    ctx.fillStyle = '#000';
    ctx.lineWidth = ratio;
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

  function options(chart, width, sync) {
    const series = chart.series.map((s) => ({
      label: s.label,
      stroke: s.colour,
      width: 1.5,
      dash: s.dash || undefined,
      scale: s.scale,
      spanGaps: false,
      points: {show: data.time.length <= 60, size: 5},
      value: (u, v, seriesIndex, row) => {
        if (row == null) return '';
        const value = data.values[s.index][row];
        return value == null ? 'NA' : s.unit ? value + ' ' + s.unit : String(value);
      },
    }));
    const scales = {x: {time: false, range: PageCharts.exactRange(data.interval_s || 1)}};
    const axes = [{values: (u, splits, i, space, increment) => clock.axisLabels(splits, increment),
      incrs: TIME_STEPS, space: 60}];
    for (const axis of chart.axes) {
      scales[axis.scale] = {range: (u, min, max) => PageScales.valueRange(min, max, axis.leastSpan)};
      axes.push({scale: axis.scale, side: axis.side, label: axis.label, size: AXIS_SIZE,
        labelSize: 18, grid: {show: axis.scale === 'y'},
        splits: (u, i, min, max) => PageScales.ticks(min, max)});
    }
    return {
      width,
      height: chart.height,
      // Room for a right axis on every chart, so that all plots line up under one cursor.
      padding: [12, chart.axes.length > 1 ? 0 : AXIS_SIZE + 18, 0, 0],
      scales,
      series: [{label: 'Time', value: (u, x) => (x == null ? '' : clock.legendText(x))}, ...series],
      axes,
      cursor: {sync: {key: sync.key, setSeries: false}, drag: {x: true, y: false}},
      legend: {live: true, markers: PageCharts.legendMarkers},
      hooks: {setScale: [sync.zoom], draw: [drawMarks]},
      plugins: [PageCharts.touchPlugin(() => [xs[0], xs[xs.length - 1]])],
    };
  }

  function titleBlock() {
    const header = document.getElementById('title');
    const aircraft = data.aircraft ? ' · ' + data.aircraft : '';
    header.append(PageDom.element('h1', {}, 'Flight ' + data.flight + aircraft));
    document.title = 'Flight ' + data.flight + aircraft + ' · ' + data.date;
    const unitTexts = PageFigures.unitTexts(units);
    const instrument = data.model != null ?
      'EDM-' + data.model + (data.firmware != null ? ', firmware ' + data.firmware : '') : '';
    const unitText = ['engine ' + unitTexts.ENGINE_TEMP, 'OAT ' + unitTexts.OAT_TEMP]
        .concat(units.fuel_flow ? ['fuel flow ' + unitTexts.FUEL_FLOW] : []).join(', ');
    header.append(PageDom.factList([
      ['Date', data.date],
      ['Start', data.start + (data.utc_offset ? ' (UTC' + data.utc_offset + ')' : '')],
      ['Duration', PageClock.duration(data.duration_s)],
      ['Interval', data.interval_s + ' s'],
      ['Rows', data.rows != null ? data.rows : data.time.length],
      ['Instrument', instrument],
      ['Units', data.units ? unitText : ''],
    ], 'facts'));
    const figures = PageFigures.flightFigures(data.figures, units);
    if (figures.length) header.append(PageDom.factList(figures, 'figures'));
    const back = PageLinks.pageHref(data.flights_page);
    if (back) {
      const line = PageDom.element('p', {class: 'back'});
      line.append(PageDom.element('a', {href: back}, 'All flights of this file'));
      header.append(line);
    }
  }

  function drawCharts() {
    const container = document.getElementById('charts');
    if (data.time.length === 0) {
      container.append(PageDom.element('p', {class: 'notice'}, 'This flight has no data rows.'));
      return [];
    }
    const charts = [];
    const sync = {key: uPlot.sync('flight').key, zoom: PageCharts.syncZoom(charts)};
    const placed = [];
    for (const row of PagePlan.chartPlan(data.columns, units)) {
      const line = PageDom.element('div', {class: row.length > 1 ? 'row pair' : 'row'});
      container.append(line);
      for (const chart of row) {
        const section = PageDom.element('section', {class: 'chart', 'data-chart': chart.id});
        section.append(PageDom.element('h2', {}, chart.title));
        line.append(section);
        placed.push({chart, section});
      }
    }
    const entries = placed.map(({chart, section}) => {
      const plot = new uPlot(options(chart, Math.floor(section.clientWidth), sync),
          [xs, ...chart.series.map((s) => data.values[s.index])], section);
      charts.push(plot);
      return {plot, section};
    });
    PageCharts.fitCharts(entries);
    return placed.map(({chart}) => chart);
  }

  titleBlock();
  if (data.thinned) {
    const notice = document.getElementById('thinned');
    notice.textContent = 'This flight has ' + (data.rows ?? 'more') + ' rows. To draw quickly, ' +
      'the charts show ' + data.time.length + ' of them: the first, lowest and highest values ' +
      'of each step.';
    notice.hidden = false;
  }
  const charts = drawCharts();
  document.getElementById('help').textContent = PagePlan.helpText({
    touch: PageDom.isTouchScreen(),
    marks: marksX.length > 0,
    dashed: charts.some((chart) => chart.series.some((s) => s.dash)),
  });
})();
