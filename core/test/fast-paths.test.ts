// The fast paths of the text functions against their straightforward forms on
// random input: any difference in output is a bug in the fast path.
import { expect, test } from '../../tests/support/fixtures';
import fc from 'fast-check';
import { escapeAttribute, escapeHtml, inlineMarkdownToHtml, newImportedBlockId } from '../index';
import {
  referenceEscapeAttribute,
  referenceEscapeHtml,
  referenceInlineMarkdownToHtml,
} from './reference/inline-markdown';

// Pieces that trigger, or nearly trigger, each step of the inline conversion.
const inlinePiece = fc.constantFrom(
  '*', '**', '***', '`', '``', '<', '>', '&', '"', '\u0000', '\n', ' ', '\t', ';', '/', '0', '12', 'a', 'B', '\u00a0',
  '<br>', '<BR/>', '<br />', '<bR  / >', '<br/ >', '<br', '</span>', '</SPAN>', '</span',
  '<span style="color:#A1b">', '<span style="color: #abcdef12 ; ">', '<span style="color:#ab">', '<span style="color:#abc;;">',
  '<span style="color:\t#FFF\u00a0">', '<span style="color:red">', '<span style="color:', '<span ',
);
const inlineLine = fc.array(fc.oneof({ weight: 4, arbitrary: inlinePiece }, { weight: 1, arbitrary: fc.string() }), { maxLength: 40 }).map((parts) => parts.join(''));

test('inlineMarkdownToHtml gives what the step-by-step conversion gives', () => {
  fc.assert(
    fc.property(inlineLine, (line) => {
      expect(inlineMarkdownToHtml(line)).toBe(referenceInlineMarkdownToHtml(line));
    }),
    { numRuns: 5000 },
  );
});

test('emphasis from star runs gives what the three emphasis passes give', () => {
  // Few kinds of piece, so that runs of every length meet each other often.
  const starLine = fc.array(fc.constantFrom('*', '**', '***', '****', 'a', ' ', '\n', '`', '<br>'), { maxLength: 14 }).map((parts) => parts.join(''));
  fc.assert(
    fc.property(starLine, (line) => {
      expect(inlineMarkdownToHtml(line)).toBe(referenceInlineMarkdownToHtml(line));
    }),
    { numRuns: 5000 },
  );
});

test('escapers give what the chained replacements give', () => {
  const text = fc.oneof(fc.string(), fc.string({ unit: 'binary' }), inlineLine);
  fc.assert(
    fc.property(text, (value) => {
      expect(escapeHtml(value)).toBe(referenceEscapeHtml(value));
      expect(escapeAttribute(value)).toBe(referenceEscapeAttribute(value));
    }),
    { numRuns: 1000 },
  );
});

test('imported ids keep their form and cover the alphabet across refills of the random pool', () => {
  const suffixes = Array.from({ length: 5000 }, () => newImportedBlockId().slice(-4));
  for (const suffix of suffixes) expect(suffix).toMatch(/^[0-9a-z]{4}$/);
  // Each position takes every one of the 36 characters; a biased or truncated draw would miss some.
  for (let position = 0; position < 4; position++) {
    expect(new Set(suffixes.map((suffix) => suffix[position])).size).toBe(36);
  }
});

// Well-formed plain rich text, which the fast paths take...
const plainText = fc
  .array(fc.constantFrom('a', 'B c', ' ', '\n', '\t', '&amp;', '&lt;', '&gt;', '&nbsp;', '"', "'", '*', '`', '\u00e9', '\ud83d\ude00'), { maxLength: 5 })
  .map((parts) => parts.join(''));
const plainTag = fc.constantFrom(
  'b', 'strong', 'i', 'em', 'u', 'code', 'span',
  'span style="color:#abc"', 'span style="color:#ABCD"', 'span style="color:#A1b2C3"', 'span style="color:#a1b2c3d4"', 'span style="color:#abcde"',
);
const { plainTree } = fc.letrec<{ plainTree: string }>((tie) => ({
  plainTree: fc.oneof(
    { depthSize: 'small', withCrossShrink: true },
    plainText,
    fc.constant('<br>'),
    fc.tuple(plainTag, tie('plainTree')).map(([tag, inner]) => `<${tag}>${inner}</${tag.split(' ')[0]}>`),
    fc.array(tie('plainTree'), { maxLength: 4 }).map((parts) => parts.join('')),
  ),
}));
// ...and near misses, which must fall through to the parser: stray and misnested
// tags, attributes, block elements, raw characters the parser would change.
const nearMiss = fc.constantFrom(
  '<b>', '</b>', '</i>', '<p>', '</p>', '<div>', '<li>', '<ul>', '<br/>', '<BR>', '<b >', '<b title="x">', '<span style="color: #abc">',
  '<span style="color:red">', '<span style="COLOR:#abc">', '<script>x</script>', '<!-- c -->', '<', '>', '&', '&amp', '&quot;', '&#38;',
  '\u0000', '\r', '\r\n', '\u00a0', '<svg><b>x</b></svg>', '<table>', '<a href="x">',
);
const richInput = fc
  .array(fc.oneof({ weight: 3, arbitrary: plainTree }, { weight: 1, arbitrary: nearMiss }), { maxLength: 6 })
  .map((parts) => parts.join(''));

test.describe('rich-text fast paths in Chromium', () => {
  test('plain rich text is recognised, and both fast paths agree with the parser on any input', async ({ openHarness }) => {
    const page = await openHarness('core/test/fast-paths-harness.ts');
    const plainInputs = fc.sample(plainTree, { numRuns: 1500, seed: 7 });
    const mixedInputs = fc.sample(richInput, { numRuns: 3000, seed: 11 });
    const results = await page.evaluate((inputs) => {
      const f = (globalThis as unknown as { fastPaths: Record<string, (html: string) => string | null> }).fastPaths;
      return inputs.map((html) => ({
        html,
        plain: f.plainRichTextMarkdown(html) !== null,
        sanitized: [f.sanitizeRichText(html), f.sanitizeThroughParser(html)],
        markdown: [f.richTextToMarkdown(html), f.markdownThroughParser(html)],
      }));
    }, [...plainInputs, ...mixedInputs]);
    for (const [index, result] of results.entries()) {
      const label = JSON.stringify(result.html);
      // Five hex digits are not a colour, so such spans leave the Markdown fast path.
      if (index < plainInputs.length && !result.html.includes('#abcde"')) expect(result.plain, label).toBe(true);
      expect(result.sanitized[0], `sanitizeRichText(${label})`).toBe(result.sanitized[1]);
      expect(result.markdown[0], `richTextToMarkdown(${label})`).toBe(result.markdown[1]);
    }
  });
});
