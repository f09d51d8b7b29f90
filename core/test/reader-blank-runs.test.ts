// Long blank runs inside the reader's colour-span forms: each read must finish
// (a pattern with two adjacent blank runs would take time quadratic in their length).
import { expect, test } from '@playwright/test';
import { parseMarkdown } from '../index';

const blanks = ' '.repeat(1_000_000);

const cases: { name: string; input: string; expected: Record<string, unknown>[] }[] = [
  {
    name: 'heading span never closed after 1 MB of blanks',
    input: `# <span style="color:#abc${blanks}x`,
    expected: [{ type: 'heading', level: 1, text: `<span style="color:#abc${blanks}x` }],
  },
  {
    name: 'heading span closed after 1 MB of blanks and a semicolon',
    input: `## <span style="color:#ABC${blanks};">t</span>`,
    expected: [{ type: 'heading', level: 2, text: 't', color: '#abc' }],
  },
  {
    name: 'paragraph span never closed after 1 MB of blanks',
    input: `<span style="color:#abc${blanks};${blanks}x`,
    expected: [{ type: 'text', html: `&lt;span style="color:#abc${blanks};${blanks}x` }],
  },
];

for (const c of cases) {
  test(`reader finishes: ${c.name}`, () => {
    const blocks = parseMarkdown(c.input).blocks.map(({ id: _id, ...rest }) => rest);
    expect(blocks).toEqual(c.expected);
  });
}
