// The editor's two refresh cycles on a generated 2,000-block document, in the
// built page (Chromium), with the real autosave:
//   quiet refresh  view refresh + the autosave it triggers (the 120 ms timer's work)
//   commit         rebuild of every widget + view refresh + autosave (a delete button press)
// Each is reported as the median of 20 runs: script time, and script time until the
// next frame has been drawn (layout and paint included). Side by side, the same
// document's save alone (JSON text + store write) shows what the autosave costs.
// Run after `node scripts/build-page.mjs`: node bench/editor-refresh.mjs
import { chromium } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const RUNS = 20;
const BLOCKS = 2000;
const FRAME_MS = 16;
const COMMIT_GOAL_MS = 100;

function generatedDocument(count) {
  const makers = [
    (i) => ({ type: 'heading', level: (i % 3) + 1, color: '#4cc9f0', text: `Section ${i}: gravity & corrections` }),
    (i) => ({ type: 'text', html: `Paragraph ${i} with <strong>bold</strong>, <em>italic</em>, <code>code</code> and <span style="color:#f3a712">colour</span>; a line<br>break.` }),
    (i) => ({ type: 'callout', color: '#7ee787', html: `Callout ${i}: <code>raw = a - b</code> holds.` }),
    (i) => ({ type: 'quote', html: `Quoted remark number ${i}.` }),
    (i) => ({ type: 'list', ordered: i % 2 === 0, items: ['first <em>item</em>', 'second item', `item ${i}`] }),
    (i) => ({ type: 'todo', items: [{ text: `task ${i}`, done: i % 2 === 0 }, { text: 'another', done: false }] }),
    (i) => ({ type: 'table', header: true, rows: [['Unit', 'Definition', 'When'], ['mGal', '10 µm/s²', `row ${i}`], ['E', '0.1 mGal/km', 'gradients']] }),
    (i) => ({ type: 'code', lang: 'python', code: `def f${i}(x):\n    # square it\n    return x * x  # "done"\n` }),
    (i) => ({ type: 'columns', count: 2, cells: [{ kind: 'text', html: `left ${i}` }, { kind: 'text', html: '<b>right</b>' }] }),
    () => ({ type: 'divider' }),
  ];
  const blocks = [];
  for (let i = 0; i < count; i++) blocks.push({ id: `b${i + 1}`, ...makers[i % makers.length](i) });
  return { title: 'Benchmark document', blocks };
}

const doc = generatedDocument(BLOCKS);
const html = readFileSync(join(root, 'build/page/index.html'), 'utf8');
const origin = 'http://bench.invalid';

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 832 } });
  await page.route(`${origin}/**`, (route) => route.fulfill({ contentType: 'text/html', body: html }));
  await page.addInitScript((stored) => {
    localStorage.setItem('quillory', stored);
    // Times the work of every 120 ms timer (the quiet refresh) where it runs.
    const quiet = [];
    globalThis.quietTimes = quiet;
    const plainSetTimeout = globalThis.setTimeout;
    globalThis.setTimeout = (callback, delay, ...rest) =>
      plainSetTimeout(
        delay === 120
          ? () => {
              const start = performance.now();
              callback(...rest);
              quiet.push(performance.now() - start);
            }
          : callback,
        delay,
        ...rest,
      );
  }, JSON.stringify(doc));
  await page.goto(`${origin}/index.html`);
  const shown = await page.locator('.edit-list > .block').count();
  if (shown !== BLOCKS) throw new Error(`expected ${BLOCKS} blocks, the page shows ${shown}`);

  const result = await page.evaluate(async (runs) => {
    const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const waitQuiet = (n) =>
      new Promise((done) => {
        const check = () => (globalThis.quietTimes.length >= n ? done() : setTimeout(check, 5));
        check();
      });

    // Quiet refresh: an edit in a text region, then the timer's work and the frame after it.
    const quietFrames = [];
    const regions = [...document.querySelectorAll('.edit-list .ed-text')];
    for (let i = 0; i <= runs; i++) {
      const region = regions[i];
      region.append(document.createTextNode('x'));
      region.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: 'x' }));
      await waitQuiet(i + 1);
      const start = performance.now() - globalThis.quietTimes[i];
      await nextFrame();
      if (i > 0) quietFrames.push(performance.now() - start); // the first run warms up
    }
    const quietScript = globalThis.quietTimes.slice(1, runs + 1);

    // Commit: the delete button of a block, as the user presses it.
    const commitScript = [];
    const commitFrames = [];
    for (let i = 0; i <= runs; i++) {
      const del = document.querySelector('.edit-list > .block:nth-child(5) > .del');
      await nextFrame();
      const start = performance.now();
      del.click();
      const script = performance.now() - start;
      await nextFrame();
      if (i > 0) {
        commitScript.push(script);
        commitFrames.push(performance.now() - start);
      }
    }

    // The peer: the same document's save alone.
    const saveTimes = [];
    const value = localStorage.getItem('quillory');
    const stored = JSON.parse(value);
    for (let i = 0; i <= runs; i++) {
      const start = performance.now();
      localStorage.setItem('quillory', JSON.stringify(stored));
      if (i > 0) saveTimes.push(performance.now() - start);
    }
    return {
      storedBytes: value.length,
      quiet: { script: median(quietScript), frame: median(quietFrames) },
      commit: { script: median(commitScript), frame: median(commitFrames) },
      saveAlone: median(saveTimes),
    };
  }, RUNS);

  const ms = (x) => `${x.toFixed(2)} ms`;
  console.log(`document: ${BLOCKS} blocks, stored form ${(result.storedBytes / 1024).toFixed(0)} KiB; median of ${RUNS} runs`);
  console.log(`quiet refresh: script ${ms(result.quiet.script)}, to next frame ${ms(result.quiet.frame)} ` +
    `(${(result.quiet.script / FRAME_MS).toFixed(2)}x of a ${FRAME_MS} ms frame)`);
  console.log(`commit:        script ${ms(result.commit.script)}, to next frame ${ms(result.commit.frame)} ` +
    `(${(result.commit.frame / COMMIT_GOAL_MS).toFixed(2)}x of the ${COMMIT_GOAL_MS} ms goal)`);
  console.log(`peer, save alone (JSON text + store write): ${ms(result.saveAlone)}; ` +
    `quiet refresh / save alone = ${(result.quiet.script / result.saveAlone).toFixed(2)}x`);
} finally {
  await browser.close();
}
