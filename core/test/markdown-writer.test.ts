// blocksToMarkdown and calloutKindForColor. Rich text goes through the engine's
// HTML parser, so the writer tables run in Chromium; the colour rule runs in Node.
import { test, expect } from '../../tests/support/fixtures';
import { calloutKindForColor } from '../markdown-writer';
import type { Page } from '@playwright/test';

interface WriterCase {
  name: string;
  blocks: unknown;
  lines: string[];
}

const block = (type: string, fields: Record<string, unknown> = {}) => ({ id: 'b1', type, ...fields });

// Expected output as lines; the text is those lines joined by LF.
const writerCases: WriterCase[] = [
  { name: 'an empty list is one LF', blocks: [], lines: ['', ''] },
  { name: 'no list at all is one LF', blocks: undefined, lines: ['', ''] },
  {
    name: 'heading colour written exactly as stored',
    blocks: [block('heading', { level: 2, text: 'Intro', color: '#4CC9F0', align: 'center' })],
    lines: ['## <span style="color:#4CC9F0">Intro</span>', ''],
  },
  {
    name: 'heading text is not escaped; wrong levels are brought into 1 to 3',
    blocks: [block('heading', { level: 3, text: 'a *b* <i>' }), block('heading', { level: 9, text: 'x' }), block('heading', { text: 'y' })],
    lines: ['### a *b* <i>', '', '### x', '', '# y', ''],
  },
  {
    name: 'text through its inline Markdown',
    blocks: [block('text', { html: '<strong>a</strong><br><em>b</em> <code>c</code> <span style="color: rgb(255, 0, 0);">d</span>' })],
    lines: ['**a**', '*b* `c` <span style="color:#ff0000">d</span>', ''],
  },
  {
    name: 'callout without colour, two body lines',
    blocks: [block('callout', { html: 'a<br>b' })],
    lines: ['> [!warning]', '> a', '> b', ''],
  },
  {
    name: 'callout kinds from colour and variant; an empty body is one "> " line',
    blocks: [
      block('callout', { color: '#64748b' }),
      block('callout', { color: 'rgb(1, 2, 3)', html: 'x' }),
      block('callout', { variant: 'good', html: '' }),
    ],
    lines: ['> [!info]', '> ', '', '> [!note]', '> x', '', '> [!success]', '> ', ''],
  },
  {
    name: 'quotes, empty and two lines',
    blocks: [block('quote'), block('quote', { html: 'a<div>b</div><br>c' })],
    lines: ['> ', '', '> ab', '> c', ''],
  },
  {
    name: 'todo items keep a trailing space when empty',
    blocks: [block('todo', { items: [{ text: 'x', done: true }, { text: '', done: false }, null, { text: '*y*' }] })],
    lines: ['- [x] x', '- [ ] ', '- [ ] ', '- [ ] *y*', ''],
  },
  {
    name: 'numbered and bulleted lists',
    blocks: [block('list', { ordered: true, items: ['a', '<b>b</b>', 'c'] }), block('list', { items: ['x', 7] })],
    lines: ['1. a', '2. **b**', '3. c', '', '- x', '- ', ''],
  },
  {
    name: 'code with and without language',
    blocks: [block('code', { lang: 'py', code: 'a\n  b' }), block('code')],
    lines: ['```py', 'a', '  b', '```', '', '```', '', '```', ''],
  },
  {
    name: 'images: left as Markdown, others as the aligned form, no src as nothing',
    blocks: [
      block('image', { src: 's.png', alt: 'A', width: 40 }),
      block('image', { src: 'c.png', alt: 'a "b" <&>', align: 'center' }),
      block('image', { src: 'r.png', align: 'right', width: 100 }),
      block('image', { alt: 'gone', align: 'right' }),
      block('divider'),
    ],
    lines: [
      '![A](s.png)',
      '',
      '<div style="text-align:center"><img src="c.png" alt="a &quot;b&quot; &lt;&amp;&gt;" style="max-width:70%"></div>',
      '',
      '<div style="text-align:right"><img src="r.png" alt="" style="max-width:100%"></div>',
      '',
      '',
      '',
      '---',
      '',
    ],
  },
  {
    name: 'columns: only the first count cells, every cell form',
    blocks: [
      block('columns', {
        count: 1,
        cells: [{ kind: 'text', html: '<b>x</b>', align: 'right' }, { kind: 'text', html: 'hidden' }],
      }),
      block('columns', {
        cells: [null, { kind: 'image', src: 'i.png', alt: 'not written' }, { kind: 'image' }],
        count: 0,
      }),
      block('columns', { count: 3, cells: [{ kind: 'image', src: 'j.png', width: 50, align: 'left' }, { kind: 'image' }] }),
    ],
    lines: [
      '<div style="display:grid;grid-template-columns:repeat(1,1fr);gap:18px">',
      '<div style="text-align:right">',
      '<b>x</b>',
      '</div>',
      '</div>',
      '',
      '<div style="display:grid;grid-template-columns:repeat(2,1fr);gap:18px">',
      '<div style="text-align:left">',
      '',
      '</div>',
      '<div style="text-align:center"><img src="i.png" style="max-width:100%"></div>',
      '</div>',
      '',
      '<div style="display:grid;grid-template-columns:repeat(3,1fr);gap:18px">',
      '<div style="text-align:left"><img src="j.png" style="max-width:50%"></div>',
      '<div></div>',
      '</div>',
      '',
    ],
  },
  {
    name: 'tables: one row, several rows, none',
    blocks: [
      block('table', { rows: [['A', 'B']] }),
      block('table', { header: false, rows: [['a', 'b', 'c'], ['1', 2], []], colWidths: [10, 20, 70] }),
      block('table', { rows: [] }),
      block('divider'),
    ],
    lines: ['| A | B |', '|---|---|', '', '| a | b | c |', '|---|---|---|', '| 1 | 2 |', '|  |', '', '', '', '---', ''],
  },
  {
    name: 'two empty text blocks leave five empty lines',
    blocks: [block('heading', { level: 1, text: 'H' }), block('text', { html: '' }), block('text'), block('divider')],
    lines: ['# H', '', '', '', '', '', '---', ''],
  },
  {
    name: 'unlisted types and junk entries write as nothing',
    blocks: [block('video', { src: 'x' }), null, 'text', { type: 'constructor' }, block('divider')],
    lines: ['', '', '', '', '', '', '', '', '---', ''],
  },
  {
    name: 'a leading divider that would read as front matter is written as stars',
    blocks: [block('divider'), block('text', { html: 'author: me' }), block('divider'), block('text', { html: 'body' })],
    lines: ['***', '', 'author: me', '', '---', '', 'body', ''],
  },
  {
    name: 'a leading divider without a key line stays dashes',
    blocks: [block('divider'), block('text', { html: 'plain' }), block('divider')],
    lines: ['---', '', 'plain', '', '---', ''],
  },
];

