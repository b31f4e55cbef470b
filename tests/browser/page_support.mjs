// What the browser tests share: the pages of the folder and their data, a headless Chromium
// per time zone with no network, and reading a chart's legend and canvas. What a page should
// show is worked out by the pages' own modules (pages/*.js), never by copies of them.
import {after, before} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

const require = createRequire(import.meta.url);
const PageClock = require('../../pages/clock.js');
const PagePlan = require('../../pages/chart_plan.js');
const PageHealth = require('../../pages/engine_health.js');

export const PAGES_DIR = process.env.DATMEND_PAGES_DIR;
export const ARTIFACTS_DIR = process.env.DATMEND_ARTIFACTS_DIR || path.resolve('build/browser-artifacts');
export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const BROWSER_FLAGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
export const ZONES = ['UTC', 'Asia/Tokyo'];
export const VIEWPORT = {width: 1280, height: 900};
export const WIDTHS = [1400, 800, 400];
// A4 at 96 px to the inch, less the pages' margins of 12 mm: the printable area.
export const MM = 96 / 25.4;
export const PAPER = {width: Math.floor((210 - 24) * MM), height: Math.floor((297 - 24) * MM)};
// The same turned across, as the tables of flights print.
export const PAPER_ACROSS = {width: PAPER.height, height: PAPER.width};

if (!PAGES_DIR) throw new Error('set DATMEND_PAGES_DIR to the folder of the pages to test');

// ---- The pages of the folder and their data.

export function readData(file, id) {
  const html = fs.readFileSync(file, 'utf8');
  const match = new RegExp(`<script type="application/json" id="${id}">(.*?)</script>`, 's')
      .exec(html);
  return match ? JSON.parse(match[1]) : null;
}

// The pages of `dir`: chart pages of flights, pages of a file's flights and histories.
export function findPages(dir) {
  const names = fs.existsSync(dir) ? fs.readdirSync(dir).filter((n) => /\.html?$/i.test(n)).sort() : [];
  const charts = [];
  const lists = [];
  const histories = [];
  for (const name of names) {
    const file = path.join(dir, name);
    const flight = readData(file, 'flight-data');
    if (flight) charts.push({name, file, data: flight});
    const history = readData(file, 'history-data');
    const flights = readData(file, 'flights-data');
    if (history) {
      histories.push({name, file, data: flights, history});
    } else if (flights) {
      lists.push({name, file, data: flights});
    }
  }
  return {charts, lists, histories};
}

export const isTwin = (data) => data.columns.some((c) => PagePlan.splitColumn(c).engine !== '');

// The columns that a chart page draws and their values: the CSV's, and with the findings
// the CHT spread of each engine that the page works out.
export function pageColumns(data) {
  const spreads = Array.isArray(data.findings) ? PageHealth.spreadColumns(data.columns, data.values) : [];
  return {columns: data.columns.concat(spreads.map((s) => s.name)),
    values: data.values.concat(spreads.map((s) => s.values))};
}

export const planOf = (data) => (data.time.length ?
  PagePlan.chartPlan(pageColumns(data).columns, data.units).flat() : []);

// The aircraft's history pages: one folder per aircraft in history/, each page with its folder.
export function historyPages() {
  const root = path.join(PAGES_DIR, 'history');
  const folders = fs.existsSync(root) ? fs.readdirSync(root).sort() : [];
  return folders.flatMap((folder) => findPages(path.join(root, folder)).histories
      .map((page) => ({...page, dir: path.join(root, folder)})));
}

// ---- The browser: one per time zone, started when a page is first opened in that zone, with
// a fresh profile and no network, and shared by every test of the process.

const browsers = {};

export async function launch(zone) {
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

// Closes the browsers after the tests (of every file that the process runs).
export function useBrowsers() {
  before(() => fs.mkdirSync(ARTIFACTS_DIR, {recursive: true}));
  after(closeBrowsers);
}

function browser(zone) {
  browsers[zone] ??= launch(zone);
  return browsers[zone];
}

async function closeBrowsers() {
  for (const [zone, started] of Object.entries(browsers)) {
    delete browsers[zone];
    const {context, profile} = await started.catch(() => ({}));
    if (!context) continue;
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

// Opens a page and returns it with the console errors it gave and the time it took to draw.
// `touch`: the page is opened as on a touch screen.
export async function open(file, {zone = 'UTC', viewport = VIEWPORT, touch = false} = {}) {
  const {context, blocked} = await browser(zone);
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  await page.setViewportSize(viewport);
  let cdp = null;
  if (touch) {
    cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  }
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(pathToFileURL(file).href, {waitUntil: 'load'});
  const drawnMs = await settle(page);
  return {page, cdp, errors, drawnMs, blocked};
}

// Waits for two frames: whatever a resize or a change of media redraws is drawn.
export function settle(page) {
  return page.evaluate(() => new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())))));
}

