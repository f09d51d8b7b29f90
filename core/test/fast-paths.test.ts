// The fast paths of the text functions against their straightforward forms on
// random input: any difference in output is a bug in the fast path.
import { expect, test } from '@playwright/test';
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
