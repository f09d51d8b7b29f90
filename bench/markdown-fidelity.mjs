// How well real Markdown files survive Open and Save .md: every file is read by
// parseMarkdown and written again by the core's document writer (in Chromium, as the
// page does), then the original and the written text are both read by cmark-gfm and
// their block trees compared.
//
// Corpus: the Markdown that Debian packages install under /usr/share/doc (".md" and
// ".md.gz") and every ".md" file of the installed npm packages; none is ours.
//
// Figures: block nodes of the reference tree kept in order (a node is its type, its
// depth, a heading's level and a list's kind; longest common subsequence of the two
// pre-order sequences), visible words kept (text, code and HTML of the reference
// tree, as a multiset), front matter kept byte for byte, files written back
// byte-identical, and lines changed.
//
// Run: node bench/markdown-fidelity.mjs [--root DIR] [--worst N]
//   --root DIR  read the core of another checkout (to measure before a change)
//   --worst N   list the N files that lose the most block nodes
import * as esbuild from 'esbuild';
import { chromium } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync, statSync, existsSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { dirname, join, resolve } from 'node:path';

const here = join(dirname(fileURLToPath(import.meta.url)), '..');
const argument = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
};
const root = resolve(argument('--root', here));
const worst = Number(argument('--worst', 0));

function markdownFiles(dir, out = []) {
  let entries;
  try {
    entries = readdirSync(dir, { withFileTypes: true });
  } catch {
    return out;
  }
  for (const entry of entries) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) markdownFiles(path, out);
    else if (entry.isSymbolicLink()) {
      try {
        if (statSync(path).isDirectory()) continue;
      } catch {
        continue;
      }
      if (/\.md(\.gz)?$/i.test(entry.name)) out.push(path);
    } else if (/\.md(\.gz)?$/i.test(entry.name)) out.push(path);
  }
  return out;
}

function readText(path) {
  const bytes = readFileSync(path);
  return (path.endsWith('.gz') ? gunzipSync(bytes) : bytes).toString('utf8');
}

const paths = [...markdownFiles('/usr/share/doc'), ...markdownFiles(join(here, 'node_modules'))].sort();
const files = paths.map((path) => ({ path, text: readText(path) })).filter((file) => file.text.trim() !== '');

const entry = `
import * as core from './core/index';
globalThis.openAndSave = (texts) => texts.map((text) => {
  const parsed = core.parseMarkdown(text);
  const doc = { title: parsed.title ?? 'x', blocks: parsed.blocks, frontMatter: parsed.frontMatter };
  return core.documentToMarkdown ? core.documentToMarkdown(doc) : core.blocksToMarkdown(parsed.blocks);
});
`;
const bundle = await esbuild.build({
  stdin: { contents: entry, resolveDir: root, loader: 'js', sourcefile: 'fidelity-entry.js' },
  bundle: true,
  write: false,
  format: 'iife',
  target: 'es2022',
  platform: 'browser',
  logLevel: 'warning',
});

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
let written;
try {
  const page = await browser.newPage();
  await page.setContent('<!DOCTYPE html><html><body></body></html>');
  await page.addScriptTag({ content: bundle.outputFiles[0].text });
  written = await page.evaluate((texts) => globalThis.openAndSave(texts), files.map((file) => file.text));
} finally {
  await browser.close();
}

// The front matter the reader takes: "---" first, a key line, "---" by line 100.
function frontMatterOf(text) {
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  if (lines[0].trim() !== '---') return null;
  let sawKey = false;
  for (let close = 1; close < Math.min(lines.length, 100); close++) {
    if (lines[close].trim() === '---') return sawKey ? lines.slice(0, close + 1).join('\n') : null;
    if (/^[\w-]+\s*:/.test(lines[close].trim())) sawKey = true;
  }
  return null;
}

const withoutFrontMatter = (text) => {
  const front = frontMatterOf(text);
  return front === null ? text : text.replace(/\r\n?/g, '\n').slice(front.length);
};

const BLOCK_NODES = new Set([
  'document', 'block_quote', 'list', 'item', 'code_block', 'html_block', 'custom_block', 'paragraph', 'heading',
  'thematic_break', 'table', 'table_header', 'table_row', 'table_cell',
]);
const TEXT_NODES = new Set(['text', 'code', 'code_block', 'html_block', 'html_inline']);

const decodeXml = (text) =>
  text.replace(/&(lt|gt|quot|apos|amp|#\d+|#x[0-9a-f]+);/gi, (whole, name) => {
    const named = { lt: '<', gt: '>', quot: '"', apos: "'", amp: '&' }[name.toLowerCase()];
    if (named) return named;
    return String.fromCodePoint(name[1] === 'x' || name[1] === 'X' ? parseInt(name.slice(2), 16) : Number(name.slice(1)));
  });

