// The table of flights on the page of a file's flights and on the aircraft's history, its
// pure part: the columns, headings, cells and order, and the texts of the trend charts.
const PageLog = (() => {
  'use strict';
  const node = typeof require === 'function';
  const Figures = node ? require('./figures.js') : PageFigures;
  const Clock = node ? require('./clock.js') : PageClock;
  const Findings = node ? require('./finding_texts.js') : PageFindings;

  // Shown once in the facts above the table rather than on every row (the history's
  // flights come from several files, and its table shows each one's file).
  const FACT_KEYS = ['file', 'aircraft', 'model', 'page'];
  const HISTORY_FACT_KEYS = ['aircraft', 'model', 'page'];
  // Members of a flight that the table never shows as a column.
  const HIDDEN_KEYS = ['peaks'];
  // The count of a flight's alerts among its findings: a column of the pages' own, after
  // the flight's number, with a mark beside any count above zero.
  const FINDINGS_KEY = 'finding_count';

  // The units of the flights' figures: an OAT unit only when every flight has the same.
  function logUnits(flights) {
    const oat = [...new Set(flights.map((f) => f.oat_unit).filter((u) => u))];
    return {engine: 'F', oat: oat.length === 1 ? oat[0] : null, fuel_flow: 'GPH'};
  }

  // The table's columns: every key of the flights but `factKeys`, in the log's order, each
  // {key, heading, title}; `title` tells the CSV file's name of the column. The count of
  // findings follows the flight's number.
  function tableColumns(flights, factKeys = FACT_KEYS) {
    const keys = [];
    for (const flight of flights) {
      for (const key of Object.keys(flight)) {
        if (!factKeys.includes(key) && !HIDDEN_KEYS.includes(key) && !keys.includes(key)) keys.push(key);
      }
    }
    if (keys.includes(FINDINGS_KEY) && keys.includes('flight')) {
      keys.splice(keys.indexOf(FINDINGS_KEY), 1);
      keys.splice(keys.indexOf('flight') + 1, 0, FINDINGS_KEY);
    }
    const units = logUnits(flights);
    return keys.map((key) => (key === FINDINGS_KEY ? {
      key,
      heading: 'Findings',
      title: 'Sort by the number of alerts among the flight\'s engine-health findings',
    } : {
      key,
      heading: Figures.headingOf(key, units),
      title: 'Sort by ' + Figures.entryOf(key).heading + ' (' + key + ' in the CSV file)',
    }));
  }

  // A flight with alerts among its findings.
  function hasAlerts(flight) {
    return Number(flight[FINDINGS_KEY]) > 0;
  }

  // A cell's text: the value as its kind prints it, its unit in the heading; an OAT of a
  // flight whose unit differs from the others' carries its own.
  function cellText(flight, key, units) {
    if (key === FINDINGS_KEY) {
      const count = flight[key];
      return count == null ? '' : hasAlerts(flight) ? Findings.ALERT_MARK + ' ' + count : String(count);
    }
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
  // seconds (its start in UTC when the flight has no local time, none without either).
  function flightsByStart(flights) {
    const startOf = (flight) => {
      if (flight.date && flight.start) return Clock.wallSeconds(flight.date, flight.start);
      const utc = /^(\d{4}-\d\d-\d\d)T(\d\d:\d\d:\d\d)Z$/.exec(flight.start_utc || '');
      return utc ? Clock.wallSeconds(utc[1], utc[2]) : null;
    };
    return flights.map((flight) => ({flight, x: startOf(flight)})).filter((row) => row.x != null)
        .sort((a, b) => a.x - b.x);
  }

  // The legend's text of a trend at one flight: "1483 °F (E3)", "0:23:54", "NA".
  function trendText(trend, flight, units) {
    const value = flight[trend.key];
    if (value == null) return 'NA';
    const text = Figures.figureText(trend.key, value, units);
    return trend.at && flight[trend.at] ? text + ' (' + flight[trend.at] + ')' : text;
  }

  // The legend's text of a flight: "2026-05-11 09:05, flight 101", and its data file's
  // name with `withFile`: "2026-05-11 09:05, flight 101 of R260511.JPI".
  function flightText(row, withFile = false) {
    const text = Clock.wallDate(row.x) + ' ' + Clock.clock(row.x, false) + ', flight ' + row.flight.flight;
    return withFile && row.flight.file ? text + ' of ' + row.flight.file : text;
  }

  return {FACT_KEYS, HISTORY_FACT_KEYS, FINDINGS_KEY, logUnits, tableColumns,
    hasAlerts, cellText, sortFlights, flightsByStart, trendText, flightText};
})();
if (typeof module === 'object') module.exports = PageLog;
