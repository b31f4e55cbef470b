// The aircraft's history pages in a real browser (Chromium, headless): the aircraft's facts
// and data files, every trend chart drawn with one line per cylinder in the cylinders'
// colours, one zoom over all of them, the table of all flights with links that open the
// flight pages, a long table kept to the rows in view, nothing loaded from anywhere and no
// console error. Phone and paper are checked with the other pages (pages.test.mjs). The
// checks follow the data in each page.
//
//   DATMEND_PAGES_DIR=dir node --test tests/browser/history.test.mjs
//
// The folder's history/ holds a folder per aircraft with its history page, whose links point
// into and below that folder.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {
  ARTIFACTS_DIR, assertQuiet, colourCounts, edgeTexts, historyPages, legend, open, plotBox, readData,
  settle, useBrowsers,
} from './page_support.mjs';

const require = createRequire(import.meta.url);
const PageHistory = require('../../pages/history_facts.js');
const PageLinks = require('../../pages/links.js');
const PageLog = require('../../pages/log_table.js');
const PageTrends = require('../../pages/trend_plan.js');

const HISTORY_PAGES = historyPages();
const WINDOWED_FROM = 300;

useBrowsers();

// The text each trend chart's legend shows for x at the left edge of its plot.
async function leftEdgeTexts(page, charts) {
  const views = await edgeTexts(page, charts.map((chart) => chart.id));
  return Object.fromEntries(charts.map((chart, i) => [chart.id, views[i].texts[0]]));
}

