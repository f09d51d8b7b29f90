// The editor on long documents, in the built page (Chromium), with the real autosave:
//   first screen   navigation start to the frame after the first block widget appeared
//   interactive    the end of the last long task (over 50 ms) before one quiet second, and
//                  not before the editor takes input (a long document's rest read)
//   keystroke      a key typed into a text region to the next drawn frame (150 ms apart, so
//                  the quiet refresh of the previous key runs in between)
//   quiet refresh  the 120 ms timer's work: view refresh and the autosave it triggers
//   commit         a delete button press: rebuild, view refresh, autosave, to the next frame
//   memory         the renderer's proportional set size, DOM nodes and JS heap once settled
// Documents: "sample" (nothing stored), "2000" generated blocks of every type, "corpus" (the
// generated ~5 MB Markdown corpus of bench/markdown-corpus.mjs, read by parseMarkdown) and
// "prose" (~5 MB of long paragraphs with images). Each is handed to the page as the document an
// earlier version stored under the old key; the first load moves it into the document store
// (reported as "migrating start"), and every figure after that comes from a second load in the
// same profile, which reads the document store as a user's start does.
// Side by side: --baseline PATH measures another build's page (e.g. main's build/page/index.html,
// copied aside) in the same run and reports this build / baseline ratios.
// Run after `node scripts/build-page.mjs`:
//   node bench/editor-refresh.mjs [--baseline /tmp/before/index.html] [--documents sample,2000,corpus,prose]
import * as esbuild from 'esbuild';
import { chromium } from '@playwright/test';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { corpus } from './markdown-corpus.mjs';
import { generatedDocument } from './generated-document.mjs';
import { recordKeyFrames } from './page-probes.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const option = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
};
const KEYS = 15;
// Commits measured (after one not counted): a shared machine needs several for a steady median.
const COMMITS = 9;
const FRAME_MS = 16;
const COMMIT_GOAL_MS = 100;
const INTERACTIVE_LIMIT_MS = 180_000;

// Long paragraphs with an image every few pages: the shape of a real report.
function proseDocument(targetChars) {
  const words = 'gravity survey aircraft correction filter wavelength anomaly station drift tide latitude free-air bouguer terrain density'.split(' ');
  const blocks = [];
  let chars = 0;
  for (let i = 0; chars < targetChars; i++) {
    let block;
    if (i % 40 === 39) {
      const pixels = 'iVBORw0KGgo' + 'A'.repeat(60_000 + (i % 7) * 10_000);
      block = { type: 'image', src: `data:image/png;base64,${pixels}`, alt: `Figure ${i}`, width: 70 };
    } else if (i % 12 === 0) {
      block = { type: 'heading', level: 2, color: '#4cc9f0', text: `Part ${i / 12 + 1}` };
    } else {
      const sentence = (k) => Array.from({ length: 14 }, (_, w) => words[(i * 7 + k * 3 + w) % words.length]).join(' ');
      block = { type: 'text', html: Array.from({ length: 12 }, (_, k) => `${sentence(k)}${k % 4 === 0 ? ' <strong>noted</strong>' : ''}.`).join(' ') };
    }
    block.id = `b${i + 1}`;
    chars += JSON.stringify(block).length;
    blocks.push(block);
  }
  return { title: 'Survey report', blocks };
}

async function corpusDocument() {
  const built = await esbuild.build({
    stdin: { contents: "export { parseMarkdown } from './core/index';", resolveDir: root, loader: 'ts' },
    bundle: true,
    format: 'esm',
    platform: 'node',
    write: false,
    logLevel: 'error',
  });
  const url = `data:text/javascript;base64,${Buffer.from(built.outputFiles[0].text).toString('base64')}`;
  const { parseMarkdown } = await import(url);
  return { title: 'Generated corpus', blocks: parseMarkdown(corpus(5_000_000)).blocks };
}

const documents = {
  sample: async () => null,
  2000: async () => generatedDocument(2000),
  corpus: corpusDocument,
  prose: async () => proseDocument(5_000_000),
};

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // gone
    }
  }
  const all = [];
  const walk = (p) => {
    for (const child of children.get(p) ?? []) {
      all.push(child);
      walk(child);
    }
  };
  walk(pid);
  return all;
}

function rendererPssMiB() {
  let kib = 0;
  for (const pid of descendants(process.pid)) {
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      kib += Number(/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    } catch {
      // gone
    }
  }
  return kib / 1024;
}