export function assertQuiet(opened, name) {
  assert.deepEqual(opened.errors, [], `${name}: console errors`);
  assert.deepEqual(opened.blocked, [], `${name}: requests that tried to leave the page`);
}

// ---- Reading a chart.

// The colours of a chart's legend markers, and how many canvas pixels have each of them.
export async function colourCounts(page, chartId) {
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

export async function legend(page, chartId) {
  return page.$$eval(`[data-chart="${chartId}"] .u-legend .u-series`, (rows) => rows.map((row) => {
    const marker = row.querySelector('.u-marker');
    const style = marker ? getComputedStyle(marker) : null;
    return {
      label: row.querySelector('th').textContent.trim(),
      value: row.querySelector('.u-value').textContent.trim(),
      off: row.classList.contains('u-off'),
      colour: style ? style.borderTopColor : '',
      border: style ? style.borderTopStyle : '',
    };
  }));
}

// The box of a chart's plot on the screen, scrolled into view first where it is not: one call
// to the page, which waits for a frame only where it scrolled.
export function plotBox(page, chartId) {
  return page.$eval(`[data-chart="${chartId}"] .u-over`, async (over) => {
    const box = over.getBoundingClientRect();
    if (box.top < 0 || box.bottom > innerHeight || box.left < 0 || box.right > innerWidth) {
      over.scrollIntoView({block: 'center'});
      // The chart takes its new place from the scroll event, which comes with the next frame.
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    }
    const {x, y, width, height} = over.getBoundingClientRect();
    return {x, y, width, height};
  });
}

// What the legends of charts read (their first entry: the time, or the x value) with the
// pointer at the left and at the right edge of each plot, and each plot's width: the view of
// every chart, read in one call to the page by mouse events sent to each plot, wherever the
// page is scrolled. The tests of the pointer itself move the real mouse.
export function edgeTexts(page, chartIds) {
  return page.evaluate((ids) => ids.map((id) => {
    const section = document.querySelector(`[data-chart="${id}"]`);
    const over = section.querySelector('.u-over');
    const box = over.getBoundingClientRect();
    const texts = [box.left + 1, box.right - 1].map((clientX) => {
      over.dispatchEvent(new MouseEvent('mousemove', {clientX, clientY: box.top + box.height / 2}));
      return section.querySelector('.u-legend .u-series .u-value').textContent.trim();
    });
    over.dispatchEvent(new MouseEvent('mouseleave'));
    return {texts, width: box.width};
  }), chartIds);
}

// The point of a chart's plot at the time of `row`.
export async function rowPoint(page, data, chartId, row) {
  const box = await plotBox(page, chartId);
  const first = data.time[0];
  const last = data.time[data.time.length - 1];
  const fraction = last === first ? 0.5 : (data.time[row] - first) / (last - first);
  return {x: box.x + fraction * box.width, y: box.y + box.height / 2, box};
}

export async function hoverRow(page, data, chartId, row) {
  const {x, y} = await rowPoint(page, data, chartId, row);
  await page.mouse.move(x, y);
}

export function chosenRow(data) {
  const rows = data.time.length;
  const withNa = data.values.map((v) => v.indexOf(null)).filter((i) => i > 0 && i < rows);
  return withNa.length ? Math.min(...withNa) : Math.floor(rows * 0.37);
}

export const legendTime = (data, row) => PageClock.flightClock(data).legendText(
    PageClock.secondsOfDay(data.start) + data.time[row]);

// The row whose time the legend shows, near the row the pointer went to: where a pixel
// holds more than one row the cursor takes the nearest of them.
export async function shownRow(page, data, chartId, row) {
  const clock = (await legend(page, chartId))[0].value;
  const {width} = await plotBox(page, chartId);
  const reach = Math.ceil(data.time.length / width) + 1;
  for (let step = 0; step <= reach; step++) {
    for (const candidate of [row - step, row + step]) {
      if (candidate >= 0 && candidate < data.time.length && legendTime(data, candidate) === clock) {
        return candidate;
      }
    }
  }
  assert.fail(`cursor moved to row ${row} (${legendTime(data, row)}), legend shows ${clock}`);
}

// What the legend shows for a series at a row: the CSV's number with its unit, or "NA".
export function legendValue(data, series, row) {
  const value = pageColumns(data).values[series.index][row];
  if (value == null) return 'NA';
  return series.unit ? `${value} ${series.unit}` : String(value);
}

export async function assertLegendsAt(page, data, plan, row) {
  for (const chart of plan) {
    const entries = await legend(page, chart.id);
    assert.equal(entries[0].value, legendTime(data, row), `${chart.id}: time at row ${row}`);
    assert.deepEqual(entries.slice(1).map((e) => e.label), chart.series.map((s) => s.label),
        `${chart.id}: legend labels`);
    chart.series.forEach((s, i) => {
      assert.equal(entries[i + 1].value, legendValue(data, s, row), `${chart.id}: ${s.name} at row ${row}`);
    });
  }
}

