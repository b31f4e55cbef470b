// The chart page of one flight: a title block, the engine-health findings, and stacked
// charts over one time axis, with one cursor and one zoom for all of them; under them a
// lean-find chart for each mixture sweep.
(() => {
  const data = PageDom.readJson('flight-data');
  const units = data.units || {};
  const clock = PageClock.flightClock(data);
  const xs = clock.xs;
  const marksX = (data.marks || []).map((row) => xs[row]).filter((x) => x !== undefined);
  const findings = PageFindings.panel(data);
  // The CHT spread of each engine joins the columns, as the page's own, when the flight has
  // its findings.
  const spreads = findings ? PageHealth.spreadColumns(data.columns, data.values) : [];
  const columns = data.columns.concat(spreads.map((s) => s.name));
  const values = data.values.concat(spreads.map((s) => s.values));
  const AXIS_SIZE = 58;
  const TIME_STEPS = [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800,
    21600, 43200, 86400, 172800, 604800];
  const LIMIT_COLOUR = '#333';
  let chosen = null;  // the finding last chosen in the panel, shaded in every chart

  function drawMarks(u) {
    if (marksX.length === 0) return;
    const ctx = u.ctx;
    const ratio = uPlot.pxRatio;
    const {top, height} = u.bbox;
    const bottom = top + height;
    ctx.save();
    ctx.strokeStyle = 'rgba(0, 0, 0, 0.35)';
    ctx.fillStyle = '#000';
    ctx.lineWidth = ratio;
    ctx.setLineDash([]);  // not the dashes of the line drawn last, the right engine's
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

  // The chosen finding's span, shaded behind the lines' top layer, its edges dashed.
  function drawChosen(u) {
    if (!chosen) return;
    const {left, top, width, height} = u.bbox;
    const points = [chosen.start_s, chosen.end_s, chosen.at_s].filter((s) => s != null);
    const from = Math.max(left, u.valToPos(clock.startOfDay + Math.min(...points), 'x', true));
    const to = Math.min(left + width, u.valToPos(clock.startOfDay + Math.max(...points), 'x', true));
    if (to < left || from > left + width) return;
    const ctx = u.ctx;
    ctx.save();
    ctx.fillStyle = 'rgba(230, 159, 0, 0.15)';
    ctx.fillRect(from, top, Math.max(to - from, uPlot.pxRatio), height);
    ctx.strokeStyle = 'rgba(0, 0, 0, 0.5)';
    ctx.lineWidth = uPlot.pxRatio;
    ctx.setLineDash([3 * uPlot.pxRatio, 3 * uPlot.pxRatio]);
    for (const px of [from, to]) {
      ctx.beginPath();
      ctx.moveTo(px, top);
      ctx.lineTo(px, top + height);
      ctx.stroke();
    }
    ctx.restore();
  }

  // A dashed level line at each limit, its label above the line's right end.
  function limitDrawer(lines) {
    return (u) => {
      const ratio = uPlot.pxRatio;
      const {left, top, width, height} = u.bbox;
      const ctx = u.ctx;
      ctx.save();
      for (const line of lines) {
        const y = Math.round(u.valToPos(line.value, line.scale, true));
        if (y < top || y > top + height) continue;
        ctx.strokeStyle = LIMIT_COLOUR;
        ctx.lineWidth = 1.5 * ratio;
        ctx.setLineDash([10 * ratio, 5 * ratio]);
        ctx.beginPath();
        ctx.moveTo(left, y);
        ctx.lineTo(left + width, y);
        ctx.stroke();
        ctx.font = `600 ${12 * ratio}px system-ui, sans-serif`;
        ctx.textAlign = 'right';
        ctx.textBaseline = 'bottom';
        const textWidth = ctx.measureText(line.label).width;
        const textY = y - 3 * ratio < top + 14 * ratio ? y + 16 * ratio : y - 3 * ratio;
        ctx.fillStyle = 'rgba(255, 255, 255, 0.85)';
        ctx.fillRect(left + width - textWidth - 8 * ratio, textY - 14 * ratio, textWidth + 6 * ratio,
            15 * ratio);
        ctx.fillStyle = LIMIT_COLOUR;
        ctx.fillText(line.label, left + width - 5 * ratio, textY);
      }
      ctx.restore();
    };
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
        const value = values[s.index][row];
        return value == null ? 'NA' : s.unit ? value + ' ' + s.unit : String(value);
      },
    }));
    const limits = findings ? PageHealth.limitLines(chart, data.limits, units) : [];
    const scales = {x: {time: false, range: PageCharts.exactRange(data.interval_s || 1)}};
    const axes = [{values: (u, splits, i, space, increment) => clock.axisLabels(splits, increment),
      incrs: TIME_STEPS, space: 60}];
    for (const axis of chart.axes) {
      // A limit line is always in view: the axis reaches it.
      const limit = limits.filter((l) => l.scale === axis.scale).map((l) => l.value);
      scales[axis.scale] = {range: (u, min, max) => PageScales.valueRange(
          min == null ? Math.min(...limit) : Math.min(min, ...limit),
          max == null ? Math.max(...limit) : Math.max(max, ...limit), axis.leastSpan)};
      axes.push({scale: axis.scale, side: axis.side, label: axis.label, size: AXIS_SIZE,
        labelSize: 18, grid: {show: axis.scale === 'y'},
        splits: (u, i, min, max) => PageScales.ticks(min, max)});
    }
    const draw = [drawChosen, drawMarks];
    if (limits.length) draw.push(limitDrawer(limits));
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
      hooks: {setScale: [sync.zoom], draw},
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

  // The findings panel: a line per finding, each a button that zooms the charts to it.
  function findingsPanel(choose) {
    if (!findings) return;
    const section = document.getElementById('findings');
    const heading = PageDom.element('h2', {id: 'findings-heading'}, 'Findings');
    if (findings.alerts) {
      heading.append(' ', PageDom.element('span', {class: 'alert-count'},
          `(${findings.alerts} alert${findings.alerts === 1 ? '' : 's'})`));
    }
    section.append(heading);
    if (findings.empty) section.append(PageDom.element('p', {class: 'none'}, findings.empty));
    if (findings.lines.length) {
      const list = PageDom.element('ol', {class: 'findings'});
      for (const line of findings.lines) {
        const item = PageDom.element('li', line.alert ? {class: 'alert'} : {});
        const button = PageDom.element('button', {type: 'button', 'aria-pressed': 'false',
          'data-kind': line.finding.kind});
        if (line.alert) {
          button.append(PageDom.element('span', {class: 'mark'}, PageFindings.ALERT_MARK + ' Alert'), ' ');
        }
        button.append(PageDom.element('span', {class: 'text'}, line.text));
        button.addEventListener('click', () => {
          for (const other of list.querySelectorAll('button')) other.setAttribute('aria-pressed', 'false');
          button.setAttribute('aria-pressed', 'true');
          choose(line.finding);
        });
        item.append(button);
        list.append(item);
      }
      section.append(list);
    }
    if (findings.leftOut) section.append(PageDom.element('p', {class: 'left-out'}, findings.leftOut));
    if (findings.limits) section.append(PageDom.element('p', {class: 'limits'}, 'Limits: ' + findings.limits));
    section.hidden = false;
  }

  function drawCharts() {
    const container = document.getElementById('charts');
    if (data.time.length === 0) {
      container.append(PageDom.element('p', {class: 'notice'}, 'This flight has no data rows.'));
      return {plots: [], placed: []};
    }
    const plots = [];
    const sync = {key: uPlot.sync('flight').key, zoom: PageCharts.syncZoom(plots)};
    const placed = [];
    for (const row of PagePlan.chartPlan(columns, units)) {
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
          [xs, ...chart.series.map((s) => values[s.index])], section);
      plots.push(plot);
      return {plot, section};
    });
    PageCharts.fitCharts(entries);
    return {plots, placed};
  }

  // A lean-find chart: EGT against fuel flow, rich on the left, each cylinder's peak ringed
  // in its colour and numbered with the cylinder's number.
  function leanFindOptions(lean, width) {
    const egt = PageFigures.unitTexts(units).ENGINE_TEMP;
    const flow = PageFigures.unitTexts(units).FUEL_FLOW;
    const range = lean.yRange;
    const drawPeaks = (u) => {
      const ratio = uPlot.pxRatio;
      const ctx = u.ctx;
      ctx.save();
      ctx.font = `700 ${10 * ratio}px system-ui, sans-serif`;
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      for (const peak of lean.peaks) {
        const px = u.valToPos(peak.x, 'x', true);
        const py = u.valToPos(peak.egt, 'y', true);
        ctx.beginPath();
        ctx.arc(px, py, 8 * ratio, 0, 2 * Math.PI);
        ctx.fillStyle = '#fff';
        ctx.fill();
        ctx.lineWidth = 2.5 * ratio;
        ctx.strokeStyle = peak.colour;
        ctx.stroke();
        ctx.fillStyle = '#000';
        ctx.fillText(PageFindings.cylinderOf(peak.column), px, py + 0.5 * ratio);
      }
      ctx.restore();
    };
    return {
      width,
      height: 260,
      padding: [12, 16, 0, 0],
      scales: {x: {time: false, range: () => lean.xRange}, y: {range: () => range}},
      series: [
        {label: 'Fuel flow', value: (u, x) => (x == null ? '' : (-x).toFixed(1) + ' ' + flow)},
        ...lean.series.map((s) => ({
          label: s.label,
          stroke: s.colour,
          width: 1.5,
          points: {show: lean.xs.length <= 80, size: 4, fill: s.colour},
          value: (u, v, seriesIndex, i) => (i == null ? '' : s.values[i] == null ? 'NA' : s.values[i] + ' ' + egt),
        })),
      ],
      axes: [
        // Short enough for the narrowest chart: a phone's, or half the paper's width.
        {label: `Fuel flow (${flow}), rich to lean`, labelSize: 18,
          values: (u, splits) => splits.map((x) => (-x).toFixed(1))},
        {label: egt, size: AXIS_SIZE, labelSize: 18, splits: () => PageScales.ticks(range[0], range[1])},
      ],
      cursor: {drag: {x: false, y: false}},
      legend: {live: true},
      hooks: {draw: [drawPeaks]},
    };
  }

  function drawLeanFinds() {
    if (!findings) return [];
    const sweeps = data.findings.filter((f) => f.kind === 'sweep');
    const drawn = sweeps.map((finding) => ({finding, lean: PageHealth.leanFind(data, finding)}))
        .filter(({lean}) => lean && lean.series.length);
    if (drawn.length === 0) return [];
    const container = document.getElementById('lean-find');
    container.hidden = false;  // before the charts, which take their sections' widths
    container.append(PageDom.element('h2', {}, 'Mixture sweeps'));
    container.append(PageDom.element('p', {class: 'help'}, 'Each cylinder\'s EGT against the ' +
      'fuel flow during the sweep, rich on the left and lean on the right; a ring marks each ' +
      'cylinder\'s peak, with the cylinder\'s number.'));
    const grid = PageDom.element('div', {class: 'grid'});
    container.append(grid);
    const at = PageFindings.flightTimes(data);
    const entries = drawn.map(({finding, lean}, i) => {
      const section = PageDom.element('section', {class: 'chart', 'data-chart': 'lean-find-' + (i + 1)});
      section.append(PageDom.element('h3', {}, PageFindings.leanFindTitle(finding, at)));
      grid.append(section);
      return {lean, section};
    }).map(({lean, section}) => {
      const plot = new uPlot(leanFindOptions(lean, Math.floor(section.clientWidth)),
          [lean.xs, ...lean.series.map((s) => s.values)], section);
      return {plot, section, paperShare: 0.5};
    });
    PageCharts.fitCharts(entries);
    return entries;
  }

  // The chart that shows where a finding is: its column's, or a sweep's engine's EGT.
  function chartOf(finding, placed) {
    const has = (s) => (finding.column ? s.name === finding.column :
      s.engine === (finding.engine || '') && /^E[1-9]$/.test(s.base));
    const hit = placed.find(({chart}) => chart.series.some(has));
    return hit ? hit.section : null;
  }

  titleBlock();
  if (data.thinned) {
    const notice = document.getElementById('thinned');
    notice.textContent = 'This flight has ' + (data.rows ?? 'more') + ' rows. To draw quickly, ' +
      'the charts show ' + data.time.length + ' of them: the first, lowest and highest values ' +
      'of each step.';
    notice.hidden = false;
  }
  let drawn = {plots: [], placed: []};
  findingsPanel((finding) => {
    if (drawn.plots.length === 0) return;
    chosen = finding;
    const last = data.time.length - 1;
    const range = PageFindings.zoomRange(finding, data.time[0], data.time[last], data.interval_s || 1);
    drawn.plots[0].setScale('x', {min: clock.startOfDay + range.min, max: clock.startOfDay + range.max});
    for (const plot of drawn.plots) plot.redraw(false);
    const section = chartOf(finding, drawn.placed);
    if (section) section.scrollIntoView({block: 'nearest'});
  });
  drawn = drawCharts();
  drawLeanFinds();
  document.getElementById('help').textContent = PagePlan.helpText({
    touch: PageDom.isTouchScreen(),
    marks: marksX.length > 0,
    dashed: drawn.placed.some(({chart}) => chart.series.some((s) => s.dash)),
    findings: Boolean(findings && findings.lines.length),
  });
})();
