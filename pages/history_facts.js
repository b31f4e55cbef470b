// The aircraft's history page, its pure part: the facts above the charts, the table of its
// data files and the note on files whose conversion failed part-way.
const PageHistory = (() => {
  'use strict';
  const node = typeof require === 'function';
  const Clock = node ? require('./clock.js') : PageClock;
  const Plan = node ? require('./chart_plan.js') : PagePlan;
  const Log = node ? require('./log_table.js') : PageLog;
  const Findings = node ? require('./finding_texts.js') : PageFindings;

  // "342:56:07 (342.9 h)": engine time as a clock and in hours, as a logbook keeps it.
  function engineTime(seconds) {
    if (seconds == null) return '';
    return Clock.duration(seconds) + ' (' + (seconds / 3600).toFixed(1) + ' h)';
  }

  // [label, text] pairs of the aircraft's facts; empty texts are left out by the page.
  function facts(history, flights) {
    const counted = flights.some((f) => f[Log.FINDINGS_KEY] != null);
    const alerts = flights.filter(Log.hasAlerts).length;
    return [
      ['Aircraft', history.aircraft || ''],
      ['Instrument', history.model != null ? 'EDM-' + history.model : ''],
      ['Data files', history.files ? String(history.files.length) : ''],
      ['Flights', String(history.flights ?? flights.length)],
      ['Engine time', engineTime(history.engine_s)],
      ['First flight', history.first_date || ''],
      ['Last flight', history.last_date || ''],
      ['Flights with alerts', counted ? (alerts ? Findings.ALERT_MARK + ' ' : '') + alerts : ''],
      ['Limits of the findings', Findings.limitsText(history.limits)],
    ];
  }

  const FILE_HEADINGS = ['File', 'Flights', 'First date', 'Last date', 'Conversion'];

  // The rows of the files' table, in conversion order: texts under FILE_HEADINGS.
  function fileRows(files = []) {
    return files.map((f) => [f.file, String(f.flights ?? ''), f.first_date || '', f.last_date || '',
      f.failed ? Findings.ALERT_MARK + ' failed part-way' : 'complete']);
  }

  // The note over the files' table when some conversion failed part-way; '' otherwise.
  function failedText(files = []) {
    const failed = files.filter((f) => f.failed).map((f) => f.file);
    if (failed.length === 0) return '';
    return 'The conversion of ' + Plan.joinNames(failed) + ' failed part-way: the flights after ' +
      'the failure are not in this history.';
  }

  return {FILE_HEADINGS, engineTime, facts, fileRows, failedText};
})();
if (typeof module === 'object') module.exports = PageHistory;
