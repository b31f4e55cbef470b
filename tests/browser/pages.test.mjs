// Opens the chart pages that datmend wrote in a real browser (Chromium, headless) and checks
// what a reader sees: charts drawn, the legend at a row, lines hidden from the legend, the
// twin's engines told apart, times independent of the computer's zone, the links, sorting
// and alerts of the flights page, the layout on a wide screen, a narrow window and a phone,
// on paper (print style and a PDF), touch, nothing loaded from anywhere and no error in the
// console. What a page should show is worked out
// by the pages' own modules (pages/*.js), which node's tests check on their own.
// findings.test.mjs and history.test.mjs check the engine-health findings and the
// aircraft's history.
//
//   DATMEND_PAGES_DIR=dir node --test tests/browser/
//
// The folder must hold the pages of a single-engine flight, of a twin flight and of a file's
// flights, a folder odd/ with the pages of a data file whose name holds "#", "?" and "%",
// and a folder history/ with a folder per aircraft that holds its history page. DATMEND_ARTIFACTS_DIR (default
// build/browser-artifacts) receives screenshots and PDFs; CHROMIUM (default
// /usr/bin/chromium) names the browser.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';
import {
  ARTIFACTS_DIR, PAGES_DIR, PAPER, PAPER_ACROSS, WIDTHS, ZONES, assertLegendsAt, assertQuiet,
  chosenRow, colourCounts, findPages, historyPages, hoverRow, isTwin, legend, legendTime, open,
  pageColumns, planOf, plotBox, readData, rowPoint, settle, shownRow, useBrowsers,
} from './page_support.mjs';

const require = createRequire(import.meta.url);
const PageClock = require('../../pages/clock.js');
const PageFindings = require('../../pages/finding_texts.js');
const PageLog = require('../../pages/log_table.js');
const PageLinks = require('../../pages/links.js');
const PageTrends = require('../../pages/trend_plan.js');

const {charts: CHART_PAGES, lists: FLIGHTS_PAGES} = findPages(PAGES_DIR);
const HISTORY_PAGES = historyPages();
// The pages whose layout is checked at every width and on paper: a single-engine flight and a
// twin flight with the most to show (mixture sweeps and their lean-find charts, or else
// findings), the flights page with the most flights and the histories of a few flights (the
// long one is drawn alike).
const richest = (pages) => pages.find((p) => p.data.findings?.some((f) => f.kind === 'sweep')) ||
  pages.find((p) => p.data.findings?.length) || pages[0];
const LAYOUT_PAGES = [
  richest(CHART_PAGES.filter((p) => !isTwin(p.data) && p.data.time.length > 1)),
  richest(CHART_PAGES.filter((p) => isTwin(p.data) && p.data.time.length > 1)),
  FLIGHTS_PAGES.slice().sort((a, b) => b.data.length - a.data.length)[0],
  ...HISTORY_PAGES.filter((p) => p.data.length < 100),
].filter((p) => p);
// The pages compared under two zones: those of the layout, which show every kind of page's
// dates and times, the flights whose zone changes its offset during the flight and a flight
// through midnight.
const throughMidnight = (data) => data.time.length &&
  PageClock.secondsOfDay(data.start) + data.time[data.time.length - 1] >= 86400;
const ZONE_PAGES = [...new Set([
  ...LAYOUT_PAGES,
  ...CHART_PAGES.filter((p) => p.data.offset_changes),
  CHART_PAGES.find((p) => throughMidnight(p.data)),
].filter((p) => p))];

useBrowsers();

