// The Markdown block forms the reader knows, one small rule each, in reading order.
import { inlineMarkdownToHtml } from './inline-markdown';
import { DEFAULT_CALLOUT_COLOR } from './fields';
import type { Block } from './model';
import {
  appendBlock,
  collectWhile,
  dropColumns,
  findClosingLine,
  flushParagraph,
  indentOf,
  inlineLines,
  type BlockRule,
  type MarkdownReader,
  type NamedRule,
} from './markdown-reader-state';
import { listRules } from './markdown-reader-lists';

const FENCE = '```';

/** Callout kind (lower case) to colour; every colour maps back to a kind of the same colour when written. */
const admonitionColors: ReadonlyMap<string, string> = new Map(
  (
    [
      ['#6b7280', ['note', 'quote', 'cite']],
      ['#0ea5e9', ['abstract', 'summary', 'tldr', 'tip', 'hint', 'important']],
      ['#3b82f6', ['info', 'todo']],
      ['#10b981', ['success', 'check', 'done']],
      ['#f59e0b', ['question', 'help', 'faq', 'warning', 'caution', 'attention']],
      ['#f43f5e', ['failure', 'fail', 'missing', 'danger', 'error', 'bug']],
      ['#a855f7', ['example']],
    ] as const
  ).flatMap(([color, kinds]) => kinds.map((kind) => [kind, color] as const)),
);

const toHtml = (line: string): string => inlineMarkdownToHtml(line);

const readBlank: BlockRule = (reader, at) => {
  if (reader.trimmed[at] !== '') return 0;
  flushParagraph(reader);
  return 1;
};

