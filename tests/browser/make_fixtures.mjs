// Turns pages that datmend wrote into the browser tests' fixtures of the engine-health data
// and the aircraft's history, where the pages do not carry that data themselves:
//
//   node make_fixtures.mjs DIR MAKE_HISTORY_PAGE
//
// In DIR:
// - each chart page "<page>.HTML" with a file "<page>.findings.json" beside it, and whose
//   data has no "findings", gets that file's members ("findings", "findings_left_out",
//   "limits") and the figures they imply; a chart page named in EMPTY gets no findings and
//   the limits. Other pages are left as they are. F00101-OLDER.HTML is F00101-MEND.HTML as a
//   datmend before the findings wrote it.
// - each page of a file's flights gets, for each flight without them, "peaks" (each EGT and
//   CHT column's highest value in its chart page) and, where the chart page has findings but
//   the flight lacks their figures, "finding_count" (the findings' alerts) and the figures.
// - history/ gets the history pages made with MAKE_HISTORY_PAGE from the program's pieces:
//   one per aircraft of the flights pages named in HISTORIES, and one of 2,000 made-up
//   flights (the timing case).
import fs from 'node:fs';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';

const require = createRequire(import.meta.url);
const PageHealth = require('../../pages/engine_health.js');
const PagePlan = require('../../pages/chart_plan.js');
const PageLog = require('../../pages/log_table.js');

const [dir, makeHistoryPage] = process.argv.slice(2);
if (!dir || !makeHistoryPage) {
  console.error('usage: node make_fixtures.mjs DIR MAKE_HISTORY_PAGE');
  process.exit(2);
}

// Chart pages that get an empty list of findings: flights without any.
const EMPTY = ['F00101-MEND.HTML', 'F00102-MEND.HTML'];
const LIMITS = {cht: 400, oil: 245, cooling: 60, gami: 1.0};
// The aircraft histories: their data files (in conversion order) and, for each, where its
// pages lie seen from history/, the flights without a page, and whether its conversion
// failed part-way.
const HISTORIES = [
  {aircraft: 'N530TX', model: 830, files: [
    {file: 'single.DAT', pages: '..', without: [102]},
    {file: 'health.DAT', pages: '../pages #1?%'},
    {file: 'R260601.JPI', failed: true},
  ]},
  {aircraft: 'N76TW', model: 760, files: [
    {file: 'twin.DAT', pages: '..'},
    {file: 'health_twin.DAT', pages: '..'},
  ]},
];

// The JSON of a page's data element as the program writes it: "<" inside strings escaped.
const pageJson = (value) => JSON.stringify(value).replace(/</g, '\\u003c');

function elementPattern(id) {
  return new RegExp(`(<script type="application/json" id="${id}">)(.*?)(</script>)`, 's');
}

function readData(file, id) {
  const match = elementPattern(id).exec(fs.readFileSync(file, 'utf8'));
  return match ? JSON.parse(match[2]) : null;
}

function writeData(file, id, value) {
  const html = fs.readFileSync(file, 'utf8');
  fs.writeFileSync(file, html.replace(elementPattern(id), (all, open, old, close) =>
    open + pageJson(value) + close));
}

// The figures that a flight's findings and rows imply, as the flight log holds them.
function healthFigures(data) {
  const findings = data.findings;
  const spreads = PageHealth.spreadColumns(data.columns, data.values).flatMap((c) => c.values);
  const over = (kind) => {
    const spans = findings.filter((f) => f.kind === kind);
    return spans.length ? spans.reduce((sum, f) => sum + f.end_s - f.start_s + data.interval_s, 0) : 0;
  };
  const cooling = findings.filter((f) => f.kind === 'cooling').sort((a, b) => b.value - a.value)[0];
  const sweeps = findings.filter((f) => f.kind === 'sweep');
  const probes = [...new Set(findings.filter((f) => f.kind.startsWith('probe_')).map((f) => f.column))];
  return {
    CHT_spread_max: spreads.some((v) => v != null) ? Math.max(...spreads.filter((v) => v != null)) : null,
    CHT_over_s: over('cht_over'),
    OIL_over_s: over('oil_over'),
    CHT_cool_max: cooling ? cooling.value : null,
    CHT_cool_at: cooling ? cooling.column : null,
    sweeps: sweeps.length,
    gami_spread: sweeps.length ? Math.max(...sweeps.map((f) => f.value)) : null,
    probes: probes.length ? probes.join(' ') : null,
  };
}