// The twin: each engine's lines told apart by colour and legend, dashes as the legend shows;
// side by side on a wide screen, one above the other on a phone.
async function assertEnginesApart(page, data) {
  for (const chart of planOf(data)) {
    const entries = (await legend(page, chart.id)).slice(1);
    const colours = entries.map((e) => e.colour);
    assert.equal(new Set(colours).size, colours.length, `${chart.id}: a colour per line`);
    chart.series.forEach((s, i) => {
      // A dashed marker exactly where the line is dashed: the right engine in shared charts.
      assert.equal(entries[i].border, s.dash ? 'dashed' : 'solid', `${chart.id}: ${s.label}`);
      if (!chart.side && s.engine) assert.match(entries[i].label, /^[LR] /, `${chart.id}: L or R`);
    });
  }
  const boxes = async () => page.$$eval('[data-chart="egt-L"], [data-chart="egt-R"]',
      (s) => s.map((e) => e.getBoundingClientRect().toJSON()));
  const [wideL, wideR] = await boxes();
  assert.equal(Math.round(wideL.top), Math.round(wideR.top), 'side by side at 1280 px');
  await page.setViewportSize({width: 400, height: 900});
  await settle(page);
  const [narrowL, narrowR] = await boxes();
  assert.ok(narrowR.top >= narrowL.bottom, 'the right engine below the left at 400 px');
  assert.ok(narrowL.width > 350, `each chart the screen's width: ${narrowL.width} px`);
}

// The part of a chart's plot height that the line of a marked row covers, the row at
// `fraction` of the plot's width: each row of pixels counts where the canvas within two
// pixels of the line is more opaque than the grid's lines.
function markCover(page, chartId, fraction) {
  return page.$eval(`[data-chart="${chartId}"]`, (section, fraction) => {
    const canvas = section.querySelector('canvas');
    const c = canvas.getBoundingClientRect();
    const o = section.querySelector('.u-over').getBoundingClientRect();
    const scale = canvas.width / c.width;
    const x = Math.round((o.left - c.left + fraction * o.width) * scale);
    const top = Math.round((o.top - c.top) * scale);
    // The line without the triangle at its foot.
    const height = Math.round((o.height - 10) * scale);
    const {data} = canvas.getContext('2d').getImageData(x - 2, top, 5, height);
    let covered = 0;
    for (let row = 0; row < height; row++) {
      let opaque = 0;
      for (let i = row * 20 + 3; i < row * 20 + 20; i += 4) opaque = Math.max(opaque, data[i]);
      if (opaque > 30) covered++;
    }
    return covered / height;
  }, fraction);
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

        const plan = planOf(data);
        const charts = await page.$$eval('#charts [data-chart]', (s) => s.map((e) => e.dataset.chart));
        assert.deepEqual(charts, plan.map((c) => c.id), 'the charts of the flight');
        const titles = await page.$$eval('#charts [data-chart] h2', (h) => h.map((e) => e.textContent));
        assert.deepEqual(titles, plan.map((c) => c.title), 'their titles');
        // Every column is in a chart, once (with the findings, the CHT spread too).
        const {columns, values: drawn} = pageColumns(data);
        assert.deepEqual(plan.flatMap((c) => c.series.map((s) => s.name)).sort(),
            columns.slice().sort(), 'every column drawn once');

        // Every chart is drawn: each line that has a value shows in the canvas, in its colour.
        for (const chart of plan) {
          const counts = await colourCounts(page, chart.id);
          assert.equal(counts.length, chart.series.length, `${chart.id}: one legend entry per line`);
          chart.series.forEach((s, i) => {
            const drawable = drawn[s.index].filter((v) => v !== null).length;
            if (drawable > 1) assert.ok(counts[i] > 5, `${chart.id}: ${s.name} is drawn`);
          });
        }
        const values = data.values.flat();
        assert.ok(!values.includes(-32768), 'no -32768 in the data: a missing DIF is null');

        // A marked row: a solid line across every chart (dashed lines are the right engine's).
        const span = data.time[data.time.length - 1] - data.time[0];
        const mark = (data.marks || []).find((row) => row < data.time.length);
        if (mark !== undefined && span > 0) {
          const fraction = (data.time[mark] - data.time[0]) / span;
          for (const chart of plan) {
            const cover = await markCover(page, chart.id, fraction);
            assert.ok(cover > 0.9, `${chart.id}: the line of marked row ${mark} solid (${cover})`);
          }
        }

        if (data.time.length > 1) {
          // The cursor at a row shows that row's time and values, with units, in every legend.
          await hoverRow(page, data, plan[0].id, chosenRow(data));
          const row = await shownRow(page, data, plan[0].id, chosenRow(data));
          await assertLegendsAt(page, data, plan, row);

          // A click on a legend entry hides its line, and a second click shows it again.
          await page.mouse.move(0, 0);
          const chart = plan[0].id;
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
        if (isTwin(data) && data.time.length) await assertEnginesApart(page, data);
        assertQuiet(opened, name);
        await page.close();
      });
}

