// The findings of a flight as the page lists them: what, where and when in the flight's own
// local time, the limits, and the part of the flight a finding zooms to.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const Findings = require('../../pages/finding_texts.js');

const UNITS = {engine: 'F', oat: 'F', fuel_flow: 'GPH'};
const LIMITS = {cht: 400, oil: 245, cooling: 60, gami: 1.0};

// A flight of rows every 6 s from `start`.
function flight(start, extra = {}) {
  return {date: '2026-05-20', start, utc_offset: '+00:00', interval_s: 6, units: UNITS,
    time: Array.from({length: 2000}, (_, i) => i * 6), ...extra};
}

test('each kind of finding says what, where and when', () => {
  const at = Findings.flightTimes(flight('10:30:10'));
  const cases = [
    [{kind: 'cht_over', engine: null, column: 'C4', start_s: 120, end_s: 270, value: 412, limit: 400},
      'C4 at or above 400 °F for 2:30 from 10:32:10, highest 412 °F'],
    [{kind: 'cht_over', engine: 'L', column: 'LC4', start_s: 120, end_s: 3870, value: 405, limit: 400},
      'LC4 at or above 400 °F for 1:02:30 from 10:32:10, highest 405 °F'],
    [{kind: 'oil_over', engine: null, column: 'OIL', start_s: 0, end_s: 40, value: 251, limit: 245},
      'OIL at or above 245 °F for 0:40 from 10:30:10, highest 251 °F'],
    [{kind: 'cooling', engine: null, column: 'C3', start_s: 4420, end_s: 4490, at_s: 4490, value: 72,
      limit: 60}, 'C3 cooled 72 °F/min at 11:45:00'],
    [{kind: 'cooling', engine: 'R', column: 'RC2', start_s: 600, end_s: 660, at_s: 650, value: 61.46,
      limit: 60}, 'RC2 cooled 61.5 °F/min at 10:41:00'],
    [{kind: 'sweep', engine: 'L', column: null, start_s: -310, end_s: -100, value: 0.6, limit: 1,
      alert: false, direction: 'leaning', peaks: ['LE3', 'LE5', 'LE1', 'LE2', 'LE6', 'LE4']
        .map((column, i) => ({column, ff: 12.6 - i / 10, egt: 1450, at_s: i}))},
    'Mixture sweep 10:25:00 to 10:28:30, left engine: spread 0.6 GPH, peaks 3-5-1-2-6-4'],
    [{kind: 'sweep', engine: null, column: null, start_s: 0, end_s: 60, value: 1, limit: 1,
      direction: 'enriching', peaks: [{column: 'E2', ff: 11, egt: 1400, at_s: 6}]},
    'Mixture sweep 10:30:10 to 10:31:10: spread 1.0 GPH, peaks 2'],
    [{kind: 'sweep', engine: 'R', start_s: 0, end_s: 60, value: null, peaks: []},
      'Mixture sweep 10:30:10 to 10:31:10, right engine'],
    [{kind: 'probe_na', engine: null, column: 'E5', start_s: 590, end_s: 1200, value: null, limit: null},
      'E5 probe: NA from 10:40:00'],
    [{kind: 'probe_jump', engine: null, column: 'E5', start_s: 590, end_s: 590, value: 612, limit: 300},
      'E5 probe: jumped 612 °F at 10:40:00'],
    // A kind added later still says where and when.
    [{kind: 'map_drop', column: 'MAP', start_s: 0, end_s: 6}, 'map_drop MAP from 10:30:10 to 10:30:16'],
  ];
  for (const [finding, text] of cases) {
    assert.equal(Findings.findingText(finding, at, UNITS), text, finding.kind);
  }
});

