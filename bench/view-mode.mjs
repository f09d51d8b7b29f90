// The view mode of a long document, in the built page (Chromium), this build beside another:
//   enter view    a press on "👁 View" to the next drawn frame
//   scroll step   the viewer scrolled by 0.9 of its height to the next drawn frame (median of 20)
//   back to edit  a press on "✎ Edit" to the next drawn frame
//   DOM nodes     in the page while the view is shown
// The document is the generated one (every block type in turn), handed to the page as the
// document an earlier version stored, which every build reads at start.
// Run after `node scripts/build-page.mjs`, with main's page copied aside:
//   node bench/view-mode.mjs --baseline /tmp/before/index.html [--blocks 65000] [--runs 3]
import { chromium } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { generatedDocument } from './generated-document.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
};
const LIMIT_MS = 300_000;
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(html, stored) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 832 } });
    const origin = 'http://bench.invalid';
    await page.route(`${origin}/**`, (route) => route.fulfill({ contentType: 'text/html', body: html }));
    await page.addInitScript((text) => {
      const getItem = Storage.prototype.getItem;
      Storage.prototype.getItem = function (key) {
        return key === 'quillory' ? text : getItem.call(this, key);
      };
    }, stored);
    await page.goto(`${origin}/index.html`, { timeout: LIMIT_MS });
    await page.locator('.edit-list > .block').first().waitFor({ timeout: LIMIT_MS });
    // Let the start-up's saving settle.
    await page.waitForTimeout(5000);
    const toFrame = (action) =>
      page.evaluate(
        (what) =>
          new Promise((done) => {
            const start = performance.now();
            if (what === 'view' || what === 'edit') document.querySelector(`[data-mode="${what}"]`).click();
            else document.querySelector('.viewer').scrollTop += document.querySelector('.viewer').clientHeight * 0.9;
            requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
          }),
        action,
      );
    const enter = await toFrame('view');
    const nodes = await page.evaluate(() => document.getElementsByTagName('*').length);
    const steps = [];
    for (let i = 0; i < 20; i++) steps.push(await toFrame('scroll'));
    const back = await toFrame('edit');
    return { enter, scroll: median(steps), back, nodes };
  } finally {
    await browser.close();
  }
}

const count = Number(option('blocks', '65000'));
const runs = Number(option('runs', '3'));
const baselinePath = option('baseline', '');
const stored = JSON.stringify({ title: 'Long document', ...generatedDocument(count) });
const builds = [['this build', readFileSync(join(root, 'build/page/index.html'), 'utf8')]];
if (baselinePath) builds.push(['baseline', readFileSync(baselinePath, 'utf8')]);
const results = new Map(builds.map(([name]) => [name, []]));
for (let run = 0; run < runs; run++) {
  // Alternating, so both builds meet the same load.
  for (const [name, html] of run % 2 ? builds.slice().reverse() : builds) results.get(name).push(await measure(html, stored));
}
console.log(`${count} blocks, ${runs} runs, medians`);
const rows = [
  ['enter view', 'enter', 'ms'],
  ['scroll step', 'scroll', 'ms'],
  ['back to edit', 'back', 'ms'],
  ['DOM nodes', 'nodes', ''],
];
for (const [label, key, unit] of rows) {
  const values = builds.map(([name]) => median(results.get(name).map((result) => result[key])));
  const ratio = values.length > 1 ? `  ${(values[0] / values[1]).toFixed(2)}x` : '';
  console.log(`${label.padEnd(14)} ${values.map((value) => `${value.toFixed(unit ? 1 : 0)}${unit}`.padStart(12)).join(' ')}${ratio}`);
}