for (const {name, file, dir, data: flights, history} of HISTORY_PAGES) {
  test(`history page ${name} (${flights.length} flights)`, async (t) => {
    const opened = await open(file);
    const {page} = opened;
    t.diagnostic(`${name}: drawn ${opened.drawnMs.toFixed(0)} ms after navigation ` +
        `(${flights.length} flights, ${fs.statSync(file).size} bytes)`);
    await page.screenshot({path: path.join(ARTIFACTS_DIR, name + '.png')});

    // The aircraft's facts, its files in order, failed ones marked and named.
    const facts = await page.$$eval('header dl.facts > div', (pairs) => pairs.map((p) =>
      [p.querySelector('dt').textContent, p.querySelector('dd').textContent]));
    assert.deepEqual(facts, PageHistory.facts(history, flights).filter(([, text]) => text !== ''));
    const files = await page.$$eval('table.files tbody tr', (trs) => trs.map((tr) =>
      [...tr.cells].map((td) => td.textContent)));
    assert.deepEqual(files, PageHistory.fileRows(history.files));
    const notice = await page.locator('#files .notice').allTextContents();
    assert.deepEqual(notice, PageHistory.failedText(history.files) ? [PageHistory.failedText(history.files)] : []);

    // Every trend chart, each line drawn in its colour; a line per cylinder, colours apart.
    const plan = PageTrends.historyPlan(flights);
    const charts = await page.$$eval('#trends [data-chart]', (s) => s.map((e) => e.dataset.chart));
    assert.deepEqual(charts, plan.map((c) => c.id), 'the trend charts');
    for (const chart of plan) {
      const entries = (await legend(page, chart.id)).slice(1);
      assert.deepEqual(entries.map((e) => e.label), chart.series.map((s) => s.label), `${chart.id}: legend`);
      const counts = await colourCounts(page, chart.id);
      chart.series.forEach((s, i) => {
        if (s.values.filter((v) => v != null).length > 1) {
          assert.ok(counts[i] > 5, `${chart.id}: ${s.label} drawn (${counts[i]} pixels)`);
        }
      });
      if (chart.id.startsWith('peaks-')) {
        const colours = entries.map((e) => e.colour);
        assert.equal(new Set(colours).size, colours.length, `${chart.id}: a colour per cylinder`);
      }
    }
    assert.ok(plan.some((c) => c.id === 'hours') && plan.some((c) => c.id.startsWith('peaks-cht')),
        'hours per month and the cylinders\' CHTs');

    // One zoom for all: a drag across one chart narrows every chart to the same dates.
    const before = await leftEdgeTexts(page, plan);
    const first = plan.find((c) => c.id === 'OIL_max') || plan[0];
    const box = await plotBox(page, first.id);
    await page.mouse.move(box.x + box.width * 0.4, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.6, box.y + box.height / 2, {steps: 5});
    await page.mouse.up();
    await settle(page);
    const after = await leftEdgeTexts(page, plan);
    const flightCharts = plan.filter((c) => !c.months);
    if (flights.length >= WINDOWED_FROM) {
      for (const chart of plan) assert.notEqual(after[chart.id], before[chart.id], `${chart.id}: zoomed`);
    }
    assert.equal(new Set(flightCharts.map((c) => after[c.id])).size, 1,
        `the charts of flights start at one flight: ${JSON.stringify(after)}`);
    await page.screenshot({path: path.join(ARTIFACTS_DIR, `${name}.zoomed.png`)});
    await page.locator(`[data-chart="${first.id}"] .u-over`).dblclick();
    await settle(page);
    assert.deepEqual(await leftEdgeTexts(page, plan), before, 'a double click shows all again');

    // The table: every flight, or in a long table the rows in view; links where a page is.
    const columns = PageLog.tableColumns(flights, PageLog.HISTORY_FACT_KEYS);
    const heads = await page.$$eval('table.log th[data-key]', (ths) => ths.map((th) => th.dataset.key));
    assert.deepEqual(heads, columns.map((c) => c.key));
    const flightCell = columns.findIndex((c) => c.key === 'flight');
    const rows = () => page.$$eval('table.log:not(.files) tbody tr:not(.spacer)', (trs, at) => trs.map((tr) => ({
      flight: tr.cells[at].textContent,
      href: tr.cells[at].querySelector('a')?.getAttribute('href') ?? null,
    })), flightCell);
    const shown = await rows();
    const expected = flights.map((f) => ({flight: String(f.flight), href: PageLinks.relativeHref(f.page)}));
    if (flights.length < WINDOWED_FROM) {
      assert.deepEqual(shown, expected, 'every flight, linked where it has a page');
    } else {
      assert.ok(shown.length > 10 && shown.length < 200, `${shown.length} rows in the document`);
      assert.deepEqual(shown, expected.slice(0, shown.length), 'the first rows');
      // Scrolled to the end, the last flights; sorted, the order of the whole.
      const scroller = page.locator('#table .scroll');
      await scroller.evaluate((e) => e.scrollTo(0, e.scrollHeight));
      await settle(page);
      await settle(page);
      const end = await rows();
      assert.deepEqual(end, expected.slice(expected.length - end.length), 'the last rows');
      await page.getByRole('button', {name: 'Findings', exact: true}).click();
      await page.getByRole('button', {name: 'Findings', exact: true}).click();
      await scroller.evaluate((e) => e.scrollTo(0, 0));
      await settle(page);
      await settle(page);
      const sorted = PageLog.sortFlights(flights, PageLog.FINDINGS_KEY, -1).map((f) => String(f.flight));
      const top = await rows();
      assert.deepEqual(top.map((r) => r.flight), sorted.slice(0, top.length), 'sorted by findings');
    }
    for (const flight of flights.filter((f) => f.page)) {
      const target = path.join(dir, decodeURIComponent(PageLinks.relativeHref(flight.page)));
      assert.ok(fs.existsSync(target), `${flight.page} exists`);
      assert.equal(readData(target, 'flight-data').flight, flight.flight, flight.page);
    }
    // Each link opens its flight's page, through folders whose names need encoding too.
    const linked = flights.filter((f) => f.page);
    const chosen = [...new Map(linked.map((f) => [path.dirname(f.page), f])).values()];
    for (const flight of flights.length < WINDOWED_FROM ? chosen : []) {
      await Promise.all([
        page.waitForURL((url) => decodeURIComponent(url.pathname).endsWith('/' + path.basename(flight.page))),
        page.locator(`table.log a[href="${PageLinks.relativeHref(flight.page)}"]`).click(),
      ]);
      assert.equal(await page.$eval('#flight-data', (e) => JSON.parse(e.textContent).flight), flight.flight);
      assert.equal(decodeURIComponent(new URL(page.url()).pathname), path.resolve(dir, flight.page));
      await page.goBack();
    }
    assertQuiet(opened, name);
    await page.close();
  });
}

test('history/ holds a single engine\'s, a twin\'s and a long history, with failed files and links', () => {
  const twin = (h) => h.data.some((f) => Object.keys(f.peaks || {}).some((c) => c.startsWith('L')));
  assert.ok(HISTORY_PAGES.some((h) => !twin(h) && h.data.length < WINDOWED_FROM), 'a single engine');
  assert.ok(HISTORY_PAGES.some(twin), 'a twin');
  assert.ok(HISTORY_PAGES.some((h) => h.data.length >= 2000), 'a history of 2,000 flights');
  assert.ok(HISTORY_PAGES.some((h) => h.history.files.some((f) => f.failed)), 'a failed file');
  assert.ok(HISTORY_PAGES.some((h) => h.data.some((f) => /[#?% ]/.test(f.page || ''))), 'a link to encode');
  assert.ok(HISTORY_PAGES.some((h) => h.data.some((f) => !f.page)), 'a flight without a page');
});
