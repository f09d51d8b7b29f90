// renderBlockHtml and exportHtmlPage as data: block, expected markup. Runs in Node.
import { expect, test } from '@playwright/test';
import fc from 'fast-check';
import { exportHtmlPage } from '../export-page';
import type { Block, Document } from '../model';
import { renderBlockHtml } from '../render';
import { inWorker } from './in-worker';

const block = (type: string, fields: Record<string, unknown> = {}): Block => ({ id: 'b1', type, ...fields });

const cases: readonly { name: string; block: Block; html: string }[] = [
  // heading
  { name: 'heading with escaped text and default colour', block: block('heading', { level: 2, text: 'A<B' }), html: '<h2 style="color:#16a34a;text-align:left">A&lt;B</h2>' },
  { name: 'heading colour and alignment as stored', block: block('heading', { level: 3, text: 'x', color: '#4CC9F0', align: 'center' }), html: '<h3 style="color:#4CC9F0;text-align:center">x</h3>' },
  { name: 'heading with empty colour and no text', block: block('heading', { level: 1, color: '' }), html: '<h1 style="color:#16a34a;text-align:left"></h1>' },
  { name: 'heading level above 3 is drawn at 3', block: block('heading', { level: 6, text: 't' }), html: '<h3 style="color:#16a34a;text-align:left">t</h3>' },
  { name: 'heading level numeric text', block: block('heading', { level: '2', text: 't' }), html: '<h2 style="color:#16a34a;text-align:left">t</h2>' },
  { name: 'heading level that is markup', block: block('heading', { level: '1><script>', text: 't' }), html: '<h1 style="color:#16a34a;text-align:left">t</h1>' },
  { name: 'heading level unset or fractional', block: block('heading', { level: 2.7 }), html: '<h2 style="color:#16a34a;text-align:left"></h2>' },
  { name: 'heading values that would leave the attribute', block: block('heading', { level: 1, color: 'red" onclick="x', align: '<b>' }), html: '<h1 style="color:red&quot; onclick=&quot;x;text-align:&lt;b&gt;"></h1>' },
  { name: 'heading text of a wrong type', block: block('heading', { level: 1, text: 42, color: 7 }), html: '<h1 style="color:#16a34a;text-align:left"></h1>' },
  // text, callout, quote
  { name: 'text without html', block: block('text'), html: '<p style="text-align:left"></p>' },
  { name: 'text rich text unchanged', block: block('text', { html: '<b>a</b> &amp; <span style="color:#fff">c</span>', align: 'right' }), html: '<p style="text-align:right"><b>a</b> &amp; <span style="color:#fff">c</span></p>' },
  { name: 'text html of a wrong type', block: block('text', { html: ['x'] }), html: '<p style="text-align:left"></p>' },
  { name: 'callout variant warn', block: block('callout', { variant: 'warn', html: 'w' }), html: '<div class="callout" style="border-left-color:#f78166;text-align:left">w</div>' },
  { name: 'callout colour before variant', block: block('callout', { variant: 'good', color: '#123456', align: 'center' }), html: '<div class="callout" style="border-left-color:#123456;text-align:center"></div>' },
  { name: 'callout empty colour and unknown variant', block: block('callout', { color: '', variant: 'odd' }), html: '<div class="callout" style="border-left-color:#f59e0b;text-align:left"></div>' },
  { name: 'quote', block: block('quote', { html: '<i>q</i>', align: 'right' }), html: '<blockquote style="text-align:right"><i>q</i></blockquote>' },
  // todo and list
  {
    name: 'todo done and open items',
    block: block('todo', { items: [{ text: 'x', done: true }, { text: 'y' }] }),
    html: '<ul class="todo"><li class="done"><input type="checkbox" disabled checked> x</li><li class=""><input type="checkbox" disabled> y</li></ul>',
  },
  { name: 'todo text escaped', block: block('todo', { items: [{ text: '<a & b>', done: false }] }), html: '<ul class="todo"><li class=""><input type="checkbox" disabled> &lt;a &amp; b&gt;</li></ul>' },
  { name: 'todo without items', block: block('todo'), html: '<ul class="todo"></ul>' },
  { name: 'todo items that are not records', block: block('todo', { items: ['s', null, 3] }), html: '<ul class="todo">' + '<li class=""><input type="checkbox" disabled> </li>'.repeat(3) + '</ul>' },
  { name: 'todo items not an array', block: block('todo', { items: { text: 'x' } }), html: '<ul class="todo"></ul>' },
  { name: 'bulleted list', block: block('list', { items: ['<b>a</b>', 'b'] }), html: '<ul><li><b>a</b></li><li>b</li></ul>' },
  { name: 'ordered list without items', block: block('list', { ordered: true }), html: '<ol></ol>' },
  {
    name: 'numbered list from a later number, with a nested list',
    block: block('list', { ordered: true, start: 3, items: ['a<ul><li>b</li></ul>'] }),
    html: '<ol start="3"><li>a<ul><li>b</li></ul></li></ol>',
  },
  { name: 'a start of 1 writes none', block: block('list', { start: 1, ordered: true, items: ['x'] }), html: '<ol><li>x</li></ol>' },
  { name: 'start of a wrong type', block: block('list', { start: '"><b>', ordered: true, items: [] }), html: '<ol></ol>' },
  { name: 'list item of a wrong type', block: block('list', { items: [5, 'x'], ordered: false }), html: '<ul><li></li><li>x</li></ul>' },
  // code
  { name: 'code with a language in upper case', block: block('code', { lang: 'PY', code: 'if x' }), html: '<pre class="hl" data-lang="py"><code><span class="hl-k">if</span> x</code></pre>' },
  { name: 'code language not trimmed', block: block('code', { lang: ' Py', code: 'if' }), html: '<pre class="hl" data-lang=" py"><code>if</code></pre>' },
  { name: 'code without a language', block: block('code', { lang: '', code: 'a < "b" 1' }), html: '<pre><code>a &lt; "b" 1</code></pre>' },
  { name: 'code language with a double quote', block: block('code', { lang: 'a"b<', code: '' }), html: '<pre class="hl" data-lang="a&quot;b&lt;"><code></code></pre>' },
  { name: 'code unset', block: block('code'), html: '<pre><code></code></pre>' },
  { name: 'code of wrong types', block: block('code', { lang: 3, code: { a: 1 } }), html: '<pre><code></code></pre>' },
  // divider and image
  { name: 'divider', block: block('divider', { text: 'ignored' }), html: '<hr>' },
  { name: 'image without src', block: block('image', { alt: 'a', width: 40 }), html: '' },
  { name: 'image right, default width', block: block('image', { src: 'data:image/png;base64,AA==', align: 'right' }), html: '<div style="text-align:right"><img src="data:image/png;base64,AA==" alt="" style="max-width:70%"></div>' },
  { name: 'image width 0 is the default', block: block('image', { src: 'x.png', width: 0, alt: 'A' }), html: '<div style="text-align:left"><img src="x.png" alt="A" style="max-width:70%"></div>' },
  { name: 'image number in shortest form', block: block('image', { src: 'x.png', width: 100 / 3 }), html: '<div style="text-align:left"><img src="x.png" alt="" style="max-width:33.333333333333336%"></div>' },
  { name: 'image src and alt with quotes', block: block('image', { src: 'a"b&c', alt: '"hi" <x>' }), html: '<div style="text-align:left"><img src="a&quot;b&amp;c" alt="&quot;hi&quot; &lt;x&gt;" style="max-width:70%"></div>' },
  { name: 'image width of a wrong type', block: block('image', { src: 'x', width: '50" onload="y' }), html: '<div style="text-align:left"><img src="x" alt="" style="max-width:70%"></div>' },
  // columns
  {
    name: 'columns without count show the first two of three cells',
    block: block('columns', { cells: [{ kind: 'text', html: 'a' }, { kind: 'text', html: 'b' }, { kind: 'text', html: 'c' }] }),
    html: '<div class="cols" style="grid-template-columns:repeat(2,minmax(0,1fr))"><div style="text-align:left">a</div><div style="text-align:left">b</div></div>',
  },
  {
    name: 'columns image cell, empty image cell, null entry',
    block: block('columns', { count: 3, cells: [{ kind: 'image', src: 's', alt: 'q"' }, { kind: 'image', align: 'left' }, null] }),
    html: '<div class="cols" style="grid-template-columns:repeat(3,minmax(0,1fr))"><div style="text-align:center"><img src="s" alt="q&quot;" style="max-width:100%"></div><div></div><div style="text-align:left"></div></div>',
  },
  {
    name: 'columns image cell values and text cell alignment',
    block: block('columns', { count: 2, cells: [{ kind: 'image', src: 's', width: 50, align: 'right' }, { html: '<b>t</b>', align: 'center' }] }),
    html: '<div class="cols" style="grid-template-columns:repeat(2,minmax(0,1fr))"><div style="text-align:right"><img src="s" alt="" style="max-width:50%"></div><div style="text-align:center"><b>t</b></div></div>',
  },
  { name: 'columns with count 0 and fewer cells', block: block('columns', { count: 0, cells: [{ html: 'x' }] }), html: '<div class="cols" style="grid-template-columns:repeat(2,minmax(0,1fr))"><div style="text-align:left">x</div></div>' },
  { name: 'columns with count 1', block: block('columns', { count: 1, cells: [{ html: 'x' }, { html: 'y' }] }), html: '<div class="cols" style="grid-template-columns:repeat(1,minmax(0,1fr))"><div style="text-align:left">x</div></div>' },
  { name: 'columns count negative or text', block: block('columns', { count: -1, cells: 'x' }), html: '<div class="cols" style="grid-template-columns:repeat(2,minmax(0,1fr))"></div>' },
  { name: 'columns count that is markup', block: block('columns', { count: '3)"><script>', cells: ['str', 4] }), html: '<div class="cols" style="grid-template-columns:repeat(2,minmax(0,1fr))"><div style="text-align:left"></div><div style="text-align:left"></div></div>' },
  // table
  {
    name: 'table with widths and header',
    block: block('table', { header: true, rows: [['a', 'b'], ['<c>', 'd']], colWidths: [30, 70] }),
    html: '<table style="table-layout:fixed"><colgroup><col style="width:30%"><col style="width:70%"></colgroup><tr><th>a</th><th>b</th></tr><tr><td>&lt;c&gt;</td><td>d</td></tr></table>',
  },
  { name: 'table widths of the wrong length', block: block('table', { header: true, rows: [['a', 'b']], colWidths: [100] }), html: '<table><tr><th>a</th><th>b</th></tr></table>' },
  { name: 'table without header', block: block('table', { header: false, rows: [['a'], ['b']], colWidths: null }), html: '<table><tr><td>a</td></tr><tr><td>b</td></tr></table>' },
  { name: 'table rows keep their own length', block: block('table', { rows: [['a', 'b'], ['c'], ['d', 'e', 'f']] }), html: '<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr><tr><td>d</td><td>e</td><td>f</td></tr></table>' },
  { name: 'table widths count the first row', block: block('table', { rows: [['a'], ['b', 'c']], colWidths: [33.333333333333336] }), html: '<table style="table-layout:fixed"><colgroup><col style="width:33.333333333333336%"></colgroup><tr><td>a</td></tr><tr><td>b</td><td>c</td></tr></table>' },
  { name: 'table without rows', block: block('table', { colWidths: [] }), html: '<table></table>' },
  { name: 'table rows and cells of wrong types', block: block('table', { rows: [['a', 5, null], 'row', { 0: 'x' }] }), html: '<table><tr><td>a</td><td>5</td><td></td></tr><tr></tr><tr></tr></table>' },
  { name: 'table widths that are not numbers', block: block('table', { rows: [['a', 'b']], colWidths: ['50%"', 50] }), html: '<table><tr><td>a</td><td>b</td></tr></table>' },
  // others
  { name: 'unlisted type', block: block('video', { src: 'x' }), html: '' },
  { name: 'prototype name as type', block: block('constructor'), html: '' },
];

