// What the chart page derives from a flight's rows for its findings: the CHT spread per
// engine, the lean-find series of a sweep from rich to lean, and the charts' limit lines.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const Health = require('../../pages/engine_health.js');
const Plan = require('../../pages/chart_plan.js');
const {PALETTE} = require('../../pages/palette.js');

const UNITS = {engine: 'F', oat: 'F', fuel_flow: 'GPH'};

test('the CHT spread: highest minus lowest of each row, null with fewer than two values', () => {
  const values = [[380, 390, null, null], [350, null, 360, null], [400, 385, null, 370]];
  assert.deepEqual(Health.rowSpreads(values, [0, 1, 2]), [50, 5, null, null]);
  assert.deepEqual(Health.rowSpreads(values, []), []);
  const single = Health.spreadColumns(['E1', 'C1', 'C2', 'C3', 'OIL'],
      [[1], [380], [350], [400], [190]]);
  assert.deepEqual(single, [{name: 'SPREAD', engine: '', values: [50]}]);
  // The twin: one per engine; an engine with a single CHT has no spread.
  const twin = Health.spreadColumns(['LC1', 'LC2', 'RC1', 'RC2', 'RC3'],
      [[300, 310], [320, null], [400, 401], [390, 395], [380, null]]);
  assert.deepEqual(twin.map((c) => [c.name, c.engine, c.values]),
      [['LSPREAD', 'L', [20, null]], ['RSPREAD', 'R', [20, 6]]]);
  assert.deepEqual(Health.spreadColumns(['C1', 'E1'], [[1], [2]]), []);
});

test('the spread is a chart of its own after the CHTs, one line per engine', () => {
  const outline = (names) => Plan.chartPlan(names, UNITS).map((row) => row.map((chart) =>
    `${chart.id}: ${chart.title} [${chart.series.map((s) => `${s.label} ${s.colour}`).join(', ')}]`));
  assert.deepEqual(outline(['C1', 'C2', 'OIL', 'SPREAD']), [
    [`cht: CHT (°F) [C1 ${PALETTE[0]}, C2 ${PALETTE[1]}]`],
    ['cht-spread: CHT spread (°F) [CHT spread #D55E00]'],
    ['temps: Oil (°F) [OIL #D55E00]']]);
  const twin = Plan.chartPlan(['LC1', 'LC2', 'RC1', 'RC2', 'LSPREAD', 'RSPREAD'], UNITS);
  const [spread] = twin[1];
  assert.deepEqual(spread.series.map((s) => [s.label, s.dash ? 'dashed' : 'solid']),
      [['L CHT spread', 'solid'], ['R CHT spread', 'dashed']]);
  assert.notEqual(spread.series[0].colour, spread.series[1].colour);
});

// A sweep's rows: FF falls (leaning) or rises (enriching) a tenth a row; E1 peaks at 12.2,
// E2 at 12.6; rows of equal FF and rows outside the sweep.
function sweepFlight(direction) {
  const flows = [13.0, 12.8, 12.6, 12.4, 12.2, 12.2, 12.0, null, 11.8];
  const ordered = direction === 'leaning' ? flows : flows.slice().reverse();
  const ff = [14, ...ordered, 14];
  const egt = (peak, offset) => ff.map((f) => (f == null ? 1400 : Math.round(1450 + offset - 100 * Math.abs(f - peak))));
  return {
    columns: ['E1', 'E2', 'C1', 'FF'], units: UNITS, interval_s: 6,
    time: ff.map((_, i) => i * 6),
    values: [egt(12.2, 0), egt(12.6, 10), ff.map(() => 350), ff],
  };
}

