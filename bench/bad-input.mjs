// Hostile documents on the built page (Chromium): a 100 MB Markdown document, 200 images of
// 2 MB each (as data URLs), a table of 2,000 rows and a 1 MB single paragraph. Each is opened
// through the file picker; from the first screen on, a 'longtask' PerformanceObserver records
// every task of 50 ms or more while the user waits, scrolls through the document, types into
// the first text block and into the last editable region (a cell of the table, the long
// paragraph itself) and lets the autosave run. Reported per input: time to the first screen,
// the longest task after it and how many passed 100 ms (the goal: none), and whether the
// document store then holds every block of the file with the typed text (nothing lost).
// A file the page refuses is reported with the page's one line; near-limit is the largest
// Markdown file it opens.
// Run after `node scripts/build-page.mjs`:
//   node bench/bad-input.mjs [--only NAME] [--limit SECONDS]
//   (NAME: large, near-limit, images, table, paragraph)
import { chromium } from '@playwright/test';
import * as esbuild from 'esbuild';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { crc32, deflateSync } from 'node:zlib';
import { corpus } from './markdown-corpus.mjs';
import { watchFirstScreenAfterOpen } from './page-probes.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const LIMIT_MS = Number(arg('--limit', 300)) * 1000;
const only = arg('--only', null);
const MARKER = 'zqxj';
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const LAST_MARKER = 'jxqz';

