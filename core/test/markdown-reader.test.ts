// parseMarkdown: the rule table as data, in plain Node (the reader needs no DOM)
// except for grid text cells, which go through the engine's sanitiser.
import { test, expect } from '../../tests/support/fixtures';
import { parseMarkdown } from '../markdown-reader';
import type { Block } from '../model';
import { inWorker } from './in-worker';

type Fields = Record<string, unknown>;
const withoutIds = (blocks: Block[]): Fields[] => blocks.map(({ id: _id, ...fields }) => fields);

const text = (html: string): Fields => ({ type: 'text', html });
const heading = (level: number, body: string, color?: string): Fields =>
  color === undefined ? { type: 'heading', level, text: body } : { type: 'heading', level, text: body, color };
const list = (ordered: boolean, ...items: string[]): Fields => ({ type: 'list', ordered, items });
const todo = (...items: [string, boolean][]): Fields => ({ type: 'todo', items: items.map(([t, done]) => ({ text: t, done })) });
const divider: Fields = { type: 'divider' };

interface ReaderCase {
  name: string;
  lines: string[];
  blocks: Fields[];
  title?: string;
}

const readerCases: ReaderCase[] = [
  {
    name: 'front matter title with mismatched quotes',
    lines: ['---', `title: 'My doc"`, 'author: x', '---', 'body'],
    title: 'My doc',
    blocks: [text('body')],
  },
  {
    name: 'a later title line replaces an earlier one; other keys ignored',
    lines: ['---', 'title: one', 'Title: no', 'title:   "two"  ', '---'],
    title: 'two',
    blocks: [],
  },
  {
    name: 'dashes without a key line are no front matter: a divider, then dashes under a line make it a heading',
    lines: ['---', 'foo', '---'],
    blocks: [divider, heading(2, 'foo')],
  },
  {
    name: 'closing dashes on line 101 are too late',
    lines: ['---', 'a: b', ...Array<string>(98).fill(''), '---'],
    blocks: [divider, text('a: b'), divider],
  },
  {
    name: 'closing dashes on line 100 still close',
    lines: ['---', 'title: t', ...Array<string>(97).fill(''), '---', 'x'],
    title: 't',
    blocks: [text('x')],
  },
  { name: 'blank lines only end paragraphs', lines: ['', 'a', 'b  ', '', '', 'c'], blocks: [text('a<br>b'), text('c')] },
  { name: 'a heading ends a paragraph', lines: ['para', '# Head'], blocks: [text('para'), heading(1, 'Head')] },
  {
    name: 'headings of three levels are literal text',
    lines: ['### *a* &amp; <b>', '#\tTabbed  ', '## Closing ##'],
    blocks: [heading(3, '*a* &amp; <b>'), heading(1, 'Tabbed'), heading(2, 'Closing ##')],
  },
  {
    name: 'four signs, no space, or no text are paragraph text',
    lines: ['#### four', '#no', '#'],
    blocks: [text('#### four<br>#no<br>#')],
  },
  {
    name: 'a heading colour span gives the colour in lower case',
    lines: ['## <span style="color: #4CC9F0 ; ">Intro</span>', '# <span style="color:red">x</span>'],
    blocks: [heading(2, 'Intro', '#4cc9f0'), heading(1, '<span style="color:red">x</span>')],
  },
  {
    name: 'bullets, then a todo',
    lines: ['- a', '* b', '- [ ] t', '- [x] u', '- [X] v'],
    blocks: [list(false, 'a', 'b'), todo(['t', false], ['u', true], ['v', true])],
  },
  {
    name: 'empty todo items, with or without the trailing space',
    lines: ['- [ ] ', '- [x]'],
    blocks: [todo(['', false], ['', true])],
  },
  { name: 'a bare task box continues a running list', lines: ['- a', '- [ ]'], blocks: [list(false, 'a', '[ ]')] },
  {
    name: 'a star task is paragraph text; a bare star box is a bullet',
    lines: ['* [ ] task', '', '* [ ]'],
    blocks: [text('* [ ] task'), list(false, '[ ]')],
  },
  {
    name: 'dash and star runs',
    lines: ['- - -', '', '* * *', '', '***', '', '___', '', '--'],
    blocks: [list(false, '- -'), list(false, '<i> </i>'), divider, divider, text('--')],
  },
  {
    name: 'numbered items take inline Markdown; the first number is kept; another delimiter starts another list',
    lines: ['3. **a**', '10. b', '1) c'],
    blocks: [{ ...list(true, '<b>a</b>', 'b'), start: 3 }, list(true, 'c')],
  },
  {
    name: 'a callout with title, body and an empty line',
    lines: ['> [!TIP]- Title here', '> body *x*', '>', '> end'],
    blocks: [{ type: 'callout', html: 'Title here<br>body <i>x</i><br><br>end', color: '#0ea5e9' }],
  },
  {
    name: 'an unknown callout kind takes the default colour; kinds in any case; a marker alone makes an empty callout',
    lines: ['> [!unknownkind]', 'x', '> [!note]', '', '>[!Bug]+ b'],
    blocks: [
      { type: 'callout', html: '', color: '#f59e0b' },
      text('x'),
      { type: 'callout', html: '', color: '#6b7280' },
      { type: 'callout', html: 'b', color: '#f43f5e' },
    ],
  },
  {
    name: 'a kind named like an object member is just unknown',
    lines: ['> [!constructor]', '', '> [!__proto__] x'],
    blocks: [
      { type: 'callout', html: '', color: '#f59e0b' },
      { type: 'callout', html: 'x', color: '#f59e0b' },
    ],
  },
  {
    name: 'quotes: no nesting, no lazy continuation, one space removed',
    lines: ['> > x', '>  two', '>', 'lazy'],
    blocks: [{ type: 'quote', html: '&gt; x<br> two<br>' }, text('lazy')],
  },
  {
    name: 'a separator with two hyphens makes no table',
    lines: ['|a|b|', '|---|:--:|'],
    blocks: [text('|a|b|<br>|---|:--:|')],
  },
  {
    name: 'table rows keep their own cell counts',
    lines: ['| a | b |', '| :---: |---:|', '| 1 | 2 |', '| x', 'after'],
    blocks: [{ type: 'table', header: true, rows: [['a', 'b'], ['1', '2'], ['x']], colWidths: null }, text('after')],
  },
  { name: 'a bar line at the end of the text is paragraph text', lines: ['| a |'], blocks: [text('| a |')] },
  {
    name: 'an unclosed fence runs to the end, lines untrimmed',
    lines: ['```py  ', 'code', '  indented', ''],
    blocks: [{ type: 'code', lang: 'py', code: 'code\n  indented\n' }],
  },
  {
    name: 'a fence closes on its first trimmed three backticks',
    lines: ['``` js ``` x', '# not a heading', '  ```  ', 'after'],
    blocks: [{ type: 'code', lang: 'js ``` x', code: '# not a heading' }, text('after')],
  },
  {
    name: 'markdown images',
    lines: ['![alt](a b) c)', '![](x)', '![a](b) tail'],
    blocks: [
      { type: 'image', src: 'a b) c', alt: 'alt', align: 'left' },
      { type: 'image', src: 'x', align: 'left' },
      text('![a](b) tail'),
    ],
  },
  {
    name: 'aligned images: attributes literal but alt text, whose references are decoded once',
    lines: [
      '<div style="text-align:center"><img src="s.png" alt="A&amp;B" style="max-width:40%"></div>',
      '<div style="text-align:right"><img src="t.png" alt="" /></div>',
      '<div style="text-align:left"><img src="u.png"/></div>',
      '<div style="text-align:middle"><img src="v.png"></div>',
    ],
    blocks: [
      { type: 'image', src: 's.png', alt: 'A&B', width: 40, align: 'center' },
      { type: 'image', src: 't.png', align: 'right' },
      { type: 'image', src: 'u.png', align: 'left' },
      text('&lt;div style="text-align:middle"&gt;&lt;img src="v.png"&gt;&lt;/div&gt;'),
    ],
  },
  {
    name: 'a grid pads missing cells and skips stray lines',
    lines: [
      '<div style="display:grid;grid-template-columns:repeat(3,1fr);gap:4px">',
      '<div style="text-align:left"><img src="i.png" alt="dropped" style="max-width:50%"></div>',
      '<div></div>',
      'stray',
      '</div>',
      'after',
    ],
    blocks: [
      {
        type: 'columns',
        count: 3,
        cells: [
          { kind: 'image', src: 'i.png', align: 'left', width: 50 },
          { kind: 'text', html: '' },
          { kind: 'text', html: '' },
        ],
      },
      text('after'),
    ],
  },
  {
    name: 'surplus grid cells stay; an unclosed grid runs to the end',
    lines: ['<div style="display:grid;grid-template-columns:repeat(1,1fr);gap:18px">', '<div></div>', '  <div></div>  '],
    blocks: [{ type: 'columns', count: 1, cells: [{ kind: 'text', html: '' }, { kind: 'text', html: '' }] }],
  },
  {
    name: 'a grid asking for an absurd column count is capped',
    lines: ['<div style="display:grid;grid-template-columns:repeat(99999999999,1fr);gap:18px">', '</div>'],
    blocks: [
      { type: 'columns', count: 100, cells: Array.from({ length: 100 }, () => ({ kind: 'text', html: '' })) },
    ],
  },
  {
    name: 'inline Markdown and escaping in paragraphs',
    lines: ['x < y & <span style="color: #ABCDEF;">z</span><BR/>', 'a **b** `c*d*`'],
    blocks: [text('x &lt; y &amp; <span style="color:#abcdef">z</span><br><br>a <b>b</b> <code>c*d*</code>')],
  },
  {
    name: 'CR LF and lone CR read as LF',
    lines: ['# a\r\n- b\r- c\r\rd'],
    blocks: [heading(1, 'a'), list(false, 'b', 'c'), text('d')],
  },
  { name: 'white space only gives no blocks', lines: [' \t', '\u00a0\u2003', ''], blocks: [] },
];

