// The key table of the flight log: read from src/summary/summary_keys.def, and every key that
// the pages name is in it.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const {parseKeyTable, keyTableScript, readKeyTable} = require('../../pages/key_table.js');
const Figures = require('../../pages/figures.js');
const Log = require('../../pages/log_table.js');
const Trends = require('../../pages/trend_plan.js');
const Scales = require('../../pages/scales.js');
const {inlinePages} = require('./inline_pages.js');

const TABLE = readKeyTable();
const KEYS = new Set(TABLE.map((entry) => entry.key));

test('the .def is read whole, in order, with its kinds, units and headings', () => {
  assert.ok(TABLE.length >= 29, `${TABLE.length} keys`);
  assert.deepEqual(TABLE[0], {key: 'file', kind: 'TEXT', unit: 'NONE', heading: 'File'});
  assert.deepEqual(TABLE.find((e) => e.key === 'duration_s'),
      {key: 'duration_s', kind: 'SECONDS', unit: 'NONE', heading: 'Duration'});
  assert.deepEqual(TABLE.find((e) => e.key === 'BAT_min'),
      {key: 'BAT_min', kind: 'TENTHS', unit: 'VOLTS', heading: 'Lowest battery'});
});

test('the script the pages inline holds the same table', () => {
  const context = vm.createContext({});
  vm.runInContext(keyTableScript(TABLE) + ';globalThis.keys = SUMMARY_KEYS;', context);
  assert.deepEqual(JSON.parse(JSON.stringify(context.keys)), TABLE);
});

test('lines that are not keys are refused, naming the line', () => {
  const cases = [
    ['SUMMARY_KEY(a, TEXT, NONE)', /:1: not a SUMMARY_KEY line/],
    ['// fine\nSUMMARY_KEY(a, NUMBER, NONE, "A")', /:2: unknown kind NUMBER/],
    ['SUMMARY_KEY(a, TEXT, NONE, "A")\nSUMMARY_KEY(a, TEXT, NONE, "B")', /:2: a listed twice/],
    ['SUMMARY_KEY(a, TEXT, NONE, "A") junk', /:1: not a SUMMARY_KEY line/],
  ];
  for (const [text, message] of cases) {
    assert.throws(() => parseKeyTable(text), message, text);
  }
  assert.deepEqual(parseKeyTable('\n  // note\r\nSUMMARY_KEY(x_s, SECONDS, NONE, "Say \\"x\\"")\r\n'),
      [{key: 'x_s', kind: 'SECONDS', unit: 'NONE', heading: 'Say "x"'}]);
});

test('every key that the pages name is in the table', () => {
  const named = [
    ...Figures.FACT_KEYS,
    ...Figures.FLIGHT_FIGURES.flatMap((f) => [f.key, f.at, f.low, f.high]),
    ...Log.FACT_KEYS.filter((key) => key !== 'page'),  // "page" is the pages' own member
    ...Object.entries(Trends.FIGURES).flatMap(([key, t]) => [key, t.at]),
    ...Trends.FLIGHTS_FIGURES, ...Trends.HISTORY_FIGURES,
    // Least spans of the pages' own trends are not keys.
    ...Object.keys(Scales.LEAST_SPANS).filter((key) => /[a-z]/.test(key) &&
        !['fuel_per_hour', 'hours'].includes(key)),
  ].filter((key) => key);
  const missing = named.filter((key) => !KEYS.has(key));
  assert.deepEqual(missing, [], 'keys named by the pages but not in summary_keys.def');
});

test('a key added to the table later shows by its kind, unit and heading', () => {
  const def = require('node:fs').readFileSync(require('../../pages/key_table.js').DEF_FILE, 'utf8') +
    'SUMMARY_KEY(MAP_low_s, SECONDS, NONE, "MAP below its limit")\n' +
    'SUMMARY_KEY(FF_spread, TENTHS, FUEL_FLOW, "Fuel flow spread")\n' +
    'SUMMARY_KEY(notes, TEXT, NONE, "Notes")\n';
  const figures = {EGT_max: 1480, EGT_max_at: 'E3', MAP_low_s: 754, FF_spread: 0.4,
    notes: 'E2 open', unknown_key: 5};
  const shown = inlinePages(def, ['clock.js', 'figures.js'],
      `PageFigures.flightFigures(${JSON.stringify(figures)}, {engine: 'F', oat: 'F'})`);
  assert.deepEqual(JSON.parse(JSON.stringify(shown)), [
    ['Peak EGT', '1480 °F (E3)'],
    ['MAP below its limit', '0:12:34'],
    ['Fuel flow spread', '0.4 GPH'],
    ['Notes', 'E2 open'],
  ]);
  const heading = inlinePages(def, ['clock.js', 'figures.js'],
      `[PageFigures.headingOf('FF_spread', {}), PageFigures.headingOf('unknown_key', {})]`);
  assert.deepEqual([...heading], ['Fuel flow spread (GPH)', 'unknown_key']);
});
