// Opens the chart pages that datmend wrote in a real browser (Chromium, headless) and checks
// what a reader sees: charts drawn, the legend at a row, lines hidden from the legend, times
// independent of the computer's zone, the links of the flights page, nothing loaded from
// anywhere and no error in the console.
//
//   DATMEND_PAGES_DIR=dir node --test tests/browser/pages.test.mjs
//
// The folder must hold the pages of a single-engine flight, of a twin flight and of a file's
// flights. DATMEND_ARTIFACTS_DIR (default build/browser-artifacts) receives a screenshot of
// every page; CHROMIUM (default /usr/bin/chromium) names the browser.
import {after, before, test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

const PAGES_DIR = process.env.DATMEND_PAGES_DIR;
const ARTIFACTS_DIR = process.env.DATMEND_ARTIFACTS_DIR || path.resolve('build/browser-artifacts');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const BROWSER_FLAGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const ZONES = ['UTC', 'Asia/Tokyo'];
const VIEWPORT = {width: 1280, height: 900};

if (!PAGES_DIR) throw new Error('set DATMEND_PAGES_DIR to the folder of the pages to test');

// ---- What the pages should show, worked out from their data alone.

function readData(file, id) {
  const html = fs.readFileSync(file, 'utf8');
  const match = new RegExp(`<script type="application/json" id="${id}">(.*?)</script>`, 's')
      .exec(html);
  return match ? JSON.parse(match[1]) : null;
}

const PER_ENGINE = /^([LR])(E[1-9]|C[1-9]|T1|T2|OIL|DIF|CLD|CDT|IAT|FF|USD)$/;
const baseName = (column) => (PER_ENGINE.exec(column) || [])[2] || column;
const engineOf = (column) => (PER_ENGINE.exec(column) || [])[1] || '';
const isTwin = (data) => data.columns.some((c) => engineOf(c) !== '');

const CHART_OF = {OIL: 'temps', T1: 'temps', T2: 'temps', CDT: 'temps', IAT: 'temps', OAT: 'temps',
  FF: 'fuel', USD: 'fuel', RPM: 'engine', MAP: 'engine', HP: 'engine', BAT: 'bat', DIF: 'dif',
  CLD: 'dif'};

function chartOf(data, column) {
  const base = baseName(column);
  const cylinder = /^([EC])[1-9]$/.exec(base);
  if (!cylinder) return CHART_OF[base];
  const id = cylinder[1] === 'E' ? 'egt' : 'cht';
  return isTwin(data) ? id + '-' + engineOf(column) : id;
}

function expectedCharts(data) {
  if (data.time.length === 0) return [];
  return [...new Set(data.columns.map((c) => chartOf(data, c)))].sort();
}

const pad2 = (n) => String(n).padStart(2, '0');
function offsetSeconds(text) {
  const [, sign, h, m] = /^([+-])(\d\d):(\d\d)$/.exec(text);
  return (sign === '-' ? -1 : 1) * (Number(h) * 3600 + Number(m) * 60);
}

// The CSV's time of day of a row: the start's clock, moved by every change of the zone's
// offset (daylight saving) that lies before the row.
function expectedClock(data, row) {
  const [h, m, s] = data.start.split(':').map(Number);
  let shift = 0;
  for (const change of data.offset_changes || []) {
    if (data.time[row] >= change.at) {
      shift = offsetSeconds(change.utc_offset) - offsetSeconds(data.utc_offset);
    }
  }
  const t = (((h * 3600 + m * 60 + s + data.time[row] + shift) % 86400) + 86400) % 86400;
  return `${pad2(Math.floor(t / 3600))}:${pad2(Math.floor(t / 60) % 60)}:${pad2(t % 60)}`;
}

// The legend shows the CSV's text: "NA" for a missing value and for a DIF without cylinders.
function expectedValue(column, value) {
  if (value === null || (baseName(column) === 'DIF' && value === -32768)) return 'NA';
  return String(value);
}

function findPages() {
  const names = fs.readdirSync(PAGES_DIR).filter((n) => /\.html?$/i.test(n)).sort();
  const charts = [];
  const lists = [];
  for (const name of names) {
    const file = path.join(PAGES_DIR, name);
    const flight = readData(file, 'flight-data');
    if (flight) charts.push({name, file, data: flight});
    const flights = readData(file, 'flights-data');
    if (flights) lists.push({name, file, data: flights});
  }
  return {charts, lists};
}

const {charts: CHART_PAGES, lists: FLIGHTS_PAGES} = findPages();

// ---- The browser: one per time zone, started with a fresh profile and no network.

const browsers = {};

async function launch(zone) {
  let lastError;
  for (let attempt = 1; attempt <= 2; attempt++) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'datmend-chromium-'));
    try {
      const context = await chromium.launchPersistentContext(profile, {
        executablePath: CHROMIUM, headless: true, args: BROWSER_FLAGS, timeout: 60000,
        env: {...process.env, TZ: zone}, viewport: VIEWPORT, deviceScaleFactor: 1,
      });
      const blocked = [];
      // Every request that is not a file of the disk is refused and remembered.
      await context.route((url) => url.protocol !== 'file:', (route) => {
        blocked.push(route.request().url());
        return route.abort();
      });
      context.on('request', (request) => {
        if (!request.url().startsWith('file:')) blocked.push(request.url());
      });
      await context.setOffline(true);
      return {context, profile, blocked};
    } catch (error) {
      lastError = error;
      console.error(`chromium (${CHROMIUM}, TZ=${zone}) did not start, attempt ${attempt}:\n` +
          error.message);
      fs.rmSync(profile, {recursive: true, force: true});
    }
  }
  throw lastError;
}

