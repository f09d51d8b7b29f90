// The AI writer and grammar panels on huge server replies, in Chromium, each beside a peer
// in the same run:
//   AI reply         a 10,000-block reply (every tenth block hostile, ids that collide) from the
//                    Continue button to the status line, beside the editor inserting the same
//                    blocks already parsed (insertBlocksAfter alone)
//   grammar check    100,000 edits over 10,000 blocks from "Check document" to the rows shown,
//                    beside building the request and reading the same reply without drawing rows
//   grammar apply    those 100,000 edits from "Apply fixes" to the toast, beside the editor's one
//                    commit of the same rewritten blocks (setBlocksHTML), and beside one commit per
//                    block (setBlockHTML), the way the fixes were written before, timed on 20 blocks
//   one long block   N edits of one repeated typo in a single block: locateEdits beside the
//                    placement rule taken literally (every accepted range tested at every occurrence)
// Times run from the press to the next drawn frame. The whole of each is one task on the UI thread,
// so it is also how long the page does not answer. The server reply is handed to the panel by an
// in-page stand-in for the authenticated request (JSON text parsed there), so only the page is timed.
// Run: node bench/writing-panels.mjs   (BENCH_RUNS runs per measure, default 3, median shown)
import * as esbuild from 'esbuild';
import { chromium } from '@playwright/test';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { generatedDocument } from './generated-document.mjs';
import { bundleOptions } from '../scripts/page-build-options.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const RUNS = Number(process.env.BENCH_RUNS) > 0 ? Number(process.env.BENCH_RUNS) : 3;

const entry = `
  import { BlockEditor } from './editor/index';
  import { wireAiWriter } from './account/ai-writer';
  import { wireGrammarCheck } from './account/grammar-check';
  import { grammarRequestBlocks, readSuggestions } from './account/grammar-suggestions';
  import { locateEdits } from './account/grammar-edits';
  globalThis.bench = { BlockEditor, wireAiWriter, wireGrammarCheck, grammarRequestBlocks, readSuggestions, locateEdits };
`;
const script = (await esbuild.build({ ...bundleOptions, stdin: { contents: entry, resolveDir: root, loader: 'ts' }, logLevel: 'error' })).outputFiles[0].text;
const styles = readdirSync(join(root, 'page/styles'))
  .filter((name) => name.endsWith('.css'))
  .sort()
  .map((name) => readFileSync(join(root, 'page/styles', name), 'utf8'))
  .join('\n');
const markup = readFileSync(join(root, 'page/index.html'), 'utf8');
const panels = markup.match(/<aside[\s\S]*<\/aside>/)[0];
const shell = `<!DOCTYPE html><html><head><meta charset="UTF-8"><style>${styles}</style></head><body>
  <header class="topbar"><button id="btnAi">AI</button><button id="btnGrammar">Grammar</button></header>
  <main class="main"><div id="app"></div>${panels}</main><div class="toast" id="toast" hidden></div></body></html>`;

// --- inputs ---------------------------------------------------------------------------------
const TYPOS = [['teh', 'the'], ['recieve', 'receive'], ['adress', 'address'], ['wich', 'which'], ['seperate', 'separate']];
function typoParagraph(i) {
  const words = [];
  for (let k = 0; k < 10; k++) words.push(`word${i}x${k}`, k % 3 === 0 ? `<b>${TYPOS[k % 5][0]}</b>` : TYPOS[k % 5][0]);
  return `Paragraph ${i}: ${words.join(' ')}.`;
}
const grammarDocument = (count) => ({ title: 'Typos', blocks: Array.from({ length: count }, (_, i) => ({ id: `b${i + 1}`, type: 'text', html: typoParagraph(i) })) });
function grammarReply(count) {
  const results = [];
  for (let i = 0; i < count; i++) {
    const edits = [];
    for (let k = 0; k < 10; k++) edits.push({ find: TYPOS[k % 5][0], replace: TYPOS[k % 5][1], category: ['spelling', 'grammar', 'style'][k % 3], reason: 'Common misspelling.' });
    results.push({ id: `b${i + 1}`, edits });
  }
  return JSON.stringify({ results });
}
function aiReply(count) {
  const blocks = generatedDocument(count).blocks;
  for (let i = 0; i < blocks.length; i += 10) blocks[i] = { id: blocks[i].id, type: 'text', html: `<img src=x onerror=alert(${i})><script>alert(1)</script><b onclick="x()">kept ${i}</b>` };
  return JSON.stringify({ blocks });
}

// --- page helpers ---------------------------------------------------------------------------
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });

async function freshPage(doc, replyText) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 832 } });
  await page.setContent(shell);
  await page.addScriptTag({ content: script });
  await page.evaluate(
    ([initialDoc, reply]) => {
      const editor = globalThis.bench.BlockEditor(document.getElementById('app'), { initialDoc });
      const post = async () => JSON.parse(reply);
      const toast = (text) => (document.getElementById('toast').textContent = text);
      globalThis.bench.wireAiWriter(editor, post);
      globalThis.bench.wireGrammarCheck(editor, post, toast);
      Object.assign(globalThis, { editor, replyText: reply });
    },
    [doc, replyText],
  );
  return page;
}

/** Milliseconds from pressing `button` until `done()` holds and a frame has been drawn. */
function timePress(page, button, done) {
  return page.evaluate(
    ([id, test]) =>
      new Promise((resolve) => {
        const finished = new Function(`return (${test})`);
        const start = performance.now();
        document.getElementById(id).click();
        const poll = () => (finished() ? requestAnimationFrame(() => resolve(performance.now() - start)) : setTimeout(poll, 0));
        poll();
      }),
    [button, done],
  );
}