for (const { name, block: b, html } of cases) {
  test(`renderBlockHtml: ${name}`, () => {
    expect(renderBlockHtml(b)).toBe(html);
  });
}

test('renderBlockHtml: values that are not blocks render nothing', () => {
  for (const value of [undefined, null, 3, 'heading', [], { type: 5 }, { type: null }]) {
    expect(renderBlockHtml(value as unknown as Block)).toBe('');
  }
});

const exportHead =
  '<!DOCTYPE html><html><head><meta charset="UTF-8"><title>Q&amp;A</title><style>' +
  "body{background:#0b0f17;color:#e7ecf3;font-family:'Segoe UI',system-ui,Arial,sans-serif;max-width:780px;margin:40px auto;padding:0 20px;line-height:1.65}\n" +
  'h1,h2,h3{color:#818cf8;letter-spacing:-.01em}\n' +
  'img{max-width:100%;border-radius:8px}\n' +
  '.callout{background:#141d2e;border-left:3px solid #818cf8;padding:12px 16px;border-radius:8px;margin:14px 0}\n' +
  'blockquote{border-left:3px solid #2f3e58;margin:14px 0;padding:4px 16px;color:#9aa7b8;font-style:italic}\n' +
  'ul.todo{list-style:none;padding-left:2px}ul.todo li{margin:5px 0}ul.todo li.done{color:#66738a;text-decoration:line-through}ul.todo input{margin-right:9px}\n' +
  'code{background:#0e1422;color:#34d399;padding:2px 6px;border-radius:5px;font-family:Consolas,monospace}\n' +
  'pre{background:#0e1422;color:#e7ecf3;padding:14px 16px;border-radius:10px;border:1px solid #233044;overflow:auto}\n' +
  'pre.hl[data-lang]::before{content:attr(data-lang);display:block;color:#818cf8;font-size:11px;margin-bottom:8px;font-family:Arial,sans-serif;text-transform:uppercase;letter-spacing:.5px}\n' +
  '.hl-c{color:#66738a;font-style:italic}.hl-s{color:#34d399}.hl-k{color:#818cf8}.hl-n{color:#fbbf24}\n' +
  'table{border-collapse:collapse;width:100%;margin:10px 0}th,td{border:1px solid #233044;padding:9px 12px;text-align:left;overflow-wrap:anywhere}th{background:#1b2436;color:#818cf8}\n' +
  'hr{border:none;border-top:1px solid #233044;margin:18px 0}\n' +
  '.cols{display:grid;gap:20px;align-items:start;margin:14px 0}.cols img{max-width:100%;border-radius:8px}' +
  '</style></head>';

