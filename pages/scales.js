// The value axes' ranges: the data with a little room, never narrower than a least span
// that belongs to the quantity (a battery between 14.1 and 14.3 V is drawn as the nearly
// level line it is, not as a sawtooth from edge to edge), ending on round values so that
// the lowest grid line is a labelled baseline.
const PageScales = (() => {
  'use strict';

  // Least spans in the units the data is in; temperatures in °F (see leastSpan).
  const LEAST_SPANS = {
    E: 100, C: 50, T1: 100, T2: 100, OIL: 20, CDT: 40, IAT: 20, OAT: 10, DIF: 40, CLD: 10,
    FF: 4, USD: 2, RPM: 400, MAP: 4, HP: 20, BAT: 2, SPREAD: 40,
    // Figures of the flights' trends.
    EGT_max: 100, CHT_max: 50, OIL_max: 20, DIF_max: 40, fuel_used: 2, duration_s: 0.5,
    CHT_spread_max: 40, CHT_cool_max: 20, gami_spread: 1, fuel_per_hour: 2, hours: 1,
  };
  const ENGINE_TEMPERATURES = ['E', 'C', 'T1', 'T2', 'OIL', 'CDT', 'IAT', 'DIF', 'CLD', 'SPREAD',
    'EGT_max', 'CHT_max', 'OIL_max', 'DIF_max', 'CHT_spread_max', 'CHT_cool_max'];

  // The least span of a quantity ("E" for every EGT, "C" for every CHT, else its base name or
  // figure key) in the flight's units; 1 for a quantity not listed.
  function leastSpan(quantity, units = {}) {
    const span = LEAST_SPANS[quantity] ?? 1;
    const celsius = ENGINE_TEMPERATURES.includes(quantity) ? units.engine === 'C' :
      quantity === 'OAT' && units.oat === 'C';
    return celsius ? span * 5 / 9 : span;
  }

  // 1, 2, 2.5 or 5 times a power of ten, the least of them not below `step`.
  function roundStep(step) {
    const power = 10 ** Math.floor(Math.log10(step));
    for (const m of [1, 2, 2.5, 5, 10]) {
      if (m * power >= step * (1 - 1e-9)) return m * power;
    }
    return 10 * power;
  }

  // [low, high] for values from `min` to `max` (null when there are none): at least `least`
  // wide and centred on the data when that is more, 5 % room on each side otherwise, then
  // widened to whole steps of a round size (about five of them). Data that never goes below
  // zero gets no negative part.
  function valueRange(min, max, least) {
    if (min == null || max == null || !isFinite(min) || !isFinite(max)) return [0, least];
    let low = min;
    let high = max;
    const room = (high - low) * 0.05;
    low -= room;
    high += room;
    if (high - low < least) {
      const middle = (min + max) / 2;
      low = middle - least / 2;
      high = middle + least / 2;
    }
    if (min >= 0 && low < 0) {
      high -= low;
      low = 0;
    }
    // Whole steps widen the range, which may call for a larger step: the ticks of the
    // result (ticks below) then take the very step that it ends on.
    let step = roundStep((high - low) / 5);
    for (;;) {
      low = Math.floor(low / step + 1e-9) * step;
      high = Math.ceil(high / step - 1e-9) * step;
      const next = roundStep((high - low) / 5);
      if (next === step) break;
      step = next;
    }
    const digits = Math.max(0, -Math.floor(Math.log10(step)) + 1);
    return [Number(low.toFixed(digits)), Number(high.toFixed(digits))];
  }

  // The labelled values of an axis from `low` to `high`, the range's own round steps: the
  // lowest is `low` itself when the range came from valueRange.
  function ticks(low, high) {
    if (!(high > low)) return [low];
    const step = roundStep((high - low) / 5);
    const digits = Math.max(0, -Math.floor(Math.log10(step)) + 1);
    const values = [];
    for (let i = Math.ceil(low / step - 1e-9); i * step <= high + step * 1e-9; i++) {
      values.push(Number((i * step).toFixed(digits)));
    }
    return values;
  }

  return {LEAST_SPANS, leastSpan, roundStep, valueRange, ticks};
})();
if (typeof module === 'object') module.exports = PageScales;
