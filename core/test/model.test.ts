// The model's pure rules, the escapers, inline Markdown and the two JSON forms. Runs in Node.
import { expect, test } from '@playwright/test';
import fc from 'fast-check';
import {
  calloutColor,
  escapeAttribute,
  escapeHtml,
  inlineMarkdownToHtml,
  newImportedBlockId,
  nextIdCounter,
  readProjectFile,
  parseStoredDocument,
  writeProjectFile,
  serializeStoredDocument,
  type Block,
} from '../index';
import { limitNesting } from '../nesting-limit';

test('calloutColor: own colour, then variant, then amber', () => {
  const cases: [Partial<Block> | null, string][] = [
    [{ color: '#123456', variant: 'good' }, '#123456'],
    [{ variant: 'good' }, '#7ee787'],
    [{ variant: 'warn' }, '#f78166'],
    [{ variant: 'note' }, '#f59e0b'],
    [{ variant: 'mystery' }, '#f59e0b'],
    [{ variant: 'constructor' }, '#f59e0b'],
    [{ color: '', variant: '' }, '#f59e0b'],
    [{ color: '' }, '#f59e0b'],
    [{ color: null as unknown as string, variant: 'good' }, '#7ee787'],
    [{}, '#f59e0b'],
    [null, '#f59e0b'],
  ];
  for (const [block, color] of cases) expect(calloutColor(block), JSON.stringify(block)).toBe(color);
});

test('nextIdCounter: largest number after the first "b", plus one', () => {
  const ids = (...list: unknown[]) => list.map((id) => ({ id, type: 'text' }));
  const cases: [unknown, number][] = [
    [ids('b7', 'b12', 'm1abcd'), 13],
    [ids('m1abcd', 'm2x9k0'), 1],
    [[], 1],
    [ids('b'), 1],
    [ids('ab3'), 1],
    [ids('xb3'), 1],
    [ids('3b'), 4],
    [ids('3'), 4],
    [ids(41), 42],
    [ids('bb5'), 1],
    [ids('b1.5', 'b-2', 'b 3', 'b3x'), 1],
    [ids('b007'), 8],
    [ids(undefined, null, {}), 1],
    [ids('b' + '9'.repeat(30)), 1],
    [[null, 5, 'b9'], 1],
    [null, 1],
  ];
  for (const [blocks, counter] of cases) expect(nextIdCounter(blocks as unknown[]), JSON.stringify(blocks)).toBe(counter);
});

test('newImportedBlockId: m, base-36 counter, four random characters, never repeated', () => {
  const first = newImportedBlockId();
  expect(first).toMatch(/^m[0-9a-z]+[0-9a-z]{4}$/);
  const counter = parseInt(first.slice(1, -4), 36);
  const seen = new Set([first]);
  for (let i = 1; i <= 40; i++) {
    const id = newImportedBlockId();
    expect(id.slice(1, -4)).toBe((counter + i).toString(36));
    expect(id.slice(-4)).toMatch(/^[0-9a-z]{4}$/);
    seen.add(id);
  }
  expect(seen.size).toBe(41);
});

test('escapers', () => {
  expect(escapeHtml('a<b & "c"')).toBe('a&lt;b &amp; "c"');
  expect(escapeAttribute('a<b & "c"')).toBe('a&lt;b &amp; &quot;c&quot;');
  expect(escapeHtml("x>'y'&amp;")).toBe("x&gt;'y'&amp;amp;");
  for (const unset of [undefined, null, false, 0, '']) {
    expect(escapeHtml(unset)).toBe('');
    expect(escapeAttribute(unset)).toBe('');
  }
});

