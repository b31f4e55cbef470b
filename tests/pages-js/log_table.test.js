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

test('trends: in the order of the starts, scaled to their data, named by the table', () => {
  const plan = Log.trendPlan(FLIGHTS);
  assert.deepEqual(plan.map((t) => [t.key, t.title, t.unit]), [
    ['EGT_max', 'Peak EGT', '°F'], ['fuel_used', 'Fuel used', 'gal'],
    ['duration_s', 'Duration', 'h:mm']]);
  const [egt, , duration] = plan;
  assert.deepEqual(egt.values, [1300, 1485]);
  assert.deepEqual(egt.range, [1250, 1500]);
  assert.deepEqual(duration.values, [1434 / 3600, 1794 / 3600]);
  const units = Log.logUnits(FLIGHTS);
  assert.equal(Log.trendText(egt, FLIGHTS[0], units), '1485 °F (E3)');
  assert.equal(Log.trendText(egt, FLIGHTS[1], units), '1300 °F');
  assert.equal(Log.trendText(duration, FLIGHTS[1], units), '0:23:54');
  assert.equal(Log.trendText(plan[1], {fuel_used: null}, units), 'NA');
  assert.equal(Log.flightText(Log.flightsByStart(FLIGHTS)[0]), '2026-05-11 09:05, flight 101');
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
