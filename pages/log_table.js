// The page of a file's flights, its pure part: the table's columns, headings, cells and
// order, and the trend charts over the flights.
const PageLog = (() => {
  'use strict';
  const node = typeof require === 'function';
  const Figures = node ? require('./figures.js') : PageFigures;
  const Clock = node ? require('./clock.js') : PageClock;
  const Scales = node ? require('./scales.js') : PageScales;
  const Palette = node ? require('./palette.js') : PagePalette;

  // Shown once in the facts above the table rather than on every row.
  const FACT_KEYS = ['file', 'aircraft', 'model', 'page'];
  const [BLUE, ORANGE, GREEN, PURPLE, VERMILLION, , BLACK] = Palette.PALETTE;
  // The trend charts: a figure of each flight, with the key of where it occurs.
  const TRENDS = [
    {key: 'EGT_max', at: 'EGT_max_at', colour: VERMILLION},
    {key: 'CHT_max', at: 'CHT_max_at', colour: BLUE},
    {key: 'OIL_max', colour: ORANGE},
    {key: 'DIF_max', colour: PURPLE},
    {key: 'fuel_used', colour: GREEN},
    {key: 'duration_s', colour: BLACK},
  ];

  // The units of the flights' figures: an OAT unit only when every flight has the same.
  function logUnits(flights) {
    const oat = [...new Set(flights.map((f) => f.oat_unit).filter((u) => u))];
    return {engine: 'F', oat: oat.length === 1 ? oat[0] : null, fuel_flow: 'GPH'};
  }

  // The table's columns: every key of the flights but the facts, in the log's order, each
  // {key, heading, title}; `title` tells the CSV file's name of the column.
  function tableColumns(flights) {
    const keys = [];
    for (const flight of flights) {
      for (const key of Object.keys(flight)) {
        if (!FACT_KEYS.includes(key) && !keys.includes(key)) keys.push(key);
      }
    }
    const units = logUnits(flights);
    return keys.map((key) => ({
      key,
      heading: Figures.headingOf(key, units),
      title: 'Sort by ' + Figures.entryOf(key).heading + ' (' + key + ' in the CSV file)',
    }));
  }

  // A cell's text: the value as its kind prints it, its unit in the heading; an OAT of a
  // flight whose unit differs from the others' carries its own.
  function cellText(flight, key, units) {
    const text = Figures.valueText(key, flight[key]);
    const {unit} = Figures.entryOf(key);
    if (unit === 'OAT_TEMP' && !units.oat && text && flight.oat_unit) {
      return text + ' °' + flight.oat_unit;
    }
    return text;
  }

  // Rows ordered by `key`, ascending (direction 1) or descending (-1); empty cells last.
  function sortFlights(flights, key, direction) {
    return flights.slice().sort((a, b) => {
      const x = a[key];
      const y = b[key];
      if (x == null || y == null) return (x == null) - (y == null);
      const order = typeof x === 'number' && typeof y === 'number' ? x - y :
        String(x).localeCompare(String(y));
      return order * direction;
    });
  }

  // The flights in the order of their starts, each with x: its start on a line of wall-clock
  // seconds.
  function flightsByStart(flights) {
    return flights.map((flight) => ({flight, x: Clock.wallSeconds(flight.date, flight.start)}))
        .sort((a, b) => a.x - b.x);
  }

  // The trend charts that the flights have data for, each {key, at, title, unit, colour,
  // hours, values, range}: values in the chart's unit (hours for a duration), range its axis.
  function trendPlan(flights) {
    const rows = flightsByStart(flights);
    const units = logUnits(flights);
    return TRENDS.filter((t) => rows.some((row) => row.flight[t.key] != null)).map((trend) => {
      const hours = Figures.entryOf(trend.key).kind === 'SECONDS';
      const values = rows.map((row) => {
        const value = row.flight[trend.key];
        return value == null ? null : hours ? value / 3600 : value;
      });
      const present = values.filter((v) => v != null);
      const least = Scales.leastSpan(trend.key, units);
      return {
        ...trend,
        title: Figures.entryOf(trend.key).heading,
        unit: hours ? 'h:mm' : Figures.unitOf(trend.key, units),
        hours,
        values,
        range: Scales.valueRange(Math.min(...present), Math.max(...present), least),
      };
    });
  }

  // The legend's text of a trend at one flight: "1483 °F (E3)", "0:23:54", "NA".
  function trendText(trend, flight, units) {
    const value = flight[trend.key];
    if (value == null) return 'NA';
    const text = Figures.figureText(trend.key, value, units);
    return trend.at && flight[trend.at] ? text + ' (' + flight[trend.at] + ')' : text;
  }

  // The legend's text of a flight: "2026-05-11 09:05, flight 101".
  function flightText(row) {
    return Clock.wallDate(row.x) + ' ' + Clock.clock(row.x, false) + ', flight ' + row.flight.flight;
  }

  return {FACT_KEYS, TRENDS, logUnits, tableColumns, cellText, sortFlights, flightsByStart,
    trendPlan, trendText, flightText};
})();
if (typeof module === 'object') module.exports = PageLog;