const NUL = '\u0000';
const inlineCases: [string, string][] = [
  ['a **b** *c* ***d***', 'a <b>b</b> <i>c</i> <b><i>d</i></b>'],
  ['`e*f*`', '<code>e*f*</code>'],
  ['x < y & <span style="color: #ABCDEF;">z</span><BR/>', 'x &lt; y &amp; <span style="color:#abcdef">z</span><br>'],
  ['`<span style="color:#f00">a</span><br>`', '<code><span style="color:#f00">a</span><br></code>'],
  ['2*3*4', '2<i>3</i>4'],
  ['**', '**'],
  ['* item *', '<i> item </i>'],
  ['', ''],
  ['plain _under_ [link](x) ~~s~~ \\*', 'plain _under_ [link](x) ~~s~~ \\*'],
  ['&amp; &lt;', '&amp;amp; &amp;lt;'],
  ['<span style="color:#12">x</span>', '&lt;span style="color:#12"&gt;x</span>'],
  ['<span style="color:#123456789">x', '&lt;span style="color:#123456789"&gt;x'],
  ['<span style="color:red">x</span>', '&lt;span style="color:red"&gt;x</span>'],
  ['<SPAN style="color:#abc">x', '&lt;SPAN style="color:#abc"&gt;x'],
  ['<span style="color:  #AbC  ;  ">x', '<span style="color:#abc">x'],
  ['<br >a<br  / >b<br/ >', '<br>a&lt;br  / &gt;b&lt;br/ &gt;'],
  ['a<br>b<bR >c', 'a<br>b<br>c'],
  ['``', '``'],
  ['`a` `b`', '<code>a</code> <code>b</code>'],
  ['***a** b*', '<i><b>a</b> b</i>'],
  ['*a **b** c*', '<i>a <b>b</b> c</i>'],
  // Italic inside bold breaks the bold rule.
  ['**a *b* c**', '*<i>a </i>b<i> c</i>*'],
  // U+0000 in the input is replaced by U+FFFD and never read as a placeholder.
  [`a${NUL}0${NUL}b`, 'a\ufffd0\ufffdb'],
  [`<br>${NUL}0${NUL}`, '<br>\ufffd0\ufffd'],
  [`\`${NUL}1${NUL}\``, '<code>\ufffd1\ufffd</code>'],
];

test('inlineMarkdownToHtml as data', () => {
  for (const [line, html] of inlineCases) expect(inlineMarkdownToHtml(line), JSON.stringify(line)).toBe(html);
  for (const unset of [undefined, null, false, 0]) expect(inlineMarkdownToHtml(unset)).toBe('');
});

test('inlineMarkdownToHtml: never throws, never leaves U+0000, escapes every stray "<"', () => {
  const pieces = fc.constantFrom('*', '**', '***', '`', '<br>', '<BR/>', '</span>', '<span style="color:#A1b">', '<', '&', NUL, '0', '1', 'a', ' ');
  fc.assert(
    fc.property(fc.array(fc.oneof(pieces, fc.string()), { maxLength: 30 }), (parts) => {
      const html = inlineMarkdownToHtml(parts.join(''));
      expect(html).not.toContain(NUL);
      // Every "<" starts one of the tags this conversion makes.
      expect(html.replace(/<\/?(?:b|i|code|span)>|<br>|<span style="color:#[0-9a-f]{3,8}">/g, '')).not.toContain('<');
    }),
    { numRuns: 500 },
  );
});

test('inlineMarkdownToHtml: pathological lines finish (linear time)', () => {
  const cases = [
    'a'.repeat(1_000_000),
    '*'.repeat(100_000),
    '*a'.repeat(100_000),
    '`'.repeat(100_000),
    '`' + 'x'.repeat(1_000_000),
    '<span style="color:#abc' + ' '.repeat(200_000) + 'x',
    '<br' + ' '.repeat(200_000),
    '***a'.repeat(50_000),
    '<b>'.repeat(50_000),
  ];
  for (const line of cases) expect(typeof inlineMarkdownToHtml(line)).toBe('string');
});

const sampleBlocks = (): Block[] => [
  { id: 'b1', type: 'heading', level: 1, text: 'Tïtle "q" \\ 😀', color: '#16a34a', extra: { nested: [1, 2.5, null, true] } },
  { id: 'm1abcd', type: 'table', header: true, rows: [['a', 'b'], ['1', '2']], colWidths: null },
  { id: 'b2', type: 'columns', count: 2, cells: [null, { kind: 'image', src: 'data:image/png;base64,AA==', width: 50 }], custom: [] },
  { type: 'image', src: 'x.png', width: 1e-7, id: 'b3', empty: {} },
];

