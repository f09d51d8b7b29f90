// The cost of the undo history on a generated 2,000-block document, in Chromium,
// side by side in one page: two editors on the same document, one keeping history
// and one without (history bounded to 0 steps).
//   quiet refresh  the 120 ms timer's work after an edit in a text region, in each
//                  editor, interleaved; the difference is what recording adds
//   undo           one undo step beside one commit (a block's text replaced through
//                  the handle), in the editor with history, each to the next frame
// Medians of 20 runs after one warm-up. Run: node bench/editor-history.mjs
import { chromium } from '@playwright/test';
import * as esbuild from 'esbuild';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { bundleOptions, root } from '../scripts/page-build-options.mjs';
import { generatedDocument } from './generated-document.mjs';

const RUNS = 20;
const BLOCKS = 2000;
const RECORD_GOAL_MS = 2;
const SETTLE_MS = 600;

const entry = `
import { BlockEditor } from './editor';
const doc = globalThis.benchDoc;
const copy = () => JSON.parse(JSON.stringify(doc));
globalThis.withHistory = BlockEditor(document.getElementById('a'), { initialDoc: copy() });
globalThis.withoutHistory = BlockEditor(document.getElementById('b'), { initialDoc: copy(), history: { steps: 0 } });
`;
const script = (await esbuild.build({ ...bundleOptions, stdin: { contents: entry, resolveDir: root, loader: 'ts' } })).outputFiles[0].text;
const styles = readdirSync(join(root, 'page/styles')).filter((name) => name.endsWith('.css')).sort()
  .map((name) => readFileSync(join(root, 'page/styles', name), 'utf8')).join('\n');
const doc = generatedDocument(BLOCKS);

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 832 } });
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  await page.addInitScript((stored) => {
    globalThis.benchDoc = JSON.parse(stored);
    // Times the work of every 120 ms timer (the quiet refresh), by the editor it belongs to.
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
  const html = `<!DOCTYPE html><html><head><meta charset="UTF-8"><style>${styles}
    html, body { margin: 0; } #a, #b { height: 800px; }</style></head>
    <body><div id="a"></div><div id="b"></div><script>${script}</script></body></html>`;
  await page.route('http://bench.invalid/**', (route) => route.fulfill({ contentType: 'text/html', body: html }));
  await page.goto('http://bench.invalid/history.html', { timeout: 180_000 });

  const result = await page.evaluate(async ({ runs, SETTLE_MS }) => {
    const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const waitQuiet = (n) =>
      new Promise((done) => {
        const check = () => (globalThis.quietTimes.length >= n ? done() : setTimeout(check, 5));
        check();
      });
    const editors = { with: globalThis.withHistory, without: globalThis.withoutHistory };
    const containers = { with: document.getElementById('a'), without: document.getElementById('b') };

    // Quiet refresh: an edit in a text region of each editor in turn, then the timer's work.
    const quiet = { with: [], without: [] };
    let timers = 0;
    for (let i = 0; i <= runs; i++) {
      for (const name of i % 2 ? ['with', 'without'] : ['without', 'with']) {
        const regions = containers[name].querySelectorAll('.edit-list .ed-text');
        const region = regions[i % regions.length];
        region.append(document.createTextNode('x'));
        region.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: 'x' }));
        timers += 1;
        await waitQuiet(timers);
        if (i > 0) quiet[name].push(globalThis.quietTimes[timers - 1]);
      }
    }

    // One commit and one undo step, in turn, in the editor with history, each until
    // the next frame is drawn. The commit is a block's delete button pressed, which
    // puts the caret in the neighbouring block; its undo brings the block back and
    // puts the caret back in it.
    // A rebuilt list goes on laying out for some frames after the first one (blocks
    // coming into view), so each step starts once the one before has settled, or it
    // would be charged with the tail of the other.
    const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const settled = () => new Promise((done) => setTimeout(done, SETTLE_MS));
    const editor = editors.with;
    const commitTimes = [];
    const undoTimes = [];
    for (let i = 0; i <= runs; i++) {
      const widgets = containers.with.querySelectorAll('.edit-list > .block');
      const del = widgets[2 + (i % 10)].querySelector('.del');
      await settled();
      let start = performance.now();
      del.click();
      await nextFrame();
      const commit = performance.now() - start;
      await settled();
      start = performance.now();
      editor.undo();
      await nextFrame();
      const undo = performance.now() - start;
      if (i > 0) {
        commitTimes.push(commit);
        undoTimes.push(undo);
      }
    }
    return {
      quietWith: median(quiet.with),
      quietWithout: median(quiet.without),
      commit: median(commitTimes),
      undo: median(undoTimes),
    };
  }, { runs: RUNS, SETTLE_MS });

  const ms = (x) => `${x.toFixed(2)} ms`;
  const added = result.quietWith - result.quietWithout;
  console.log(`document: ${BLOCKS} blocks; median of ${RUNS} runs`);
  console.log(`quiet refresh with history ${ms(result.quietWith)}, without ${ms(result.quietWithout)}: ` +
    `recording adds ${ms(added)} (${(added / RECORD_GOAL_MS).toFixed(2)}x of the ${RECORD_GOAL_MS} ms goal)`);
  console.log(`undo of one step ${ms(result.undo)}, one commit ${ms(result.commit)}: undo / commit = ${(result.undo / result.commit).toFixed(2)}x`);
} finally {
  await browser.close();
}