for (const c of readerCases) {
  test(`reader: ${c.name}`, () => {
    const result = parseMarkdown(c.lines.join('\n'));
    expect(withoutIds(result.blocks)).toEqual(c.blocks);
    expect(result.title).toBe(c.title);
    expect('title' in result).toBe(c.title !== undefined);
  });
}

test('reader: unset and non-text input give no blocks', () => {
  for (const input of [undefined, null, 42, {}, ['# a']]) expect(parseMarkdown(input)).toEqual({ blocks: [] });
});

test('reader: every block gets a fresh reader id, in document order, unique across reads', () => {
  const first = parseMarkdown('para\n# h\n- a\n\n---').blocks;
  const second = parseMarkdown('para\n# h').blocks;
  const ids = [...first, ...second].map((block) => block.id);
  for (const id of ids) expect(id).toMatch(/^m[0-9a-z]+[0-9a-z]{4}$/);
  expect(new Set(ids).size).toBe(ids.length);
  const counters = ids.map((id) => parseInt(id.slice(1, -4), 36));
  for (let i = 1; i < counters.length; i++) expect(counters[i]).toBe(counters[i - 1] + 1);
  expect(first.map((block) => block.type)).toEqual(['text', 'heading', 'list', 'divider']);
});

test('reader: every block begins with its id and type, as project files write them', () => {
  const md = ['# h', 'p', '> q', '', '> [!tip]', '', '- [ ] t', '- l', '', '1. n', '| a |', '|---|', '```', 'c', '```', '---', '![a](s)'].join('\n');
  const blocks = parseMarkdown(md).blocks;
  expect(blocks.map((block) => block.type)).toEqual(['heading', 'text', 'quote', 'callout', 'todo', 'list', 'list', 'table', 'code', 'divider', 'image']);
  for (const block of blocks) expect(Object.keys(block).slice(0, 2)).toEqual(['id', 'type']);
});

