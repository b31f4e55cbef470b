// The texts of a flight's engine-health findings: what, where and when in the flight's own
// local time, the limits they are held against, and the part of the flight each one covers.
const PageFindings = (() => {
  'use strict';
  const node = typeof require === 'function';
  const Clock = node ? require('./clock.js') : PageClock;
  const Figures = node ? require('./figures.js') : PageFigures;

  const ENGINE_NAMES = {L: 'left engine', R: 'right engine'};
  // Beside an alert, so that it stands out without colour too.
  const ALERT_MARK = '\u26A0';
  // The most findings a page lists; the rest are counted in "findings_left_out".
  const LISTED = 100;

  // "2:30" under an hour, "1:02:30" from an hour on.
  function spanText(seconds) {
    const s = Math.max(0, Math.round(seconds));
    return s < 3600 ? Math.floor(s / 60) + ':' + Clock.pad2(s % 60) : Clock.duration(s);
  }

  // At most one decimal: 72 -> "72", 72.46 -> "72.5".
  function rateText(value) {
    return String(Math.round(value * 10) / 10);
  }

  // Fuel flows always with one decimal: "0.6", "1.0".
  function flowText(value) {
    return (Math.round(value * 10) / 10).toFixed(1);
  }

  // The cylinder's number of a column name: "LE3" -> "3".
  function cylinderOf(column) {
    const match = /[EC]([1-9])$/.exec(String(column));
    return match ? match[1] : String(column);
  }

  // A function of seconds from the flight's start that gives its local time as the legend
  // shows it ("10:32:10", with the date when the flight crosses midnight).
  function flightTimes(data) {
    const clock = Clock.flightClock(data);
    return (seconds) => clock.legendText(clock.startOfDay + seconds);
  }

  // The line of one finding. `at` turns seconds from the start into a time of day.
  function findingText(finding, at, units = {}) {
    const unit = Figures.unitTexts(units);
    const degrees = unit.ENGINE_TEMP;
    const f = finding;
    switch (f.kind) {
      case 'cht_over':
      case 'oil_over':
        return `${f.column} at or above ${f.limit} ${degrees} for ${spanText(f.end_s - f.start_s)} ` +
          `from ${at(f.start_s)}, highest ${f.value} ${degrees}`;
      case 'cooling':
        return `${f.column} cooled ${rateText(f.value)} ${unit.ENGINE_RATE} at ${at(f.at_s ?? f.start_s)}`;
      case 'sweep': {
        const parts = [];
        if (f.value != null) parts.push(`spread ${flowText(f.value)} ${unit.FUEL_FLOW}`);
        if (f.peaks && f.peaks.length) parts.push('peaks ' + f.peaks.map((p) => cylinderOf(p.column)).join('-'));
        const engine = f.engine ? ', ' + ENGINE_NAMES[f.engine] : '';
        return `Mixture sweep ${at(f.start_s)} to ${at(f.end_s)}${engine}` +
          (parts.length ? ': ' + parts.join(', ') : '');
      }
      case 'probe_na':
        return `${f.column} probe: NA from ${at(f.start_s)}`;
      case 'probe_jump':
        return `${f.column} probe: jumped ${f.value} ${degrees} at ${at(f.start_s)}`;
      default:
        // A kind this page does not know yet still says where and when.
        return `${f.kind}${f.column ? ' ' + f.column : ''} from ${at(f.start_s)} to ${at(f.end_s)}`;
    }
  }

  // The title of a sweep's lean-find chart: "Mixture sweep 10:05:00 to 10:08:30, left
  // engine, leaning: EGT against fuel flow".
  function leanFindTitle(finding, at) {
    const engine = finding.engine ? ', ' + ENGINE_NAMES[finding.engine] : '';
    const direction = finding.direction ? ', ' + finding.direction : '';
    return `Mixture sweep ${at(finding.start_s)} to ${at(finding.end_s)}${engine}${direction}: ` +
      'EGT against fuel flow';
  }

  // The limits the findings are held against: "CHT 400 °F, oil 245 °F, cooling 60 °F/min,
  // GAMI spread 1.0 GPH", each only when given.
  function limitsText(limits, units = {}) {
    if (!limits) return '';
    const unit = Figures.unitTexts(units);
    const parts = [];
    if (limits.cht != null) parts.push(`CHT ${limits.cht} ${unit.ENGINE_TEMP}`);
    if (limits.oil != null) parts.push(`oil ${limits.oil} ${unit.ENGINE_TEMP}`);
    if (limits.cooling != null) parts.push(`cooling ${rateText(limits.cooling)} ${unit.ENGINE_RATE}`);
    if (limits.gami != null) parts.push(`GAMI spread ${flowText(limits.gami)} ${unit.FUEL_FLOW}`);
    return parts.join(', ');
  }

  // The panel's lines: [{text, alert, finding}] in the findings' order, and the notes under
  // them. Null when the flight has no findings data (an older page).
  function panel(data) {
    if (!Array.isArray(data.findings)) return null;
    const at = flightTimes(data);
    const lines = data.findings.map((finding) => ({
      text: findingText(finding, at, data.units),
      alert: finding.alert === true,
      finding,
    }));
    const leftOut = Number(data.findings_left_out) || 0;
    return {
      lines,
      alerts: lines.filter((line) => line.alert).length,
      empty: lines.length === 0 && leftOut === 0 ? 'No findings' : '',
      limits: limitsText(data.limits, data.units),
      leftOut: leftOut > 0 ? `${leftOut} more finding${leftOut === 1 ? ' is' : 's are'} not listed: ` +
        `the page lists the first ${LISTED}.` : '',
    };
  }

  // The part of the flight to zoom to for a finding, in seconds from the start: its span
  // with a margin on each side (half the span, at least a minute and five rows), within
  // the flight's rows `first` to `last`.
  function zoomRange(finding, first, last, interval = 1) {
    const points = [finding.start_s, finding.end_s, finding.at_s].filter((s) => s != null);
    if (points.length === 0) return {min: first, max: last};
    const start = Math.min(...points);
    const end = Math.max(...points);
    const margin = Math.max((end - start) / 2, 60, 5 * interval);
    let min = Math.max(first, start - margin);
    let max = Math.min(last, end + margin);
    if (!(max > min)) {
      min = first;
      max = last;
    }
    return {min, max};
  }

  return {ALERT_MARK, LISTED, spanText, rateText, flowText, cylinderOf, flightTimes, findingText,
    leanFindTitle, limitsText, panel, zoomRange};
})();
if (typeof module === 'object') module.exports = PageFindings;
