// sanitizeRichText and richTextToMarkdown on hostile rich text (nested tables, deep
// nesting followed by many nodes, clobbering forms), in Chromium, side by side:
//   current   this working tree's core/
//   base      core/ as committed at BENCH_BASE (default: main), taken with git archive
// and, as the yardstick of linear work, the current functions on flat markup of the
// same size. Every contender runs in a page of its own; a call that takes longer than
// BENCH_LIMIT_S seconds (default 60) closes its page and is reported as "> limit".
// Run: node bench/hostile-rich-text.mjs   (BENCH_SIZE bytes per input, default 1000000;
// BENCH_RUNS measured runs per contender, default 3, the median is reported)
import * as esbuild from 'esbuild';
import { chromium } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const count = (value, fallback) => (Number.isInteger(Number(value)) && Number(value) > 0 ? Number(value) : fallback);
const SIZE = count(process.env.BENCH_SIZE, 1_000_000);
const RUNS = count(process.env.BENCH_RUNS, 3);
const LIMIT_MS = count(process.env.BENCH_LIMIT_S, 60) * 1000;
const BASE = process.env.BENCH_BASE ?? 'main';

/** `piece` repeated after `prefix` up to about `size` characters. */
const fill = (prefix, piece, size) => prefix + piece.repeat(Math.max(0, Math.floor((size - prefix.length) / piece.length)));

const inputs = {
  'nested tables': (size) => fill('', '<table><tr><td>', size),
  'tables, text in cells': (size) => fill('', '<table><tr><td>x', size),
  'deep divs, line breaks': (size) => fill('<div>'.repeat(500), '<br>', size),
  'deep bold, italics': (size) => fill('<b>'.repeat(500), '<i>x</i>', size),
  'deep unknown, stray ends': (size) => fill('<x>'.repeat(500), '</y>', size),
  'deep unknown, comments': (size) => fill('<x>'.repeat(500), 'a<!---->', size),
  'clobbering forms': (size) => fill('', '<form><input name=parentNode><input name=firstChild><b>x</b></form>', size),
  'unclosed bold': (size) => fill('', '<b>', size),
};
const flat = (size) => fill('', '<b>x</b><br>', size);

function bundleFrom(coreDir) {
  const entry = `
    import { sanitizeRichText, richTextToMarkdown } from ${JSON.stringify(join(coreDir, 'index.ts'))};
    globalThis.contender = { sanitizeRichText, richTextToMarkdown };
  `;
  return esbuild
    .build({ stdin: { contents: entry, resolveDir: root, loader: 'ts', sourcefile: 'bench-entry.ts' }, bundle: true, write: false, format: 'iife', target: 'es2022', platform: 'browser', logLevel: 'error' })
    .then((result) => result.outputFiles[0].text);
}

const baseDir = mkdtempSync(join(tmpdir(), 'slatewise-bench-base-'));
execFileSync('sh', ['-c', `git -C "${root}" archive "${BASE}" core | tar -x -C "${baseDir}"`]);
const scripts = { current: await bundleFrom(join(root, 'core')), base: await bundleFrom(join(baseDir, 'core')) };
rmSync(baseDir, { recursive: true, force: true });

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const pages = {};
async function pageFor(name) {
  if (!pages[name]) {
    const page = await browser.newPage();
    await page.setContent('<!DOCTYPE html><html><body></body></html>');
    await page.addScriptTag({ content: scripts[name] });
    pages[name] = page;
  }
  return pages[name];
}

/** Milliseconds of one call; NaN when it threw, Infinity when it passed the limit (its page is closed). */
async function timeCall(name, fn, input) {
  const page = await pageFor(name);
  let timer;
  const limit = new Promise((resolve) => (timer = setTimeout(() => resolve(Infinity), LIMIT_MS)));
  const run = page.evaluate(([f, text]) => {
    const start = performance.now();
    globalThis.contender[f](text);
    return performance.now() - start;
  }, [fn, input]);
  const ms = await Promise.race([run.catch(() => NaN), limit]);
  clearTimeout(timer);
  if (ms === Infinity) {
    delete pages[name];
    await page.close().catch(() => {});
    run.catch(() => {});
  }
  return ms;
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const show = (ms) => (Number.isNaN(ms) ? 'threw' : ms === Infinity ? `> ${LIMIT_MS / 1000} s` : `${ms.toFixed(0)} ms`).padStart(10);
const perMb = (ms, size) => (!Number.isFinite(ms) ? '' : `${(ms / (size / 1e6)).toFixed(0)} ms/MB`);

try {
  console.log(`engine: Chromium ${browser.version()}; inputs of ${(SIZE / 1e6).toFixed(2)} MB; median of ${RUNS} interleaved runs; base: ${BASE}`);
  for (const fn of ['sanitizeRichText', 'richTextToMarkdown']) {
    const flatTimes = [];
    for (let i = 0; i < RUNS; i++) flatTimes.push(await timeCall('current', fn, flat(SIZE)));
    const flatMs = median(flatTimes);
    console.log(`\n${fn}: flat markup (current) ${show(flatMs)}  ${perMb(flatMs, SIZE)}`);
    console.log(`${'input'.padEnd(26)}${'current'.padStart(10)}${'base'.padStart(12)}   base/current   current/flat   current ms/MB`);
    for (const [label, make] of Object.entries(inputs)) {
      const text = make(SIZE);
      const times = { current: [], base: [] };
      // Interleaved, so drift on a shared machine hits both alike; a base call over the limit is not repeated.
      for (let i = 0; i < RUNS; i++) {
        times.current.push(await timeCall('current', fn, text));
        if (!times.base.includes(Infinity)) times.base.push(await timeCall('base', fn, text));
      }
      const current = median(times.current);
      const base = times.base.includes(Infinity) ? Infinity : median(times.base);
      const ratio = base === Infinity ? `> ${(LIMIT_MS / current).toFixed(0)}x` : `${(base / current).toFixed(1)}x`;
      console.log(`${label.padEnd(26)}${show(current)}  ${show(base)}   ${ratio.padStart(12)}   ${(current / flatMs).toFixed(2).padStart(10)}x   ${perMb(current, text.length).padStart(12)}`);
    }
  }
} finally {
  await browser.close();
}
