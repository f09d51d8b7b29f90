// Markdown to display HTML on a generated ~5 MB corpus holding every block type:
// parseMarkdown + renderBlockHtml of every block, side by side with marked and
// markdown-it rendering the same text, all in the same Chromium engine.
// Also blocksToMarkdown on the parsed blocks. Run: node bench/markdown.mjs
// BENCH_RUNS and BENCH_WARMUP set the measured and warm-up runs per contender: a
// 5 MB run allocates heavily, and the engine's heap and compiled code take several
// runs to settle, so a short series mostly measures that settling.
import * as esbuild from 'esbuild';
import { chromium } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import { corpus } from './markdown-corpus.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const count = (value, fallback) => (Number.isInteger(Number(value)) && Number(value) > 0 ? Number(value) : fallback);
const RUNS = count(process.env.BENCH_RUNS, 15);
const WARMUP = count(process.env.BENCH_WARMUP, 3);

const entry = `
import { parseMarkdown, blocksToMarkdown } from './core/index';
import { renderBlockHtml } from './core/render';
import { marked } from 'marked';
import MarkdownIt from 'markdown-it';

const markdownIt = new MarkdownIt({ html: true });
const ours = (text) => {
  const { blocks } = parseMarkdown(text);
  let out = '';
  for (const block of blocks) out += renderBlockHtml(block);
  return out;
};
const contenders = {
  slatewise: ours,
  marked: (text) => marked.parse(text, { async: false }),
  'markdown-it': (text) => markdownIt.render(text),
};

globalThis.runBench = (text, runs, warmup) => {
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const times = Object.fromEntries(Object.keys(contenders).map((name) => [name, []]));
  for (let i = 0; i < warmup; i++) for (const run of Object.values(contenders)) run(text);
  // Interleaved, so drift on a shared machine hits every contender alike.
  for (let i = 0; i < runs; i++) {
    for (const [name, run] of Object.entries(contenders)) {
      const start = performance.now();
      run(text);
      times[name].push(performance.now() - start);
    }
  }
  const blocks = parseMarkdown(text).blocks;
  const writeTimes = [];
  let written = '';
  for (let i = 0; i < warmup; i++) blocksToMarkdown(blocks);
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    written = blocksToMarkdown(blocks);
    writeTimes.push(performance.now() - start);
  }
  const types = {};
  for (const block of blocks) types[block.type] = (types[block.type] ?? 0) + 1;
  return {
    medians: Object.fromEntries(Object.entries(times).map(([name, xs]) => [name, median(xs)])),
    writeMedian: median(writeTimes),
    writtenBytes: new TextEncoder().encode(written).length,
    blockCount: blocks.length,
    types,
  };
};
`;

const bundle = await esbuild.build({
  stdin: { contents: entry, resolveDir: root, loader: 'js', sourcefile: 'bench-entry.js' },
  bundle: true,
  write: false,
  format: 'iife',
  target: 'es2022',
  platform: 'browser',
  logLevel: 'warning',
});

const text = corpus(5_000_000);
const bytes = Buffer.byteLength(text);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage();
  await page.setContent('<!DOCTYPE html><html><body></body></html>');
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  const result = await page.evaluate(([t, runs, warmup]) => globalThis.runBench(t, runs, warmup), [text, RUNS, WARMUP]);
  const mbps = (ms, size = bytes) => size / 1e6 / (ms / 1000);
  const rate = Object.fromEntries(Object.entries(result.medians).map(([name, ms]) => [name, mbps(ms)]));
  const version = browser.version();
  console.log(`corpus: ${(bytes / 1e6).toFixed(2)} MB, ${result.blockCount} blocks (${Object.entries(result.types).map(([t, c]) => `${t} ${c}`).join(', ')})`);
  console.log(`engine: Chromium ${version}, median of ${RUNS} interleaved runs after ${WARMUP} warm-up runs each`);
  for (const [name, value] of Object.entries(rate)) {
    console.log(`${name.padEnd(12)} ${value.toFixed(1).padStart(7)} MB/s  (${result.medians[name].toFixed(1)} ms)`);
  }
  const fasterPeer = rate.marked >= rate['markdown-it'] ? 'marked' : 'markdown-it';
  console.log(`ratio to the faster peer (${fasterPeer}): ${(rate.slatewise / rate[fasterPeer]).toFixed(2)}x`);
  console.log(`ratio to marked: ${(rate.slatewise / rate.marked).toFixed(2)}x (goal: at least 4x)`);
  console.log(
    `blocksToMarkdown: ${mbps(result.writeMedian, result.writtenBytes).toFixed(1)} MB/s of Markdown written (${result.writeMedian.toFixed(1)} ms for ${(result.writtenBytes / 1e6).toFixed(2)} MB)`,
  );
} finally {
  await browser.close();
}
