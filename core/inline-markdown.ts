// One line of inline Markdown to rich text. Pure string work, no DOM.
import { escapeHtml } from './escape';
import { asText } from './model';
import { applyCodeAndEmphasis } from './inline-emphasis';

// The rules protect kept markup with placeholders of U+0000, a number and U+0000;
// any U+0000 already in the line becomes U+FFFD first so that none can pose as one.
// The kept pieces hold no backtick and no "*", so the later steps treat a piece
// exactly as they treat its placeholder: writing the pieces in place at once gives
// the same result without placeholders.
const NUL = '\u0000';

// The three kinds of markup kept as they are: opening colour spans, "</span>" and
// line breaks. Each match holds a single "<", its first character, so matches of
// different kinds never overlap and one left-to-right scan finds the same pieces as
// three separate passes. "\s*(?:;\s*)?" rather than "\s*;?\s*": two adjacent
// unbounded white-space runs would backtrack quadratically on a long blank run.
const KEPT_MARKUP = /<(?:span style="color:\s*#([0-9a-fA-F]{3,8})\s*(?:;\s*)?">|\/span>|[bB][rR]\s*\/?>)/g;

/** The line escaped, with the markup it may keep written as its stored piece. */
function escapeKeepingMarkup(text: string): string {
  if (!text.includes('<')) return escapeHtml(text);
  let out = '';
  let copied = 0;
  KEPT_MARKUP.lastIndex = 0;
  for (let match = KEPT_MARKUP.exec(text); match; match = KEPT_MARKUP.exec(text)) {
    const digits = match[1];
    const piece = digits !== undefined ? `<span style="color:#${digits.toLowerCase()}">` : match[0][1] === '/' ? '</span>' : '<br>';
    out += escapeHtml(text.slice(copied, match.index)) + piece;
    copied = KEPT_MARKUP.lastIndex;
  }
  return out + escapeHtml(text.slice(copied));
}

/** One line of inline Markdown as rich text: colour spans, line breaks, code, bold, italic. */
export function inlineMarkdownToHtml(line: unknown): string {
  let text = asText(line);
  if (text.includes(NUL)) text = text.replace(/\u0000/g, '\ufffd');
  return applyCodeAndEmphasis(escapeKeepingMarkup(text));
}
