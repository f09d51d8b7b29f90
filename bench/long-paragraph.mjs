// Typing into a 1 MB single paragraph (the bad input of bench/bad-input.mjs) on the built page in
// Chromium: the document is opened through the file picker, the caret is put at the start and at
// the end of the paragraph, and keys are typed far enough apart that each one's work is done
// before the next. Reported per build and caret place:
//   key to frame   keydown to the next drawn frame (median and worst)
//   busy per key   the summed long tasks (50 ms or more) while typing, divided by the keys: this
//                  also counts work the web view does after the frame, such as spell checking
//   longest task   the longest single task while typing
//   first screen   file chosen to the frame after the document's first block appeared
// Side by side: --baseline PATH measures another build's page (e.g. main's build/page/index.html,
// copied aside) in the same run, rounds interleaved, and reports this build / baseline ratios.
// --plain uses the same words without inline formatting (one text node instead of ~60,000).
// Run after `node scripts/build-page.mjs`:
//   node bench/long-paragraph.mjs [--baseline /tmp/before/index.html] [--rounds 2] [--keys 4] [--plain]
import { chromium } from '@playwright/test';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { recordKeyFrames, watchFirstScreenAfterOpen } from './page-probes.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
};
const ROUNDS = Number(option('rounds', 2));
const KEYS = Number(option('keys', 4));
// A key's work on this paragraph takes seconds on a busy machine; the next key waits for it.
const KEY_GAP_MS = 2500;
const plain = process.argv.includes('--plain');
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function paragraphDocument() {
  const words = plain
    ? ['gravity', 'anomaly', 'survey', 'line', 'g0', 'aircraft', 'drift', 'tie']
    : ['gravity', '**anomaly**', 'survey', '*line*', '`g0`', 'aircraft', 'drift', 'tie'];
  let line = '';
  for (let i = 0; line.length < 1024 * 1024; i++) line += `${words[i % words.length]} ${i} `;
  return ['Intro paragraph.', '', line, ''].join('\n');
}

const builds = [['this build', readFileSync(join(root, 'build/page/index.html'), 'utf8')]];
const baseline = option('baseline', null);
if (baseline) builds.push(['baseline', readFileSync(baseline, 'utf8')]);

const folder = mkdtempSync(join(tmpdir(), 'slatewise-long-paragraph-'));
const file = join(folder, 'paragraph.md');
writeFileSync(file, paragraphDocument());
const origin = 'http://bench.invalid';
const places = [
  ['start', 'Control+Home'],
  ['end', 'Control+End'],
];

async function measure(html) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 832 } });
    const page = await context.newPage();
    await page.route(`${origin}/**`, (route) => route.fulfill({ contentType: 'text/html', body: html }));
    await page.goto(`${origin}/index.html`);
    await page.waitForSelector('#openPicker', { state: 'attached' });
    await page.evaluate(watchFirstScreenAfterOpen, 'paragraph');
    await page.locator('#openPicker').setInputFiles(file);
    const result = { firstScreen: await page.evaluate(() => globalThis.firstScreen) };
    await page.waitForTimeout(3000);
    await page.locator('.edit-list .ed-text[contenteditable="true"]').nth(1).click({ position: { x: 5, y: 5 } });
    await page.evaluate(recordKeyFrames);
    await page.evaluate(() => {
      globalThis.longTasks = [];
      new PerformanceObserver((list) => globalThis.longTasks.push(...list.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
    });
    for (const [place, key] of places) {
      await page.keyboard.press(key);
      await page.waitForTimeout(KEY_GAP_MS);
      await page.evaluate(() => {
        globalThis.keyFrames = [];
        globalThis.longTasks = [];
      });
      for (let i = 0; i < KEYS; i++) {
        await page.keyboard.type('x');
        await page.waitForTimeout(KEY_GAP_MS);
      }
      const [frames, tasks] = await page.evaluate(() => [globalThis.keyFrames, globalThis.longTasks]);
      result[place] = { frames, busy: tasks.reduce((sum, d) => sum + d, 0) / KEYS, longest: Math.max(0, ...tasks) };
    }
    await context.close();
    return result;
  } finally {
    await Promise.race([browser.close(), sleep(10_000)]);
  }
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const runs = new Map(builds.map(([label]) => [label, []]));
try {
  for (let round = 0; round < ROUNDS; round++) for (const [label, html] of builds) runs.get(label).push(await measure(html));
} finally {
  rmSync(folder, { recursive: true, force: true });
}

const summary = new Map();
for (const [label, results] of runs) {
  const row = { firstScreen: median(results.map((r) => r.firstScreen)) };
  for (const [place] of places) {
    const frames = results.flatMap((r) => r[place].frames);
    row[place] = {
      keyMedian: median(frames),
      keyMax: Math.max(...frames),
      busy: median(results.map((r) => r[place].busy)),
      longest: Math.max(...results.map((r) => r[place].longest)),
    };
  }
  summary.set(label, row);
}
const ms = (v) => `${v.toFixed(0)} ms`;
const base = summary.get('baseline');
console.log(`1 MB paragraph${plain ? ' (plain words)' : ''}, ${ROUNDS} rounds of ${KEYS} keys per caret place`);
for (const [label, row] of summary) {
  console.log(`${label}: first screen ${ms(row.firstScreen)}`);
  for (const [place] of places) {
    const r = row[place];
    console.log(`  caret at ${place}: key to frame median ${ms(r.keyMedian)}, worst ${ms(r.keyMax)}; busy per key ${ms(r.busy)}; longest task ${ms(r.longest)}`);
  }
}
if (base) {
  const mine = summary.get('this build');
  const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(2)}x` : 'n/a');
  console.log(`this build / baseline: first screen ${ratio(mine.firstScreen, base.firstScreen)}`);
  for (const [place] of places) {
    const a = mine[place];
    const b = base[place];
    console.log(
      `  caret at ${place}: key to frame ${ratio(a.keyMedian, b.keyMedian)}, busy per key ${ratio(a.busy, b.busy)}, longest task ${ratio(a.longest, b.longest)}`,
    );
  }
}
process.exit(0);
