// Markdown forms from real files, each read, written and read again in Chromium, and
// compared with the reference GFM reader's view of the text before and after.
import { test, expect } from '../../tests/support/fixtures';
import type { Page } from '@playwright/test';
import { referenceBlocks } from './reference-reader';

type Fields = Record<string, unknown>;

interface FormCase {
  name: string;
  /** The file's lines. */
  md: string[];
  blocks: Fields[];
  /** What the writer gives back, when it is not the file itself. */
  written?: string[];
}

const text = (html: string): Fields => ({ type: 'text', html });
const heading = (level: number, body: string): Fields => ({ type: 'heading', level, text: body });
const code = (lang: string, body: string): Fields => ({ type: 'code', lang, code: body });
const bullets = (...items: string[]): Fields => ({ type: 'list', ordered: false, items });
const numbers = (...items: string[]): Fields => ({ type: 'list', ordered: true, items });

const formCases: FormCase[] = [
  {
    name: 'setext headings of both levels; a lone divider after a blank line stays one',
    md: ['Project', '=======', '', 'Install', '-------', '', 'Text.', '', '---'],
    blocks: [heading(1, 'Project'), heading(2, 'Install'), text('Text.'), { type: 'divider' }],
    written: ['# Project', '', '## Install', '', 'Text.', '', '---'],
  },
  {
    name: 'a setext heading over two lines',
    md: ['A long title', 'on two lines', '==='],
    blocks: [heading(1, 'A long title on two lines')],
    written: ['# A long title on two lines'],
  },
  {
    name: 'indented code with a "#" comment and an inner blank line; trailing blanks left out',
    md: ['Run:', '', '    # install', '    npm install', '', '      npm test', '', '', 'Done.'],
    blocks: [text('Run:'), code('', '# install\nnpm install\n\n  npm test'), text('Done.')],
    written: ['Run:', '', '```', '# install', 'npm install', '', '  npm test', '```', '', 'Done.'],
  },
  {
    name: 'tab-indented code; an indented line under a paragraph continues it',
    md: ['\tint x = 1;', '', 'para', '    still para'],
    blocks: [code('', 'int x = 1;'), text('para<br>still para')],
    written: ['```', 'int x = 1;', '```', '', 'para', 'still para'],
  },
  {
    name: 'a tilde fence',
    md: ['~~~python', 'print("```")', '~~~'],
    blocks: [code('python', 'print("```")')],
    written: ['````python', 'print("```")', '````'],
  },
  {
    name: 'a long backtick fence holding a shorter one; the writer keeps the longer fence',
    md: ['````md', '```js', 'x', '```', '````'],
    blocks: [code('md', '```js\nx\n```')],
  },
  {
    name: 'a wrapped item and a lazy line stay in their items',
    md: ['- first item that', '  wraps onto a second line', '- lazy item', 'continues here', '- last'],
    blocks: [bullets('first item that<br>wraps onto a second line', 'lazy item<br>continues here', 'last')],
    written: ['- first item that', '  wraps onto a second line', '- lazy item', '  continues here', '- last'],
  },
  {
    name: 'nested bullets go into the parent item and come back as indented items',
    md: ['- a', '  - b', '    - c', '  - d', '- e'],
    blocks: [bullets('a<ul><li>b<ul><li>c</li></ul></li><li>d</li></ul>', 'e')],
  },
  {
    name: 'a numbered list under a bullet, and bullets under a numbered item',
    md: ['- setup', '  1. one', '  2. two', '', '1. Install', '   - npm', '   - or yarn', '2. Run'],
    blocks: [bullets('setup<ol><li>one</li><li>two</li></ol>'), numbers('Install<ul><li>npm</li><li>or yarn</li></ul>', 'Run')],
  },
  {
    name: 'text after a nested list stays in its item',
    md: ['- a', '  - b', '', '  after'],
    blocks: [bullets('a<ul><li>b</li></ul>after')],
  },
  {
    name: 'a loose list stays one list and is written tight',
    md: ['- a', '', '- b', '', '- c'],
    blocks: [bullets('a', 'b', 'c')],
    written: ['- a', '- b', '- c'],
  },
  {
    name: 'an item of two paragraphs',
    md: ['1. Step one.', '', '   More about step one.', '2. Step two.'],
    blocks: [numbers('Step one.<br><br>More about step one.', 'Step two.')],
  },
  {
    name: 'fenced code inside an item stays its text, markers inside it too',
    md: ['1. Install:', '', '   ```sh', '   - not a list', '   ```', '2. Done'],
    blocks: [numbers('Install:<br><br>```sh<br>- not a list<br>```', 'Done')],
  },
  {
    name: '"1)" numbering and a first number other than 1',
    md: ['1) a', '2) b', '', 'x', '', '3. c', '4. d'],
    blocks: [numbers('a', 'b'), text('x'), { ...numbers('c', 'd'), start: 3 }],
    written: ['1. a', '2. b', '', 'x', '', '3. c', '4. d'],
  },
  {
    name: 'two lists in a row stay two: the second takes the other bullet or delimiter',
    md: ['- a', '', '* b', '', '1. c', '', '1) d'],
    blocks: [bullets('a'), bullets('b'), numbers('c'), numbers('d')],
  },
  {
    name: 'a todo item with a wrapped line',
    md: ['- [ ] buy', '  milk', '- [x] done'],
    blocks: [{ type: 'todo', items: [{ text: 'buy milk', done: false }, { text: 'done', done: true }] }],
    written: ['- [ ] buy milk', '- [x] done'],
  },
  {
    name: 'a table cell holding an escaped bar',
    md: ['| Operator | Meaning |', '|---|---|', '| `a \\| b` | or |'],
    blocks: [{ type: 'table', header: true, rows: [['Operator', 'Meaning'], ['`a | b`', 'or']], colWidths: null }],
  },
  {
    name: 'a comment line that closes itself ("<!-->") ends there: the heading after it stays a heading',
    md: ['a', '<!-->', '', '# Next'],
    blocks: [text('a<br>&lt;!--&gt;'), heading(1, 'Next')],
  },
  {
    name: 'headings of levels 4 to 6 and HTML lines stay literal text',
    md: ['#### Deep', '', '<details>', '<summary>More</summary>', '</details>'],
    blocks: [text('#### Deep'), text('&lt;details&gt;<br>&lt;summary&gt;More&lt;/summary&gt;<br>&lt;/details&gt;')],
  },
];