before(async () => {
  fs.mkdirSync(ARTIFACTS_DIR, {recursive: true});
  for (const zone of ZONES) browsers[zone] = await launch(zone);
});

after(async () => {
  for (const {context, profile} of Object.values(browsers)) {
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
});

// Opens a page and returns it with the console errors it gave and the time it took to draw.
async function open(file, zone = 'UTC') {
  const browser = browsers[zone];
  const page = await browser.context.newPage();
  page.setDefaultTimeout(30000);
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(pathToFileURL(file).href, {waitUntil: 'load'});
  const drawnMs = await page.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())))));
  return {page, errors, drawnMs, blocked: browser.blocked};
}

function assertQuiet(opened, name) {
  assert.deepEqual(opened.errors, [], `${name}: console errors`);
  assert.deepEqual(opened.blocked, [], `${name}: requests that tried to leave the page`);
}

// ---- Reading a chart.

// The colours of a chart's legend markers, and how many canvas pixels have each of them.
async function colourCounts(page, chartId) {
  return page.$eval(`[data-chart="${chartId}"]`, (section) => {
    const canvas = section.querySelector('canvas');
    const {data} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const markers = [...section.querySelectorAll('.u-series .u-marker')].slice(1);
    return markers.map((marker) => {
      const [r, g, b] = getComputedStyle(marker).borderTopColor.match(/\d+/g).map(Number);
      let count = 0;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i + 3] > 200 && Math.abs(data[i] - r) < 12 && Math.abs(data[i + 1] - g) < 12 &&
            Math.abs(data[i + 2] - b) < 12) {
          count++;
        }
      }
      return count;
    });
  });
}

async function legend(page, chartId) {
  return page.$$eval(`[data-chart="${chartId}"] .u-legend .u-series`, (rows) => rows.map((row) => ({
    label: row.querySelector('th').textContent.trim(),
    value: row.querySelector('.u-value').textContent.trim(),
    off: row.classList.contains('u-off'),
  })));
}

// Moves the mouse over the first chart to the time of `row`.
async function hoverRow(page, data, chartId, row) {
  const plot = page.locator(`[data-chart="${chartId}"] .u-over`);
  await plot.scrollIntoViewIfNeeded();
  const box = await plot.boundingBox();
  const first = data.time[0];
  const last = data.time[data.time.length - 1];
  const fraction = last === first ? 0.5 : (data.time[row] - first) / (last - first);
  await page.mouse.move(box.x + fraction * box.width, box.y + box.height / 2);
}

function chosenRow(data) {
  const rows = data.time.length;
  const withNa = data.values.map((v) => v.indexOf(null)).filter((i) => i > 0 && i < rows);
  return withNa.length ? Math.min(...withNa) : Math.floor(rows * 0.37);
}

// The row whose time the legend shows, near the row the mouse was moved to: where a pixel
// holds more than one row the cursor takes the nearest of them.
async function shownRow(page, data, chartId, row) {
  const clock = (await legend(page, chartId))[0].value;
  const width = (await page.locator(`[data-chart="${chartId}"] .u-over`).boundingBox()).width;
  const reach = Math.ceil(data.time.length / width) + 1;
  for (let step = 0; step <= reach; step++) {
    for (const candidate of [row - step, row + step]) {
      if (candidate >= 0 && candidate < data.time.length &&
          expectedClock(data, candidate) === clock) {
        return candidate;
      }
    }
  }
  assert.fail(`cursor moved to row ${row} (${expectedClock(data, row)}), legend shows ${clock}`);
}

function columnValue(data, row) {
  return (column) => expectedValue(column, data.values[data.columns.indexOf(column)][row]);
}

// ---- The chart page of each flight.

