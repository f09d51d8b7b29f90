// Open of a large Markdown file on the built page (Chromium): from the file picker's
// choice to a shown, editable editor (title field filled, next frame drawn), beside
// the Markdown reader alone on the same text in the same browser. Median of 5 runs.
// Run after `node scripts/build-page.mjs`: node bench/open-file.mjs [megabytes]
import { chromium } from '@playwright/test';
import * as esbuild from 'esbuild';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const RUNS = 5;
const MEGABYTES = Number(process.argv[2] ?? 5);
const GOAL_MS = 1000;

// A mix of the block forms a real document holds, repeated to the wanted size.
function markdownOf(bytes) {
  const pieces = [
    (i) => `## Section ${i}: <span style="color:#4cc9f0">gravity</span> corrections`,
    (i) => `Paragraph ${i} with **bold**, *italic*, \`code\` and a [link](https://example.com/${i}).\nA second line of the same paragraph.`,
    (i) => `> [!note]\n> Callout ${i}: raw gravity = gravimeter accel - GPS aircraft accel.`,
    (i) => `> Quoted remark number ${i}.`,
    (i) => `- first *item* ${i}\n- second item\n- third item`,
    (i) => `1. one ${i}\n2. two\n3. three`,
    (i) => `- [x] task ${i}\n- [ ] another task`,
    (i) => `| Unit | Definition | When |\n| --- | --- | --- |\n| mGal | 10 µm/s² | row ${i} |\n| E | 0.1 mGal/km | gradients |`,
    (i) => '```python\n' + `def f${i}(x):\n    # square it\n    return x * x\n` + '```',
    () => '---',
  ];
  const parts = ['---\ntitle: Benchmark document\n---'];
  let size = parts[0].length;
  for (let i = 0; size < bytes; i++) {
    const piece = pieces[i % pieces.length](i);
    parts.push(piece);
    size += piece.length + 2;
  }
  return `${parts.join('\n\n')}\n`;
}

const text = markdownOf(MEGABYTES * 1024 * 1024);
const folder = mkdtempSync(join(tmpdir(), 'slatewise-bench-'));
const file = join(folder, 'big.md');
writeFileSync(file, text);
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
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const opens = [];
  const reads = [];
  let blocks = 0;
  for (let run = 0; run < RUNS; run++) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 832 } });
    await page.route(`${origin}/**`, (route) => route.fulfill({ contentType: 'text/html', body: html }));
    await page.goto(`${origin}/index.html`);
    // The file commands are wired once the start-up has read the store.
    await page.waitForSelector('#openPicker', { state: 'attached' });
    // Starts the clock when the picker reports the file, before the page's own handler runs.
    await page.evaluate(() => {
      const input = document.getElementById('openPicker');
      globalThis.opened = new Promise((done) => {
        input.addEventListener('change', () => {
          const start = performance.now();
          const wait = () =>
            document.getElementById('docTitle').value === 'Benchmark document'
              ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0))
              : setTimeout(wait, 1);
          wait();
        }, { capture: true, once: true });
      });
    });
    await page.locator('#openPicker').setInputFiles(file);
    opens.push(await page.evaluate(() => globalThis.opened));
    if (!(await page.evaluate(() => document.querySelector('.edit-list [contenteditable="true"]') !== null)))
      throw new Error('the editor shows no editable region');

    // The peer: the reader alone on the same text, in the same page.
    await page.addScriptTag({ content: reader });
    // It also counts the blocks: the edit list builds only those near the screen.
    const read = await page.evaluate((source) => {
      const start = performance.now();
      const parsed = globalThis.benchCore.parseMarkdown(source);
      return { ms: performance.now() - start, blocks: parsed.blocks.length };
    }, text);
    reads.push(read.ms);
    blocks = read.blocks;
    await page.close();
    console.log(`run ${run + 1}: open ${opens[run].toFixed(0)} ms, reader ${reads[run].toFixed(0)} ms`);
  }
  const open = median(opens);
  const read = median(reads);
  console.log(`file: ${(text.length / 1024 / 1024).toFixed(1)} MB of Markdown, ${blocks} blocks; median of ${RUNS} runs`);
  console.log(`open to shown editable editor: ${open.toFixed(0)} ms (${(open / GOAL_MS).toFixed(2)}x of the ${GOAL_MS} ms goal)`);
  console.log(`peer, reader alone (parseMarkdown): ${read.toFixed(0)} ms; open / reader = ${(open / read).toFixed(2)}x`);
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