test('exportHtmlPage: a titled document without blocks', () => {
  expect(exportHtmlPage({ title: 'Q&A', blocks: [] })).toBe(`${exportHead}\n<body>\n\n</body></html>`);
});

test('exportHtmlPage: blocks joined with LF, unlisted ones as empty lines', () => {
  const doc: Document = { title: 'Q&A', blocks: [block('divider'), block('video'), block('text', { html: 'p' })] };
  expect(exportHtmlPage(doc)).toBe(`${exportHead}\n<body>\n<hr>\n\n<p style="text-align:left">p</p>\n</body></html>`);
});

test('exportHtmlPage: unset title and malformed documents', () => {
  const untitled = exportHead.replace('Q&amp;A', '');
  expect(exportHtmlPage({ title: '', blocks: [block('divider')] })).toBe(`${untitled}\n<body>\n<hr>\n</body></html>`);
  const malformed: [unknown, string][] = [
    [null, ''],
    ['x', ''],
    [{ title: 5, blocks: 'no' }, ''],
    [{ blocks: [null, 7] }, '\n'],
  ];
  for (const [doc, body] of malformed) {
    expect(exportHtmlPage(doc as Document)).toBe(`${untitled}\n<body>\n${body}\n</body></html>`);
  }
});

// Arbitrary values in every field a renderer reads, rich text left out: the output
// must stay well-formed markup built only from the renderers' own tags.
const plainFields = ['level', 'text', 'color', 'variant', 'align', 'items', 'ordered', 'header', 'rows', 'colWidths', 'src', 'alt', 'width', 'count', 'cells', 'lang', 'code', 'done', 'kind'];
const types = ['heading', 'text', 'callout', 'quote', 'list', 'todo', 'table', 'image', 'columns', 'code', 'divider', 'other'];
const hostile = fc.oneof(
  fc.anything({ maxDepth: 3 }),
  fc.constantFrom('"><script>x</script>', "' onerror='x", '<', '&', '"', '1><img>', 'image', 'text', 'a\u0000b'),
  fc.array(fc.oneof(fc.string(), fc.constantFrom('"<>&'), fc.dictionary(fc.constantFrom('kind', 'text', 'src', 'alt', 'align', 'width', 'done'), fc.oneof(fc.string(), fc.constantFrom('image', '"<'), fc.integer(), fc.boolean())))),
);
const blocks = fc.record({
  type: fc.constantFrom(...types),
  fields: fc.dictionary(fc.constantFrom(...plainFields), hostile),
}).map(({ type, fields }) => ({ ...fields, id: 'b1', type }) as Block);