for (const chartPage of CHART_PAGES) {
  const {name, file, data} = chartPage;
  test(`chart page ${name} (${isTwin(data) ? 'twin' : 'single engine'}, ${data.time.length} rows)`,
      async (t) => {
        const opened = await open(file);
        const {page} = opened;
        t.diagnostic(`${name}: drawn ${opened.drawnMs.toFixed(0)} ms after navigation ` +
            `(${data.time.length} rows x ${data.columns.length} columns)`);
        await page.screenshot({path: path.join(ARTIFACTS_DIR, name + '.png'), fullPage: true});

        const charts = await page.$$eval('[data-chart]', (s) => s.map((e) => e.dataset.chart));
        assert.deepEqual(charts.slice().sort(), expectedCharts(data), 'the charts of the flight');

        // Every chart is drawn: each line that has a value shows in the canvas.
        for (const chart of charts) {
          const counts = await colourCounts(page, chart);
          const columns = data.columns.filter((c) => chartOf(data, c) === chart);
          assert.equal(counts.length, columns.length, `${chart}: one legend entry per column`);
          columns.forEach((column, i) => {
            const values = data.values[data.columns.indexOf(column)];
            const drawable = values.filter((v) => v !== null && !(baseName(column) === 'DIF' &&
                v === -32768)).length;
            if (drawable > 1) assert.ok(counts[i] > 5, `${chart}: ${column} is drawn`);
          });
        }

        if (data.time.length > 1) {
          // The cursor at a row shows that row's time and values in every legend.
          const row = await (async (chosen) => {
            await hoverRow(page, data, charts[0], chosen);
            return shownRow(page, data, charts[0], chosen);
          })(chosenRow(data));
          const value = columnValue(data, row);
          for (const chart of charts) {
            const entries = await legend(page, chart);
            assert.equal(entries[0].value, expectedClock(data, row), `${chart}: time at row ${row}`);
            for (const entry of entries.slice(1)) {
              const column = entry.label.split(' ')[0];
              assert.ok(data.columns.includes(column), `${chart}: legend names ${column}`);
              assert.equal(entry.value, value(column), `${chart}: ${column} at row ${row}`);
            }
          }

          // A click on a legend entry hides its line, and a second click shows it again.
          await page.mouse.move(0, 0);
          const chart = charts[0];
          const before = await colourCounts(page, chart);
          const line = before.findIndex((count) => count > 20);
          const entry = page.locator(`[data-chart="${chart}"] .u-legend .u-series`).nth(line + 1);
          await entry.locator('th').click();
          await page.mouse.move(0, 0);
          assert.equal((await legend(page, chart))[line + 1].off, true, 'entry marked hidden');
          const hidden = await colourCounts(page, chart);
          assert.ok(hidden[line] < before[line] / 10,
              `line gone from the canvas: ${before[line]} pixels, then ${hidden[line]}`);
          await entry.locator('th').click();
          await page.mouse.move(0, 0);
          const shown = await colourCounts(page, chart);
          assert.ok(shown[line] > before[line] / 2, 'line back after a second click');
        }
        assertQuiet(opened, name);
        await page.close();
      });
}

// ---- Across a change of the zone's offset, the times read as the flight's CSV file shows them.

// "HH:MM:SS" of the CSV file's data row `index` (after six header lines and the names).
function csvClock(csvFile, index) {
  const line = fs.readFileSync(csvFile, 'latin1').split('\r\n')[7 + index];
  const [h, m, s] = JSON.parse(line.split(',')[0]).split(':').map(Number);
  return `${pad2(h)}:${pad2(m)}:${pad2(s)}`;
}

for (const {name, file, data} of CHART_PAGES.filter((p) => p.data.offset_changes)) {
  test(`chart page ${name}: times across the offset change read as its CSV file`, async (t) => {
    const csv = file.replace(/\.html?$/i, '.CSV');
    assert.ok(fs.existsSync(csv), `${path.basename(csv)} beside the page`);
    const opened = await open(file);
    const {page} = opened;
    const chart = await page.$eval('[data-chart]', (e) => e.dataset.chart);
    const change = data.time.findIndex((t) => t >= data.offset_changes[0].at);
    assert.ok(change > 0, 'the change lies inside the flight');
    const rows = [Math.max(0, change - 5), Math.min(data.time.length - 1, change + 5)];
    const clocks = [];
    for (const chosen of rows) {
      await hoverRow(page, data, chart, chosen);
      const row = await shownRow(page, data, chart, chosen);
      const clock = (await legend(page, chart))[0].value;
      assert.equal(clock, csvClock(csv, data.time[row] / data.interval_s), `${name}: row ${row}`);
      clocks.push(clock);
    }
    t.diagnostic(`${name}: ${clocks.join(' before the change, ')} after it`);
    assertQuiet(opened, name);
    await page.close();
  });
}

// ---- The page of each file's flights.

