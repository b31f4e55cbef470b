// The engine-health findings in a real browser (Chromium, headless): on a flight's chart page
// the findings listed with their alerts marked, a click (or Enter) on one zooming every chart
// to its time, the limit lines drawn at their values and labelled, and a lean-find chart per
// mixture sweep, rich on the left, each peak ringed where it lies; pages without findings
// unchanged. The count of each flight's alerts on the page of a file's flights is checked
// with that page (pages.test.mjs). The checks follow the data in each page (see
// run_pages.sh for the pages).
//
//   DATMEND_PAGES_DIR=dir node --test tests/browser/findings.test.mjs
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import path from 'node:path';
import {
  ARTIFACTS_DIR, PAGES_DIR, assertQuiet, colourCounts, edgeTexts, findPages, isTwin, legend,
  legendTime, open, pageColumns, planOf, plotBox, settle, useBrowsers,
} from './page_support.mjs';

const require = createRequire(import.meta.url);
const PageFindings = require('../../pages/finding_texts.js');
const PageHealth = require('../../pages/engine_health.js');
const PageScales = require('../../pages/scales.js');

const {charts: CHART_PAGES} = findPages(PAGES_DIR);
const WITH_FINDINGS = CHART_PAGES.filter((p) => Array.isArray(p.data.findings) && p.data.time.length > 1);
const WITHOUT_FINDINGS = CHART_PAGES.filter((p) => !Array.isArray(p.data.findings));

useBrowsers();

async function assertZoomedTo(page, data, plan, finding, what) {
  const last = data.time.length - 1;
  const range = PageFindings.zoomRange(finding, data.time[0], data.time[last], data.interval_s);
  const views = await edgeTexts(page, plan.map((chart) => chart.id));
  plan.forEach((chart, i) => {
    // The times of the rows at the plot's edges, as its legend tells them.
    const edges = views[i].texts.map((clock) => {
      const row = data.time.findIndex((_, r) => legendTime(data, r) === clock);
      assert.ok(row >= 0, `${chart.id}: a row at ${clock}`);
      return data.time[row];
    });
    // A pixel of the plot holds this much time; the legend shows the nearest row.
    const slack = data.interval_s + (2 * (range.max - range.min)) / views[i].width;
    assert.ok(Math.abs(edges[0] - range.min) <= slack && Math.abs(edges[1] - range.max) <= slack,
        `${what}: ${chart.id} shows ${edges.join(' to ')} s, not ${range.min} to ${range.max} s`);
  });
}

// The axis range of `scale` in a chart of the plan, as the page's range function makes it:
// the data of its series and its limit lines, at least the least span wide.
function axisRange(data, chart, scale, lines) {
  const {values} = pageColumns(data);
  const all = chart.series.filter((s) => s.scale === scale).flatMap((s) => values[s.index])
      .filter((v) => v != null).concat(lines.filter((l) => l.scale === scale).map((l) => l.value));
  const axis = chart.axes.find((a) => a.scale === scale);
  return PageScales.valueRange(Math.min(...all), Math.max(...all), axis.leastSpan);
}

// Dark grey pixels along the row of the canvas at `fraction` of the plot's height, and in
// the label's place at the line's right end (above it, or below near the top).
function limitPixels(page, chartId, fraction) {
  return page.$eval(`[data-chart="${chartId}"]`, (section, fraction) => {
    const canvas = section.querySelector('canvas');
    const ctx = canvas.getContext('2d');
    const c = canvas.getBoundingClientRect();
    const o = section.querySelector('.u-over').getBoundingClientRect();
    const scale = canvas.width / c.width;
    const y = Math.round((o.top - c.top + fraction * o.height) * scale);
    const left = Math.round((o.left - c.left) * scale);
    const right = Math.round((o.right - c.left) * scale);
    const grey = (d, i) => d[i + 3] > 100 && d[i] < 120 && Math.abs(d[i] - d[i + 1]) < 10 &&
      Math.abs(d[i + 1] - d[i + 2]) < 10 && d[i] > 20;
    const count = (x, top, w, h) => {
      const d = ctx.getImageData(x, top, w, h).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (grey(d, i)) n++;
      return n;
    };
    let line = 0;
    for (let row = y - 2; row <= y + 2; row++) line = Math.max(line, count(left, row, right - left, 1));
    const w = Math.round(150 * scale);
    const h = Math.round(14 * scale);
    const label = Math.max(count(right - w, y - Math.round(17 * scale), w, h),
        count(right - w, y + Math.round(3 * scale), w, h));
    return {line, width: right - left, label};
  }, fraction);
}

