// The trend charts over flights: figures, each cylinder's peaks, fuel per hour, and the
// engine hours of each month with their running total.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const Trends = require('../../pages/trend_plan.js');
const Log = require('../../pages/log_table.js');
const {PALETTE} = require('../../pages/palette.js');

const flight = (date, start, extra = {}) => ({file: 'R.JPI', flight: 1, date, start,
  duration_s: 3600, oat_unit: 'F', ...extra});

test('engine hours per month: every month from the first flight\'s to the last\'s, and the total', () => {
  const flights = [
    flight('2025-11-30', '23:50:00', {duration_s: 1800}),  // counts in November, where it starts
    flight('2025-11-02', '08:00:00', {duration_s: 5400}),
    flight('2026-02-01', '00:00:00', {duration_s: 3600}),
    flight('2026-02-28', '12:00:00', {duration_s: null}),
  ];
  const months = Trends.monthlyHours(Log.flightsByStart(flights));
  assert.deepEqual(months.map((m) => [m.month, m.hours, m.total]), [
    ['2025-11', 2, 2], ['2025-12', 0, 2], ['2026-01', 0, 2], ['2026-02', 1, 3]]);
  // x: the middle of each month on the line of wall-clock seconds.
  assert.equal(months[0].x, Date.UTC(2025, 10, 16) / 1000);
  assert.equal(months[3].x, Date.UTC(2026, 1, 15) / 1000);
  assert.deepEqual(Trends.monthlyHours([]), []);
  const chart = Trends.hoursChart(Log.flightsByStart(flights));
  assert.deepEqual([chart.xText(1), chart.series[0].text(0), chart.series[1].text(3)],
      ['December 2025', '2.0 h', '3.0 h']);
  assert.deepEqual([chart.range, chart.right.range], [[0, 2.5], [0, 4]], 'bars and total from zero');
  assert.deepEqual(chart.extent, [Date.UTC(2025, 10, 1) / 1000, Date.UTC(2026, 2, 1) / 1000]);
});

test('fuel per hour: fuel used over the duration, to a tenth; none for short or unfuelled flights', () => {
  const cases = [
    [{fuel_used: 12.5, duration_s: 3600}, 12.5],
    [{fuel_used: 8.6, duration_s: 2394}, 12.9],
    [{fuel_used: 0, duration_s: 1800}, 0],
    [{fuel_used: 0.3, duration_s: 359}, null],
    [{fuel_used: 0.4, duration_s: 360}, 4],
    [{fuel_used: null, duration_s: 3600}, null],
    [{fuel_used: 3, duration_s: null}, null],
  ];
  for (const [f, expected] of cases) assert.equal(Trends.fuelPerHour(f), expected, JSON.stringify(f));
  const [row] = Log.flightsByStart([flight('2026-05-20', '10:30:10', {fuel_used: 8.6, duration_s: 2394})]);
  assert.equal(Trends.fuelChart([row], {fuel_flow: 'GPH'}).series[0].text(0), '12.9 GPH (8.6 gal in 0:39:54)');
});

