// Draws trend charts (trend_plan.js) in a grid, with one cursor and one zoom over all of
// them: the dates on the x axis, a month's hours as bars.
const PageTrendView = (() => {
  'use strict';
  // Above this many points a chart draws its points only where they do not crowd.
  const ALL_POINTS = 200;
  const MONTH = 30.44 * 86400;
  const MONTHS_FROM = 28 * 86400;

  function dateLabels(u, splits, axisIndex, space, increment) {
    return splits.map((x) => (increment < 86400 ?
      PageClock.wallDate(x).slice(5) + '\n' + PageClock.clock(x, false) : PageClock.wallDate(x)));
  }

  // The dates marked on the axis: multiples of the step (whole hours, days and weeks), or from
  // steps of four weeks on the first days of months, every one, three, six or twelve months.
  function dateSplits(u, axisIndex, min, max, increment) {
    if (increment >= MONTHS_FROM) {
      return PageClock.monthStarts(min, max, Math.round(increment / MONTH));
    }
    const splits = [];
    for (let x = Math.ceil(min / increment) * increment; x <= max; x += increment) splits.push(x);
    return splits;
  }

  // The whole range with room on both sides, so that the first and last points are whole.
  function padded([first, last]) {
    const room = Math.max((last - first) * 0.03, 3600);
    return [first - room, last + room];
  }

  function hoursLabels(u, splits) {
    return splits.map((h) => PageClock.duration(h * 3600).slice(0, -3));
  }

  function options(chart, width, sync, whole) {
    const first = chart.xs[0];
    const last = chart.xs[chart.xs.length - 1];
    // A chart's own data extent (its first drawing, or a zoom reset) stands for the whole
    // range of the group; a zoomed range is taken as it is, so that synced charts agree.
    const xRange = (u, min, max) => (min === first && max === last ? padded(whole) : [min, max]);
    const border = {show: true, stroke: '#555', width: 1};
    const scales = {x: {time: false, range: xRange}, y: {range: () => chart.range}};
    const axes = [
      {values: dateLabels, splits: dateSplits, space: 80, border, incrs: [3600, 7200, 21600, 43200,
        86400, 172800, 604800, 1209600, 2419200, 7862400, 15724800, 31536000]},
      {label: chart.unit, size: 60, labelSize: 18, border,
        splits: () => PageScales.ticks(chart.range[0], chart.range[1]),
        values: chart.hours ? hoursLabels : undefined},
    ];
    if (chart.right) {
      const right = chart.right;
      scales[right.scale] = {range: () => right.range};
      axes.push({scale: right.scale, side: 1, label: right.label, size: 60, labelSize: 18, border,
        grid: {show: false}, splits: () => PageScales.ticks(right.range[0], right.range[1])});
    }
    const crowded = chart.xs.length > ALL_POINTS;
    const series = chart.series.map((s) => ({
      label: s.label,
      stroke: s.colour,
      scale: s.scale || 'y',
      width: s.bars ? 1 : 1.5,
      fill: s.bars ? s.colour + '80' : undefined,
      paths: s.bars ? uPlot.paths.bars({size: [0.7, 60]}) : undefined,
      points: s.bars ? {show: false} : crowded ? {size: 5, fill: s.colour} :
        {show: true, size: 6, fill: s.colour},
      value: (u, v, seriesIndex, i) => (i == null ? '' : s.text(i)),
    }));
    return {
      width,
      height: 200,
      padding: [12, chart.right ? 0 : 16, 0, 0],
      scales,
      series: [{label: chart.months ? 'Month' : 'Flight',
        value: (u, x, s, i) => (i == null ? '' : chart.xText(i))}, ...series],
      axes,
      cursor: {sync: {key: sync.key, setSeries: false}, drag: {x: true, y: false}},
      legend: {live: true},
      hooks: {setScale: [sync.zoom]},
      plugins: [PageCharts.touchPlugin(() => padded(whole))],
    };
  }

  // Draws `charts` into `container` under the heading `title`; `syncKey` names the group.
  // Returns the chart library's plots.
  function drawTrends(container, charts, title, syncKey) {
    const whole = PageTrends.wholeRange(charts);
    if (!whole) return [];
    container.append(PageDom.element('h2', {}, title));
    const grid = PageDom.element('div', {class: 'grid'});
    container.append(grid);
    const plots = [];
    const sync = {key: uPlot.sync(syncKey).key, zoom: PageCharts.syncZoom(plots)};
    const sections = charts.map((chart) => {
      const section = PageDom.element('section', {class: 'chart', 'data-chart': chart.id});
      section.append(PageDom.element('h3', {}, chart.title + (chart.unit ? ' (' + chart.unit + ')' : '')));
      grid.append(section);
      return section;
    });
    const entries = charts.map((chart, i) => {
      const plot = new uPlot(options(chart, Math.floor(sections[i].clientWidth), sync, whole),
          [chart.xs, ...chart.series.map((s) => s.values)], sections[i]);
      plots.push(plot);
      return {plot, section: sections[i], paperShare: 0.5};
    });
    PageCharts.fitCharts(entries);
    return plots;
  }

  return {drawTrends};
})();
