// Writer then reader, in Chromium: the documented round trip as data, and a
// property test over generated Markdown.
import fc from 'fast-check';
import { test, expect } from '../../tests/support/fixtures';
import type { Page } from '@playwright/test';

type Fields = Record<string, unknown>;

interface RoundTripCase {
  name: string;
  blocks: Fields[];
  back: Fields[];
}

const b = (type: string, fields: Fields = {}): Fields => ({ id: 'b1', type, ...fields });
const text = (html: string): Fields => ({ type: 'text', html });
const emptyCell = { kind: 'text', html: '' };

const roundTripCases: RoundTripCase[] = [
  {
    name: 'heading: level and text; hex colour in lower case; other colours literal; align lost',
    blocks: [
      b('heading', { level: 2, text: 'Intro', color: '#4CC9F0', align: 'right' }),
      b('heading', { level: 3, text: 'x', color: 'red' }),
    ],
    back: [
      { type: 'heading', level: 2, text: 'Intro', color: '#4cc9f0' },
      { type: 'heading', level: 3, text: '<span style="color:red">x</span>' },
    ],
  },
  {
    name: 'text: strong and em come back as b and i, colours as six hex digits, u and blocks lost',
    blocks: [b('text', { html: '<strong>a</strong> <em>b</em> <code>c</code> <u>u</u><div>d</div> <span style="color:#ABC">e</span>', align: 'center' })],
    back: [text('<b>a</b> <i>b</i> <code>c</code> ud <span style="color:#aabbcc">e</span>')],
  },
  {
    name: 'text: an empty line splits it, an empty text vanishes, a block-like line becomes that block',
    blocks: [b('text', { html: 'one<br><br>two' }), b('text', { html: '' }), b('text', { html: 'p<br># h' })],
    back: [text('one'), text('two'), text('p'), { type: 'heading', level: 1, text: 'h' }],
  },
  {
    name: 'text: "&", "<" and ">" survive; a keyword colour span comes back in six hex digits',
    blocks: [b('text', { html: 'a &amp; b &lt; c &gt; <span style="color:red">r</span>' })],
    back: [text('a &amp; b &lt; c &gt; <span style="color:#ff0000">r</span>')],
  },
  {
    name: 'callout: colour snaps to its kind; variant and align lost',
    blocks: [
      b('callout', { html: 'a<br><b>b</b>', color: '#7ee787', align: 'right' }),
      b('callout', { html: 'c' }),
      b('callout', { variant: 'warn', html: '' }),
      b('callout', { color: '#a855f7', html: 'e' }),
    ],
    back: [
      { type: 'callout', html: 'a<br><b>b</b>', color: '#10b981' },
      { type: 'callout', html: 'c', color: '#f59e0b' },
      { type: 'callout', html: '', color: '#f43f5e' },
      { type: 'callout', html: 'e', color: '#a855f7' },
    ],
  },
  {
    name: 'quote: rich text back; a first line with a kind marker becomes a callout',
    blocks: [b('quote', { html: '<i>q</i><br>r' }), b('quote', { html: '[!tip] t' })],
    back: [
      { type: 'quote', html: '<i>q</i><br>r' },
      { type: 'callout', html: 't', color: '#0ea5e9' },
    ],
  },
  {
    name: 'list: an item keeps its line break; an empty item ends the list; a task box makes a todo',
    blocks: [
      b('list', { ordered: true, items: ['a', 'b<br>tail', 'c'] }),
      b('list', { items: ['x', '', 'y'] }),
      b('list', { items: ['[ ] task'] }),
      b('list', { items: [] }),
    ],
    back: [
      { type: 'list', ordered: true, items: ['a', 'b<br>tail', 'c'] },
      { type: 'list', ordered: false, items: ['x'] },
      text('-'),
      { type: 'list', ordered: false, items: ['y'] },
      { type: 'todo', items: [{ text: 'task', done: false }] },
    ],
  },
  {
    name: 'todo: items literally, empty ones included; an empty todo vanishes',
    blocks: [
      b('todo', { items: [{ text: '*a* &amp;', done: true }, { text: '', done: false }] }),
      b('todo', { items: [] }),
    ],
    back: [{ type: 'todo', items: [{ text: '*a* &amp;', done: true }, { text: '', done: false }] }],
  },
  {
    name: 'todo: an empty first item right after a bulleted list stays a todo',
    blocks: [b('list', { items: ['#'] }), b('todo', { items: [{ text: '', done: true }] })],
    back: [
      { type: 'list', ordered: false, items: ['#'] },
      { type: 'todo', items: [{ text: '', done: true }] },
    ],
  },
  {
    name: 'code: language trimmed; a fence line inside is kept by a longer fence',
    blocks: [b('code', { lang: ' py ', code: 'a\n  b' }), b('code', { lang: 'js', code: 'x\n ``` \ny' })],
    back: [
      { type: 'code', lang: 'py', code: 'a\n  b' },
      { type: 'code', lang: 'js', code: 'x\n ``` \ny' },
    ],
  },
  {
    name: 'code: a language that starts with the fence character does not lengthen the fence',
    blocks: [b('code', { lang: '~~~~ js`', code: 'a\n~~~' }), b('code', { lang: '~x', code: '' })],
    back: [
      { type: 'code', lang: '~~~~ js`', code: 'a\n~~~' },
      { type: 'code', lang: '~x', code: '' },
    ],
  },
  { name: 'divider', blocks: [b('divider')], back: [{ type: 'divider' }] },
  {
    name: 'a leading divider with a key line and a divider after it does not turn into front matter',
    blocks: [b('divider'), b('text', { html: 'key: v' }), b('divider')],
    back: [{ type: 'divider' }, text('key: v'), { type: 'divider' }],
  },
  {
    name: 'image, left: src and alt, width lost; an alt with "]" does not read back',
    blocks: [b('image', { src: 'a.png', alt: 'A', width: 40 }), b('image', { src: 'c.png' }), b('image', { src: 'd.png', alt: 'x]y' })],
    back: [
      { type: 'image', src: 'a.png', alt: 'A', align: 'left' },
      { type: 'image', src: 'c.png', align: 'left' },
      text('![x]y](d.png)'),
    ],
  },
  {
    name: 'image, centre or right: everything back, alt text included',
    blocks: [b('image', { src: 'e.png', alt: 'a "b" <&>', align: 'center' }), b('image', { src: 'f.png', align: 'right', width: 40 })],
    back: [
      { type: 'image', src: 'e.png', alt: 'a "b" <&>', width: 70, align: 'center' },
      { type: 'image', src: 'f.png', width: 40, align: 'right' },
    ],
  },
  {
    name: 'columns: count and the first count cells; alt lost; no-src images empty; text sanitised',
    blocks: [
      b('columns', {
        cells: [
          { kind: 'image', src: 'g.png', alt: 'gone', width: 50, align: 'left' },
          { kind: 'text', html: '<p onclick="x">Hi</p>', align: 'right' },
          { kind: 'text', html: 'beyond' },
        ],
      }),
      b('columns', { count: 1, cells: [{ kind: 'image' }] }),
    ],
    back: [
      {
        type: 'columns',
        count: 2,
        cells: [
          { kind: 'image', src: 'g.png', align: 'left', width: 50 },
          { kind: 'text', html: '<p>Hi</p>', align: 'right' },
        ],
      },
      { type: 'columns', count: 1, cells: [emptyCell] },
    ],
  },
  {
    name: 'table: cells trimmed, header set, widths lost, a bar kept in its cell, no rows vanish',
    blocks: [
      b('table', { header: false, rows: [[' a ', 'b|c'], ['1', '2']], colWidths: [50, 50] }),
      b('table', { rows: [] }),
    ],
    back: [{ type: 'table', header: true, rows: [['a', 'b|c'], ['1', '2']], colWidths: null }],
  },
];