// The reference reader's view: block node keys in pre-order and the visible words.
function referenceView(markdown) {
  const xml = execFileSync('cmark-gfm', ['-t', 'xml', '-e', 'table'], { input: markdown, maxBuffer: 1 << 28 }).toString('utf8');
  const nodes = [];
  const words = [];
  let depth = 0;
  const open = [];
  const TAG = /<(\/?)([a-z_]+)((?:\s+[a-z_:]+="[^"]*")*)\s*(\/?)>|([^<]+)/g;
  for (let match = TAG.exec(xml); match; match = TAG.exec(xml)) {
    const [, closing, name, attributes, selfClosing, text] = match;
    if (text !== undefined) {
      if (TEXT_NODES.has(open[open.length - 1])) words.push(...decodeXml(text).split(/\s+/).filter(Boolean));
      continue;
    }
    if (closing) {
      open.pop();
      if (BLOCK_NODES.has(name)) depth--;
      continue;
    }
    if (BLOCK_NODES.has(name)) {
      let key = `${name}@${depth}`;
      if (name === 'heading') key += `:${/level="(\d)"/.exec(attributes)[1]}`;
      if (name === 'list') key += `:${/type="(\w+)"/.exec(attributes)[1]}`;
      nodes.push(key);
      if (!selfClosing) depth++;
    }
    if (!selfClosing) open.push(name);
  }
  return { nodes, words };
}

// Length of the longest common subsequence, by Myers' O((N+M)D) walk.
function commonLength(a, b) {
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) start++;
  let endA = a.length;
  let endB = b.length;
  while (endA > start && endB > start && a[endA - 1] === b[endB - 1]) {
    endA--;
    endB--;
  }
  const n = endA - start;
  const m = endB - start;
  if (n === 0 || m === 0) return a.length - n;
  const max = n + m;
  const v = new Int32Array(2 * max + 2);
  for (let d = 0; d <= max; d++) {
    for (let k = -d; k <= d; k += 2) {
      let x = k === -d || (k !== d && v[max + k - 1] < v[max + k + 1]) ? v[max + k + 1] : v[max + k - 1] + 1;
      let y = x - k;
      while (x < n && y < m && a[start + x] === b[start + y]) {
        x++;
        y++;
      }
      v[max + k] = x;
      if (x >= n && y >= m) return a.length - n + (n + m - d) / 2;
    }
  }
  return a.length - n;
}

function wordsKept(before, after) {
  const counts = new Map();
  for (const word of after) counts.set(word, (counts.get(word) ?? 0) + 1);
  let kept = 0;
  for (const word of before) {
    const left = counts.get(word) ?? 0;
    if (left > 0) {
      kept++;
      counts.set(word, left - 1);
    }
  }
  return kept;
}

const totals = { nodes: 0, nodesKept: 0, words: 0, wordsKept: 0, lines: 0, linesKept: 0, front: 0, frontKept: 0, identical: 0 };
const perFile = [];
const lostByType = new Map();
files.forEach((file, index) => {
  const out = written[index];
  const front = frontMatterOf(file.text);
  if (front !== null) {
    totals.front++;
    if (frontMatterOf(out) === front) totals.frontKept++;
  }
  if (out === file.text) totals.identical++;
  const before = referenceView(withoutFrontMatter(file.text));
  const after = referenceView(withoutFrontMatter(out));
  const kept = commonLength(before.nodes, after.nodes);
  totals.nodes += before.nodes.length;
  totals.nodesKept += kept;
  const wordsHere = wordsKept(before.words, after.words);
  totals.words += before.words.length;
  totals.wordsKept += wordsHere;
  const linesBefore = file.text.replace(/\r\n?/g, '\n').split('\n');
  totals.lines += linesBefore.length;
  totals.linesKept += commonLength(linesBefore, out.split('\n'));
  perFile.push({ path: file.path, lost: before.nodes.length - kept, of: before.nodes.length, wordsLost: before.words.length - wordsHere, words: before.words.length });
  const count = (keys) => keys.reduce((map, key) => map.set(key.split('@')[0], (map.get(key.split('@')[0]) ?? 0) + 1), new Map());
  const beforeTypes = count(before.nodes);
  const afterTypes = count(after.nodes);
  for (const [type, n] of beforeTypes) lostByType.set(type, (lostByType.get(type) ?? 0) + Math.max(0, n - (afterTypes.get(type) ?? 0)));
});

const share = (part, whole) => (whole === 0 ? 'n/a' : `${((100 * part) / whole).toFixed(2)} %`);
console.log(`core: ${root}${existsSync(join(root, '.git')) ? '' : ''}`);
console.log(`corpus: ${files.length} files (${paths.length - files.length} empty skipped), ${(files.reduce((s, f) => s + f.text.length, 0) / 1e6).toFixed(2)} M characters`);
console.log(`block nodes kept in order: ${totals.nodesKept} of ${totals.nodes} (${share(totals.nodesKept, totals.nodes)})`);
console.log(`visible words kept:        ${totals.wordsKept} of ${totals.words} (${share(totals.wordsKept, totals.words)})`);
console.log(`front matter kept:         ${totals.frontKept} of ${totals.front} files`);
console.log(`byte-identical files:      ${totals.identical} of ${files.length} (${share(totals.identical, files.length)})`);
console.log(`lines unchanged:           ${share(totals.linesKept, totals.lines)} of ${totals.lines}`);
console.log(`node types with fewer nodes after: ${[...lostByType].filter(([, n]) => n > 0).map(([t, n]) => `${t} -${n}`).join(', ') || 'none'}`);
if (worst > 0) {
  console.log(`files losing the most block nodes:`);
  for (const file of perFile.sort((a, b) => b.lost - a.lost).slice(0, worst)) console.log(`  ${file.lost} of ${file.of}  ${file.path}`);
  console.log(`files losing the most words:`);
  for (const file of perFile.sort((a, b) => b.wordsLost - a.wordsLost).slice(0, worst)) console.log(`  ${file.wordsLost} of ${file.words}  ${file.path}`);
}