/** Milliseconds of `work` (a function body run in the page) up to the next drawn frame. */
function timeWork(page, work) {
  return page.evaluate(
    (body) =>
      new Promise((resolve) => {
        const start = performance.now();
        new Function(body)();
        requestAnimationFrame(() => resolve(performance.now() - start));
      }),
    work,
  );
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`.padStart(10);
const row = (label, ours, peer, peerLabel) => console.log(`${label.padEnd(34)}${ms(ours)}   ${peerLabel.padEnd(40)}${ms(peer)}   ratio ${(ours / peer).toFixed(2)}x`);

async function measure(makePage, run) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const page = await makePage();
    try {
      times.push(await run(page));
    } finally {
      await page.close();
    }
  }
  return median(times);
}

try {
  console.log(`engine: Chromium ${browser.version()}; median of ${RUNS} runs, each in a fresh page`);

  const aiText = aiReply(10_000);
  const small = generatedDocument(200);
  const aiOurs = await measure(() => freshPage(small, aiText), (page) => timePress(page, 'aiContinue', "document.getElementById('aiStatus').textContent.startsWith('Inserted')"));
  const aiPeer = await measure(() => freshPage(small, aiText), (page) => timeWork(page, 'globalThis.editor.insertBlocksAfter(null, JSON.parse(globalThis.replyText).blocks)'));
  const status = await (async () => {
    const page = await freshPage(small, aiText);
    await timePress(page, 'aiContinue', "document.getElementById('aiStatus').textContent.startsWith('Inserted')");
    const text = await page.evaluate(() => document.getElementById('aiStatus').textContent);
    await page.close();
    return text;
  })();
  console.log(`\nAI reply of 10,000 blocks into a 200-block document ("${status}")`);
  row('Continue to status line', aiOurs, aiPeer, 'insertBlocksAfter of the parsed reply');

  const doc = grammarDocument(10_000);
  const reply = grammarReply(10_000);
  const checked = async () => {
    const page = await freshPage(doc, reply);
    await timePress(page, 'grCheck', "!document.getElementById('grApply').hidden");
    return page;
  };
  const checkOurs = await measure(() => freshPage(doc, reply), (page) => timePress(page, 'grCheck', "!document.getElementById('grApply').hidden"));
  const checkPeer = await measure(() => freshPage(doc, reply), (page) => timeWork(page, 'globalThis.bench.grammarRequestBlocks(globalThis.editor.getBlocks()); globalThis.bench.readSuggestions(JSON.parse(globalThis.replyText))'));
  console.log(`\nGrammar reply of 100,000 edits over 10,000 blocks (reply ${(reply.length / 1e6).toFixed(1)} MB)`);
  row('Check document to rows shown', checkOurs, checkPeer, 'request built and reply read, no rows');

  const applyOurs = await measure(checked, (page) => timePress(page, 'grApply', "document.getElementById('toast').textContent !== ''"));
  const toast = await (async () => {
    const page = await checked();
    await timePress(page, 'grApply', "document.getElementById('toast').textContent !== ''");
    const text = await page.evaluate(() => document.getElementById('toast').textContent);
    await page.close();
    return text;
  })();
  const fixedHtml = (i) => typoParagraph(i).replace(/teh|recieve|adress|wich|seperate/g, (w) => Object.fromEntries(TYPOS)[w]);
  const changes = JSON.stringify(Array.from({ length: 10_000 }, (_, i) => ({ id: `b${i + 1}`, html: fixedHtml(i) })));
  const applyPeer = await measure(() => freshPage(doc, reply), (page) => timeWork(page, `globalThis.editor.setBlocksHTML(${changes})`));
  const perBlock20 = await measure(() => freshPage(doc, reply), (page) => timeWork(page, `const c = ${changes}; for (let i = 0; i < 20; i++) globalThis.editor.setBlockHTML(c[i].id, c[i].html)`));
  console.log(`toast: "${toast}"`);
  row('Apply fixes to toast', applyOurs, applyPeer, 'setBlocksHTML of the rewritten blocks');
  row('Apply fixes to toast', applyOurs, (perBlock20 / 20) * 10_000, 'setBlockHTML per block (20, scaled)');

  console.log('\nOne block holding N copies of one typo, N edits for it: locateEdits');
  const page = await browser.newPage();
  await page.setContent('<!DOCTYPE html><html><body></body></html>');
  await page.addScriptTag({ content: script });
  for (const n of [1_000, 4_000, 100_000]) {
    const result = await page.evaluate((count) => {
      const text = Array.from({ length: count }, (_, i) => `w${i} teh`).join(' ');
      const edits = Array.from({ length: count }, () => ({ find: 'teh', replace: 'the' }));
      const literal = (source, list) => {
        const accepted = [];
        const out = [];
        for (const edit of list) {
          for (let p = source.indexOf(edit.find); p >= 0; p = source.indexOf(edit.find, p + 1)) {
            const end = p + edit.find.length;
            if (accepted.some(([s, e]) => p < e && end > s)) continue;
            accepted.push([p, end]);
            out.push({ offset: p, length: edit.find.length, replacement: edit.replace });
            break;
          }
        }
        return out.sort((a, b) => b.offset - a.offset);
      };
      const time = (fn) => {
        const start = performance.now();
        const located = fn(text, edits).length;
        return { ms: performance.now() - start, located };
      };
      return { ours: time(globalThis.bench.locateEdits), literal: count <= 4_000 ? time(literal) : null };
    }, n);
    const peer = result.literal ? `${ms(result.literal.ms)}   ratio ${(result.ours.ms / result.literal.ms).toFixed(4)}x` : '(not run: cubic)';
    console.log(`N = ${String(n).padEnd(8)} ours ${ms(result.ours.ms)} (${result.ours.located} placed)   literal rule ${peer}`);
  }
  await page.close();
} finally {
  await browser.close();
}