// How many of 24 points on a circle of radius 8 around each peak have the peak's colour.
function ringPixels(page, chartId, peaks) {
  return page.$eval(`[data-chart="${chartId}"]`, (section, peaks) => {
    const canvas = section.querySelector('canvas');
    const ctx = canvas.getContext('2d');
    const c = canvas.getBoundingClientRect();
    const o = section.querySelector('.u-over').getBoundingClientRect();
    const scale = canvas.width / c.width;
    return peaks.map(({fx, fy, colour}) => {
      const [r, g, b] = [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16));
      const cx = (o.left - c.left + fx * o.width) * scale;
      const cy = (o.top - c.top + fy * o.height) * scale;
      let hits = 0;
      for (let k = 0; k < 24; k++) {
        const a = (k / 24) * 2 * Math.PI;
        const d = ctx.getImageData(Math.round(cx + 8 * scale * Math.cos(a)),
            Math.round(cy + 8 * scale * Math.sin(a)), 1, 1).data;
        if (Math.abs(d[0] - r) < 40 && Math.abs(d[1] - g) < 40 && Math.abs(d[2] - b) < 40) hits++;
      }
      return hits;
    });
  }, peaks);
}

for (const {name, file, data} of WITH_FINDINGS) {
  test(`findings of ${name} (${data.findings.length} listed)`, async (t) => {
    const opened = await open(file);
    const {page} = opened;
    const panel = PageFindings.panel(data);
    const plan = planOf(data);

    // The list: every finding's text in order; alerts with a mark, a word and bold type.
    const shown = await page.$$eval('#findings ol.findings li', (items) => items.map((li) => ({
      text: li.querySelector('.text').textContent,
      alert: li.classList.contains('alert'),
      mark: li.querySelector('.mark')?.textContent ?? '',
      weight: Number(getComputedStyle(li.querySelector('button')).fontWeight),
    })));
    assert.deepEqual(shown.map((s) => s.text), panel.lines.map((l) => l.text), 'the findings listed');
    panel.lines.forEach((line, i) => {
      assert.equal(shown[i].alert, line.alert, `${line.text}: alert`);
      assert.equal(shown[i].mark, line.alert ? PageFindings.ALERT_MARK + ' Alert' : '', `${line.text}: mark`);
      assert.equal(shown[i].weight >= 600, line.alert, `${line.text}: bold as an alert`);
    });
    const texts = await page.evaluate(() => ({
      heading: document.querySelector('#findings h2').textContent,
      none: document.querySelector('#findings .none')?.textContent ?? '',
      limits: document.querySelector('#findings .limits')?.textContent ?? '',
      leftOut: document.querySelector('#findings .left-out')?.textContent ?? '',
      help: document.getElementById('help').textContent,
    }));
    assert.equal(texts.heading, 'Findings' + (panel.alerts ?
      ` (${panel.alerts} alert${panel.alerts === 1 ? '' : 's'})` : ''));
    assert.equal(texts.none, panel.empty);
    assert.equal(texts.limits, panel.limits ? 'Limits: ' + panel.limits : '');
    assert.equal(texts.leftOut, panel.leftOut);
    assert.equal(texts.help.includes('Click a finding to zoom every chart to its time.'), panel.lines.length > 0);

    // Limit lines at their values on their axes, labelled.
    let limitCount = 0;
    for (const chart of plan) {
      const lines = PageHealth.limitLines(chart, data.limits, data.units);
      for (const line of lines) {
        const [low, high] = axisRange(data, chart, line.scale, lines);
        const pixels = await limitPixels(page, chart.id, 1 - (line.value - low) / (high - low));
        assert.ok(pixels.line > pixels.width * 0.5, `${chart.id}: ${line.label} drawn across the plot ` +
          `(${pixels.line} of ${pixels.width} pixels)`);
        assert.ok(pixels.label > 40, `${chart.id}: ${line.label} labelled (${pixels.label} pixels)`);
        limitCount++;
      }
    }
    t.diagnostic(`${name}: ${limitCount} limit lines`);

    // A lean-find chart per sweep: every cylinder's line, rich on the left, the peaks ringed.
    const sweeps = data.findings.filter((f) => f.kind === 'sweep')
        .map((finding) => ({finding, lean: PageHealth.leanFind(data, finding)}))
        .filter(({lean}) => lean && lean.series.length);
    const leanCharts = await page.$$eval('#lean-find [data-chart]', (s) => s.map((e) => ({
      id: e.dataset.chart, title: e.querySelector('h3').textContent})));
    const at = PageFindings.flightTimes(data);
    assert.deepEqual(leanCharts, sweeps.map(({finding}, i) => ({id: 'lean-find-' + (i + 1),
      title: PageFindings.leanFindTitle(finding, at)})), 'a lean-find chart per sweep');
    for (const [i, {lean}] of sweeps.entries()) {
      const id = leanCharts[i].id;
      const counts = await colourCounts(page, id);
      lean.series.forEach((s, k) => {
        if (s.values.filter((v) => v != null).length > 1) assert.ok(counts[k] > 5, `${id}: ${s.label} drawn`);
      });
      const box = await plotBox(page, id);
      const flowAt = async (x) => {
        await page.mouse.move(x, box.y + box.height / 2);
        return (await legend(page, id))[0].value;
      };
      const unit = ' ' + (data.units.fuel_flow || 'GPH');
      assert.equal(await flowAt(box.x + 1), Math.max(...lean.ff).toFixed(1) + unit, `${id}: rich on the left`);
      assert.equal(await flowAt(box.x + box.width - 1), Math.min(...lean.ff).toFixed(1) + unit,
          `${id}: lean on the right`);
      await page.mouse.move(0, 0);
      const [x0, x1] = lean.xRange;
      const [y0, y1] = lean.yRange;
      const rings = await ringPixels(page, id, lean.peaks.map((p) => ({colour: p.colour,
        fx: (p.x - x0) / (x1 - x0), fy: 1 - (p.egt - y0) / (y1 - y0)})));
      lean.peaks.forEach((p, k) => assert.ok(rings[k] >= 6, `${id}: ${p.column}'s peak ringed ` +
        `(${rings[k]} of 24 points)`));
    }
    if (sweeps.length) {
      await page.locator('#lean-find').screenshot({path: path.join(ARTIFACTS_DIR, `${name}.lean-find.png`)});
    }

    // A click on a finding zooms every chart to it, the line marked as chosen; Enter on a
    // focused line does the same. One finding of each kind.
    const buttons = page.locator('#findings ol.findings button');
    const kinds = new Set();
    for (const [i, finding] of data.findings.entries()) {
      if (kinds.has(finding.kind)) continue;
      kinds.add(finding.kind);
      await buttons.nth(i).click();
      await settle(page);
      const pressed = await buttons.evaluateAll((all) => all.map((b) => b.getAttribute('aria-pressed')));
      assert.deepEqual(pressed.map((p, k) => [k, p]).filter(([, p]) => p === 'true'), [[i, 'true']]);
      await assertZoomedTo(page, data, plan, finding, `a click on "${panel.lines[i].text}"`);
    }
    if (data.findings.length > 1) {
      await buttons.nth(0).focus();
      await page.keyboard.press('Enter');
      await settle(page);
      await assertZoomedTo(page, data, plan, data.findings[0], `Enter on "${panel.lines[0].text}"`);
    }
    await page.screenshot({path: path.join(ARTIFACTS_DIR, `${name}.finding-chosen.png`)});
    assertQuiet(opened, name);
    await page.close();
  });
}

