// Value axes: the data with room, never narrower than the quantity's least span, on round
// steps whose lowest is labelled.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const Scales = require('../../pages/scales.js');

test('ranges hold the data, at least the least span wide, on round steps', () => {
  const cases = [
    // [name, min, max, least span, range]
    ['a battery of 14.1 to 14.3 V stays a nearly level line', 14.1, 14.3, 2, [13, 15.5]],
    ['a constant RPM of 0 is not drawn on 0 to 3,000', 0, 0, 400, [0, 400]],
    ['a constant far from zero is centred', 2400, 2400, 400, [2200, 2600]],
    ['EGT across a flight: the data decide', 1184, 1483, 100, [1100, 1500]],
    ['peaks of 1483 to 1485 look as close as they are', 1483, 1485, 100, [1400, 1550]],
    ['peaks of 1300 to 1480 fill the chart', 1300, 1480, 100, [1250, 1500]],
    ['no negative part for data that never goes below zero', 0.3, 0.5, 0.5, [0, 0.8]],
    ['negative OAT', -12, -3, 10, [-15, 0]],
    ['no data at all', null, null, 20, [0, 20]],
  ];
  for (const [name, min, max, least, range] of cases) {
    const [low, high] = Scales.valueRange(min, max, least);
    assert.deepEqual([low, high], range, name);
    assert.ok(high - low >= least, `${name}: at least ${least} wide`);
    if (min != null) assert.ok(low <= min && high >= max, `${name}: holds the data`);
    // The lowest tick is the range's bottom: a labelled baseline.
    const ticks = Scales.ticks(low, high);
    assert.equal(ticks[0], low, `${name}: baseline labelled`);
    assert.equal(ticks[ticks.length - 1], high, `${name}: top labelled`);
    assert.ok(ticks.length >= 3 && ticks.length <= 11, `${name}: ${ticks.length} ticks`);
  }
});

test('least spans in the flight\'s units', () => {
  assert.equal(Scales.leastSpan('E', {engine: 'F'}), 100);
  assert.equal(Scales.leastSpan('E', {engine: 'C'}), 100 * 5 / 9);
  assert.equal(Scales.leastSpan('OAT', {engine: 'F', oat: 'C'}), 10 * 5 / 9);
  assert.equal(Scales.leastSpan('BAT', {engine: 'C'}), 2);
  assert.equal(Scales.leastSpan('NEW', {}), 1);
});
