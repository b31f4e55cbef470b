// The charts of a flight's columns: single engine, twin and partial sets.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const Plan = require('../../pages/chart_plan.js');
const {PALETTE} = require('../../pages/palette.js');

const UNITS = {engine: 'F', oat: 'C', fuel_flow: 'GPH'};
const SINGLE = ['E1', 'E2', 'E3', 'E4', 'E5', 'E6', 'C1', 'C2', 'C3', 'C4', 'C5', 'C6', 'OIL',
  'DIF', 'OAT', 'BAT', 'FF', 'USD', 'RPM', 'MAP', 'HP'];
const TWIN = ['LE1', 'LE2', 'LE3', 'LE4', 'LC1', 'LC2', 'LC3', 'LC4', 'LT1', 'LOIL', 'LDIF', 'LCLD',
  'LFF', 'LUSD', 'RE1', 'RE2', 'RE3', 'RE4', 'RC1', 'RC2', 'RC3', 'RC4', 'RT1', 'ROIL', 'RDIF',
  'RCLD', 'OAT', 'RFF', 'RUSD', 'BAT', 'RPM', 'MAP', 'HP'];

// Each row as "id: title [series labels] axes".
function outline(rows) {
  return rows.map((row) => row.map((chart) =>
    `${chart.id}: ${chart.title} [${chart.series.map((s) => s.label).join(' ')}] ` +
    chart.axes.map((a) => `${a.scale}=${a.label}`).join(' ')));
}

test('a single engine: one chart per quantity, each on its own axis', () => {
  assert.deepEqual(outline(Plan.chartPlan(SINGLE, UNITS)), [
    ['egt: EGT (°F) [E1 E2 E3 E4 E5 E6] y=°F'],
    ['cht: CHT (°F) [C1 C2 C3 C4 C5 C6] y=°F'],
    ['temps: Oil and OAT [OIL OAT] y=°F right=OAT °C'],
    ['fuel: Fuel flow and fuel used [FF USD] y=GPH right=USD gal'],
    ['engine: RPM and MAP [RPM MAP] y=RPM right=MAP inHg'],
    ['hp: HP (%) [HP] y=%'],
    ['bat: Battery (V) [BAT] y=V'],
    ['dif: DIF (°F) [DIF] y=°F'],
  ]);
});

test('the twin: EGT and CHT per engine side by side, shared charts say L and R', () => {
  const rows = Plan.chartPlan(TWIN, UNITS);
  assert.deepEqual(outline(rows), [
    ['egt-L: EGT (°F), left engine [LE1 LE2 LE3 LE4] y=°F',
      'egt-R: EGT (°F), right engine [RE1 RE2 RE3 RE4] y=°F'],
    ['cht-L: CHT (°F), left engine [LC1 LC2 LC3 LC4] y=°F',
      'cht-R: CHT (°F), right engine [RC1 RC2 RC3 RC4] y=°F'],
    ['tit: T1 (°F) [L T1 R T1] y=°F'],
    ['temps: Oil and OAT [L OIL R OIL OAT] y=°F right=OAT °C'],
    ['fuel: Fuel flow and fuel used [L FF R FF L USD R USD] y=GPH right=USD gal'],
    ['engine: RPM and MAP [RPM MAP] y=RPM right=MAP inHg'],
    ['hp: HP (%) [HP] y=%'],
    ['bat: Battery (V) [BAT] y=V'],
    ['dif: DIF and CLD [L DIF R DIF L CLD R CLD] y=°F right=CLD °F/min'],
  ]);
  for (const chart of rows.flat()) {
    const colours = chart.series.map((s) => s.colour);
    assert.equal(new Set(colours).size, colours.length, `${chart.id}: a colour per line`);
    for (const s of chart.series) {
      // Dashes only for the right engine in a shared chart, whose legend marker shows it.
      const dashed = chart.side === null && s.engine === 'R';
      assert.equal(Boolean(s.dash), dashed, `${chart.id}: ${s.label} dashed`);
    }
  }
  // Cylinder n has one colour everywhere, on both engines.
  const colourOf = (name) => rows.flat().flatMap((c) => c.series).find((s) => s.name === name).colour;
  for (const n of [1, 2, 3, 4]) {
    assert.deepEqual(['LE', 'RE', 'LC', 'RC'].map((p) => colourOf(p + n)),
        Array(4).fill(PALETTE[n - 1]), `cylinder ${n}`);
  }
});

test('partial column sets: titles and axes name only what is there', () => {
  const cases = [
    {columns: ['OAT'], expected: [['temps: OAT (°C) [OAT] y=°C']]},
    {columns: ['USD'], expected: [['fuel: Fuel used (gal) [USD] y=gal']]},
    {columns: ['RPM'], expected: [['engine: RPM [RPM] y=RPM']]},
    {columns: ['MAP', 'CLD'], expected: [['engine: MAP (inHg) [MAP] y=inHg'],
      ['dif: CLD (°F/min) [CLD] y=°F/min']]},
    {columns: ['T1', 'T2', 'CDT', 'IAT'], expected: [['tit: T1 and T2 (°F) [T1 T2] y=°F'],
      ['temps: CDT and IAT (°F) [CDT IAT] y=°F']]},
    // The twin with one engine's cylinders only: one chart in the row.
    {columns: ['LE1', 'LE2', 'OAT'], expected: [['egt-L: EGT (°F), left engine [LE1 LE2] y=°F'],
      ['temps: OAT (°C) [OAT] y=°C']]},
    // A column this page does not know: its own chart, by its own name.
    {columns: ['E1', 'XYZ'], expected: [['egt: EGT (°F) [E1] y=°F'], ['column-XYZ: XYZ [XYZ] y=']]},
    {columns: [], expected: []},
  ];
  for (const {columns, expected} of cases) {
    assert.deepEqual(outline(Plan.chartPlan(columns, UNITS)), expected, columns.join(','));
  }
});

test('each series reads its own column and carries its unit; least spans per axis', () => {
  const [[egt], , [temps]] = Plan.chartPlan(SINGLE, UNITS);
  assert.deepEqual(egt.series.map((s) => s.index), [0, 1, 2, 3, 4, 5]);
  const oil = temps.series.find((s) => s.name === 'OIL');
  const oat = temps.series.find((s) => s.name === 'OAT');
  assert.deepEqual([oil.index, oil.unit, oil.scale], [12, '°F', 'y']);
  assert.deepEqual([oat.index, oat.unit, oat.scale], [14, '°C', 'right']);
  assert.deepEqual(temps.axes.map((a) => a.leastSpan), [20, 10 * 5 / 9]);
});

test('the help line follows the input and what the charts show', () => {
  assert.match(Plan.helpText({touch: false}), /^Point at a chart .* double-click to zoom out/);
  assert.doesNotMatch(Plan.helpText({touch: false}), /Dashed|mark/);
  const touch = Plan.helpText({touch: true, marks: true, dashed: true});
  assert.match(touch, /^Tap a chart to read its values; drag sideways .* two fingers/);
  assert.match(touch, /Dashed lines are the right engine's\./);
  assert.match(touch, /mark the rows marked "S"\.$/);
  assert.doesNotMatch(touch, /finding/);
  assert.match(Plan.helpText({findings: true}), /\. Click a finding to zoom every chart to its time\.$/);
  assert.match(Plan.helpText({touch: true, findings: true}), /\. Tap a finding to zoom every chart/);
});
