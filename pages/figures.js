// The texts of a flight's figures (its row of the flight log), by the key table: headings,
// units and values as the pages show them.
const PageFigures = (() => {
  'use strict';
  const keyTable = typeof require === 'function' ?
    require('./key_table.js').readKeyTable() : SUMMARY_KEYS;
  const Clock = typeof require === 'function' ? require('./clock.js') : PageClock;

  const BY_KEY = new Map(keyTable.map((entry) => [entry.key, entry]));

  // Keys that the title block shows as facts of the flight, not as figures.
  const FACT_KEYS = ['file', 'aircraft', 'model', 'flight', 'date', 'start', 'utc_offset',
    'start_utc', 'duration_s', 'interval_s', 'rows', 'oat_unit'];

  // The figures of a flight page, in order: a key with the key of where it occurs, or a
  // range of two keys under one label. Every other key of the table that a flight has
  // follows these, by its heading.
  const FLIGHT_FIGURES = [
    {key: 'EGT_max', at: 'EGT_max_at'},
    {key: 'CHT_max', at: 'CHT_max_at'},
    {key: 'DIF_max'},
    {label: 'Oil', low: 'OIL_min', high: 'OIL_max'},
    {label: 'OAT', low: 'OAT_min', high: 'OAT_max'},
    {label: 'Battery', low: 'BAT_min', high: 'BAT_max'},
    {key: 'FF_max'},
    {key: 'fuel_used'},
    {key: 'RPM_max'},
    {key: 'MAP_max'},
    {key: 'marks'},
    {key: 'na_fields'},
  ];

  // The entry of a key; a key the table lacks is shown as it is, by its own name.
  function entryOf(key) {
    return BY_KEY.get(key) || {key, kind: 'TEXT', unit: 'NONE', heading: key};
  }

  // The units of a flight: {engine: "F", oat: "F" or "C", fuel_flow: "GPH"}, each optional.
  function unitTexts(units = {}) {
    const engine = '°' + (units.engine || 'F');
    const fuelFlow = units.fuel_flow || 'GPH';
    return {
      NONE: '',
      ENGINE_TEMP: engine,
      OAT_TEMP: units.oat ? '°' + units.oat : '',
      ENGINE_RATE: engine + '/min',
      FUEL_FLOW: fuelFlow,
      FUEL: fuelFlow === 'GPH' ? 'gal' : fuelFlow.replace(/PH$/, ''),
      VOLTS: 'V',
      INHG: 'inHg',
      RPM: 'RPM',
      SECONDS: 's',
    };
  }

  // The unit text of a key for a flight of `units` ('' when it has none).
  function unitOf(key, units) {
    const entry = entryOf(key);
    if (entry.kind === 'SECONDS') return '';  // shown as h:mm:ss
    return unitTexts(units)[entry.unit] ?? '';
  }

  // A value as its kind prints it, without unit; '' for a missing value.
  function valueText(key, value) {
    if (value == null || value === '') return '';
    const {kind} = entryOf(key);
    if (typeof value !== 'number') return String(value);
    if (kind === 'SECONDS') return Clock.duration(value);
    if (kind === 'TENTHS') return value.toFixed(1);
    return String(value);
  }

  function withUnit(text, unit) {
    return text === '' || unit === '' ? text : text + ' ' + unit;
  }

  // A value with its unit: "1483 °F", "14.1 V", "0:23:54".
  function figureText(key, value, units) {
    return withUnit(valueText(key, value), unitOf(key, units));
  }

  // "Peak EGT (°F)"; a heading that already names its unit ("Peak RPM") keeps it alone.
  function headingOf(key, units) {
    const {heading} = entryOf(key);
    const unit = unitOf(key, units);
    if (unit === '' || heading.split(' ').includes(unit)) return heading;
    return heading + ' (' + unit + ')';
  }

  // The title block's figures of a flight: [label, text] pairs, those without a value left
  // out. `figures` is the flight's row of the log, keyed by the table's keys.
  function flightFigures(figures, units) {
    if (!figures) return [];
    const listed = new Set(FACT_KEYS);
    const entries = [];
    for (const item of FLIGHT_FIGURES) {
      if (item.low) {
        listed.add(item.low).add(item.high);
        const low = figures[item.low];
        const high = figures[item.high];
        if (low == null && high == null) continue;
        const unit = unitOf(item.high, units);
        const text = valueText(item.low, low) || '?';
        entries.push([item.label, withUnit(text + ' – ' + (valueText(item.high, high) || '?'), unit)]);
        continue;
      }
      listed.add(item.key);
      if (item.at) listed.add(item.at);
      const value = figures[item.key];
      if (value == null) continue;
      const where = item.at && figures[item.at] ? ' (' + figures[item.at] + ')' : '';
      entries.push([entryOf(item.key).heading, figureText(item.key, value, units) + where]);
    }
    // Keys added to the table later, shown by the table alone.
    for (const {key, heading} of keyTable) {
      if (listed.has(key) || figures[key] == null || figures[key] === '') continue;
      entries.push([heading, figureText(key, figures[key], units)]);
    }
    return entries;
  }

  return {keyTable, FACT_KEYS, FLIGHT_FIGURES, entryOf, unitTexts, unitOf, valueText,
    figureText, headingOf, flightFigures};
})();
if (typeof module === 'object') module.exports = PageFigures;
