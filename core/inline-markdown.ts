// One line of inline Markdown to rich text. Pure string work, no DOM.
import { escapeHtml } from './escape';
import { asText } from './model';

// Placeholders are U+0000, the piece's number, U+0000. Any U+0000 already in the
// line becomes U+FFFD first, so no character of the input can pose as one.
const NUL = '\u0000';
const PLACEHOLDER = /\u0000(\d+)\u0000/g;

// Opening colour span. "\s*(?:;\s*)?" rather than "\s*;?\s*": two adjacent
// unbounded white-space runs would backtrack quadratically on a long blank run.
const COLOR_SPAN_OPEN = /<span style="color:\s*#([0-9a-fA-F]{3,8})\s*(?:;\s*)?">/g;
const SPAN_CLOSE = /<\/span>/g;
const LINE_BREAK = /<br\s*\/?>/gi;
const CODE_SPAN = /`([^`]+)`/g;
const BOLD_ITALIC = /\*\*\*([^*]+)\*\*\*/g;
const BOLD = /\*\*([^*]+)\*\*/g;
const ITALIC = /\*([^*\n][^*]*)\*/g;

/** One line of inline Markdown as rich text: colour spans, line breaks, code, bold, italic. */
export function inlineMarkdownToHtml(line: unknown): string {
  const pieces: string[] = [];
  const protect = (piece: string): string => {
    pieces.push(piece);
    return `${NUL}${pieces.length - 1}${NUL}`;
  };

  let text = asText(line).replace(/\u0000/g, '\ufffd');
  text = text.replace(COLOR_SPAN_OPEN, (_, digits: string) => protect(`<span style="color:#${digits.toLowerCase()}">`));
  text = text.replace(SPAN_CLOSE, () => protect('</span>'));
  text = text.replace(LINE_BREAK, () => protect('<br>'));
  text = escapeHtml(text);
  text = text.replace(CODE_SPAN, (_, code: string) => protect(`<code>${code}</code>`));
  text = text.replace(BOLD_ITALIC, '<b><i>$1</i></b>');
  text = text.replace(BOLD, '<b>$1</b>');
  text = text.replace(ITALIC, '<i>$1</i>');

  // A code piece may hold earlier pieces; those hold none, so two levels suffice.
  const restore = (value: string): string =>
    value.replace(PLACEHOLDER, (_, index: string) => pieces[Number(index)].replace(PLACEHOLDER, (__, inner: string) => pieces[Number(inner)]));
  return restore(text);
}