// Each EGT and CHT column's highest value in a chart page's rows.
function peaksOf(data) {
  const peaks = {};
  data.columns.forEach((name, i) => {
    if (!/^[EC][1-9]$/.test(PagePlan.splitColumn(name).base)) return;
    const values = data.values[i].filter((v) => v != null);
    if (values.length) peaks[name] = Math.max(...values);
  });
  return peaks;
}

function chartPages(folder) {
  return fs.readdirSync(folder).filter((n) => /^F\d+.*\.html?$/i.test(n)).map((n) => path.join(folder, n));
}

// ---- Chart pages: findings and their figures.

function addFindings(folder) {
  for (const file of chartPages(folder)) {
    const data = readData(file, 'flight-data');
    if (!data || data.findings) continue;
    const extra = file.replace(/\.html?$/i, '.findings.json');
    let members = null;
    if (fs.existsSync(extra)) {
      members = JSON.parse(fs.readFileSync(extra, 'utf8'));
    } else if (EMPTY.includes(path.basename(file)) && folder === dir) {
      members = {findings: [], findings_left_out: 0, limits: LIMITS};
    }
    if (!members) continue;
    Object.assign(data, members);
    Object.assign(data.figures, healthFigures(data));
    writeData(file, 'flight-data', data);
  }
}

// ---- Pages of a file's flights: counts of alerts, peaks and figures from the chart pages.

function addFlightFacts(folder) {
  for (const name of fs.readdirSync(folder).filter((n) => /-FLIGHTS\.html?$/i.test(n))) {
    const file = path.join(folder, name);
    const flights = readData(file, 'flights-data');
    let changed = false;
    for (const flight of flights) {
      const chart = path.join(folder, flight.page);
      const data = fs.existsSync(chart) ? readData(chart, 'flight-data') : null;
      if (!data) continue;
      if (!flight.peaks) {
        flight.peaks = peaksOf(data);
        changed = true;
      }
      if (data.findings && flight.sweeps == null) {
        flight.finding_count = data.findings.filter((f) => f.alert).length;
        Object.assign(flight, healthFigures(data));
        changed = true;
      }
    }
    if (changed) writeData(file, 'flights-data', flights);
  }
}

// ---- History pages.

function writeHistory(name, history, flights) {
  const folder = path.join(dir, 'history');
  fs.mkdirSync(folder, {recursive: true});
  const historyFile = path.join(folder, name + '.history.json');
  const flightsFile = path.join(folder, name + '.flights.json');
  fs.writeFileSync(historyFile, pageJson(history));
  fs.writeFileSync(flightsFile, pageJson(flights));
  execFileSync(makeHistoryPage, [historyFile, flightsFile, path.join(folder, name + '-HISTORY.HTML')]);
  fs.rmSync(historyFile);
  fs.rmSync(flightsFile);
}

function historyOf({aircraft, model, files}) {
  const all = [];
  const entries = files.map((entry) => {
    const flightsPage = entry.pages ? path.join(dir, 'history', entry.pages,
        entry.file.replace(/\.[^.]*$/, '') + '-FLIGHTS.HTML') : null;
    const flights = flightsPage && fs.existsSync(flightsPage) ? readData(flightsPage, 'flights-data') : [];
    for (const flight of flights) {
      const copy = {...flight};
      delete copy.page;
      if (!(entry.without || []).includes(flight.flight)) copy.page = entry.pages + '/' + flight.page;
      all.push(copy);
    }
    const dates = flights.map((f) => f.date).sort();
    return {file: entry.file, flights: flights.length, first_date: dates[0] ?? null,
      last_date: dates[dates.length - 1] ?? null, failed: Boolean(entry.failed)};
  });
  const flights = PageLog.flightsByStart(all).map((row) => row.flight);
  const dates = flights.map((f) => f.date).sort();
  return {
    history: {aircraft, model, files: entries, flights: flights.length,
      engine_s: flights.reduce((sum, f) => sum + (f.duration_s || 0), 0),
      first_date: dates[0] ?? null, last_date: dates[dates.length - 1] ?? null},
    flights,
  };
}