// ---- Across a change of the zone's offset, the times read as the flight's CSV file shows them.

// "HH:MM:SS" of the CSV file's data row `index` (after six header lines and the names).
function csvClock(csvFile, index) {
  const line = fs.readFileSync(csvFile, 'latin1').split('\r\n')[7 + index];
  const [h, m, s] = JSON.parse(line.split(',')[0]).split(':').map(Number);
  return [h, m, s].map(PageClock.pad2).join(':');
}

for (const {name, file, data} of CHART_PAGES.filter((p) => p.data.offset_changes)) {
  test(`chart page ${name}: times across the offset change read as its CSV file`, async (t) => {
    const csv = file.replace(/\.html?$/i, '.CSV');
    assert.ok(fs.existsSync(csv), `${path.basename(csv)} beside the page`);
    const opened = await open(file);
    const {page} = opened;
    const chart = await page.$eval('[data-chart]', (e) => e.dataset.chart);
    const change = data.time.findIndex((time) => time >= data.offset_changes[0].at);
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

    // Friendly headings, the CSV's names in their tooltips.
    const columns = PageLog.tableColumns(data);
    const heads = await page.$$eval('table.log th', (ths) => ths.map((th) => ({
      key: th.dataset.key, text: th.textContent, title: th.title})));
    assert.deepEqual(heads, columns.map((c) => ({key: c.key, text: c.heading, title: c.title})));
    assert.ok(heads.some((h) => h.text === 'Duration'), 'Duration');
    assert.ok(heads.some((h) => h.text === 'Peak EGT (°F)'), 'Peak EGT (°F)');

    // The flight number of every flight links to its chart page, which exists.
    const links = await page.$$eval('table.log tbody a', (as) => as.map((a) => ({
      text: a.textContent, href: a.getAttribute('href')})));
    assert.deepEqual(links, data.map((f) => ({text: String(f.flight), href: PageLinks.pageHref(f.page)})));
    for (const flight of data) {
      const target = path.join(path.dirname(file), flight.page);
      assert.ok(fs.existsSync(target), `${flight.page} exists`);
      assert.equal(readData(target, 'flight-data').flight, flight.flight, `${flight.page}`);
    }

    // Each flight's count of alerts after its number, a flight with alerts marked, the
    // flights with alerts counted in the title block; sorted by the count, most alerts first.
    const at = columns.findIndex((c) => c.key === PageLog.FINDINGS_KEY);
    if (data.some((f) => f.finding_count != null)) {
      assert.equal(columns[at - 1].key, 'flight', 'the count follows the flight\'s number');
      const units = PageLog.logUnits(data);
      const rows = () => page.$$eval('table.log tbody tr', (trs, at) => trs.map((tr) => ({
        flight: tr.cells[0].textContent, count: tr.cells[at].textContent,
        alert: tr.classList.contains('alert')})), at);
      assert.deepEqual(await rows(), data.map((f) => ({flight: String(f.flight),
        count: PageLog.cellText(f, PageLog.FINDINGS_KEY, units), alert: PageLog.hasAlerts(f)})));
      const alerts = data.filter(PageLog.hasAlerts).length;
      assert.match(await page.locator('header').innerText(), new RegExp('Flights with alerts:?\\s*' +
        (alerts ? PageFindings.ALERT_MARK + ' ' : '') + alerts));
      await page.getByRole('button', {name: 'Findings', exact: true}).click();
      await page.getByRole('button', {name: 'Findings', exact: true}).click();
      assert.deepEqual((await rows()).map((r) => r.flight),
          PageLog.sortFlights(data, PageLog.FINDINGS_KEY, -1).map((f) => String(f.flight)),
          'most alerts first');
    }

    // A click on a column's heading sorts the table by it, a second click the other way.
    const key = 'EGT_max';
    const heading = columns.find((c) => c.key === key).heading;
    const flightOrder = () => page.$$eval('table.log tbody a', (as) => as.map((a) => a.textContent));
    const sorted = (direction) => PageLog.sortFlights(data, key, direction).map((f) => String(f.flight));
    await page.getByRole('button', {name: heading, exact: true}).click();
    assert.deepEqual(await flightOrder(), sorted(1), `sorted by ${heading}, ascending`);
    await page.getByRole('button', {name: heading, exact: true}).click();
    assert.deepEqual(await flightOrder(), sorted(-1), `sorted by ${heading}, descending`);

    // A trend chart for every figure that some flight has and for each cylinder's peaks,
    // each line drawn in its colour, named by the table.
    const trends = PageTrends.flightsPlan(data);
    const charts = await page.$$eval('[data-chart]', (s) => s.map((e) => e.dataset.chart));
    assert.deepEqual(charts, trends.map((trend) => trend.id), 'the trend charts');
    for (const trend of trends) {
      const counts = await colourCounts(page, trend.id);
      trend.series.forEach((s, i) => {
        // A line wherever two flights have a value (a lone point may lie under another's).
        if (s.values.filter((v) => v != null).length > 1) {
          assert.ok(counts[i] > 5, `${trend.id}: ${s.label} is drawn`);
        }
      });
      const entries = (await legend(page, trend.id)).slice(1);
      assert.deepEqual(entries.map((e) => e.label), trend.series.map((s) => s.label), `${trend.id}: legend`);
    }

    // Following a link opens the flight's chart page (the first row: highest EGT).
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

// ---- Layout: a wide screen, a narrow window, a phone.

// Elements that stick out of the viewport, other than those inside a box that scrolls.
function overflowing(page) {
  return page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const out = [];
    for (const node of document.body.querySelectorAll('*')) {
      if (node.closest('.scroll') && !node.classList.contains('scroll')) continue;
      const box = node.getBoundingClientRect();
      if (box.width > 0 && (box.right > width + 0.5 || box.left < -0.5)) {
        out.push(`${node.tagName.toLowerCase()}.${node.className} ${box.left}-${box.right}`);
      }
    }
    return {width, scrollWidth: document.documentElement.scrollWidth, out: out.slice(0, 5)};
  });
}

for (const {name, file} of LAYOUT_PAGES) {
  test(`layout of ${name} at ${WIDTHS.join(', ')} px`, async () => {
    const opened = await open(file);
    const {page} = opened;
    for (const width of WIDTHS) {
      await page.setViewportSize({width, height: 900});
      await settle(page);
      const {scrollWidth, out} = await overflowing(page);
      assert.deepEqual(out, [], `${name} at ${width} px: elements wider than the screen`);
      assert.equal(scrollWidth, width, `${name} at ${width} px: the page scrolls sideways`);
      // Every chart fills its section, within the screen.
      const charts = await page.$$eval('[data-chart]', (s) => s.map((e) => ({
        section: e.clientWidth, plot: e.querySelector('.u-wrap').getBoundingClientRect().width})));
      for (const chart of charts) {
        assert.ok(Math.abs(chart.plot - chart.section) <= 1, `${name} at ${width} px: chart width`);
      }
      await page.screenshot({path: path.join(ARTIFACTS_DIR, `${name}.${width}px.png`), fullPage: true});
    }
    assertQuiet(opened, name);
    await page.close();
  });
}

// ---- Paper: the print style on a page of A4's printable width, and a PDF.

for (const {name, file, data, history} of LAYOUT_PAGES) {
  test(`print of ${name}`, async (t) => {
    const opened = await open(file);
    const {page} = opened;
    // Printed from a wide window: the charts are redrawn at the paper's width first.
    const widths = () => page.$$eval('.u-wrap', (u) => u.map((e) => e.getBoundingClientRect().width));
    const onScreen = await widths();
    await page.evaluate(() => {
      window.printedWidths = [];
      window.addEventListener('beforeprint', () => {
        window.printedWidths = [...document.querySelectorAll('.u-wrap')]
            .map((u) => u.getBoundingClientRect().width);
      });
    });
    const pdf = await page.pdf({format: 'A4'});
    fs.writeFileSync(path.join(ARTIFACTS_DIR, `${name}.pdf`), pdf);
    const printed = await page.evaluate(() => window.printedWidths);
    // A4 upright (595 x 842 points), and across for the table of flights.
    const sheets = pdf.toString('latin1').match(/\/MediaBox\s*\[[^\]]*\]/g)
        .map((box) => (Number(box.split(/[\s\[\]]+/)[3]) > 700 ? 'across' : 'upright'));
    assert.equal(sheets.includes('across'), !data.time, `the sheets of the PDF: ${sheets.join(', ')}`);
    assert.equal(printed.length, onScreen.length, 'every chart redrawn before printing');
    for (const width of printed) assert.ok(width <= PAPER.width, `a chart of ${width} px on paper`);
    if (data.time) assert.ok(onScreen.some((w) => w > PAPER.width), 'wider than the paper on screen');
    await settle(page);
    assert.deepEqual(await widths(), onScreen, 'and back at the window\'s width after it');
    t.diagnostic(`${name}: a PDF of ${pdf.length} bytes`);

    // The print style at the paper's size.
    await page.setViewportSize(PAPER);
    await page.emulateMedia({media: 'print'});
    await settle(page);
    const layout = await page.evaluate(() => ({
      charts: [...document.querySelectorAll('[data-chart]')].map((section) => ({
        id: section.dataset.chart,
        title: section.querySelector('h2, h3').getBoundingClientRect().toJSON(),
        plot: section.querySelector('.u-wrap').getBoundingClientRect().toJSON(),
        axes: [...section.querySelectorAll('.u-axis')].map((a) => a.getBoundingClientRect().right),
      })),
      header: document.querySelector('header').getBoundingClientRect().toJSON(),
      headings: [...document.querySelectorAll('table.log th[data-key]')].map((th) => th.dataset.key),
      tableSheet: document.getElementById('table') ? getComputedStyle(document.getElementById('table')).page : '',
      breakInside: [...document.querySelectorAll('.chart')].map((c) => getComputedStyle(c).breakInside),
    }));
    for (const chart of layout.charts) {
      assert.ok(chart.plot.right <= PAPER.width, `${chart.id}: chart within the paper`);
      for (const right of chart.axes) assert.ok(right <= PAPER.width, `${chart.id}: axis within the paper`);
      assert.ok(chart.plot.top >= chart.title.bottom - 1 && chart.plot.top - chart.title.bottom < 20,
          `${chart.id}: the title right above its chart`);
    }
    assert.ok(layout.breakInside.every((b) => b === 'avoid'), 'no chart parted from its title');
    assert.ok(layout.header.bottom < PAPER.height, 'the title block on the first page');
    if (!data.time) {
      const factKeys = history ? PageLog.HISTORY_FACT_KEYS : PageLog.FACT_KEYS;
      assert.deepEqual(layout.headings, PageLog.tableColumns(data, factKeys).map((c) => c.key),
          'every column of the table printed');
      // The table on a sheet of its own turned across, every column on it.
      assert.equal(layout.tableSheet, 'wide', 'the table printed across the paper');
      await page.setViewportSize(PAPER_ACROSS);
      await settle(page);
      const cells = await page.$$eval('table.log tr:first-child > *, table.log th', (all) => all.map(
          (c) => ({text: c.textContent, right: c.getBoundingClientRect().right,
            visible: getComputedStyle(c).display !== 'none'})));
      for (const cell of cells) {
        assert.ok(cell.visible && cell.right <= PAPER_ACROSS.width, `column ${cell.text} on the paper`);
      }
    }
    await page.screenshot({path: path.join(ARTIFACTS_DIR, `${name}.print.png`), fullPage: true});
    await page.emulateMedia({media: 'screen'});
    assertQuiet(opened, name);
    await page.close();
  });
}