test('cylinders\' peaks: a chart of EGT then CHT, per engine on the twin, a line per cylinder', () => {
  const single = [flight('2026-05-02', '10:00:00', {peaks: {E2: 1460, E1: 1450, C1: 380, C2: 390}}),
    flight('2026-05-01', '10:00:00', {peaks: {E1: 1440, C1: 370}})];
  const charts = Trends.cylinderCharts(Log.flightsByStart(single), {engine: 'F'});
  assert.deepEqual(charts.map((c) => [c.id, c.title, c.unit, c.series.map((s) => [s.label, s.colour, s.values])]), [
    ['peaks-egt', 'Highest EGT per cylinder', '°F', [['E1', PALETTE[0], [1440, 1450]], ['E2', PALETTE[1], [null, 1460]]]],
    ['peaks-cht', 'Highest CHT per cylinder', '°F', [['C1', PALETTE[0], [370, 380]], ['C2', PALETTE[1], [null, 390]]]],
  ]);
  assert.deepEqual([charts[0].series[1].text(0), charts[0].series[1].text(1)], ['NA', '1460 °F']);
  assert.deepEqual(charts[0].range, [1400, 1500]);
  const twin = [flight('2026-05-01', '10:00:00', {peaks: {LE1: 1400, RE1: 1410, RE2: 1420, LC1: 350, RC1: 360}})];
  assert.deepEqual(Trends.cylinderCharts(Log.flightsByStart(twin), {}).map((c) => [c.id, c.title, c.series.map((s) => s.label)]), [
    ['peaks-egt-L', 'Highest EGT per cylinder, left engine', ['LE1']],
    ['peaks-egt-R', 'Highest EGT per cylinder, right engine', ['RE1', 'RE2']],
    ['peaks-cht-L', 'Highest CHT per cylinder, left engine', ['LC1']],
    ['peaks-cht-R', 'Highest CHT per cylinder, right engine', ['RC1']],
  ]);
  assert.deepEqual(Trends.cylinderCharts(Log.flightsByStart([flight('2026-05-01', '10:00:00')]), {}), []);
});

// Flights as the program writes them, with the engine-health figures.
const FLIGHTS = [
  flight('2026-05-11', '09:05:00', {flight: 101, EGT_max: 1300, CHT_max: 380, duration_s: 1434,
    fuel_used: 3, gami_spread: null, CHT_spread_max: 40, CHT_cool_max: -2.5, CHT_cool_at: 'C2',
    peaks: {E1: 1300, C1: 380}}),
  flight('2026-05-13', '16:12:00', {flight: 103, EGT_max: 1485, CHT_max: 390, duration_s: 1794,
    fuel_used: 2.8, gami_spread: 0.6, CHT_spread_max: 55, CHT_cool_max: 72, CHT_cool_at: 'C3',
    OIL_max: 200, peaks: {E1: 1485, C1: 390}}),
];

test('the flights page: figures first, then the cylinders; the history: cylinders, health, fuel, hours', () => {
  assert.deepEqual(Trends.flightsPlan(FLIGHTS).map((c) => c.id), ['EGT_max', 'CHT_max', 'OIL_max',
    'fuel_used', 'duration_s', 'gami_spread', 'CHT_spread_max', 'CHT_cool_max', 'peaks-egt', 'peaks-cht']);
  const history = Trends.historyPlan(FLIGHTS);
  assert.deepEqual(history.map((c) => c.id), ['peaks-egt', 'peaks-cht', 'gami_spread', 'CHT_spread_max',
    'CHT_cool_max', 'OIL_max', 'fuel_per_hour', 'hours']);
  const cooling = history.find((c) => c.id === 'CHT_cool_max');
  assert.deepEqual([cooling.title, cooling.unit, cooling.series[0].values], ['Fastest CHT cooling', '°F/min', [-2.5, 72]]);
  assert.equal(cooling.series[0].text(1), '72.0 °F/min (C3)');
  assert.equal(cooling.xText(1), '2026-05-13 16:12, flight 103 of R.JPI');
  const duration = Trends.flightsPlan(FLIGHTS).find((c) => c.id === 'duration_s');
  assert.deepEqual([duration.unit, duration.series[0].values], ['h:mm', [1434 / 3600, 1794 / 3600]]);
  assert.equal(duration.series[0].text(0), '0:23:54');
  assert.equal(duration.xText(0), '2026-05-11 09:05, flight 101');
  // One zoom over all: the flights and the months whole.
  assert.deepEqual(Trends.wholeRange(history), [Date.UTC(2026, 4, 1) / 1000, Date.UTC(2026, 5, 1) / 1000]);
  assert.deepEqual(Trends.wholeRange(Trends.flightsPlan(FLIGHTS)),
      [Date.UTC(2026, 4, 11, 9, 5) / 1000, Date.UTC(2026, 4, 13, 16, 12) / 1000]);
  assert.deepEqual(Trends.historyPlan([]), []);
  assert.equal(Trends.wholeRange([]), null);
});