// Rich text is written unchanged by design, so it is kept out of the markup check.
function withoutRichText(b: Block): Block {
  const strip = (value: unknown) => (typeof value === 'object' && value !== null ? { ...value, html: undefined } : value);
  const items = b.type === 'list' && Array.isArray(b.items) ? b.items.filter((item) => typeof item !== 'string') : b.items;
  const cells = Array.isArray(b.cells) ? b.cells.map(strip) : b.cells;
  return { ...b, html: undefined, items, cells } as Block;
}

const ownTag = /^<\/?(h[1-3]|p|div|blockquote|ul|ol|li|input|pre|code|span|hr|img|table|colgroup|col|tr|th|td)( (class|style|src|alt|type|data-lang)="[^"<>]*"| disabled| checked)*>$/;

test('renderBlockHtml: arbitrary field values never throw nor escape the markup', () => {
  // A failing block is reported by fast-check with its shrunk counterexample.
  fc.assert(
    fc.property(blocks, (b) => {
      const html = renderBlockHtml(withoutRichText(b));
      const tags = html.match(/<[^<>]*>/g) ?? [];
      return tags.every((tag) => ownTag.test(tag)) && !/[<>]/.test(html.replace(/<[^<>]*>/g, ''));
    }),
    { numRuns: 3000 },
  );
});