// ---- Touch: a tap shows the values, a sideways drag zooms, a double tap zooms out.

const CHART_FOR_TOUCH = LAYOUT_PAGES.find((p) => p.data.time && p.data.time.length > 20);

test(`touch on ${CHART_FOR_TOUCH.name}`, async () => {
  const {data, file, name} = CHART_FOR_TOUCH;
  const opened = await open(file, {viewport: {width: 400, height: 800}, touch: true});
  const {page, cdp} = opened;
  const plan = planOf(data);
  const help = await page.textContent('#help');
  assert.match(help, /^Tap a chart to read its values; drag sideways across it or spread two fingers/);

  const chart = plan[0].id;
  const row = Math.floor(data.time.length / 2);
  const {x, y: tapY} = await rowPoint(page, data, chart, row);
  // Each touch carries its time: a gesture starts a second after the touch before, so that no
  // tap is taken for the second of a double tap, and its moves and end follow 20 ms apart.
  let clock = Date.now() / 1000;
  const touch = (type, points, after = type === 'touchStart' ? 1 : 0.02) => {
    clock += after;
    return cdp.send('Input.dispatchTouchEvent', {type, timestamp: clock,
      touchPoints: points.map(([px, py]) => ({x: px, y: py}))});
  };
  await touch('touchStart', [[x, tapY]]);
  await touch('touchEnd', []);
  const shown = await shownRow(page, data, chart, row);
  await assertLegendsAt(page, data, plan, shown);

  // Where a tap at the left edge of a chart's plot lands: the start of its view, as a part of
  // the flight's rows.
  const viewStart = async (id) => {
    const edge = await plotBox(page, id);
    await touch('touchStart', [[edge.x + 1, edge.y + edge.height / 2]]);
    await touch('touchEnd', []);
    const time = (await legend(page, id))[0].value;
    return data.time.findIndex((_, r) => legendTime(data, r) === time) / (data.time.length - 1);
  };
  assert.ok(await viewStart(chart) < 0.02, 'the whole flight in view');
  const {box, y} = await rowPoint(page, data, chart, row);

  // A drag across the middle half of the plot zooms every chart to that part.
  const left = box.x + box.width * 0.25;
  const right = box.x + box.width * 0.75;
  await touch('touchStart', [[left, y]]);
  for (let i = 1; i <= 8; i++) await touch('touchMove', [[left + ((right - left) * i) / 8, y]]);
  await touch('touchEnd', []);
  await settle(page);
  const zoomed = await viewStart(chart);
  assert.ok(zoomed > 0.2 && zoomed < 0.3, `zoomed in: the view starts ${zoomed} into the flight`);
  const last = await viewStart(plan[plan.length - 1].id);
  assert.ok(Math.abs(last - zoomed) < 0.01, `every chart zoomed alike: ${last}, ${zoomed}`);

  // Two taps in a row: the whole flight again.
  const again = await rowPoint(page, data, chart, row);
  await touch('touchStart', [[again.x, again.y]]);
  await touch('touchEnd', []);
  await touch('touchStart', [[again.x, again.y]], 0.1);
  await touch('touchEnd', []);
  await settle(page);
  assert.ok(await viewStart(chart) < 0.02, 'zoomed out by a double tap');

  // Two fingers spread apart around the middle: the view narrows around it.
  const middle = await rowPoint(page, data, chart, row);
  const spread = (d) => [[middle.x - d, middle.y], [middle.x + d, middle.y]];
  await touch('touchStart', spread(20));
  for (const d of [40, 60, 80]) await touch('touchMove', spread(d));
  await touch('touchEnd', []);
  await settle(page);
  const pinched = await viewStart(chart);
  assert.ok(pinched > 0.25 && pinched < 0.5, `two fingers zoomed in: from ${pinched}`);
  await page.screenshot({path: path.join(ARTIFACTS_DIR, `${name}.touch.png`)});
  assertQuiet(opened, name);
  await page.close();
});