test('project file: exact layout and a member-for-member round trip', () => {
  const doc = { title: 'Doc', blocks: sampleBlocks() };
  const text = writeProjectFile(doc);
  expect(text.startsWith('{\n  "app": "quillory",\n  "version": 1,\n  "title": "Doc",\n  "blocks": [\n    {\n      "id": "b1",')).toBe(true);
  expect(text.endsWith('\n}')).toBe(true);
  expect(text).toContain('"colWidths": null');
  expect(text).toContain('"custom": []');
  expect(text).toContain('"empty": {}');
  expect(text).toContain('"width": 1e-7');
  expect(text).toContain('😀');
  // Members keep the order in which the block acquired them.
  expect(text.indexOf('"type": "image"')).toBeLessThan(text.indexOf('"id": "b3"'));
  expect(readProjectFile(text, 'name')).toEqual(doc);
  expect(JSON.stringify(readProjectFile(text, 'name')!.blocks)).toBe(JSON.stringify(doc.blocks));
  expect(writeProjectFile({ title: '', blocks: [] })).toBe('{\n  "app": "quillory",\n  "version": 1,\n  "title": "",\n  "blocks": []\n}');
});

test('project file loader: what is accepted and which title wins', () => {
  const divider = [{ id: 'b1', type: 'divider' }];
  const cases: [unknown, unknown, { title: string; blocks: unknown[] } | null][] = [
    ['{"blocks":[]}', 'name', { title: 'name', blocks: [] }],
    ['{"title":"T","blocks":[{"id":"b1","type":"divider"}]}', 'name', { title: 'T', blocks: divider }],
    ['{"title":"","blocks":[]}', 'name', { title: 'name', blocks: [] }],
    ['{"title":"","blocks":[]}', '', { title: 'Untitled document', blocks: [] }],
    ['{"title":5,"blocks":[]}', undefined, { title: 'Untitled document', blocks: [] }],
    ['  {"app":"other","version":9,"blocks":[]}  ', 'n', { title: 'n', blocks: [] }],
    ['{"blocks":[null,7,"x",[],{"type":"divider"}]}', 'n', { title: 'n', blocks: [{ type: 'divider' }] }],
    ['{"title":"T"}', 'n', null],
    ['{"blocks":"x"}', 'n', null],
    ['{"blocks":3}', 'n', null],
    ['{"blocks":null}', 'n', null],
    ['[{"blocks":[]}]', 'n', null],
    ['"text"', 'n', null],
    ['null', 'n', null],
    ['{"blocks":[]', 'n', null],
    ['# Markdown', 'n', null],
    ['', 'n', null],
    [undefined, 'n', null],
    [42, 'n', null],
  ];
  for (const [text, fallback, doc] of cases) expect(readProjectFile(text, fallback), String(text)).toEqual(doc);
});

test('stored document: compact form, accepted only with blocks', () => {
  const doc = { title: '', blocks: sampleBlocks() };
  const text = serializeStoredDocument(doc);
  expect(text.startsWith('{"title":"","blocks":[{"id":"b1","type":"heading"')).toBe(true);
  expect(text).not.toMatch(/\n/);
  expect(parseStoredDocument(text)).toEqual({ title: 'Untitled document', blocks: doc.blocks });
  const cases: [unknown, { title: string; blocks: unknown[] } | null][] = [
    ['{"title":"T","blocks":[{"id":"b1","type":"divider"}]}', { title: 'T', blocks: [{ id: 'b1', type: 'divider' }] }],
    ['{"title":"","blocks":[{"type":"divider"}]}', { title: 'Untitled document', blocks: [{ type: 'divider' }] }],
    ['{"title":"T","blocks":[]}', null],
    ['{"title":"T","blocks":[null]}', null],
    ['{"title":"T"}', null],
    ['[1]', null],
    ['not json', null],
    [null, null],
  ];
  for (const [stored, expected] of cases) expect(parseStoredDocument(stored), String(stored)).toEqual(expected);
});