test('reader in Chromium: grid text cells are sanitised and keep their alignment', async ({ openHarness }) => {
  const page = await openHarness('core/test/harness.ts');
  const lines = [
    '<div style="display:grid;grid-template-columns:repeat(2,1fr);gap:18px">',
    '<div style="text-align:center">',
    '  <p onclick="x">Hi</p>  ',
    '<script>bad()</script><b>b</b>',
    '  </div>  ',
    '<div style="text-align:right">',
    'open to the end',
  ];
  const blocks = await page.evaluate((md) => globalThis.core.parseMarkdown(md).blocks, lines.join('\n'));
  expect(withoutIds(blocks)).toEqual([
    {
      type: 'columns',
      count: 2,
      cells: [
        { kind: 'text', html: '<p>Hi</p>  \n<b>b</b>', align: 'center' },
        { kind: 'text', html: 'open to the end', align: 'right' },
      ],
    },
  ]);
});

// Linear forms that a careless reader would rescan, and the forms read from real files at
// sizes where a rescan or deep recursion would show: each must finish, in a worker that the
// time limit can stop.
test('reader finishes on pathological lines, lists, code, setext lines, grids and HTML blocks', async () => {
  test.setTimeout(180_000);
  const failures = await inWorker(
    'core/test/format-entry.ts',
    () => {
      type Read = { type: string; items?: string[]; code?: string; html?: string }[];
      const read = (globalThis as unknown as { parseMarkdown: (md: string) => { blocks: Read } }).parseMarkdown;
      const only = (...types: string[]) => (b: Read) => b.length === types.length && b.every((block, i) => block.type === types[i]);
      const grid = '<div style="display:grid;grid-template-columns:repeat(2,1fr);gap:18px">\n';
      const deep = Array.from({ length: 2_000 }, (_, i) => `${' '.repeat(2 * i)}- x`).join('\n');
      const checks: [string, string, (blocks: Read) => boolean][] = [
        ['a 1 MB line', 'word '.repeat(200_000), only('text')],
        ['100,000 stars', '*'.repeat(100_000), only('divider')],
        ['100,000 stars after text', `x${'*'.repeat(100_000)}`, only('text')],
        ['20,000 unclosed fences', '```a\n'.repeat(20_000), only('code')],
        ['20,000 unclosed grids', grid.repeat(20_000), only('columns')],
        ['20,000 unclosed grid text cells', `${grid}${'<div style="text-align:left">\n'.repeat(20_000)}`, only('columns')],
        ['20,000 quote lines', '> [!x] y\n'.repeat(20_000), only('callout')],
        ['20,000 near tables', '| a |\n|--|\n'.repeat(20_000), only('text')],
        ['a 1 MB separator-like line', `| a |\n|${'-'.repeat(1_000_000)}x`, only('text')],
        ['a 1 MB aligned-image-like line', `<div style="text-align:left"><img src="x"${' '.repeat(1_000_000)}x`, only('text')],
        ['a 1 MB heading span', `# <span style="color:#abc">${'<'.repeat(1_000_000)}`, only('heading')],
        ['2,000 nested levels, nesting capped', deep, (b) => b.length === 1 && b[0].items!.length === 1 && b[0].items![0].split('<ul>').length === 33],
        ['20,000 lazy lines', `- a\n${'lazy\n'.repeat(20_000)}`, (b) => b.length === 1 && b[0].items!.length === 1],
        ['20,000 loose items', '- a\n\n'.repeat(20_000), (b) => b.length === 1 && b[0].items!.length === 20_000],
        ['20,000 wrapped lines under an item in a fence', `- \`\`\`\n${'  - x\n'.repeat(20_000)}`, (b) => b.length === 1 && b[0].items!.length === 1],
        ['50,000 indented code lines between blanks', '    x\n\n'.repeat(50_000), only('code')],
        ['20,000 unclosed tilde fences', '~~~a\n'.repeat(20_000), only('code')],
        ['20,000 setext headings', 'a\n=\n'.repeat(20_000), (b) => b.length === 20_000 && b.every((block) => block.type === 'heading')],
        ['20,000 unclosed comments', '<!--\n'.repeat(20_000), only('text')],
        ['a 1 MB tag-like line', `<a${' b'.repeat(500_000)} =>`, only('text')],
      ];
      return checks.filter(([, input, ok]) => !ok(read(input).blocks)).map(([name]) => name);
    },
    150_000,
  );
  expect(failures).toEqual([]);
});
