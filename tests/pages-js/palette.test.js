// The cylinders' colours stay apart for readers with red-green colour blindness.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const {PALETTE, colourOf} = require('../../pages/palette.js');
const Plan = require('../../pages/chart_plan.js');
const {closestPair, deltaE2000, seenDistance} = require('./colour_vision.js');

// Clearly different lines: a CIEDE2000 distance of at least this under each vision.
const LEAST_DISTANCE = 10;
const VISIONS = ['normal', 'deuteranopia', 'protanopia'];

test('the colour distance is CIEDE2000', () => {
  // Pairs from Sharma, Wu and Dalal's table of test data.
  assert.equal(deltaE2000([50, 2.6772, -79.7751], [50, 0, -82.7485]).toFixed(4), '2.0425');
  assert.equal(deltaE2000([50, 2.5, 0], [73, 25, -18]).toFixed(4), '27.1492');
  // The simulations keep grey grey and fold red onto green.
  assert.ok(seenDistance('#808080', '#808080', 'deuteranopia') < 1e-9);
  assert.ok(seenDistance('#d62728', '#2ca02c', 'deuteranopia') <
      seenDistance('#d62728', '#2ca02c', 'normal') / 2);
});

test('nine cylinders stay apart under deuteranopia and protanopia', () => {
  assert.equal(PALETTE.length, 9);
  for (const vision of VISIONS) {
    const {distance, pair} = closestPair(PALETTE, vision);
    assert.ok(distance >= LEAST_DISTANCE,
        `${vision}: ${pair.join(' and ')} only ${distance.toFixed(1)} apart`);
  }
  // The old palette's green and red of cylinders 3 and 4 would not pass.
  assert.ok(seenDistance('#2ca02c', '#d62728', 'deuteranopia') < LEAST_DISTANCE);
});

test('every chart\'s lines stay apart under each vision', () => {
  const all = ['E1', 'E2', 'E3', 'E4', 'E5', 'E6', 'E7', 'E8', 'E9', 'T1', 'T2', 'OIL', 'CDT',
    'IAT', 'OAT', 'FF', 'USD', 'RPM', 'MAP', 'HP', 'BAT', 'DIF', 'CLD'];
  const twin = all.flatMap((c) => (['OAT', 'RPM', 'MAP', 'HP', 'BAT'].includes(c) ? [c] :
    ['L' + c, 'R' + c]));
  for (const columns of [all, twin]) {
    for (const chart of Plan.chartPlan(columns, {}).flat()) {
      const colours = chart.series.map((s) => s.colour);
      assert.equal(new Set(colours).size, colours.length, `${chart.id}: one colour per line`);
      if (colours.length < 2) continue;
      for (const vision of VISIONS) {
        const {distance, pair} = closestPair(colours, vision);
        assert.ok(distance >= LEAST_DISTANCE, `${chart.id}, ${vision}: ${pair.join(' and ')}`);
      }
    }
  }
  assert.equal(colourOf('C3', 'R'), colourOf('E3', ''));
});