for (const flightsPage of FLIGHTS_PAGES) {
  const {name, file, data} = flightsPage;
  test(`flights page ${name} (${data.length} flights)`, async (t) => {
    const opened = await open(file);
    const {page} = opened;
    t.diagnostic(`${name}: drawn ${opened.drawnMs.toFixed(0)} ms after navigation`);
    await page.screenshot({path: path.join(ARTIFACTS_DIR, name + '.png'), fullPage: true});

    // The flight number of every flight links to its chart page, which exists.
    const links = await page.$$eval('table.log tbody a', (as) => as.map((a) => ({
      text: a.textContent, href: a.getAttribute('href')})));
    assert.deepEqual(links, data.map((f) => ({text: String(f.flight), href: f.page})));
    for (const flight of data) {
      const target = path.join(path.dirname(file), flight.page);
      assert.ok(fs.existsSync(target), `${flight.page} exists`);
      assert.equal(readData(target, 'flight-data').flight, flight.flight, `${flight.page}`);
    }

    // A click on a column's header sorts the table by it, a second click the other way.
    const key = 'EGT_max';
    const flightOrder = () => page.$$eval('table.log tbody a', (as) => as.map((a) => a.textContent));
    const sorted = (direction) => data.slice().sort((a, b) => {
      if (a[key] == null || b[key] == null) return (a[key] == null) - (b[key] == null);
      return (a[key] - b[key]) * direction;
    }).map((f) => String(f.flight));
    await page.getByRole('button', {name: key, exact: true}).click();
    assert.deepEqual(await flightOrder(), sorted(1), 'sorted by EGT_max, ascending');
    await page.getByRole('button', {name: key, exact: true}).click();
    assert.deepEqual(await flightOrder(), sorted(-1), 'sorted by EGT_max, descending');

    // A trend chart for every figure that some flight has, each drawn.
    const trends = ['EGT_max', 'CHT_max', 'OIL_max', 'DIF_max', 'fuel_used', 'duration_s']
        .filter((k) => data.some((f) => f[k] != null));
    const charts = await page.$$eval('[data-chart]', (s) => s.map((e) => e.dataset.chart));
    assert.deepEqual(charts.slice().sort(), trends.slice().sort(), 'the trend charts');
    for (const chart of charts) {
      const [count] = await colourCounts(page, chart);
      assert.ok(count > 5, `${chart} is drawn`);
    }

    // Following a link opens the flight's chart page (the first row: highest EGT_max).
    if (data.length > 0) {
      const flight = data.find((f) => String(f.flight) === sorted(-1)[0]);
      await Promise.all([
        page.waitForURL((url) => url.pathname.endsWith('/' + flight.page)),
        page.locator('table.log tbody a').first().click(),
      ]);
      const shown = await page.$eval('#flight-data', (e) => JSON.parse(e.textContent).flight);
      assert.equal(shown, flight.flight, 'the linked chart page');
    }
    assertQuiet(opened, name);
    await page.close();
  });
}

// ---- Time zones: every page reads the same, to the pixel, under TZ=UTC and TZ=Asia/Tokyo.

test('pages read the same under TZ=UTC and TZ=Asia/Tokyo', async () => {
  const shots = {};
  for (const {name, file, data} of [...CHART_PAGES, ...FLIGHTS_PAGES]) {
    for (const zone of ZONES) {
      const opened = await open(file, zone);
      const {page} = opened;
      const image = await page.screenshot({fullPage: true});
      let clock = '';
      if (data.time && data.time.length > 0) {
        const first = await page.$eval('[data-chart]', (e) => e.dataset.chart);
        const row = chosenRow(data);
        await hoverRow(page, data, first, row);
        clock = expectedClock(data, await shownRow(page, data, first, row));
      }
      const text = await page.locator('header').innerText();
      shots[zone] = {text, clock, image};
      assertQuiet(opened, `${name} under TZ=${zone}`);
      await page.close();
    }
    const [a, b] = ZONES.map((zone) => shots[zone]);
    assert.equal(b.text, a.text, `${name}: title block`);
    assert.equal(b.clock, a.clock, `${name}: time in the legend`);
    if (!a.image.equals(b.image)) {
      ZONES.forEach((zone) => fs.writeFileSync(
          path.join(ARTIFACTS_DIR, `${name}.TZ-${zone.replace('/', '-')}.png`), shots[zone].image));
      assert.fail(`${name}: the page looks different under TZ=${ZONES.join(' and TZ=')}`);
    }
  }
});

// The folder must hold each kind of page, or the checks above would pass on nothing.
test('the folder holds a single-engine, a twin and a flights page', () => {
  assert.ok(CHART_PAGES.some((p) => !isTwin(p.data)), 'a single-engine flight page');
  assert.ok(CHART_PAGES.some((p) => isTwin(p.data)), 'a twin flight page');
  assert.ok(FLIGHTS_PAGES.length > 0, 'a page of a file\'s flights');
});