test('exportHtmlPage: arbitrary documents never throw', () => {
  fc.assert(
    fc.property(fc.anything({ maxDepth: 2 }), fc.array(fc.oneof(blocks, fc.anything({ maxDepth: 3 }))), (title, list) => {
      const page = exportHtmlPage({ title, blocks: list } as unknown as Document);
      return page.startsWith('<!DOCTYPE html>') && page.endsWith('\n</body></html>');
    }),
  );
});

test('rendering pathological blocks finishes', async () => {
  // Generous, for a loaded machine: a quadratic pass takes many minutes.
  test.setTimeout(120_000);
  const mismatches = await inWorker('core/test/format-entry.ts', () => {
    const render = (globalThis as unknown as { renderBlockHtml: (block: unknown) => string }).renderBlockHtml;
    const quotes = '"x\\'.repeat(20_000);
    const line = 'a<b & "c" '.repeat(100_000);
    const row = Array.from({ length: 300 }, (_, i) => `c${i}`);
    const checks: [string, unknown, (html: string) => boolean][] = [
      ['a 1 MB code line', { type: 'code', lang: 'js', code: line }, (h) => h.length > line.length && h.endsWith('</code></pre>')],
      ['20,000 unclosed strings', { type: 'code', lang: 'py', code: quotes }, (h) => h.split('hl-s').length === 20_001],
      ['a 1 MB heading', { type: 'heading', level: 1, text: line }, (h) => !h.slice(4).includes('<b')],
      ['a 300 x 300 table', { type: 'table', header: true, rows: Array.from({ length: 300 }, () => row) }, (h) => h.split('<td>').length === 299 * 300 + 1],
      ['50,000 todo items', { type: 'todo', items: Array.from({ length: 50_000 }, () => ({ text: '<' })) }, (h) => h.split('&lt;').length === 50_001],
    ];
    return checks.filter(([, b, ok]) => !ok(render(b))).map(([name]) => name);
  });
  expect(mismatches).toEqual([]);
});

test('exportHtmlPage: the page looks as intended in Chromium', async ({ page }) => {
  const doc: Document = {
    title: 'Look',
    blocks: [
      block('heading', { level: 1, text: 'T' }),
      block('callout', { color: '#123456', html: 'c' }),
      block('code', { lang: 'js', code: 'const x = 1' }),
      block('todo', { items: [{ text: 'd', done: true }] }),
      block('table', { header: true, rows: [['a', 'b'], ['c', 'd']], colWidths: [25, 75] }),
      block('image', { src: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=', width: 40 }),
      block('columns', { count: 2, cells: [{ html: 'l' }, { html: 'r' }] }),
    ],
  };
  await page.setContent(exportHtmlPage(doc));
  const looks = await page.evaluate(() => {
    const style = (selector: string, pseudo?: string) => getComputedStyle(document.querySelector(selector)!, pseudo);
    const [th1, th2] = Array.from(document.querySelectorAll('th'), (th) => th.getBoundingClientRect().width);
    return {
      title: document.title,
      scripts: document.scripts.length,
      body: style('body').backgroundColor,
      heading: style('h1').color,
      callout: [style('.callout').borderLeftColor, style('.callout').borderLeftWidth, style('.callout').backgroundColor],
      language: [style('pre.hl', '::before').content, style('pre.hl', '::before').textTransform],
      keyword: style('.hl-k').color,
      number: style('.hl-n').color,
      done: style('li.done').textDecorationLine,
      header: style('th').backgroundColor,
      widthRatio: Math.round((th2 / th1) * 10) / 10,
      image: style('img').maxWidth,
      columns: style('.cols').gridTemplateColumns.split(' ').length,
    };
  });
  expect(looks).toEqual({
    title: 'Look',
    scripts: 0,
    body: 'rgb(11, 15, 23)',
    heading: 'rgb(22, 163, 74)',
    callout: ['rgb(18, 52, 86)', '3px', 'rgb(20, 29, 46)'],
    language: ['"js"', 'uppercase'],
    keyword: 'rgb(129, 140, 248)',
    number: 'rgb(251, 191, 36)',
    done: 'line-through',
    header: 'rgb(27, 36, 54)',
    widthRatio: 3,
    image: '40%',
    columns: 2,
  });
});