async function corePage(openHarness: (entry: string) => Promise<Page>): Promise<Page> {
  return openHarness('core/test/harness.ts');
}

test('forms from real files: read, written, read again, and the same for the reference reader', async ({ openHarness }) => {
  // Two runs of the reference reader per case: a generous limit for a loaded machine.
  test.setTimeout(180_000);
  const page = await corePage(openHarness);
  const results = await page.evaluate((texts) => {
    const core = globalThis.core;
    const strip = (blocks: Fields[]) => blocks.map(({ id: _id, ...fields }) => fields);
    return texts.map((md) => {
      const blocks = core.parseMarkdown(md).blocks;
      const written: string = core.blocksToMarkdown(blocks);
      return { blocks: strip(blocks), written, again: strip(core.parseMarkdown(written).blocks) };
    });
  }, formCases.map((c) => c.md.join('\n')));
  formCases.forEach((c, i) => {
    const { blocks, written, again } = results[i];
    expect(blocks, `${c.name}: read`).toEqual(c.blocks);
    expect(written, `${c.name}: written`).toBe(`${(c.written ?? c.md).join('\n')}\n`);
    expect(again, `${c.name}: read again`).toEqual(c.blocks);
    expect(referenceBlocks(written), `${c.name}: reference reader`).toEqual(referenceBlocks(c.md.join('\n')));
  });
});

interface WriterCase {
  name: string;
  blocks: Fields[];
  written: string[];
  back: Fields[];
  /** The reference reader's tree of the written text. */
  reference?: string[];
}

const writerCases: WriterCase[] = [
  {
    name: 'a bar in a table cell is escaped; the table stays a table of two columns',
    blocks: [{ type: 'table', rows: [['a|b', 'c'], ['1', '2|']] }],
    written: ['| a\\|b | c |', '|---|---|', '| 1 | 2\\| |'],
    back: [{ type: 'table', header: true, rows: [['a|b', 'c'], ['1', '2|']], colWidths: null }],
    reference: [
      'document', '  table', '    table_header', '      table_cell', '      table_cell',
      '    table_row', '      table_cell', '      table_cell',
    ],
  },
  {
    name: 'alt text of an aligned image is escaped once and read back once',
    blocks: [{ type: 'image', src: 'p.png', alt: 'A&lt;B & "C"', align: 'center' }],
    written: ['<div style="text-align:center"><img src="p.png" alt="A&amp;lt;B &amp; &quot;C&quot;" style="max-width:70%"></div>'],
    back: [{ type: 'image', src: 'p.png', alt: 'A&lt;B & "C"', width: 70, align: 'center' }],
  },
  {
    name: 'keyword colours are written as six hex digits; currentcolor writes no span',
    blocks: [{ type: 'text', html: '<span style="color:rebeccapurple">a</span> <span style="color:RED">b</span> <span style="color:currentcolor">c</span>' }],
    written: ['<span style="color:#663399">a</span> <span style="color:#ff0000">b</span> c'],
    back: [text('<span style="color:#663399">a</span> <span style="color:#ff0000">b</span> c')],
  },
  {
    name: 'nested lists in an item written under it, with its line breaks indented',
    blocks: [{ type: 'list', ordered: true, start: 9, items: ['a<br>b<ol><li>c</li><li>d<br>e</li></ol>', 'f'] }],
    written: ['9. a', '   b', '   1. c', '   2. d', '      e', '10. f'],
    back: [{ type: 'list', ordered: true, items: ['a<br>b<ol><li>c</li><li>d<br>e</li></ol>', 'f'], start: 9 }],
  },
  {
    name: 'code holding longer backtick runs gets a fence longer than all of them',
    blocks: [{ type: 'code', lang: 'md', code: '`````\n```' }],
    written: ['``````md', '`````', '```', '``````'],
    back: [code('md', '`````\n```')],
  },
  {
    name: 'a language holding a backtick takes a tilde fence, longer than the tilde runs in the code',
    blocks: [code('``x', 'a\n~~~')],
    written: ['~~~~``x', 'a', '~~~', '~~~~'],
    back: [code('``x', 'a\n~~~')],
    reference: ['document', '  code_block'],
  },
  {
    name: 'three lists of one kind in a row alternate their bullets; a task box item needs none',
    blocks: [bullets('a'), bullets('b'), bullets('c'), bullets('[ ] d')],
    written: ['- a', '', '* b', '', '- c', '', '- [ ] d'],
    back: [bullets('a'), bullets('b'), bullets('c'), { type: 'todo', items: [{ text: 'd', done: false }] }],
  },
  {
    name: 'a list before a todo keeps its "-", but takes "*" before a todo whose first box is bare, which a "-" list would take in',
    blocks: [bullets('a'), { type: 'todo', items: [{ text: 'b', done: false }] }, bullets('#'), { type: 'todo', items: [{ text: '', done: true }] }],
    written: ['- a', '', '- [ ] b', '', '* #', '', '- [x] '],
    back: [bullets('a'), { type: 'todo', items: [{ text: 'b', done: false }] }, bullets('#'), { type: 'todo', items: [{ text: '', done: true }] }],
  },
];

