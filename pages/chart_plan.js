// Which charts a flight's columns make, and what each draws: its title, its series (label,
// colour, dash, axis) and its axes (unit, least span). Quantities of one unit and range
// share an axis; a second quantity gets its own axis on the right. On the twin the EGT and
// CHT of each engine have a chart of their own, side by side; in the other charts the two
// engines' lines of a quantity have different hues, the right engine's dashed, and the
// legend names them "L ..." and "R ...".
const PagePlan = (() => {
  'use strict';
  const node = typeof require === 'function';
  const Palette = node ? require('./palette.js') : PagePalette;
  const Scales = node ? require('./scales.js') : PageScales;
  const Figures = node ? require('./figures.js') : PageFigures;

  const PER_ENGINE = /^([LR])(E[1-9]|C[1-9]|T1|T2|OIL|DIF|CLD|CDT|IAT|FF|USD|SPREAD)$/;
  const CYLINDERS = [1, 2, 3, 4, 5, 6, 7, 8, 9];
  const RIGHT_DASH = [6, 3];

  // Each chart: its columns' base names, and the axis of each (the first axis present is
  // drawn on the left, a second on the right).
  const GROUPS = [
    {id: 'egt', name: 'EGT', bases: CYLINDERS.map((n) => 'E' + n), split: true, height: 260},
    {id: 'cht', name: 'CHT', bases: CYLINDERS.map((n) => 'C' + n), split: true, height: 260},
    // Columns the page derives from the CHTs (engine_health.js), not the CSV's.
    {id: 'cht-spread', name: 'CHT spread', bases: ['SPREAD']},
    {id: 'tit', bases: ['T1', 'T2']},
    {id: 'temps', bases: ['OIL', 'CDT', 'IAT', 'OAT'], axis: {OAT: 'oat'}},
    {id: 'fuel', bases: ['FF', 'USD'], axis: {USD: 'used'}},
    {id: 'engine', bases: ['RPM', 'MAP'], axis: {MAP: 'map'}},
    {id: 'hp', bases: ['HP']},
    {id: 'bat', bases: ['BAT']},
    {id: 'dif', bases: ['DIF', 'CLD'], axis: {CLD: 'cld'}},
  ];
  const NAMES = {OIL: 'Oil', FF: 'Fuel flow', USD: 'fuel used', BAT: 'Battery'};
  // Legend labels of the derived columns.
  const DERIVED_LABELS = {SPREAD: 'CHT spread'};
  // The unit of each quantity, as a unit token of the key table.
  const UNIT_TOKENS = {T1: 'ENGINE_TEMP', T2: 'ENGINE_TEMP', OIL: 'ENGINE_TEMP',
    CDT: 'ENGINE_TEMP', IAT: 'ENGINE_TEMP', DIF: 'ENGINE_TEMP', SPREAD: 'ENGINE_TEMP', CLD: 'ENGINE_RATE',
    OAT: 'OAT_TEMP', FF: 'FUEL_FLOW', USD: 'FUEL', MAP: 'INHG', BAT: 'VOLTS'};
  const OTHER_UNITS = {RPM: 'RPM', HP: '%'};

  // A column name split into its engine ("L", "R" or "") and its base name.
  function splitColumn(name) {
    const match = PER_ENGINE.exec(name);
    return match ? {engine: match[1], base: match[2]} : {engine: '', base: name};
  }

  function quantityOf(base) {
    const cylinder = /^([EC])[1-9]$/.exec(base);
    return cylinder ? cylinder[1] : base;
  }

  function unitOf(base, units) {
    const token = UNIT_TOKENS[quantityOf(base)] || (/^[EC][1-9]$/.test(base) ? 'ENGINE_TEMP' : '');
    if (token) return Figures.unitTexts(units)[token];
    return OTHER_UNITS[base] || '';
  }

  // A shared chart of the twin names each engine's line "L ..." and "R ...".
  function labelOf(column, shared) {
    const derived = DERIVED_LABELS[column.base];
    if (derived) return (column.engine ? column.engine + ' ' : '') + derived;
    return shared && column.engine ? column.engine + ' ' + column.base : column.name;
  }

  function nameOf(base) {
    return NAMES[base] || base;
  }

  // "A", "A and B", "A, B and C".
  function joinNames(names) {
    if (names.length < 2) return names.join('');
    return names.slice(0, -1).join(', ') + ' and ' + names[names.length - 1];
  }

  // The chart of `group` over `columns` (each {name, index, engine, base}); `side` is "left"
  // or "right" for one engine's chart of the twin.
  function makeChart(group, columns, units, twin, side) {
    const axisNames = [];
    for (const column of columns) {
      const axis = (group.axis && group.axis[column.base]) || 'main';
      if (!axisNames.includes(axis)) axisNames.push(axis);
    }
    const scaleOf = (base) => (axisNames.indexOf((group.axis && group.axis[base]) || 'main') === 0 ?
      'y' : 'right');
    const shared = twin && !side;
    const series = columns.map((column) => ({
      name: column.name,
      index: column.index,
      base: column.base,
      engine: column.engine,
      label: labelOf(column, shared),
      colour: Palette.colourOf(column.base, column.engine),
      dash: shared && column.engine === 'R' ? RIGHT_DASH : null,
      scale: scaleOf(column.base),
      unit: unitOf(column.base, units),
    }));
    const axes = ['y', 'right'].slice(0, axisNames.length).map((scale) => {
      const mine = series.filter((s) => s.scale === scale);
      const bases = [...new Set(mine.map((s) => s.base))];
      const unit = mine[0].unit;
      const least = Math.max(...mine.map((s) => Scales.leastSpan(quantityOf(s.base), units)));
      // A right axis says what it measures; the left one's quantities are in the title.
      const label = scale === 'right' ? (bases.join(', ') + ' ' + unit).trim() : unit;
      return {scale, side: scale === 'y' ? 3 : 1, label, unit, leastSpan: least};
    });
    const bases = [...new Set(columns.map((c) => c.base))];
    const names = group.name ? [group.name] : bases.map(nameOf);
    let title = joinNames(names);
    if (names.length > 0 && title.length > 0) title = title[0].toUpperCase() + title.slice(1);
    if (axes.length === 1 && axes[0].unit && axes[0].unit !== title) {
      title += ' (' + axes[0].unit + ')';
    }
    if (side) title += ', ' + side + ' engine';
    const id = side ? group.id + '-' + (side === 'left' ? 'L' : 'R') : group.id;
    return {id, title, side: side || null, height: group.height || 190, series, axes};
  }

  // The charts of a flight with columns `names` (in CSV order) and `units`, as rows: a row
  // holds one chart, or on the twin the left and right engines' EGT (or CHT) charts.
  function chartPlan(names, units = {}) {
    const columns = names.map((name, index) => ({name, index, ...splitColumn(name)}));
    const twin = columns.some((c) => c.engine !== '');
    const rows = [];
    const placed = new Set();
    for (const group of GROUPS) {
      const inGroup = columns.filter((c) => group.bases.includes(c.base));
      inGroup.forEach((c) => placed.add(c.index));
      if (inGroup.length === 0) continue;
      if (twin && group.split) {
        const row = [];
        for (const [engine, side] of [['L', 'left'], ['R', 'right']]) {
          const mine = inGroup.filter((c) => c.engine === engine);
          if (mine.length) row.push(makeChart(group, mine, units, twin, side));
        }
        rows.push(row);
      } else {
        // Grouped by quantity, so that each engine's line follows the other's in the legend.
        const ordered = group.bases.flatMap((base) => inGroup.filter((c) => c.base === base));
        rows.push([makeChart(group, ordered, units, twin, null)]);
      }
    }
    // A column of a kind this page does not know gets a chart of its own.
    for (const column of columns) {
      if (placed.has(column.index)) continue;
      const group = {id: 'column-' + column.name, bases: [column.base]};
      rows.push([makeChart(group, [column], units, twin, null)]);
    }
    return rows;
  }

  // The help line above the charts: how to read and zoom them with a mouse or by touch,
  // what the dashed lines are and how the marked rows show, where the flight has them, and
  // what a finding does when it is chosen.
  function helpText({touch = false, marks = false, dashed = false, findings = false} = {}) {
    const parts = [touch ?
      'Tap a chart to read its values; drag sideways across it or spread two fingers to zoom ' +
        'in, double-tap to zoom out; tap a name in a legend to hide or show its line.' :
      'Point at a chart to read its values; drag across it to zoom in, double-click to zoom ' +
        'out; click a name in a legend to hide or show its line.'];
    if (findings) parts.push((touch ? 'Tap' : 'Click') + ' a finding to zoom every chart to its time.');
    if (dashed) parts.push('Dashed lines are the right engine\'s.');
    if (marks) parts.push('Grey vertical lines with a triangle on the time axis mark the rows marked "S".');
    return parts.join(' ');
  }

  return {GROUPS, splitColumn, quantityOf, joinNames, chartPlan, helpText};
})();
if (typeof module === 'object') module.exports = PagePlan;