async function corePage(openHarness: (entry: string) => Promise<Page>): Promise<Page> {
  return openHarness('core/test/harness.ts');
}

test('round trip: writer then reader gives back the blocks each case expects', async ({ openHarness }) => {
  const page = await corePage(openHarness);
  const back = await page.evaluate((lists) => {
    const core = globalThis.core;
    return lists.map((blocks) =>
      (core.parseMarkdown(core.blocksToMarkdown(blocks)).blocks as Fields[]).map(({ id: _id, ...fields }) => fields),
    );
  }, roundTripCases.map((c) => c.blocks));
  roundTripCases.forEach((c, i) => expect(back[i], c.name).toEqual(c.back));
});

// Pieces of the forms the reader knows, and near misses, combined into lines.
const fragments = [
  '#', '##', '###', '####', '# ', '## ', '- ', '* ', '-', '- [ ] ', '- [x]', '[ ] ', '[x] ', '1. ', '12. ', '> ', '>',
  '> [!tip] ', '[!NOTE]', '[!bug]- ', '|', '| a ', '|---|---|', '|---|', ':--:|', '```', '```py', '---', '***', '___',
  '![a](b)', '![](c d)', ')', ']', '(', '<div style="text-align:center"><img src="i.png" alt="x" style="max-width:40%"></div>',
  '<div style="text-align:left"><img src="j.png"></div>',
  '<div style="display:grid;grid-template-columns:repeat(2,1fr);gap:18px">', '<div style="text-align:right">',
  '<div></div>', '</div>', '<p>', '<b>', '</b>', '<img src=x>', 'title: T', 'key: v', '*', '**', '`', '_',
  '<span style="color:#ABC">', '<span style="color:#12345">', '</span>', '<br>', '<BR/>', '&amp;', '&lt;', '<', '&',
  '"', ' ', '  ', '\t', '\u00a0', 'word', 'Wörter', '😀', '\u0000', '1', 'x',
  // Forms of files from elsewhere: indentation, nesting, other fences and numbering,
  // setext underlines, HTML blocks and escaped table bars.
  '    ', '  - ', '    - ', '   1. ', '1) ', '3. ', '~~~', '````', '~~~~ js', '===', '--', '<!--', '-->', '<details>',
  '</details>', '<pre>', '\\|', '| a \\| b |',
];
const markdownLine = fc.oneof(
  { weight: 2, arbitrary: fc.constantFrom(...fragments) },
  { weight: 3, arbitrary: fc.array(fc.constantFrom(...fragments), { maxLength: 5 }).map((parts) => parts.join('')) },
);
const markdownText = fc
  .tuple(fc.array(markdownLine, { maxLength: 14 }), fc.constantFrom('\n', '\r\n', '\r'))
  .map(([lines, eol]) => lines.join(eol));

