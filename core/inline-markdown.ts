// One line of inline Markdown to rich text. Pure string work, no DOM.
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
// different kinds never overlap and trying them at every "<" from left to right
// finds the same pieces as three separate passes. "\s*(?:;\s*)?" rather than
// "\s*;?\s*": two adjacent unbounded white-space runs would backtrack quadratically
// on a long blank run.
const KEPT_MARKUP_AT = /<(?:span style="color:\s*#([0-9a-fA-F]{3,8})\s*(?:;\s*)?">|\/span>|[bB][rR]\s*\/?>)/y;

const nextOf = (text: string, char: string, from: number): number => {
  const at = text.indexOf(char, from);
  return at < 0 ? Infinity : at;
};

/** The line escaped, with the markup it may keep written as its stored piece. */
function escapeKeepingMarkup(text: string): string {
  let amp = nextOf(text, '&', 0);
  let lt = nextOf(text, '<', 0);
  let gt = nextOf(text, '>', 0);
  if (amp === Infinity && lt === Infinity && gt === Infinity) return text;
  let out = '';
  let copied = 0;
  for (;;) {
    const at = Math.min(amp, lt, gt);
    if (at === Infinity) break;
    out += text.slice(copied, at);
    copied = at + 1;
    if (at === amp) {
      out += '&amp;';
      amp = nextOf(text, '&', copied);
    } else if (at === gt) {
      out += '&gt;';
      gt = nextOf(text, '>', copied);
    } else {
      KEPT_MARKUP_AT.lastIndex = at;
      const match = KEPT_MARKUP_AT.exec(text);
      if (match === null) {
        out += '&lt;';
      } else {
        const digits = match[1];
        out += digits !== undefined ? `<span style="color:#${digits.toLowerCase()}">` : match[0][1] === '/' ? '</span>' : '<br>';
        copied = KEPT_MARKUP_AT.lastIndex;
        // The markup may hold ">" characters, but no other "<" and no "&".
        if (gt < copied) gt = nextOf(text, '>', copied);
      }
      lt = nextOf(text, '<', copied);
    }
  }
  return out + text.slice(copied);
}

/** One line of inline Markdown as rich text: colour spans, line breaks, code, bold, italic. */
export function inlineMarkdownToHtml(line: unknown): string {
  let text = asText(line);
  if (text.includes(NUL)) text = text.replace(/\u0000/g, '\ufffd');
  return applyCodeAndEmphasis(escapeKeepingMarkup(text));
}