const FENCE_RUN = /^(`{3,}|~{3,})/;

/** Index of the line that closes `fence` from `from` on, or the line count. */
function fenceEnd(reader: MarkdownReader, from: number, fence: string): number {
  // Three backticks close only on exactly three; longer fences and tildes on a run at least as long.
  if (fence === FENCE) return findClosingLine(reader, from, FENCE);
  let at = from;
  for (; at < reader.trimmed.length; at++) {
    const line = reader.trimmed[at];
    if (line.length >= fence.length && line === fence[0].repeat(line.length)) break;
  }
  return at;
}

// Code lines are kept as they are; only the closing test trims them.
const readFencedCode: BlockRule = (reader, at) => {
  const line = reader.trimmed[at];
  const fence = FENCE_RUN.exec(line)?.[1];
  if (fence === undefined) return 0;
  const close = fenceEnd(reader, at + 1, fence);
  appendBlock(reader, { id: '', type: 'code', lang: line.slice(fence.length).trim(), code: reader.lines.slice(at + 1, close).join('\n') });
  return Math.min(close + 1, reader.lines.length) - at;
};

// Four columns of indentation make code unless the line continues a paragraph.
const readIndentedCode: BlockRule = (reader, at) => {
  const first = reader.lines[at];
  if ((first[0] !== ' ' && first[0] !== '\t') || reader.trimmed[at] === '' || indentOf(first) < 4) return 0;
  if (reader.paragraph.length > 0) {
    reader.paragraph.push(reader.trimmed[at]);
    return 1;
  }
  let end = at + 1;
  for (let line = end; line < reader.lines.length; line++) {
    if (reader.trimmed[line] === '') continue;
    if (indentOf(reader.lines[line]) < 4) break;
    end = line + 1;
  }
  const code = reader.lines.slice(at, end).map((line) => dropColumns(line, 4)).join('\n');
  appendBlock(reader, { id: '', type: 'code', lang: '', code });
  return end - at;
};

const HEADING = /^(#{1,3})\s+(.*)$/;
// "\s*(?:;\s*)?" rather than "\s*;?\s*": two adjacent unbounded white-space runs
// would backtrack quadratically on a long blank run.
const HEADING_COLOR = /^<span style="color:\s*(#[0-9a-fA-F]{3,8})\s*(?:;\s*)?">([\s\S]*)<\/span>$/;
const HEADING_COLOR_START = '<span style="color:';

function headingBlock(level: number, text: string): Block {
  // The pattern begins with this literal text; most headings fail it at once.
  const colored = text.startsWith(HEADING_COLOR_START) ? HEADING_COLOR.exec(text) : null;
  return colored
    ? { id: '', type: 'heading', level, text: colored[2], color: colored[1].toLowerCase() }
    : { id: '', type: 'heading', level, text };
}

// Heading text is literal: no inline conversion, no character references decoded.
const readHeading: BlockRule = (reader, at) => {
  const match = HEADING.exec(reader.trimmed[at]);
  if (!match) return 0;
  appendBlock(reader, headingBlock(match[1].length, match[2].trim()));
  return 1;
};

const SETEXT_UNDERLINE = /^(?:=+|-+)$/;

// A line of "=" or "-" under paragraph lines makes them a heading of level 1 or 2.
const readSetextHeading: BlockRule = (reader, at) => {
  const line = reader.trimmed[at];
  if (reader.paragraph.length === 0 || !SETEXT_UNDERLINE.test(line)) return 0;
  const text = reader.paragraph.join(' ');
  reader.paragraph = [];
  appendBlock(reader, headingBlock(line[0] === '=' ? 1 : 2, text));
  return 1;
};

const ADMONITION = /^\[!([\w-]+)\][+-]?\s*(.*)$/;

const LEADING_WHITE_SPACE = /^\s/;

/** A quoted line without its ">" and at most one white-space character after it. */
function afterQuoteMarker(line: string): string {
  const rest = line.slice(1);
  return LEADING_WHITE_SPACE.test(rest) ? rest.slice(1) : rest;
}

// No lazy continuation and no nesting: "> > x" shows "> x".
const readQuoteOrCallout: BlockRule = (reader, at) => {
  if (!reader.trimmed[at].startsWith('>')) return 0;
  const lines = collectWhile(reader, at, (line) => line.startsWith('>'));
  for (let i = 0; i < lines.length; i++) lines[i] = afterQuoteMarker(lines[i]);
  const marker = ADMONITION.exec(lines[0]);
  if (marker) {
    const kind = marker[1].toLowerCase();
    // The text after the marker, when there is any, is the body's first line.
    let html = inlineLines(lines, 1);
    if (marker[2] !== '') html = lines.length > 1 ? `${toHtml(marker[2])}<br>${html}` : toHtml(marker[2]);
    appendBlock(reader, { id: '', type: 'callout', html, color: admonitionColors.get(kind) ?? DEFAULT_CALLOUT_COLOR });
  } else {
    appendBlock(reader, { id: '', type: 'quote', html: inlineLines(lines) });
  }
  return lines.length;
};

const TABLE_SEPARATOR = /^\|(\s*:?-{3,}:?\s*\|)+\s*$/;

// Cells are literal but for "\\|", a bar inside the cell.
function tableCells(line: string): string[] {
  let inner = line.trim();
  if (inner.startsWith('|')) inner = inner.slice(1);
  if (inner.endsWith('|') && !inner.endsWith('\\|')) inner = inner.slice(0, -1);
  if (!inner.includes('\\|')) return inner.split('|').map((cell) => cell.trim());
  const cells: string[] = [];
  let cell = '';
  for (let i = 0; i < inner.length; i++) {
    if (inner[i] === '\\' && inner[i + 1] === '|') {
      cell += '|';
      i++;
    } else if (inner[i] === '|') {
      cells.push(cell.trim());
      cell = '';
    } else {
      cell += inner[i];
    }
  }
  cells.push(cell.trim());
  return cells;
}

const readTable: BlockRule = (reader, at) => {
  if (!reader.trimmed[at].startsWith('|') || at + 1 >= reader.trimmed.length) return 0;
  if (!TABLE_SEPARATOR.test(reader.trimmed[at + 1])) return 0;
  const body = collectWhile(reader, at + 2, (line) => line.startsWith('|'));
  const rows = [reader.trimmed[at], ...body].map(tableCells);
  appendBlock(reader, { id: '', type: 'table', header: true, rows, colWidths: null });
  return body.length + 2;
};

const DIVIDER = /^(-{3,}|\*{3,}|_{3,})$/;

const readDivider: BlockRule = (reader, at) => {
  if (!DIVIDER.test(reader.trimmed[at])) return 0;
  appendBlock(reader, { id: '', type: 'divider' });
  return 1;
};

// The source runs to the last ")" of the line.
const MARKDOWN_IMAGE = /^!\[([^\]]*)\]\((.+)\)$/;

const readMarkdownImage: BlockRule = (reader, at) => {
  const match = MARKDOWN_IMAGE.exec(reader.trimmed[at]);
  if (!match) return 0;
  const [, alt, src] = match;
  appendBlock(reader, alt === '' ? { id: '', type: 'image', src, align: 'left' } : { id: '', type: 'image', src, alt, align: 'left' });
  return 1;
};

export const markdownBlockRules: readonly NamedRule[] = [
  { name: 'blank', read: readBlank, firsts: '' },
  { name: 'indented code', read: readIndentedCode },
  { name: 'setext heading', read: readSetextHeading, firsts: '=-' },
  { name: 'fenced code', read: readFencedCode, firsts: '`~' },
  { name: 'heading', read: readHeading, firsts: '#' },
  { name: 'quote or callout', read: readQuoteOrCallout, firsts: '>' },
  ...listRules,
  { name: 'table', read: readTable, firsts: '|' },
  { name: 'divider', read: readDivider, firsts: '-*_' },
  { name: 'markdown image', read: readMarkdownImage, firsts: '!' },
];