test('times are the flight\'s own: across midnight with the date, after an offset change moved', () => {
  const f = {kind: 'probe_na', column: 'E1', start_s: 900, end_s: 900};
  const late = flight('23:50:00');
  assert.equal(Findings.findingText(f, Findings.flightTimes(late), UNITS),
      'E1 probe: NA from 2026-05-21 00:05:00');
  const summer = flight('01:50:00', {offset_changes: [{at: 600, utc_offset: '+01:00'}]});
  assert.equal(Findings.findingText(f, Findings.flightTimes(summer), UNITS), 'E1 probe: NA from 03:05:00');
});

test('the panel: lines in order, alerts counted, or "No findings"; limits; findings left out', () => {
  const findings = [
    {kind: 'cht_over', column: 'C4', start_s: 120, end_s: 270, value: 412, limit: 400, alert: true},
    {kind: 'sweep', start_s: 900, end_s: 1140, value: 0.7, limit: 1, alert: false, peaks: []},
  ];
  const panel = Findings.panel(flight('10:30:10', {findings, findings_left_out: 0, limits: LIMITS}));
  assert.deepEqual(panel.lines.map((l) => [l.text, l.alert]), [
    ['C4 at or above 400 °F for 2:30 from 10:32:10, highest 412 °F', true],
    ['Mixture sweep 10:45:10 to 10:49:10: spread 0.7 GPH', false]]);
  assert.equal(panel.alerts, 1);
  assert.equal(panel.empty, '');
  assert.equal(panel.leftOut, '');
  assert.equal(panel.limits, 'CHT 400 °F, oil 245 °F, cooling 60 °F/min, GAMI spread 1.0 GPH');

  const none = Findings.panel(flight('10:30:10', {findings: [], findings_left_out: 0, limits: LIMITS}));
  assert.deepEqual([none.lines, none.empty, none.alerts], [[], 'No findings', 0]);
  const more = Findings.panel(flight('10:30:10', {findings, findings_left_out: 12}));
  assert.equal(more.leftOut, '12 more findings are not listed: the page lists the first 100.');
  assert.equal(Findings.panel(flight('10:30:10', {findings, findings_left_out: 1})).leftOut,
      '1 more finding is not listed: the page lists the first 100.');
  assert.equal(more.limits, '');
  // Pages without the figures show nothing new.
  assert.equal(Findings.panel(flight('10:30:10')), null);
  assert.equal(Findings.limitsText({cht: 380}, {engine: 'F'}), 'CHT 380 °F');
});

test('a finding zooms to its span with a margin, within the flight', () => {
  const cases = [
    // [finding, first, last, interval, {min, max}]
    [{start_s: 600, end_s: 900}, 0, 3000, 6, {min: 450, max: 1050}],
    [{start_s: 600, end_s: 610}, 0, 3000, 6, {min: 540, max: 670}],
    [{start_s: 600, end_s: 610}, 0, 3000, 30, {min: 450, max: 760}],
    [{start_s: 20, end_s: 2990}, 0, 3000, 6, {min: 0, max: 3000}],
    [{start_s: 600, end_s: 660, at_s: 700}, 0, 3000, 6, {min: 540, max: 760}],
    [{start_s: 5000, end_s: 5000}, 0, 3000, 6, {min: 0, max: 3000}],
    [{}, 0, 3000, 6, {min: 0, max: 3000}],
  ];
  for (const [finding, first, last, interval, range] of cases) {
    assert.deepEqual(Findings.zoomRange(finding, first, last, interval), range, JSON.stringify(finding));
  }
});

test('the title of a lean-find chart names the sweep, its engine and its direction', () => {
  const at = Findings.flightTimes(flight('10:30:10'));
  assert.equal(Findings.leanFindTitle({start_s: 900, end_s: 1140, engine: 'R', direction: 'enriching'}, at),
      'Mixture sweep 10:45:10 to 10:49:10, right engine, enriching: EGT against fuel flow');
  assert.equal(Findings.leanFindTitle({start_s: 0, end_s: 6}, at),
      'Mixture sweep 10:30:10 to 10:30:16: EGT against fuel flow');
});