test('lean-find: rows of the sweep from rich to lean, whichever way it was flown', () => {
  const finding = {kind: 'sweep', engine: null, start_s: 6, end_s: 54,
    peaks: [{column: 'E2', ff: 12.6, egt: 1460, at_s: 18}, {column: 'E1', ff: 12.2, egt: 1450, at_s: 30}]};
  for (const direction of ['leaning', 'enriching']) {
    const lean = Health.leanFind(sweepFlight(direction), finding);
    assert.deepEqual(lean.ff, [13.0, 12.8, 12.6, 12.4, 12.2, 12.2, 12.0, 11.8], direction);
    assert.deepEqual(lean.xs, lean.ff.map((f) => -f), `${direction}: x ascending, rich on the left`);
    assert.ok(lean.xs.every((x, i) => i === 0 || x >= lean.xs[i - 1]), direction);
    assert.deepEqual(lean.series.map((s) => [s.column, s.colour]), [['E1', PALETTE[0]], ['E2', PALETTE[1]]]);
    assert.deepEqual(lean.series[0].values, [1370, 1390, 1410, 1430, 1450, 1450, 1430, 1410]);
    // Rows of equal flow keep their order in time.
    const ties = lean.time.filter((_, i) => lean.ff[i] === 12.2);
    assert.deepEqual(ties, ties.slice().sort((a, b) => a - b), `${direction}: equal flows in time order`);
    assert.deepEqual(lean.peaks.map((p) => [p.column, p.order, p.x, p.colour]),
        [['E2', 1, -12.6, PALETTE[1]], ['E1', 2, -12.2, PALETTE[0]]]);
    assert.deepEqual(lean.xRange.map((x) => Math.round(x * 100) / 100), [-13.1, -11.7]);
    assert.deepEqual(lean.yRange, [1350, 1500]);
  }
});

test('lean-find on the twin takes the sweep\'s engine; none without its fuel flow or rows', () => {
  const data = {
    columns: ['LE1', 'LFF', 'RE1', 'RE2', 'RFF'], units: UNITS, time: [0, 6, 12],
    values: [[1300, 1310, 1320], [14, 13, 12], [1400, 1420, 1410], [1390, 1400, 1405], [12, 11, 10]],
  };
  const lean = Health.leanFind(data, {engine: 'R', start_s: 0, end_s: 12, peaks: [{column: 'RE1', ff: 11, egt: 1420}]});
  assert.equal(lean.flowColumn, 'RFF');
  assert.deepEqual(lean.ff, [12, 11, 10]);
  assert.deepEqual(lean.series.map((s) => [s.label, s.values]), [['RE1', [1400, 1420, 1410]], ['RE2', [1390, 1400, 1405]]]);
  assert.equal(lean.peaks[0].colour, PALETTE[0]);
  assert.equal(Health.leanFind({...data, columns: ['E1', 'X', 'Y', 'Z', 'W']}, {start_s: 0, end_s: 12}), null);
  assert.equal(Health.leanFind(data, {engine: 'L', start_s: 100, end_s: 200}), null);
});

test('limit lines: the CHT limit on each CHT chart, the oil limit on the oil\'s axis', () => {
  const limits = {cht: 400, oil: 245, cooling: 60, gami: 1};
  const lines = (names) => Plan.chartPlan(names, UNITS).flat()
      .map((chart) => [chart.id, Health.limitLines(chart, limits, UNITS).map((l) => `${l.scale} ${l.value} ${l.label}`)]);
  assert.deepEqual(lines(['E1', 'C1', 'C2', 'OIL', 'OAT']), [
    ['egt', []], ['cht', ['y 400 CHT limit 400 °F']], ['temps', ['y 245 Oil limit 245 °F']]]);
  assert.deepEqual(lines(['LC1', 'RC1', 'LOIL', 'ROIL', 'BAT']), [
    ['cht-L', ['y 400 CHT limit 400 °F']], ['cht-R', ['y 400 CHT limit 400 °F']],
    ['temps', ['y 245 Oil limit 245 °F']], ['bat', []]]);
  const [cht] = Plan.chartPlan(['C1'], UNITS)[0];
  assert.deepEqual(Health.limitLines(cht, null, UNITS), []);
  assert.deepEqual(Health.limitLines(cht, {oil: 245}, UNITS), []);
});