interface PropertyOutcome {
  before: string[];
  after: string[];
  excluded: string[];
}

/**
 * Reads `md`, writes the blocks, reads them again. Blocks in one of the documented
 * lossy forms are reported in `excluded` (by reason) instead of being compared:
 *  - a text block whose written Markdown, read alone, is not exactly one text block
 *    (it is empty, holds an empty line, or has a line the reader takes as another block);
 *  - a text holding an HTML comment or raw-text element that it does not close (it runs
 *    on through the blocks after it);
 *  - a quote whose first written line is a "[!kind]" marker;
 *  - a list with an empty item or with a line inside an item that begins with a list
 *    marker (only a "<br>" typed as characters makes one), or a bulleted list
 *    with an item that begins with a task box followed by a space (or, for the first
 *    item, by the end of the item: "- [ ]" reads as an empty todo);
 *  - a left-aligned image whose alt holds "]";
 *  - a columns text cell whose html has a line that is "</div>" once trimmed (it ends the
 *    cell early when read back: the writer puts cell html into the grid unchanged).
 */
function readWriteRead(md: string): PropertyOutcome {
  const core = globalThis.core;
  const first: any[] = core.parseMarkdown(md).blocks;
  // Lists (nested lists included) and code are compared as the writer writes them:
  // rich text comes back in the documented normal form (colours, trimmed ends).
  const shapes = (blocks: any[]) =>
    blocks.map((block) => {
      if (block.type === 'list' || block.type === 'code') return `${block.type}: ${core.blocksToMarkdown([block])}`;
      return String(block.type);
    });
  const excluded: string[] = [];
  for (const block of first) {
    if (block.type === 'text') {
      const back = core.parseMarkdown(core.blocksToMarkdown([block])).blocks;
      if (back.length !== 1 || back[0].type !== 'text') excluded.push('text read as other blocks');
      // An HTML comment (or raw-text element) opened and not closed in the text runs on
      // through the blocks after it, as in every Markdown reader.
      const lines = core.richTextToMarkdown(block.html).split('\n');
      const unclosed = lines.some((line: string, i: number) => {
        const opened = ([[/^<(?:script|pre|style|textarea)(?:\s|>|$)/i, /<\/(?:script|pre|style|textarea)>/i], [/^<!--/, /-->/], [/^<\?/, /\?>/], [/^<!\[CDATA\[/, /\]\]>/], [/^<![a-zA-Z]/, />/]] as const).find(([open]) => open.test(line.trim()));
        return opened !== undefined && !opened[1].test([line.trim().slice(2), ...lines.slice(i + 1)].join('\n'));
      });
      if (unclosed) excluded.push('text with an unclosed HTML comment');
    } else if (block.type === 'quote') {
      const firstLine = core.richTextToMarkdown(block.html).split('\n')[0];
      if (/^\[!([\w-]+)\][+-]?\s*(.*)$/.test(firstLine)) excluded.push('quote with a kind marker');
    } else if (block.type === 'list') {
      const items: string[] = block.items.map((item: string) => core.richTextToMarkdown(item));
      if (items.some((item) => item === '')) excluded.push('list item empty');
      // A "<br>" typed as characters makes a line break in an item: a line after it that
      // begins with a list marker reads back as a nested list.
      if (items.some((item) => item.split('\n').slice(1).some((line) => /^ {0,3}(?:[-*] |\d+[.)] )/.test(line))))
        excluded.push('list item line that reads as a marker');
      // An item's first line counts: "- [x]" then a wrapped line is a todo line. The writer
      // trims line ends, so "[x]" and a tab or no-break space before a line break is one too.
      if (!block.ordered && items.some((item, i) => (i === 0 ? /^\[[ xX]\]( |$)/ : /^\[[ xX]\] /).test(i === 0 ? item.split('\n')[0].trimEnd() : item.split('\n')[0])))
        excluded.push('list item with a task box');
    } else if (block.type === 'image') {
      if (block.align === 'left' && String(block.alt ?? '').includes(']')) excluded.push('left image alt with "]"');
    } else if (block.type === 'columns') {
      const closesEarly = (cell: any) =>
        cell.kind === 'text' && String(cell.html).split('\n').some((line: string) => line.trim() === '</div>');
      if (block.cells.slice(0, block.count).some(closesEarly)) excluded.push('grid cell html with a "</div>" line');
    }
  }
  const after = core.parseMarkdown(core.blocksToMarkdown(first)).blocks;
  return { before: shapes(first), after: shapes(after), excluded };
}

