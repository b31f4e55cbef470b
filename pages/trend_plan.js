// The trend charts over a list of flights, on the page of a file's flights and on the
// aircraft's history: a figure of each flight, each cylinder's peaks, fuel per hour, and the
// engine hours of each month with their running total. x is each flight's start (or each
// month's middle) on a line of wall-clock seconds. A chart:
//   {id, title, unit, xs, xText(i), range, right, series}
// with series [{label, colour, values, scale, bars, text(i)}] (`text` the legend's text at
// point i), `range` the left axis', and `right` {scale, label, range} for a second axis.
const PageTrends = (() => {
  'use strict';
  const node = typeof require === 'function';
  const Log = node ? require('./log_table.js') : PageLog;
  const Figures = node ? require('./figures.js') : PageFigures;
  const Scales = node ? require('./scales.js') : PageScales;
  const Palette = node ? require('./palette.js') : PagePalette;
  const Clock = node ? require('./clock.js') : PageClock;
  const Plan = node ? require('./chart_plan.js') : PagePlan;

  const [BLUE, ORANGE, GREEN, PURPLE, VERMILLION, SKY, BLACK, WINE] = Palette.PALETTE;
  // The figures that have trends: the key of where each occurs, and the line's colour.
  const FIGURES = {
    EGT_max: {at: 'EGT_max_at', colour: VERMILLION},
    CHT_max: {at: 'CHT_max_at', colour: BLUE},
    OIL_max: {colour: ORANGE},
    DIF_max: {colour: PURPLE},
    fuel_used: {colour: GREEN},
    duration_s: {colour: BLACK},
    gami_spread: {colour: SKY},
    CHT_spread_max: {colour: WINE},
    CHT_cool_max: {at: 'CHT_cool_at', colour: BLUE},
  };
  const FLIGHTS_FIGURES = ['EGT_max', 'CHT_max', 'OIL_max', 'DIF_max', 'fuel_used', 'duration_s',
    'gami_spread', 'CHT_spread_max', 'CHT_cool_max'];
  const HISTORY_FIGURES = ['gami_spread', 'CHT_spread_max', 'CHT_cool_max', 'OIL_max'];
  // Fuel per hour only from flights of at least this many hours: fuel used is counted in
  // tenths of a gallon, which a shorter flight would turn into a large error.
  const FUEL_RATE_LEAST_HOURS = 0.1;
  const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
    'September', 'October', 'November', 'December'];

  // The axis range of the values of `seriesList`, at least `least` wide.
  function rangeOf(seriesList, least) {
    let min = Infinity;
    let max = -Infinity;
    for (const series of seriesList) {
      for (const value of series.values) {
        if (value == null) continue;
        if (value < min) min = value;
        if (value > max) max = value;
      }
    }
    return min > max ? Scales.valueRange(null, null, least) : Scales.valueRange(min, max, least);
  }

  function flightAxis(rows, withFile) {
    return {xs: rows.map((row) => row.x), xText: (i) => Log.flightText(rows[i], withFile)};
  }

  // The chart of figure `key` over the flights `rows` (PageLog.flightsByStart), or null when
  // no flight has it. A duration is drawn in hours.
  function figureChart(rows, key, units, withFile = false) {
    if (!rows.some((row) => row.flight[key] != null)) return null;
    const spec = FIGURES[key] || {colour: BLACK};
    const hours = Figures.entryOf(key).kind === 'SECONDS';
    const title = Figures.entryOf(key).heading;
    const trend = {key, at: spec.at};
    const series = [{
      label: title,
      colour: spec.colour,
      values: rows.map((row) => {
        const value = row.flight[key];
        return value == null ? null : hours ? value / 3600 : value;
      }),
      text: (i) => Log.trendText(trend, rows[i].flight, units),
    }];
    return {id: key, title, unit: hours ? 'h:mm' : Figures.unitOf(key, units), hours,
      ...flightAxis(rows, withFile), series, right: null,
      range: rangeOf(series, Scales.leastSpan(key, units))};
  }

  // Each cylinder's highest EGT, then highest CHT, per flight, from each flight's "peaks"
  // ({"E1": 1450, "LC3": 390, ...}): a chart per quantity and, on the twin, per engine, with
  // a line per cylinder in the cylinder's colour.
  function cylinderCharts(rows, units, withFile = false) {
    const columns = new Set();
    for (const row of rows) {
      for (const column of Object.keys(row.flight.peaks || {})) columns.add(column);
    }
    const degrees = Figures.unitTexts(units).ENGINE_TEMP;
    const charts = [];
    for (const [letter, name] of [['E', 'EGT'], ['C', 'CHT']]) {
      const mine = [...columns].map((column) => ({column, ...Plan.splitColumn(column)}))
          .filter((c) => new RegExp('^' + letter + '[1-9]$').test(c.base));
      for (const engine of [...new Set(mine.map((c) => c.engine))].sort()) {
        const series = mine.filter((c) => c.engine === engine)
            .sort((a, b) => a.base.localeCompare(b.base))
            .map((c) => {
              const values = rows.map((row) => row.flight.peaks?.[c.column] ?? null);
              return {label: c.column, colour: Palette.colourOf(c.base, engine), values,
                text: (i) => (values[i] == null ? 'NA' : values[i] + ' ' + degrees)};
            });
        const side = engine ? ', ' + (engine === 'L' ? 'left' : 'right') + ' engine' : '';
        charts.push({id: 'peaks-' + name.toLowerCase() + (engine ? '-' + engine : ''),
          title: 'Highest ' + name + ' per cylinder' + side, unit: degrees,
          ...flightAxis(rows, withFile), series, right: null,
          range: rangeOf(series, Scales.leastSpan(letter, units))});
      }
    }
    return charts;
  }

  // Gallons (or the flight's unit) per hour of a flight: its fuel used over its duration, to
  // a tenth; null without fuel used or for a flight shorter than FUEL_RATE_LEAST_HOURS.
  function fuelPerHour(flight) {
    const hours = flight.duration_s / 3600;
    if (flight.fuel_used == null || !(hours >= FUEL_RATE_LEAST_HOURS)) return null;
    return Math.round((flight.fuel_used / hours) * 10) / 10;
  }

  function fuelChart(rows, units, withFile = false) {
    const values = rows.map((row) => fuelPerHour(row.flight));
    if (values.every((value) => value == null)) return null;
    const unit = Figures.unitTexts(units);
    const series = [{
      label: 'Fuel per hour',
      colour: GREEN,
      values,
      text: (i) => {
        if (values[i] == null) return 'NA';
        const flight = rows[i].flight;
        return values[i].toFixed(1) + ' ' + unit.FUEL_FLOW + ' (' +
          Figures.figureText('fuel_used', flight.fuel_used, units) + ' in ' +
          Clock.duration(flight.duration_s) + ')';
      },
    }];
    return {id: 'fuel_per_hour', title: 'Fuel per hour', unit: unit.FUEL_FLOW,
      ...flightAxis(rows, withFile), series, right: null,
      range: rangeOf(series, Scales.leastSpan('fuel_per_hour', units))};
  }

  // The engine hours of each month of the flights' starts, from the first flight's month to
  // the last's with none left out, and the running total: [{month: "2026-05", x: the
  // month's middle, hours, total}]. A flight counts in the month it starts in.
  function monthlyHours(rows) {
    if (rows.length === 0) return [];
    const seconds = new Map();
    for (const row of rows) {
      const month = Clock.wallDate(row.x).slice(0, 7);
      seconds.set(month, (seconds.get(month) || 0) + (row.flight.duration_s || 0));
    }
    const last = Clock.wallDate(rows[rows.length - 1].x).slice(0, 7);
    let [year, month] = Clock.wallDate(rows[0].x).slice(0, 7).split('-').map(Number);
    const months = [];
    let total = 0;
    for (;;) {
      const key = year + '-' + Clock.pad2(month);
      const hours = (seconds.get(key) || 0) / 3600;
      total += hours;
      const begin = Date.UTC(year, month - 1, 1) / 1000;
      const end = Date.UTC(year, month, 1) / 1000;
      months.push({month: key, x: (begin + end) / 2, hours, total});
      if (key >= last) break;
      month += 1;
      if (month > 12) {
        month = 1;
        year += 1;
      }
    }
    return months;
  }

  // "May 2026" of "2026-05".
  function monthText(month) {
    const [year, number] = month.split('-').map(Number);
    return MONTHS[number - 1] + ' ' + year;
  }

  function hoursChart(rows) {
    const months = monthlyHours(rows);
    if (months.length === 0) return null;
    const hours = (value) => value.toFixed(1) + ' h';
    const series = [
      {label: 'Hours in the month', colour: BLUE, bars: true, values: months.map((m) => m.hours),
        text: (i) => hours(months[i].hours)},
      {label: 'Running total', colour: BLACK, scale: 'total', values: months.map((m) => m.total),
        text: (i) => hours(months[i].total)},
    ];
    // Bars and a running total stand on zero.
    const least = Scales.leastSpan('hours');
    const fromZero = (values) => Scales.valueRange(0, Math.max(0, ...values), least);
    const [year, month] = months[months.length - 1].month.split('-').map(Number);
    // The months whole, from the first one's beginning to the last one's end.
    const extent = [Clock.wallSeconds(months[0].month + '-01', '00:00:00'),
      Date.UTC(year, month, 1) / 1000];
    return {id: 'hours', title: 'Engine hours per month', unit: 'h', months, extent,
      xs: months.map((m) => m.x), xText: (i) => monthText(months[i].month),
      series, range: fromZero(series[0].values),
      right: {scale: 'total', label: 'total h', range: fromZero(series[1].values)}};
  }

  // The trend charts of the page of a file's flights.
  function flightsPlan(flights) {
    const rows = Log.flightsByStart(flights);
    const units = Log.logUnits(flights);
    return [
      ...FLIGHTS_FIGURES.map((key) => figureChart(rows, key, units)),
      ...cylinderCharts(rows, units),
    ].filter((chart) => chart);
  }

  // The trend charts of the aircraft's history.
  function historyPlan(flights) {
    const rows = Log.flightsByStart(flights);
    const units = Log.logUnits(flights);
    return [
      ...cylinderCharts(rows, units, true),
      ...HISTORY_FIGURES.map((key) => figureChart(rows, key, units, true)),
      fuelChart(rows, units, true),
      hoursChart(rows),
    ].filter((chart) => chart);
  }

  // The x range of all the charts together (a chart of months from the first one's beginning
  // to the last one's end), for one zoom over all of them.
  function wholeRange(charts) {
    let first = Infinity;
    let last = -Infinity;
    for (const chart of charts) {
      if (chart.xs.length === 0) continue;
      const [low, high] = chart.extent || [chart.xs[0], chart.xs[chart.xs.length - 1]];
      first = Math.min(first, low);
      last = Math.max(last, high);
    }
    return first > last ? null : [first, last];
  }

  return {FIGURES, FLIGHTS_FIGURES, HISTORY_FIGURES, FUEL_RATE_LEAST_HOURS, figureChart,
    cylinderCharts, fuelPerHour, fuelChart, monthlyHours, monthText, hoursChart, flightsPlan,
    historyPlan, wholeRange};
})();
if (typeof module === 'object') module.exports = PageTrends;
