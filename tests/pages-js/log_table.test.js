// The page of a file's flights: headings, cells, order and trends.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const Log = require('../../pages/log_table.js');
const Figures = require('../../pages/figures.js');

// Flights as the program writes them, keyed by the log's columns.
const FLIGHTS = [
  {file: 'single.DAT', aircraft: 'N530TX', model: 830, flight: 103, date: '2026-05-13',
    start: '16:12:00', utc_offset: '+00:00', duration_s: 1794, interval_s: 6, oat_unit: 'F',
    EGT_max: 1485, EGT_max_at: 'E3', OAT_min: 4, BAT_min: 14.1, fuel_used: 2.8, RPM_max: 2620,
    MAP_max: 24.8, page: 'F00103-MEND.HTML'},
  {file: 'single.DAT', aircraft: 'N530TX', model: 830, flight: 101, date: '2026-05-11',
    start: '09:05:00', utc_offset: '+00:00', duration_s: 1434, interval_s: 6, oat_unit: 'F',
    EGT_max: 1300, EGT_max_at: null, OAT_min: null, BAT_min: 14, fuel_used: 7, RPM_max: null,
    MAP_max: null, page: 'F00101-MEND.HTML'},
];

test('headings are the table\'s, with units; the CSV names stay in the tooltips', () => {
  const columns = Log.tableColumns(FLIGHTS);
  assert.deepEqual(columns.map((c) => c.heading), ['Flight', 'Date', 'Start', 'UTC offset',
    'Duration', 'Interval (s)', 'OAT unit', 'Peak EGT (°F)', 'Peak EGT at', 'Lowest OAT (°F)',
    'Lowest battery (V)', 'Fuel used (gal)', 'Peak RPM', 'Peak MAP (inHg)']);
  assert.equal(columns.find((c) => c.key === 'duration_s').title,
      'Sort by Duration (duration_s in the CSV file)');
});

test('cells as their kinds print them', () => {
  const units = Log.logUnits(FLIGHTS);
  const cells = (flight) => Log.tableColumns(FLIGHTS).map(({key}) => Log.cellText(flight, key, units));
  assert.deepEqual(cells(FLIGHTS[1]), ['101', '2026-05-11', '09:05:00', '+00:00', '0:23:54', '6',
    'F', '1300', '', '', '14.0', '7.0', '', '']);
  // Flights of different OAT units: the heading has none, each cell its own.
  const mixed = [FLIGHTS[0], {...FLIGHTS[1], oat_unit: 'C', OAT_min: -2}];
  const mixedUnits = Log.logUnits(mixed);
  assert.equal(Log.tableColumns(mixed).find((c) => c.key === 'OAT_min').heading, 'Lowest OAT');
  assert.deepEqual(mixed.map((f) => Log.cellText(f, 'OAT_min', mixedUnits)), ['4 °F', '-2 °C']);
});

test('sorting: numbers as numbers, text as text, empty cells last both ways', () => {
  const order = (key, direction) => Log.sortFlights(FLIGHTS, key, direction).map((f) => f.flight);
  assert.deepEqual(order('EGT_max', 1), [101, 103]);
  assert.deepEqual(order('EGT_max', -1), [103, 101]);
  assert.deepEqual(order('RPM_max', 1), [103, 101]);
  assert.deepEqual(order('RPM_max', -1), [103, 101]);
  assert.deepEqual(order('date', 1), [101, 103]);
});

test('legend texts of a figure and of a flight', () => {
  const units = Log.logUnits(FLIGHTS);
  const egt = {key: 'EGT_max', at: 'EGT_max_at'};
  assert.equal(Log.trendText(egt, FLIGHTS[0], units), '1485 °F (E3)');
  assert.equal(Log.trendText(egt, FLIGHTS[1], units), '1300 °F');
  assert.equal(Log.trendText({key: 'duration_s'}, FLIGHTS[1], units), '0:23:54');
  assert.equal(Log.trendText({key: 'fuel_used'}, {fuel_used: null}, units), 'NA');
  assert.equal(Log.flightText(Log.flightsByStart(FLIGHTS)[0]), '2026-05-11 09:05, flight 101');
  assert.equal(Log.flightText(Log.flightsByStart(FLIGHTS)[0], true), '2026-05-11 09:05, flight 101 of single.DAT');
  // A flight without a local time is placed by its start in UTC; one without either, nowhere.
  const rows = Log.flightsByStart([{flight: 1, date: null, start: null, start_utc: '2026-05-10T23:00:00Z'},
    {flight: 2, date: null, start: null, start_utc: null}, ...FLIGHTS]);
  assert.deepEqual(rows.map((r) => r.flight.flight), [1, 101, 103]);
});

test('findings: a column after the flight\'s number, a mark beside a count of alerts, sortable', () => {
  const flights = [{...FLIGHTS[0], finding_count: 0, peaks: {E1: 1485}},
    {...FLIGHTS[1], finding_count: 3, peaks: {E1: 1300}}, {...FLIGHTS[1], flight: 102}];
  const columns = Log.tableColumns(flights);
  assert.deepEqual(columns.slice(0, 3).map((c) => [c.key, c.heading]),
      [['flight', 'Flight'], ['finding_count', 'Findings'], ['date', 'Date']]);
  assert.ok(!columns.some((c) => c.key === 'peaks'), 'no column of peaks');
  const units = Log.logUnits(flights);
  assert.deepEqual(flights.map((f) => Log.cellText(f, 'finding_count', units)), ['0', '\u26A0 3', '']);
  assert.deepEqual(flights.map(Log.hasAlerts), [false, true, false]);
  assert.deepEqual(Log.sortFlights(flights, 'finding_count', -1).map((f) => f.flight), [101, 103, 102]);
  // The history shows each flight's file; aircraft and model stay above the table.
  const history = Log.tableColumns(flights, Log.HISTORY_FACT_KEYS).map((c) => c.key);
  assert.deepEqual(history.slice(0, 3), ['file', 'flight', 'finding_count']);
  assert.ok(!history.includes('aircraft') && !history.includes('page'));
});

test('the flight page\'s figures: values with units, ranges, where a peak occurs', () => {
  const figures = {flight: 7, duration_s: 10800, EGT_max: 1480, EGT_max_at: 'LE3', CHT_max: 395,
    CHT_max_at: '', DIF_max: null, OIL_min: 172, OIL_max: 184, OAT_min: null, OAT_max: 9,
    BAT_min: 13.8, BAT_max: 14, FF_max: 15.1, fuel_used: 35, RPM_max: null, MAP_max: null,
    marks: 0, na_fields: 6};
  assert.deepEqual(Figures.flightFigures(figures, {engine: 'F', oat: 'C', fuel_flow: 'GPH'}), [
    ['Peak EGT', '1480 °F (LE3)'], ['Peak CHT', '395 °F'], ['Oil', '172 – 184 °F'],
    ['OAT', '? – 9 °C'], ['Battery', '13.8 – 14.0 V'], ['Peak fuel flow', '15.1 GPH'],
    ['Fuel used', '35.0 gal'], ['Marked rows', '0'], ['NA fields', '6']]);
  assert.deepEqual(Figures.flightFigures(null, {}), []);
});
