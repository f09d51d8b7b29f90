// Markdown paste of ~1 MB (and half of it, to show the growth) into an empty text
// block of a real editor in Chromium, side by side with two peers on the same text:
//   reader  parseMarkdown alone
//   load    parseMarkdown, then setDoc of its blocks and focusBlock of the last one:
//           the rebuild, view refresh and focus any document of that size costs
//   paste   the editor's whole handling of one ClipboardEvent: reading, placing the
//           blocks, the commit (rebuild, view refresh, notification), the focus
// paste / load is what the paste adds of its own; paste / reader what it costs
// beyond reading. Medians of interleaved runs.
// Run: node bench/markdown-paste.mjs   (BENCH_RUNS, BENCH_WARMUP as in markdown.mjs)
import * as esbuild from 'esbuild';
import { chromium } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import { corpus } from './markdown-corpus.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const count = (value, fallback) => (Number.isInteger(Number(value)) && Number(value) > 0 ? Number(value) : fallback);
const RUNS = count(process.env.BENCH_RUNS, 5);
const WARMUP = count(process.env.BENCH_WARMUP, 2);

const entry = `
import { parseMarkdown } from './core/index';
import { BlockEditor } from './editor/index';

const app = document.getElementById('app');
const editor = BlockEditor(app, {});
const empty = () => ({ title: 'Paste', blocks: [{ id: 'b1', type: 'text', html: '' }] });

function pasteOnce(text) {
  editor.setDoc(empty());
  editor.focusBlock('b1');
  const data = new DataTransfer();
  data.setData('text/plain', text);
  const event = new ClipboardEvent('paste', { bubbles: true, cancelable: true, clipboardData: data });
  const region = document.activeElement;
  const start = performance.now();
  region.dispatchEvent(event);
  const paste = performance.now() - start;
  if (!event.defaultPrevented) throw new Error('the paste was not taken as Markdown');
  return { paste, blocks: editor.getBlocks().length };
}

function loadOnce(text) {
  editor.setDoc(empty());
  const start = performance.now();
  const { blocks } = parseMarkdown(text);
  editor.setDoc({ title: 'Paste', blocks });
  editor.focusBlock(blocks[blocks.length - 1].id);
  return performance.now() - start;
}

function readOnce(text) {
  const start = performance.now();
  const { blocks } = parseMarkdown(text);
  return { read: performance.now() - start, blocks: blocks.length };
}

globalThis.runBench = (texts, runs, warmup) => {
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const out = {};
  for (const [name, text] of Object.entries(texts)) {
    for (let i = 0; i < warmup; i++) { readOnce(text); loadOnce(text); pasteOnce(text); }
    const reads = [], loads = [], pastes = [];
    let blocks = 0;
    // Interleaved, so drift on a shared machine hits all three alike.
    for (let i = 0; i < runs; i++) {
      reads.push(readOnce(text).read);
      loads.push(loadOnce(text));
      const pasted = pasteOnce(text);
      pastes.push(pasted.paste);
      blocks = pasted.blocks;
    }
    out[name] = { read: median(reads), load: median(loads), paste: median(pastes), blocks };
  }
  return out;
};
`;

const bundle = await esbuild.build({
  stdin: { contents: entry, resolveDir: root, loader: 'ts', sourcefile: 'bench-entry.ts' },
  bundle: true,
  write: false,
  format: 'iife',
  target: 'es2022',
  platform: 'browser',
  logLevel: 'warning',
});

const full = corpus(1_000_000);
const texts = { '0.5 MB': full.slice(0, full.lastIndexOf('\n\n', full.length / 2)), '1 MB': full };
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 832 } });
  await page.setContent('<!DOCTYPE html><html><body style="margin:0"><div id="app" style="height:100vh"></div></body></html>');
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  const result = await page.evaluate(([t, runs, warmup]) => globalThis.runBench(t, runs, warmup), [texts, RUNS, WARMUP]);
  console.log(`engine: Chromium ${browser.version()}, median of ${RUNS} interleaved runs after ${WARMUP} warm-up runs`);
  for (const [name, r] of Object.entries(result)) {
    const bytes = Buffer.byteLength(texts[name]);
    console.log(
      `${name.padEnd(7)} ${(bytes / 1e6).toFixed(2)} MB, ${r.blocks} blocks: reader ${r.read.toFixed(0)} ms, load ${r.load.toFixed(0)} ms, paste ${r.paste.toFixed(0)} ms; ` +
        `paste/load ${(r.paste / r.load).toFixed(2)}x, paste/reader ${(r.paste / r.read).toFixed(2)}x`,
    );
  }
  const [half, whole] = Object.values(result);
  const growth = (key) => (whole[key] / half[key]).toFixed(2);
  console.log(`growth from half to whole: reader ${growth('read')}x, load ${growth('load')}x, paste ${growth('paste')}x (linear: about 2x)`);
} finally {
  await browser.close();
}