const median = (xs) => (xs.length ? xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)] : NaN);

// Runs in the page: how many blocks the document store lists, 0 when it holds no document.
const storedBlockCount = () =>
  new Promise((done) => {
    const open = indexedDB.open('slatewise-document');
    // Looking must not create the database: a store without its tables would throw below.
    open.onupgradeneeded = () => open.transaction.abort();
    open.onerror = () => done(0);
    open.onsuccess = () => {
      const db = open.result;
      const head = db.transaction('head', 'readonly').objectStore('head').get('current');
      head.onsuccess = () => {
        db.close();
        done(head.result?.order?.length ?? 0);
      };
      head.onerror = () => done(0);
    };
  });

// Marks taken in the page from its first script on: the first screen, the last long task,
// and the work of each 120 ms timer.
function installMarks() {
  const marks = { longTaskEnd: 0, firstScreen: 0, whole: 0, quiet: [] };
  globalThis.benchMarks = marks;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) marks.longTaskEnd = Math.max(marks.longTaskEnd, entry.startTime + entry.duration);
  }).observe({ type: 'longtask', buffered: true });
  const seen = new MutationObserver(() => {
    if (!document.querySelector('.edit-list > .block')) return;
    seen.disconnect();
    requestAnimationFrame(() => setTimeout(() => (marks.firstScreen = performance.now()), 0));
  });
  seen.observe(document, { childList: true, subtree: true });
  // The editor holds input while a long document's rest is read ("reading" on its root).
  const taking = new MutationObserver(() => {
    const root = document.querySelector('.sw-editor');
    if (!root || root.classList.contains('reading')) return;
    taking.disconnect();
    marks.whole = performance.now();
  });
  taking.observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['class'] });
  const plainSetTimeout = globalThis.setTimeout;
  globalThis.setTimeout = (callback, delay, ...rest) =>
    plainSetTimeout(
      delay === 120
        ? () => {
            const start = performance.now();
            callback(...rest);
            marks.quiet.push(performance.now() - start);
          }
        : callback,
      delay,
      ...rest,
    );
}

// Loads the page and waits for its first screen and for interactive: no long task for one
// whole second.
async function startPage(page, url) {
  await page.goto(url, { timeout: INTERACTIVE_LIMIT_MS });
  await page.waitForFunction(() => globalThis.benchMarks.firstScreen > 0 && globalThis.benchMarks.whole > 0, null, { timeout: INTERACTIVE_LIMIT_MS, polling: 100 });
  const started = Date.now();
  for (;;) {
    const { now, end } = await page.evaluate(() => ({ now: performance.now(), end: globalThis.benchMarks.longTaskEnd }));
    if (now - end > 1000 || Date.now() - started > INTERACTIVE_LIMIT_MS) break;
    await page.waitForTimeout(200);
  }
  const marks = await page.evaluate(() => ({ ...globalThis.benchMarks }));
  return { marks, interactive: Math.max(marks.firstScreen, marks.longTaskEnd, marks.whole) };
}