test('writer faults mended: what is written reads back as it was', async ({ openHarness }) => {
  test.setTimeout(180_000);
  const page = await corePage(openHarness);
  const results = await page.evaluate((lists) => {
    const core = globalThis.core;
    return lists.map((blocks) => {
      const written: string = core.blocksToMarkdown(blocks);
      const back = core.parseMarkdown(written).blocks.map(({ id: _id, ...fields }: Fields) => fields);
      return { written, back, again: core.blocksToMarkdown(back) as string };
    });
  }, writerCases.map((c) => c.blocks));
  writerCases.forEach((c, i) => {
    const { written, back, again } = results[i];
    expect(written, `${c.name}: written`).toBe(`${c.written.join('\n')}\n`);
    expect(back, `${c.name}: read back`).toEqual(c.back);
    expect(again, `${c.name}: written again`).toBe(written);
    if (c.reference) expect(referenceBlocks(written), `${c.name}: reference reader`).toEqual(c.reference);
  });
});

const frontMatter = ['---', 'title: "Guide"', 'tags: [a, b]', 'date: 2024-01-02', '---'];

test('front matter is kept verbatim and written back, its title line following the title', async ({ openHarness }) => {
  const page = await corePage(openHarness);
  const md = [...frontMatter, '', '# Start', ''].join('\n');
  const result = await page.evaluate((md) => {
    const core = globalThis.core;
    const read = core.parseMarkdown(md);
    const doc = { title: read.title!, blocks: read.blocks, frontMatter: read.frontMatter };
    const retitled = (title: string) => core.documentToMarkdown({ ...doc, title });
    const stored = core.parseStoredDocument(core.serializeStoredDocument(doc));
    const project = core.readProjectFile(core.writeProjectFile(doc));
    return {
      title: read.title,
      frontMatter: read.frontMatter,
      same: core.documentToMarkdown(doc),
      titles: ['New: guide', 'plain', 'say "hi"', "it's \"x\"", ' padded'].map(retitled),
      stored: stored!.frontMatter,
      project: project!.frontMatter,
      without: core.documentToMarkdown({ title: 't', blocks: read.blocks }),
      junk: core.documentToMarkdown({ title: 't', blocks: read.blocks, frontMatter: 'not: front matter' }),
      readBack: ['New: guide', 'plain', 'say "hi"', ' padded'].map((title) => core.parseMarkdown(retitled(title)).title),
    };
  }, md);
  expect(result.title).toBe('Guide');
  expect(result.frontMatter).toBe(frontMatter.join('\n'));
  expect(result.same).toBe(md);
  const titleLines = result.titles.map((written: string) => written.split('\n')[1]);
  expect(titleLines).toEqual(['title: "New: guide"', 'title: plain', "title: 'say \"hi\"'", 'title: "it\'s "x""', 'title: " padded"']);
  for (const written of result.titles) expect(written.split('\n').slice(2).join('\n')).toBe(md.split('\n').slice(2).join('\n'));
  expect(result.readBack).toEqual(['New: guide', 'plain', 'say "hi"', ' padded']);
  expect(result.stored).toBe(frontMatter.join('\n'));
  expect(result.project).toBe(frontMatter.join('\n'));
  expect(result.without).toBe('# Start\n');
  expect(result.junk).toBe('# Start\n');
});