test('pages without findings show nothing new', async () => {
  assert.ok(WITHOUT_FINDINGS.length > 0, 'a page without findings');
  for (const {name, file, data} of WITHOUT_FINDINGS) {
    const opened = await open(file);
    const {page} = opened;
    const seen = await page.evaluate(() => ({
      findings: document.getElementById('findings').hidden,
      lean: document.getElementById('lean-find').hidden,
      spread: document.querySelectorAll('[data-chart="cht-spread"]').length,
      help: document.getElementById('help').textContent,
    }));
    assert.deepEqual(seen.findings && seen.lean, true, `${name}: no panel, no lean-find charts`);
    assert.equal(seen.spread, 0, `${name}: no CHT spread`);
    assert.doesNotMatch(seen.help, /finding/, `${name}: help`);
    assert.ok(planOf(data).every((chart) => !chart.id.includes('spread')));
    assertQuiet(opened, name);
    await page.close();
  }
});

test('the folder holds chart pages with every kind of finding, and pages without', () => {
  const kinds = (twin) => [...new Set(WITH_FINDINGS.filter((p) => isTwin(p.data) === twin)
      .flatMap((p) => p.data.findings.map((f) => f.kind)))].sort();
  const every = ['cht_over', 'cooling', 'oil_over', 'probe_jump', 'probe_na', 'sweep'];
  assert.deepEqual(kinds(false), every, 'every kind on a single engine');
  assert.deepEqual(kinds(true), every, 'every kind on the twin');
  assert.ok(WITH_FINDINGS.some((p) => p.data.findings.length === 0), 'a flight without findings');
  assert.ok(WITHOUT_FINDINGS.length > 0, 'an older page');
});
