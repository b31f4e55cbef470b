// Times of day as the CSV prints them: across a change of the zone's offset and across
// midnight, whatever the zone of the computer.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const Clock = require('../../pages/clock.js');

// A flight of rows every 6 s from `start` on `date`.
function flight(start, rows, extra = {}) {
  return {date: '2026-05-13', start, utc_offset: '+00:00',
    time: Array.from({length: rows}, (_, i) => i * 6), ...extra};
}

test('the legend reads each row\'s time of day, moved from each offset change on', () => {
  const cases = [
    {name: 'no change', data: flight('16:12:00', 100), rows: {0: '16:12:00', 99: '16:21:54'}},
    {name: 'daylight time begins: the clock jumps an hour at the change',
      data: flight('16:12:00', 200, {offset_changes: [{at: 480, utc_offset: '+01:00'}]}),
      rows: {79: '16:19:54', 80: '17:20:00', 199: '17:31:54'}},
    {name: 'daylight time ends: the clock goes back, from a negative offset',
      data: flight('01:55:00', 200, {utc_offset: '-04:00',
        offset_changes: [{at: 300, utc_offset: '-05:00'}]}),
      rows: {49: '01:59:54', 50: '01:00:00'}},
    {name: 'two changes, half-hour offsets',
      data: flight('10:00:00', 400, {utc_offset: '+05:30', offset_changes: [
        {at: 600, utc_offset: '+06:00'}, {at: 1200, utc_offset: '+05:30'}]}),
      rows: {99: '10:09:54', 100: '10:40:00', 199: '10:49:54', 200: '10:20:00'}},
  ];
  for (const {name, data, rows} of cases) {
    const clock = Clock.flightClock(data);
    assert.equal(clock.manyDays, false, name);
    for (const [row, text] of Object.entries(rows)) {
      assert.equal(clock.legendText(clock.xs[row]), text, `${name}: row ${row}`);
    }
  }
});

test('a flight through midnight says the date with every time', () => {
  const data = flight('23:50:00', 300, {date: '2026-12-31'});
  const clock = Clock.flightClock(data);
  assert.equal(clock.manyDays, true);
  assert.equal(clock.legendText(clock.xs[0]), '2026-12-31 23:50:00');
  assert.equal(clock.legendText(clock.xs[100]), '2027-01-01 00:00:00');
  // An offset change after midnight still moves the clock on the new date.
  const changed = Clock.flightClock({...data, offset_changes: [{at: 1200, utc_offset: '+01:00'}]});
  assert.equal(changed.legendText(changed.xs[200]), '2027-01-01 01:10:00');
  assert.equal(changed.dateOf(changed.xs[200]), '2027-01-01');
});

test('the time axis: seconds below a minute, the date where a day begins or the view is long', () => {
  const day = Clock.flightClock(flight('09:00:00', 100));
  const x = (h, m, s = 0) => h * 3600 + m * 60 + s;
  assert.deepEqual(day.axisLabels([x(9, 0), x(9, 5), x(9, 10)], 300), ['09:00', '09:05', '09:10']);
  assert.deepEqual(day.axisLabels([x(9, 0, 0), x(9, 0, 30)], 30), ['09:00:00', '09:00:30']);

  const night = Clock.flightClock(flight('22:40:00', 1801, {date: '2026-06-14'}));
  // The whole flight: the first tick and the first of the new day carry their dates.
  assert.deepEqual(night.axisLabels([x(23, 0), x(24, 0), x(25, 0)], 3600),
      ['23:00\n2026-06-14', '00:00\n2026-06-15', '01:00']);
  // Zoomed into the small hours, the date is still there.
  assert.deepEqual(night.axisLabels([x(24, 30), x(24, 45)], 900), ['00:30\n2026-06-15', '00:45']);
  // A view of several days: every tick has its date; ticks a day apart show dates alone.
  assert.deepEqual(night.axisLabels([x(12, 0), x(36, 0), x(60, 0)], 43200),
      ['12:00\n2026-06-14', '12:00\n2026-06-15', '12:00\n2026-06-16']);
  assert.deepEqual(night.axisLabels([x(24, 0), x(48, 0)], 86400), ['2026-06-15', '2026-06-16']);
});

test('durations, offsets and dates', () => {
  assert.equal(Clock.duration(1434), '0:23:54');
  assert.equal(Clock.duration(90061), '25:01:01');
  assert.equal(Clock.duration(null), '');
  assert.equal(Clock.offsetSeconds('-03:30'), -12600);
  assert.equal(Clock.offsetSeconds('bad'), 0);
  assert.equal(Clock.addDays('2028-02-28', 1), '2028-02-29');
  assert.equal(Clock.wallDate(Clock.wallSeconds('2026-05-11', '23:59:59')), '2026-05-11');
});

test('a long date axis marks the first days of months, every 1, 3, 6 or 12 from January', () => {
  const at = (date) => Clock.wallSeconds(date, '00:00:00');
  const dates = (min, max, step) => Clock.monthStarts(at(min), at(max), step).map(Clock.wallDate);
  assert.deepEqual(dates('2023-04-01', '2026-03-30', 12), ['2024-01-01', '2025-01-01', '2026-01-01']);
  assert.deepEqual(dates('2023-11-20', '2024-08-01', 3),
      ['2024-01-01', '2024-04-01', '2024-07-01']);
  assert.deepEqual(dates('2024-01-31', '2024-05-01', 1), ['2024-02-01', '2024-03-01', '2024-04-01',
    '2024-05-01']);
  assert.deepEqual(dates('2024-02-02', '2024-02-28', 1), []);
  assert.deepEqual(dates('2025-12-15', '2026-07-02', 6), ['2026-01-01', '2026-07-01']);
});
