// One line of inline Markdown to rich text. Pure string work, no DOM.
import { escapeHtml } from './escape';
import { asText } from './model';
import { applyEmphasis } from './inline-emphasis';

// Placeholders are U+0000, the piece's number, U+0000. Any U+0000 already in the
// line becomes U+FFFD first, so no character of the input can pose as one.
const NUL = '\u0000';

// The three kinds of markup kept as they are: opening colour spans, "</span>" and
// line breaks. Each match holds a single "<", its first character, so matches of
// different kinds never overlap and one left-to-right scan finds the same pieces as
// three separate passes. "\s*(?:;\s*)?" rather than "\s*;?\s*": two adjacent
// unbounded white-space runs would backtrack quadratically on a long blank run.
const KEPT_MARKUP = /<(?:span style="color:\s*#([0-9a-fA-F]{3,8})\s*(?:;\s*)?">|\/span>|[bB][rR]\s*\/?>)/g;

const placeholder = (pieces: string[], piece: string): string => {
  pieces.push(piece);
  return `${NUL}${pieces.length - 1}${NUL}`;
};

/** The line escaped, with the markup it may keep protected by placeholders. */
function protectMarkup(text: string, pieces: string[]): string {
  if (!text.includes('<')) return escapeHtml(text);
  let out = '';
  let copied = 0;
  KEPT_MARKUP.lastIndex = 0;
  for (let match = KEPT_MARKUP.exec(text); match; match = KEPT_MARKUP.exec(text)) {
    const digits = match[1];
    const piece = digits !== undefined ? `<span style="color:#${digits.toLowerCase()}">` : match[0][1] === '/' ? '</span>' : '<br>';
    out += escapeHtml(text.slice(copied, match.index)) + placeholder(pieces, piece);
    copied = KEPT_MARKUP.lastIndex;
  }
  return out + escapeHtml(text.slice(copied));
}

/** Code spans (a backtick, one or more other characters, a backtick) protected, left to right. */
function protectCode(text: string, pieces: string[]): string {
  let out = '';
  let copied = 0;
  let open = text.indexOf('`');
  while (open >= 0) {
    const close = text.indexOf('`', open + 1);
    if (close < 0) break;
    // Two adjacent backticks enclose nothing; the second may open the next span.
    if (close === open + 1) {
      open = close;
      continue;
    }
    out += text.slice(copied, open) + placeholder(pieces, `<code>${text.slice(open + 1, close)}</code>`);
    copied = close + 1;
    open = text.indexOf('`', copied);
  }
  return copied === 0 ? text : out + text.slice(copied);
}

// Placeholders come in NUL pairs, so splitting at NUL gives text at even and piece
// numbers at odd positions. A code piece may hold earlier pieces, which hold none.
function restore(text: string, pieces: readonly string[], nested: boolean): string {
  if (!text.includes(NUL)) return text;
  const parts = text.split(NUL);
  let out = parts[0];
  for (let i = 1; i < parts.length; i += 2) {
    const piece = pieces[Number(parts[i])];
    out += (nested ? restore(piece, pieces, false) : piece) + parts[i + 1];
  }
  return out;
}

/** One line of inline Markdown as rich text: colour spans, line breaks, code, bold, italic. */
export function inlineMarkdownToHtml(line: unknown): string {
  const pieces: string[] = [];
  let text = asText(line);
  if (text.includes(NUL)) text = text.replace(/\u0000/g, '\ufffd');
  text = protectMarkup(text, pieces);
  // Code spans need a backtick; a line without one is left as it is.
  if (text.includes('`')) text = protectCode(text, pieces);
  text = applyEmphasis(text);
  return pieces.length === 0 ? text : restore(text, pieces, true);
}