test('property: reading what the writer wrote gives the same block types, list items and code, in order', async ({ openHarness }) => {
  // 1,500 reads, writes and reads: a generous limit for a loaded machine.
  test.setTimeout(300_000);
  const page = await corePage(openHarness);
  const exclusions = new Map<string, number>();
  let compared = 0;
  await fc.assert(
    fc.asyncProperty(markdownText, async (md) => {
      const outcome = await page.evaluate(readWriteRead, md);
      for (const reason of outcome.excluded) exclusions.set(reason, (exclusions.get(reason) ?? 0) + 1);
      if (outcome.excluded.length > 0) return;
      compared++;
      expect(outcome.after).toEqual(outcome.before);
    }),
    { numRuns: 1500 },
  );
  // The exclusions must leave most inputs to compare, or the property proves little.
  expect(compared).toBeGreaterThan(750);
});

// Block-like records with fields of every JSON type, junk entries among them.
const fieldValue = fc.oneof(fc.jsonValue({ maxDepth: 2 }), fc.constant(undefined), fc.constantFrom('left', 'center', 'image', '#abcdef'));
const blockLike = fc.oneof(
  fc.record(
    {
      id: fc.string(),
      type: fc.constantFrom('heading', 'text', 'callout', 'quote', 'list', 'todo', 'table', 'image', 'columns', 'code', 'divider', 'x', '__proto__'),
      level: fieldValue, text: fieldValue, html: fieldValue, color: fieldValue, variant: fieldValue, align: fieldValue,
      items: fc.oneof(fc.array(fieldValue), fieldValue), ordered: fieldValue, rows: fc.oneof(fc.array(fc.array(fieldValue)), fieldValue),
      colWidths: fieldValue, src: fieldValue, alt: fieldValue, width: fieldValue, count: fieldValue,
      cells: fc.oneof(fc.array(fc.oneof(fc.record({ kind: fieldValue, html: fieldValue, src: fieldValue, align: fieldValue, width: fieldValue }), fieldValue)), fieldValue),
      lang: fieldValue, code: fieldValue,
    },
    { requiredKeys: ['type'] },
  ),
  fieldValue,
);

test('property: no input makes the reader or the writer throw', async ({ openHarness }) => {
  test.setTimeout(300_000);
  const page = await corePage(openHarness);
  await fc.assert(
    fc.asyncProperty(fc.oneof(fc.string({ unit: 'binary', maxLength: 200 }), markdownText), fc.array(blockLike, { maxLength: 6 }), async (md, blocks) => {
      const result = await page.evaluate(
        ([md, blocks]: [string, unknown]) => {
          const core = globalThis.core;
          const read = core.parseMarkdown(md);
          return { read: core.blocksToMarkdown(read.blocks) as string, written: core.blocksToMarkdown(blocks) as string };
        },
        [md, blocks as unknown] as [string, unknown],
      );
      expect(result.read.endsWith('\n')).toBe(true);
      expect(result.written.endsWith('\n')).toBe(true);
    }),
    { numRuns: 400 },
  );
});
