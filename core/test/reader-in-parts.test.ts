// A Markdown text read a part at a time gives what one read gives, wherever the pieces
// and the pauses fall: lines are split in pieces (here as small as one character, so
// CR LF pairs, blank lines and fences are cut everywhere) and every slice has no time.
import { expect, test } from '@playwright/test';
import { parseMarkdown, readMarkdownInParts } from '../index';
import type { Block } from '../model';

const withoutIds = (blocks: Block[]): Record<string, unknown>[] => blocks.map(({ id: _id, ...fields }) => fields);

const texts: { name: string; text: string }[] = [
  { name: 'empty text', text: '' },
  { name: 'blank lines only', text: '\n\n  \n' },
  {
    name: 'front matter, headings, lists, todo, table, quote, code',
    text: [
      '---', 'title: "Survey"', 'author: x', '---', '# Head', 'para *a*', 'still para', '', '- a', '* b', '- [ ] t', '- [x] u',
      '1. one', '2. two', '', '| a | b |', '|---|---|', '| 1 | 2 |', '> [!TIP]- Title', '> body', '', '```py', 'code', '', '  indented', '```',
      'Setext', '===', 'after', '---', '***',
    ].join('\n'),
  },
  { name: 'CR LF and lone CR line ends', text: '# A\r\n\r\npara\rnext\r\n- a\r- b\r\n\r\n```\r\nx\r\n\r\n```\r\n' },
  { name: 'an unterminated fence runs to the end', text: 'a\n\n```js\nlet x;\n\n# not a heading\n' },
  {
    name: 'columns grid with a text cell',
    text: '<div style="display:grid;grid-template-columns:repeat(2,1fr);gap:16px">\n<div style="text-align:left">\n<b>x</b>\n</div>\n<div></div>\n</div>\ntail',
  },
  { name: 'dashes without a key line are no front matter', text: '---\nfoo\n---\n' },
];

for (const { name, text } of texts) {
  test(`reader in parts: ${name}`, () => {
    const whole = parseMarkdown(text);
    const expected = { ...whole, blocks: withoutIds(whole.blocks) };
    for (const pieceChars of [1, 2, 3, 7, 64, 1 << 20]) {
      const reading = readMarkdownInParts(text, pieceChars);
      let slices = 1;
      while (!reading.readSome(0)) slices++;
      const parsed = reading.result();
      expect({ ...parsed, blocks: withoutIds(parsed.blocks) }, `pieces of ${pieceChars}`).toEqual(expected);
      // Tiny pieces of a text of several lines do take more than one slice.
      if (pieceChars === 1 && text.length > 2) expect(slices).toBeGreaterThan(1);
    }
  });
}

test('reader in parts: a long text is read in many slices, each one short', () => {
  const text = Array.from({ length: 20_000 }, (_, i) => `Paragraph ${i} with *some* text.\n`).join('\n');
  const reading = readMarkdownInParts(text, 4096);
  let slices = 1;
  while (!reading.readSome(0)) slices++;
  expect(slices).toBeGreaterThan(20);
  expect(withoutIds(reading.result().blocks)).toEqual(withoutIds(parseMarkdown(text).blocks));
  expect(reading.readSome(0)).toBe(true);
});