// ---- Links from file names with "#", "?" and "%".

test('links of a data file named with "#", "?" and "%"', async () => {
  const dir = path.join(PAGES_DIR, 'odd');
  const {charts, lists} = findPages(dir);
  assert.ok(charts.length > 0 && lists.length === 1, 'the pages of odd/');
  assert.match(lists[0].name, /[#?%]/);
  const opened = await open(charts[0].file);
  const {page} = opened;
  await Promise.all([
    page.waitForURL((url) => decodeURIComponent(url.pathname).endsWith('/' + lists[0].name)),
    page.getByRole('link', {name: 'All flights of this file'}).click(),
  ]);
  const file = await page.$eval('#file-data', (e) => JSON.parse(e.textContent).file);
  assert.match(lists[0].name, new RegExp('^' + file.replace(/\.DAT$/i, '').replace(/[?%#]/g, '\\$&')));
  await Promise.all([
    page.waitForURL((url) => url.pathname.endsWith('/' + charts[0].name)),
    page.getByRole('link', {name: String(charts[0].data.flight), exact: true}).click(),
  ]);
  assertQuiet(opened, 'odd/');
  await page.close();
});

// ---- Time zones: the pages read the same, to the pixel, under TZ=UTC and TZ=Asia/Tokyo.

test('pages read the same under TZ=UTC and TZ=Asia/Tokyo', async () => {
  const shots = {};
  for (const {name, file, data} of ZONE_PAGES) {
    for (const zone of ZONES) {
      const opened = await open(file, {zone});
      const {page} = opened;
      const image = await page.screenshot({fullPage: true});
      let clock = '';
      if (data.time && data.time.length > 0) {
        const first = await page.$eval('[data-chart]', (e) => e.dataset.chart);
        const row = chosenRow(data);
        await hoverRow(page, data, first, row);
        clock = legendTime(data, await shownRow(page, data, first, row));
      }
      const text = await page.locator('header').innerText() +
        (await page.locator('#findings').count() ? await page.locator('#findings').innerText() : '');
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
test('the folder holds a single-engine, a twin, a flights and a history page', () => {
  assert.ok(CHART_PAGES.some((p) => !isTwin(p.data)), 'a single-engine flight page');
  assert.ok(CHART_PAGES.some((p) => isTwin(p.data)), 'a twin flight page');
  assert.ok(FLIGHTS_PAGES.length > 0, 'a page of a file\'s flights');
  assert.ok(HISTORY_PAGES.length > 0, 'a history page');
  assert.equal(LAYOUT_PAGES.filter((p) => !p.history).length, 3,
      'a single-engine, a twin and a flights page for the layout');
  assert.ok(LAYOUT_PAGES.some((p) => p.history), 'a history for the layout');
  assert.ok(CHART_PAGES.some((p) => throughMidnight(p.data)), 'a flight through midnight');
});
