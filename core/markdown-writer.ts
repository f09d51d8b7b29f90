// Blocks to Markdown text: one piece per block by type, joined by blank lines.
// Aligned images and columns use the two HTML forms the reader recognises.
import type { Block, ColumnCell } from './model';
import { calloutColor, isSet } from './model';
import { escapeAttribute } from './escape';
import { richTextToMarkdown } from './rich-text';
import { FRONT_MATTER_LAST_LINE, readFrontMatter } from './markdown-reader';

type PieceWriter = (block: Block) => string;

const FENCE = '```';

// Wrong-typed fields from loaded files write as their unset default, read the
// same way as the renderer reads them.
const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');
const textOr = (value: unknown, fallback: string): string => (typeof value === 'string' && value !== '' ? value : fallback);
const numberOr = (value: unknown, fallback: number): string =>
  String(typeof value === 'number' && Number.isFinite(value) && value !== 0 ? value : fallback);
// Array.from so that holes in a sparse array read as unset entries.
const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? Array.from(value) : []);
const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

const markdownOf = (html: unknown): string => richTextToMarkdown(textOf(html));

/** Prefixes every line with "> "; an empty body still gives one "> " line. */
const quoted = (markdown: string): string =>
  markdown
    .split('\n')
    .map((line) => `> ${line}`)
    .join('\n');

function headingLevel(level: unknown): number {
  const value = typeof level === 'number' || typeof level === 'string' ? Math.trunc(Number(level)) : NaN;
  return value >= 1 ? Math.min(value, 3) : 1;
}

function writeHeading(block: Block): string {
  const text = textOf(block.text);
  const color = block.color;
  const body = isSet(color) && typeof color === 'string' ? `<span style="color:${color}">${text}</span>` : text;
  return `${'#'.repeat(headingLevel(block.level))} ${body}`;
}

function writeCallout(block: Block): string {
  return `> [!${calloutKindForColor(calloutColor(block))}]\n${quoted(markdownOf(block.html))}`;
}

function writeTodo(block: Block): string {
  return listOf(block.items)
    .map((item) => {
      const record = isRecord(item) ? item : {};
      return `${isSet(record.done) ? '- [x] ' : '- [ ] '}${textOf(record.text)}`;
    })
    .join('\n');
}

function writeList(block: Block): string {
  const ordered = isSet(block.ordered);
  return listOf(block.items)
    .map((item, index) => `${ordered ? `${index + 1}. ` : '- '}${markdownOf(item)}`)
    .join('\n');
}

function writeCode(block: Block): string {
  return `${FENCE}${textOf(block.lang)}\n${textOf(block.code)}\n${FENCE}`;
}

function writeImage(block: Block): string {
  const src = textOf(block.src);
  if (src === '') return '';
  const alt = textOf(block.alt);
  const align = textOr(block.align, 'left');
  if (align === 'left') return `![${alt}](${src})`;
  return (
    `<div style="text-align:${align}"><img src="${src}" alt="${escapeAttribute(alt)}"` +
    ` style="max-width:${numberOr(block.width, 70)}%"></div>`
  );
}

function writeColumnCell(entry: unknown): string {
  const cell: ColumnCell = isRecord(entry) ? entry : {};
  if (cell.kind === 'image') {
    const src = textOf(cell.src);
    if (src === '') return '<div></div>';
    return (
      `<div style="text-align:${textOr(cell.align, 'center')}"><img src="${src}"` +
      ` style="max-width:${numberOr(cell.width, 100)}%"></div>`
    );
  }
  return `<div style="text-align:${textOr(cell.align, 'left')}">\n${textOf(cell.html)}\n</div>`;
}

// A column count is a positive whole number; anything else is the default two.
const columnCount = (value: unknown): number =>
  typeof value === 'number' && Number.isInteger(value) && value > 0 ? value : 2;

function writeColumns(block: Block): string {
  const count = columnCount(block.count);
  const cells = listOf(block.cells).slice(0, count).map(writeColumnCell).join('\n');
  return `<div style="display:grid;grid-template-columns:repeat(${count},1fr);gap:18px">\n${cells}\n</div>`;
}

function tableRow(row: unknown): string {
  const cells = listOf(row).map((cell) => (typeof cell === 'number' && Number.isFinite(cell) ? String(cell) : textOf(cell)));
  return `| ${cells.join(' | ')} |`;
}

// The separator is written whether or not `header` is set.
function writeTable(block: Block): string {
  const rows = listOf(block.rows);
  if (rows.length === 0) return '';
  const separator = `|${listOf(rows[0]).map(() => '---').join('|')}|`;
  return [tableRow(rows[0]), separator, ...rows.slice(1).map(tableRow)].join('\n');
}

const pieceWriters: ReadonlyMap<string, PieceWriter> = new Map<string, PieceWriter>([
  ['heading', writeHeading],
  ['text', (block) => markdownOf(block.html)],
  ['callout', writeCallout],
  ['quote', (block) => quoted(markdownOf(block.html))],
  ['todo', writeTodo],
  ['code', writeCode],
  ['divider', () => '---'],
  ['image', writeImage],
  ['columns', writeColumns],
  ['list', writeList],
  ['table', writeTable],
]);

function writePiece(block: unknown): string {
  if (!isRecord(block) || typeof block.type !== 'string') return '';
  const write = pieceWriters.get(block.type);
  return write ? write(block as Block) : '';
}

/** Every block's piece, blank line between; a block that gives "" still takes its place. */
export function blocksToMarkdown(blocks?: unknown): string {
  const text = `${listOf(blocks).map(writePiece).join('\n\n')}\n`;
  return guardLeadingDashes(text);
}

// A leading "---" would read back as front matter when a "key:" line and another
// "---" follow soon after, and the blocks between would vanish on the next open.
// "***" is the same divider without that reading.
function guardLeadingDashes(text: string): string {
  const firstBreak = text.search(/[\r\n]/);
  if (text.slice(0, firstBreak).trim() !== '---') return text;
  const head = text.replace(/\r\n?/g, '\n').split('\n', FRONT_MATTER_LAST_LINE).map((line) => line.trim());
  if (readFrontMatter(head).start === 0) return text;
  return `***${text.slice(firstBreak)}`;
}

const CALLOUT_HEX = /^#?([0-9a-fA-F]{6})$/;

/** The admonition kind whose hue range holds the colour; grey-ish and non-hex colours are notes. */
export function calloutKindForColor(color?: unknown): string {
  const match = typeof color === 'string' ? CALLOUT_HEX.exec(color) : null;
  if (!match) return 'note';
  const [red, green, blue] = [0, 2, 4].map((at) => parseInt(match[1].slice(at, at + 2), 16) / 255);
  const max = Math.max(red, green, blue);
  const min = Math.min(red, green, blue);
  const d = max - min;
  let h = 0;
  if (d !== 0) {
    if (max === red) h = (60 * (green - blue)) / d;
    else if (max === green) h = 60 * ((blue - red) / d + 2);
    else h = 60 * ((red - green) / d + 4);
  }
  if (h < 0) h += 360;
  const l = (max + min) / 2;
  const s = d === 0 ? 0 : d / (1 - Math.abs(2 * l - 1));
  if (s < 0.15) return 'note';
  if (h < 15 || h >= 345) return 'danger';
  if (h < 65) return 'warning';
  if (h < 165) return 'success';
  if (h < 200) return 'tip';
  if (h < 255) return 'info';
  if (h < 290) return 'example';
  return 'danger';
}