// A PNG of noise stored without compression, so its data URL is close to the wanted size.
function noisePng(dataUrlBytes, seed) {
  const side = Math.floor(Math.sqrt((dataUrlBytes * 3) / 4 / 3));
  const rows = [];
  let x = seed * 2654435761;
  for (let y = 0; y < side; y++) {
    const row = Buffer.alloc(1 + side * 3);
    for (let i = 1; i < row.length; i++) {
      x = (x * 1103515245 + 12345) >>> 0;
      row[i] = x >>> 24;
    }
    rows.push(row);
  }
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
    return Buffer.concat([head, data, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // RGB
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows), { level: 0 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  return `data:image/png;base64,${png.toString('base64')}`;
}

const inputs = {
  large: () => corpus(100 * 1024 * 1024),
  // The largest Markdown file the page opens (it refuses more than 16 MB in one line).
  'near-limit': () => corpus(15.5 * 1024 * 1024),
  images: () => {
    const parts = ['# Photographs', ''];
    for (let i = 0; i < 200; i++) parts.push(`Photo ${i + 1} of the survey.`, '', `![photo ${i + 1}](${noisePng(2 * 1024 * 1024, i + 1)})`, '');
    return parts.join('\n');
  },
  table: () => {
    const rows = ['Intro paragraph before the table.', '', '| Station | Gravity | Height | Note |', '| --- | --- | --- | --- |'];
    for (let i = 0; i < 2000; i++) rows.push(`| S${i} | ${(978000 + i * 0.37).toFixed(2)} | ${i * 3} m | **row** ${i} |`);
    return rows.join('\n') + '\n';
  },
  paragraph: () => {
    const words = ['gravity', '**anomaly**', 'survey', '*line*', '`g0`', 'aircraft', 'drift', 'tie'];
    const parts = ['Intro paragraph.', ''];
    let line = '';
    for (let i = 0; line.length < 1024 * 1024; i++) line += `${words[i % words.length]} ${i} `;
    parts.push(line, '');
    return parts.join('\n');
  },
};

const reader = (
  await esbuild.build({
    entryPoints: [join(root, 'core/index.ts')],
    bundle: true,
    write: false,
    format: 'iife',
    globalName: 'benchCore',
    target: 'es2022',
  })
).outputFiles[0].text;
const html = readFileSync(join(root, 'build/page/index.html'), 'utf8');
const origin = 'http://bench.invalid';
const folder = mkdtempSync(join(tmpdir(), 'slatewise-bad-input-'));

// The stored document as block types and the first text block's html, read from IndexedDB.
const readStore = (lastMarker) =>
  new Promise((done) => {
    const open = indexedDB.open('slatewise-document');
    // Looking must not create the database: a store without its tables would throw below.
    open.onupgradeneeded = () => open.transaction.abort();
    open.onerror = () => done(null);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(['head', 'blocks', 'runs'], 'readonly');
      const head = tx.objectStore('head').get('current');
      // Short texts are kept in runs of neighbouring keys, long ones in records of their own.
      const runs = tx.objectStore('runs').getAll();
      const keys = tx.objectStore('blocks').getAllKeys();
      const texts = tx.objectStore('blocks').getAll();
      tx.oncomplete = () => {
        db.close();
        if (!head.result) return done(null);
        const byKey = new Map();
        for (const run of runs.result) run.keys.forEach((key, i) => byKey.set(key, run.texts[i]));
        keys.result.forEach((key, i) => byKey.set(key, texts.result[i]));
        const blocks = head.result.order.map((key) => JSON.parse(byKey.get(key)));
        done({
          title: head.result.title,
          types: blocks.map((b) => b.type),
          bytes: blocks.reduce((n, b) => n + JSON.stringify(b).length, 0),
          firstText: blocks.find((b) => b.type === 'text')?.html ?? null,
          hasLast: blocks.some((b) => JSON.stringify(b).includes(lastMarker)),
        });
      };
    };
  });

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  for (const [name, make] of Object.entries(inputs)) {
    if (only && only !== name) continue;
    const text = make();
    const file = join(folder, `${name}.md`);
    writeFileSync(file, text);
    const context = await browser.newContext({ viewport: { width: 1280, height: 832 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('crash', () => errors.push('the page crashed'));
    // The page's one-line answer to a file it will not open (an alert) ends the wait.
    let dialogShown;
    const dialogSeen = new Promise((done) => (dialogShown = done));
    page.on('dialog', (dialog) => {
      errors.push(`dialog: ${dialog.message()}`);
      void dialog.dismiss().catch(() => {});
      dialogShown(null);
    });
    try {
      await page.route(`${origin}/**`, (route) => route.fulfill({ contentType: 'text/html', body: html }));
      await page.goto(`${origin}/index.html`);
      // Start-up reads the store asynchronously; the file commands are wired after it.
      await page.waitForSelector('#openPicker', { state: 'attached' });
      await page.evaluate(watchFirstScreenAfterOpen, name);
      await page.locator('#openPicker').setInputFiles(file);
      const firstMs = await Promise.race([
        page.evaluate(() => globalThis.firstScreen),
        new Promise((done) => setTimeout(() => done(null), LIMIT_MS)),
        dialogSeen,
      ]);
      if (firstMs === null) {
        const answers = await Promise.race([page.evaluate(() => true), sleep(5000).then(() => false)]);
        console.log(
          `${name} (${(text.length / 1048576).toFixed(1)} MB): no first screen` +
            (errors.some((e) => e.startsWith('dialog:')) ? '' : ` within ${LIMIT_MS / 1000} s`) +
            '; ' +
            `the page ${answers ? 'answers' : 'does not answer within 5 s'}` +
            (errors.length ? `; page errors: ${errors.join(' | ')}` : ''),
        );
        continue;
      }
      await page.evaluate(() => {
        globalThis.longTasks = [];
        new PerformanceObserver((list) => globalThis.longTasks.push(...list.getEntries().map((e) => e.duration))).observe({
          type: 'longtask',
        });
      });
      await page.waitForTimeout(1000);
      await page.mouse.move(640, 500);
      for (let i = 0; i < 15; i++) {
        await page.mouse.wheel(0, 1500);
        await page.waitForTimeout(100);
      }
      await page.keyboard.press('Control+Home').catch(() => {});
      const region = page.locator('.edit-list .ed-text[contenteditable="true"]').first();
      await region.click({ timeout: LIMIT_MS });
      await page.keyboard.press('End');
      await page.keyboard.type(MARKER, { delay: 60 });
      await page.waitForTimeout(1000);
      await page.locator('.edit-list [contenteditable="true"]').last().click({ timeout: LIMIT_MS });
      await page.keyboard.press('End');
      await page.keyboard.type(LAST_MARKER, { delay: 60 });
      await page.waitForTimeout(3000); // quiet refresh, autosave
      const tasks = await page.evaluate(() => globalThis.longTasks);
      let stored = null;
      for (let waited = 0; waited < LIMIT_MS; waited += 500) {
        stored = await page.evaluate(readStore, LAST_MARKER);
        if (stored?.firstText?.includes(MARKER) && stored.hasLast) break;
        await page.waitForTimeout(500);
      }
      const notice = await page.evaluate(() => {
        const toast = document.getElementById('toast');
        return toast && !toast.hidden ? toast.textContent : '';
      });
      await page.addScriptTag({ content: reader });
      const expected = await page.evaluate((source) => globalThis.benchCore.parseMarkdown(source).blocks.map((b) => b.type), text);
      const kept =
        stored !== null &&
        stored.firstText?.includes(MARKER) &&
        stored.hasLast &&
        stored.types.length === expected.length &&
        stored.types.every((type, i) => type === expected[i]);
      const longest = tasks.length ? Math.max(...tasks) : 0;
      console.log(
        `${name} (${(text.length / 1048576).toFixed(1)} MB, ${expected.length} blocks): first screen ${firstMs.toFixed(0)} ms; ` +
          `after it ${tasks.length} tasks of 50 ms or more, longest ${longest.toFixed(0)} ms, ${tasks.filter((d) => d > 100).length} over 100 ms; ` +
          `stored ${stored ? `${stored.types.length} blocks, ${(stored.bytes / 1048576).toFixed(1)} MB` : 'nothing'}: ` +
          `${kept ? 'everything kept with the typed text' : 'NOT everything kept'}` +
          (notice ? `; notice: "${notice}"` : '') +
          (errors.length ? `; page errors: ${errors.join(' | ')}` : ''),
      );
    } catch (error) {
      console.log(`${name}: ${error.message.split('\n')[0]}${errors.length ? `; page errors: ${errors.join(' | ')}` : ''}`);
    } finally {
      // A renderer still busy with the document may not let its context go.
      await Promise.race([context.close().catch(() => {}), sleep(10_000)]);
      rmSync(file, { force: true });
    }
  }
} finally {
  await Promise.race([browser.close(), sleep(10_000)]);
  rmSync(folder, { recursive: true, force: true });
}
process.exit(0); // a browser that would not close is ended with this process