// 2,000 flights of a six-cylinder engine over three years, the same on every run.
function timingHistory(count = 2000) {
  let state = 2026;
  const random = () => {
    state = (state * 1664525 + 1013904223) % 4294967296;
    return state / 4294967296;
  };
  const between = (low, high) => Math.round(low + random() * (high - low));
  const flights = [];
  const start = Date.UTC(2023, 3, 1) / 1000;
  for (let i = 0; i < count; i++) {
    const at = new Date((start + Math.floor(i * 3 * 365 * 86400 / count) + between(0, 30000)) * 1000);
    const duration = between(1200, 12000);
    const fuel = Math.round(duration / 3600 * between(90, 160)) / 10;
    const peaks = {};
    for (let c = 1; c <= 6; c++) {
      peaks['E' + c] = between(1380, 1500) + c * 5;
      peaks['C' + c] = between(340, 405);
    }
    const cht = Math.max(...[1, 2, 3, 4, 5, 6].map((c) => peaks['C' + c]));
    const over = cht >= 400 ? between(6, 300) : 0;
    const sweeps = random() < 0.3 ? between(1, 2) : 0;
    const gami = sweeps ? between(2, 18) / 10 : null;
    flights.push({
      file: 'R' + at.toISOString().slice(2, 7).replace(/-/g, '') + '01.JPI', aircraft: 'N2000K',
      model: 830, flight: 100 + i, date: at.toISOString().slice(0, 10),
      start: at.toISOString().slice(11, 19), utc_offset: '+00:00',
      start_utc: at.toISOString().slice(0, 19) + 'Z', duration_s: duration, interval_s: 6,
      rows: Math.floor(duration / 6) + 1, oat_unit: 'F',
      EGT_max: Math.max(...Object.values(peaks)), EGT_max_at: 'E6', CHT_max: cht, CHT_max_at: 'C1',
      DIF_max: between(20, 80), OIL_min: between(120, 170), OIL_max: between(180, 240),
      OAT_min: between(-10, 20), OAT_max: between(20, 60), BAT_min: 13.9, BAT_max: 14.3,
      FF_max: between(150, 190) / 10, fuel_used: fuel, RPM_max: between(2400, 2700),
      MAP_max: between(240, 290) / 10, marks: between(0, 3), na_fields: 0,
      CHT_spread_max: between(20, 80), CHT_over_s: over, OIL_over_s: 0,
      CHT_cool_max: between(5, 80), CHT_cool_at: 'C' + between(1, 6), sweeps, gami_spread: gami,
      probes: null,
      finding_count: (over ? 1 : 0) + (gami > 1 ? 1 : 0), peaks,
    });
  }
  const files = [...new Set(flights.map((f) => f.file))].map((file) => {
    const mine = flights.filter((f) => f.file === file);
    return {file, flights: mine.length, first_date: mine[0].date, last_date: mine[mine.length - 1].date,
      failed: false};
  });
  return {
    history: {aircraft: 'N2000K', model: 830, files, flights: count,
      engine_s: flights.reduce((sum, f) => sum + f.duration_s, 0),
      first_date: flights[0].date, last_date: flights[flights.length - 1].date},
    flights,
  };
}

// A page as an older datmend wrote it, before the findings: a copy of a sample's page without
// them, which must show nothing new.
function writeOlderPage(name, olderName) {
  const file = path.join(dir, name);
  const data = readData(file, 'flight-data');
  if (!data) return;
  const older = path.join(dir, olderName);
  fs.copyFileSync(file, older);
  for (const key of ['findings', 'findings_left_out', 'limits']) delete data[key];
  for (const key of ['CHT_spread_max', 'CHT_over_s', 'OIL_over_s', 'CHT_cool_max', 'CHT_cool_at',
    'sweeps', 'gami_spread', 'probes']) {
    delete data.figures[key];
  }
  writeData(older, 'flight-data', data);
}

for (const folder of [dir, path.join(dir, 'pages #1?%')]) {
  if (!fs.existsSync(folder)) continue;
  addFindings(folder);
  addFlightFacts(folder);
}
writeOlderPage('F00101-MEND.HTML', 'F00101-OLDER.HTML');
fs.mkdirSync(path.join(dir, 'history'), {recursive: true});
for (const aircraft of HISTORIES) {
  const {history, flights} = historyOf(aircraft);
  writeHistory(aircraft.aircraft, history, flights);
}
const timing = timingHistory();
writeHistory(timing.history.aircraft, timing.history, timing.flights);