test('writers never throw, even on documents JSON cannot hold', () => {
  const cyclic: Block = { id: 'b1', type: 'text' };
  cyclic.self = cyclic;
  const shared = { a: 1 };
  const doc = { title: 'T', blocks: [cyclic, { id: 'b2', type: 'text', big: 10n, one: shared, two: shared }] };
  const project = readProjectFile(writeProjectFile(doc), 'n')!;
  expect(project.blocks[0]).toEqual({ id: 'b1', type: 'text', self: null });
  expect(project.blocks[1]).toEqual({ id: 'b2', type: 'text', big: '10', one: { a: 1 }, two: { a: 1 } });
  expect(parseStoredDocument(serializeStoredDocument(doc))!.blocks).toEqual(project.blocks);
  expect(serializeStoredDocument(null as unknown as { title: string; blocks: Block[] })).toBe('{"title":"","blocks":[]}');
});

test('properties: the DOM-free functions never throw on any input', () => {
  fc.assert(
    fc.property(fc.anything({ withBoxedValues: true, withNullPrototype: true, withSparseArray: true }), (value) => {
      expect(typeof escapeHtml(value)).toBe('string');
      expect(typeof escapeAttribute(value)).toBe('string');
      expect(typeof inlineMarkdownToHtml(value)).toBe('string');
      expect(typeof calloutColor(value as Block)).toBe('string');
      expect(nextIdCounter(value as unknown[])).toBeGreaterThanOrEqual(1);
      expect(nextIdCounter([value, { id: 'b3' }])).toBeGreaterThanOrEqual(4);
      readProjectFile(value, value);
      parseStoredDocument(value);
      const doc = { title: value, blocks: [value] } as unknown as { title: string; blocks: Block[] };
      expect(typeof writeProjectFile(doc)).toBe('string');
      expect(typeof serializeStoredDocument(doc)).toBe('string');
    }),
    { numRuns: 500 },
  );
});

test('properties: project file and stored document give back every block member for member', () => {
  // JSON has no negative zero: -0 is written as 0, as every JSON writer does.
  const memberValue = fc.jsonValue({ maxDepth: 3 }).map((value) => JSON.parse(JSON.stringify(value)) as unknown);
  const block = fc
    .tuple(fc.string(), fc.string(), fc.dictionary(fc.string().filter((key) => key !== 'id' && key !== 'type'), memberValue))
    .map(([id, type, rest]) => ({ id, type, ...rest }) as Block);
  fc.assert(
    fc.property(fc.string(), fc.array(block, { minLength: 1, maxLength: 5 }), (title, blocks) => {
      const project = readProjectFile(writeProjectFile({ title, blocks }), 'name')!;
      expect(project.blocks).toStrictEqual(blocks);
      expect(project.title).toBe(title === '' ? 'name' : title);
      expect(JSON.stringify(project.blocks)).toBe(JSON.stringify(blocks));
      const stored = parseStoredDocument(serializeStoredDocument({ title, blocks }))!;
      expect(stored.blocks).toStrictEqual(blocks);
      expect(stored.title).toBe(title === '' ? 'Untitled document' : title);
    }),
    { numRuns: 300 },
  );
});

test('limitNesting: only start tags deeper than 512, and their end tags, are left out', () => {
  const deep = (open: string, close: string, depth: number, inner = 'x') => open.repeat(depth) + inner + close.repeat(depth);
  const cases: [string, string][] = [
    ['<b>x</b>'.repeat(1000), '<b>x</b>'.repeat(1000)],
    ['<p>x<li>y<br>'.repeat(1000), '<p>x<li>y<br>'.repeat(1000)],
    [deep('<b>', '</b>', 600), deep('<b>', '</b>', 512)],
    [deep('<span title="a>b">', '</span>', 600), deep('<span title="a>b">', '</span>', 512)],
    [deep("<i class='<x>'>", '</I>', 513), deep("<i class='<x>'>", '</I>', 512)],
    ['<!--' + '<b>'.repeat(600) + '-->', '<!--' + '<b>'.repeat(600) + '-->'],
    ['<div>'.repeat(600) + '</x>'.repeat(10) + 'y', '<div>'.repeat(512) + '</x>'.repeat(10) + 'y'],
    ['<b>'.repeat(600) + '<i', '<b>'.repeat(512) + '<i'],
  ];
  for (const [html, limited] of cases) expect(limitNesting(html), html.slice(0, 40)).toBe(limited);
});