async function corePage(openHarness: (entry: string) => Promise<Page>): Promise<Page> {
  return openHarness('core/test/harness.ts');
}

test('writer pieces by block type', async ({ openHarness }) => {
  const page = await corePage(openHarness);
  const written = await page.evaluate(
    (lists) => lists.map((blocks) => globalThis.core.blocksToMarkdown(blocks) as string),
    writerCases.map((c) => c.blocks),
  );
  writerCases.forEach((c, i) => expect(written[i], c.name).toBe(c.lines.join('\n')));
});

const kindCases: [unknown, string][] = [
  ['#f59e0b', 'warning'],
  ['#7ee787', 'success'],
  ['#f78166', 'danger'],
  ['#6b7280', 'note'],
  ['#0ea5e9', 'tip'],
  ['#3b82f6', 'info'],
  ['#10b981', 'success'],
  ['#f43f5e', 'danger'],
  ['#a855f7', 'example'],
  ['#6366f1', 'info'],
  ['#64748b', 'info'],
  ['F59E0B', 'warning'],
  ['#ff3c00', 'danger'], // hue 14.1
  ['#ff4000', 'warning'], // hue 15.1
  ['#ffdd00', 'warning'], // hue 52
  ['#ccff00', 'success'], // hue 72
  ['#00ffaa', 'success'], // hue 160
  ['#00ffd5', 'tip'], // hue 170.1
  ['#0088ff', 'info'], // hue 208
  ['#5500ff', 'example'], // hue 260
  ['#ff00aa', 'danger'], // hue 320
  ['#ff0040', 'danger'], // hue 344.9
  ['#808a80', 'note'], // saturation 0.04
  ['#000000', 'note'],
  ['#ffffff', 'note'],
  ['#abc', 'note'],
  ['rgb(255, 0, 0)', 'note'],
  ['red', 'note'],
  ['#ff000', 'note'],
  ['#ff00000', 'note'],
  ['#ff0000\n', 'note'],
  [undefined, 'note'],
  [0xff0000, 'note'],
];

test('calloutKindForColor by hue and saturation', () => {
  for (const [color, kind] of kindCases) expect(calloutKindForColor(color), String(color)).toBe(kind);
});
