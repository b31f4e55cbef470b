// What the chart page of a flight derives from its own rows for the engine-health findings:
// the spread of each engine's CHTs row by row, each mixture sweep's EGTs against fuel flow,
// and the limit lines of the charts.
const PageHealth = (() => {
  'use strict';
  const node = typeof require === 'function';
  const Plan = node ? require('./chart_plan.js') : PagePlan;
  const Palette = node ? require('./palette.js') : PagePalette;
  const Figures = node ? require('./figures.js') : PageFigures;
  const Scales = node ? require('./scales.js') : PageScales;

  // Per row, the highest minus the lowest of the columns `indexes` of `values`; null where
  // fewer than two of them have a value.
  function rowSpreads(values, indexes) {
    const rows = indexes.length ? values[indexes[0]].length : 0;
    const spreads = new Array(rows);
    for (let row = 0; row < rows; row++) {
      let low = Infinity;
      let high = -Infinity;
      let count = 0;
      for (const index of indexes) {
        const value = values[index][row];
        if (value == null) continue;
        count++;
        if (value < low) low = value;
        if (value > high) high = value;
      }
      spreads[row] = count >= 2 ? high - low : null;
    }
    return spreads;
  }

  // The CHT spread of each engine with two CHT columns or more, as columns that the chart
  // plan draws: [{name: "SPREAD" ("LSPREAD", "RSPREAD" on the twin), engine, values}].
  function spreadColumns(names, values) {
    const byEngine = new Map();
    names.forEach((name, index) => {
      const {engine, base} = Plan.splitColumn(name);
      if (!/^C[1-9]$/.test(base)) return;
      if (!byEngine.has(engine)) byEngine.set(engine, []);
      byEngine.get(engine).push(index);
    });
    return [...byEngine].filter(([, indexes]) => indexes.length >= 2)
        .map(([engine, indexes]) => ({name: engine + 'SPREAD', engine, values: rowSpreads(values, indexes)}));
  }

  // The lean-find chart of a sweep: every cylinder's EGT of the sweep's engine against that
  // engine's fuel flow, from the rows between start_s and end_s that have a fuel flow,
  // ordered from rich to lean (fuel flow from high to low, equal flows in time order)
  // whichever way the sweep was flown. `xs` is minus the fuel flow: ascending, as the chart
  // library wants its x, with rich on the left; `xRange` and `yRange` are the chart's axes
  // (a little room on both sides of the flows; the EGTs and peaks on round steps). Null
  // without a fuel flow or rows.
  function leanFind(data, finding) {
    const engine = finding.engine || '';
    const flowIndex = data.columns.indexOf(engine + 'FF');
    if (flowIndex < 0) return null;
    const flow = data.values[flowIndex];
    const rows = [];
    data.time.forEach((time, row) => {
      if (time >= finding.start_s && time <= finding.end_s && flow[row] != null) rows.push(row);
    });
    if (rows.length === 0) return null;
    rows.sort((a, b) => flow[b] - flow[a] || a - b);
    const cylinders = data.columns
        .map((name, index) => ({name, index, ...Plan.splitColumn(name)}))
        .filter((c) => c.engine === engine && /^E[1-9]$/.test(c.base))
        .sort((a, b) => a.base.localeCompare(b.base));
    const ff = rows.map((row) => flow[row]);
    const series = cylinders.map((c) => ({
      column: c.name,
      label: c.name,
      colour: Palette.colourOf(c.base, engine),
      values: rows.map((row) => data.values[c.index][row]),
    }));
    const peaks = (finding.peaks || []).map((peak, i) => ({
      ...peak,
      order: i + 1,
      x: -peak.ff,
      colour: Palette.colourOf(Plan.splitColumn(peak.column).base, engine),
    }));
    const xs = ff.map((value) => -value);
    const room = Math.max((xs[xs.length - 1] - xs[0]) * 0.04, 0.1);
    const egts = series.flatMap((s) => s.values).concat(peaks.map((p) => p.egt))
        .filter((value) => value != null);
    return {
      engine,
      flowColumn: engine + 'FF',
      ff,
      xs,
      time: rows.map((row) => data.time[row]),
      series,
      peaks,
      xRange: [xs[0] - room, xs[xs.length - 1] + room],
      yRange: Scales.valueRange(egts.length ? Math.min(...egts) : null,
          egts.length ? Math.max(...egts) : null, Scales.leastSpan('E', data.units)),
    };
  }

  // The limit lines of a chart of the flight's plan: the CHT limit on the axis of the CHTs,
  // the oil limit on the axis of the oil. [{scale, value, label}].
  function limitLines(chart, limits, units) {
    if (!limits) return [];
    const degrees = Figures.unitTexts(units).ENGINE_TEMP;
    const lines = [];
    const cht = chart.series.find((s) => /^C[1-9]$/.test(s.base));
    if (cht && limits.cht != null) {
      lines.push({scale: cht.scale, value: limits.cht, label: `CHT limit ${limits.cht} ${degrees}`});
    }
    const oil = chart.series.find((s) => s.base === 'OIL');
    if (oil && limits.oil != null) {
      lines.push({scale: oil.scale, value: limits.oil, label: `Oil limit ${limits.oil} ${degrees}`});
    }
    return lines;
  }

  return {rowSpreads, spreadColumns, leanFind, limitLines};
})();
if (typeof module === 'object') module.exports = PageHealth;