async function measure(html, doc) {
  const origin = 'http://bench.invalid';
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 832 } });
    await context.route(`${origin}/**`, (route) => route.fulfill({ contentType: 'text/html', body: html }));
    await context.addInitScript(installMarks);
    let migration = { firstScreen: NaN, interactive: NaN };
    if (doc) {
      const first = await context.newPage();
      await first.addInitScript((stored) => {
        // The document an earlier version stored, whatever the key/value store's quota.
        const getItem = Storage.prototype.getItem;
        Storage.prototype.getItem = function (key) {
          return key === 'quillory' ? stored : getItem.call(this, key);
        };
      }, JSON.stringify(doc));
      const started = await startPage(first, `${origin}/index.html`);
      migration = { firstScreen: started.marks.firstScreen, interactive: started.interactive };
      const waitSince = Date.now();
      while ((await first.evaluate(storedBlockCount)) === 0) {
        if (Date.now() - waitSince > INTERACTIVE_LIMIT_MS) throw new Error('the document never reached the document store');
        await first.waitForTimeout(250);
      }
      await first.close();
    }
    const page = await context.newPage();
    const { marks, interactive } = await startPage(page, `${origin}/index.html`);

    // Keystrokes into the first text region on screen.
    const region = page.locator('.edit-list > .block .ed-text').first();
    await region.click();
    await page.keyboard.press('End');
    await page.evaluate(recordKeyFrames);
    const quietBefore = marks.quiet.length;
    for (let i = 0; i < KEYS; i++) {
      await page.keyboard.type('x');
      await page.waitForTimeout(150);
    }
    await page.waitForTimeout(300);
    const typing = await page.evaluate((from) => ({ keys: globalThis.keyFrames, quiet: globalThis.benchMarks.quiet.slice(from) }), quietBefore);

    // Commits: the delete button of the fifth block, as the user presses it.
    const commits = await page.evaluate(async (count) => {
      const nextFrame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
      const script = [];
      const frame = [];
      for (let i = 0; i < count + 1; i++) {
        const del = document.querySelector('.edit-list > .block:nth-child(5) > .del');
        if (!del) break;
        await nextFrame();
        const start = performance.now();
        del.click();
        const spent = performance.now() - start;
        await nextFrame();
        if (i > 0) {
          script.push(spent);
          frame.push(performance.now() - start);
        }
      }
      return { script, frame };
    }, COMMITS);

    await page.waitForTimeout(3000); // saves and sweeps settle
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('Performance.enable');
    const after = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    return {
      blocks: doc ? doc.blocks.length : 5,
      storedMB: doc ? JSON.stringify(doc).length / 1e6 : 0,
      firstScreen: marks.firstScreen,
      interactive,
      migrationFirstScreen: migration.firstScreen,
      migrationInteractive: migration.interactive,
      keyMedian: median(typing.keys),
      keyMax: Math.max(...typing.keys),
      quiet: median(typing.quiet),
      commitScript: median(commits.script),
      commitFrame: median(commits.frame),
      nodes: after.Nodes,
      heapMiB: (after.JSHeapUsedSize ?? 0) / 1048576,
      pssMiB: rendererPssMiB(),
    };
  } finally {
    await browser.close();
  }
}

const builds = [['this build', readFileSync(join(root, 'build/page/index.html'), 'utf8')]];
const baseline = option('baseline', null);
if (baseline) builds.push(['baseline', readFileSync(baseline, 'utf8')]);
const chosen = option('documents', 'sample,2000,corpus,prose').split(',');

const ms = (x) => (Number.isFinite(x) ? `${x.toFixed(1)} ms` : 'n/a');
const fields = [
  ['first screen', 'firstScreen', ms],
  ['interactive', 'interactive', ms],
  ['migrating start: first screen', 'migrationFirstScreen', ms],
  ['migrating start: interactive', 'migrationInteractive', ms],
  ['keystroke to frame, median', 'keyMedian', ms],
  ['keystroke to frame, max', 'keyMax', ms],
  ['quiet refresh (timer work)', 'quiet', ms],
  ['commit, script', 'commitScript', ms],
  ['commit, to next frame', 'commitFrame', ms],
  ['DOM nodes', 'nodes', (x) => String(x)],
  ['JS heap', 'heapMiB', (x) => `${x.toFixed(1)} MiB`],
  ['renderer PSS', 'pssMiB', (x) => `${x.toFixed(1)} MiB`],
];
const results = {};
for (const name of chosen) {
  const doc = await documents[name]();
  for (const [label, html] of builds) {
    const result = await measure(html, doc);
    (results[name] ??= {})[label] = result;
    console.log(`\n${name} (${result.blocks} blocks, ${result.storedMB.toFixed(1)} MB stored form), ${label}:`);
    for (const [title, key, show] of fields) {
      const ratio = label === 'baseline' && results[name]['this build'] && Number.isFinite(result[key]) && result[key] > 0
        ? `   this build / baseline = ${(results[name]['this build'][key] / result[key]).toFixed(2)}x`
        : '';
      console.log(`  ${title.padEnd(32)} ${show(result[key])}${ratio}`);
    }
  }
}
for (const label of builds.map(([l]) => l)) {
  const sample = results.sample?.[label];
  for (const name of chosen.filter((n) => n !== 'sample')) {
    const r = results[name]?.[label];
    if (sample && r) console.log(`${label}: renderer memory with ${name} / with the sample = ${(r.pssMiB / sample.pssMiB).toFixed(2)}x (goal: at most 3x)`);
  }
  for (const name of chosen) {
    const r = results[name]?.[label];
    if (r) console.log(`${label}: ${name}: keystroke median / ${FRAME_MS} ms frame = ${(r.keyMedian / FRAME_MS).toFixed(2)}x; commit / ${COMMIT_GOAL_MS} ms goal = ${(r.commitFrame / COMMIT_GOAL_MS).toFixed(2)}x`);
  }
}
