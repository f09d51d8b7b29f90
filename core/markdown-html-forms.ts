// The two small HTML forms the writer uses where Markdown has none: an aligned
// image line and a columns grid. Attribute values are taken literally, but for the
// image's alt text, which the writer escapes.
import type { Block, ColumnCell } from './model';
import { sanitizeRichText } from './sanitize';
import { appendBlock, findClosingLine, flushParagraph, type BlockRule, type NamedRule } from './markdown-reader-state';

const ALIGNED_IMAGE =
  /^<div style="text-align:(left|center|right)"><img src="([^"]+)"(?:\s+alt="([^"]*)")?(?:\s+style="max-width:(\d+)%")?\s*\/?><\/div>$/;
const GRID_OPEN = /^<div style="display:grid;grid-template-columns:repeat\((\d+),1fr\);gap:\d+px">$/;
const TEXT_CELL_OPEN = /^<div style="text-align:(left|center|right)">$/;
const DIV_CLOSE = '</div>';
const EMPTY_CELL = '<div></div>';

// A file may ask for any number of columns; padding is capped so that a
// hostile count cannot exhaust memory (a wider grid is unusable anyway).
export const MAX_GRID_COLUMNS = 100;

interface AlignedImage {
  align: string;
  src: string;
  alt?: string;
  width?: number;
}

// Both the aligned image and a text cell's opening line begin with this literal text.
const ALIGNED_DIV_START = '<div style="text-align:';

const REFERENCE = /&(?:#(\d{1,7})|#[xX]([0-9a-fA-F]{1,6})|(amp|lt|gt|quot|apos));/g;
const NAMED: Readonly<Record<string, string>> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

// The writer escapes alt text once; reading decodes it once, so it never grows.
function decodeReferences(text: string): string {
  if (!text.includes('&')) return text;
  return text.replace(REFERENCE, (whole, dec?: string, hex?: string, name?: string) => {
    if (name !== undefined) return NAMED[name];
    const code = dec !== undefined ? Number(dec) : parseInt(hex!, 16);
    return code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff) ? String.fromCodePoint(code) : whole;
  });
}

function matchAlignedImage(line: string): AlignedImage | undefined {
  if (!line.startsWith(ALIGNED_DIV_START)) return undefined;
  const match = ALIGNED_IMAGE.exec(line);
  if (!match) return undefined;
  const [, align, src, alt, width] = match;
  const image: AlignedImage = { align, src };
  if (alt) image.alt = decodeReferences(alt);
  if (width !== undefined) image.width = Number(width);
  return image;
}

const readAlignedImage: BlockRule = (reader, at) => {
  const image = matchAlignedImage(reader.trimmed[at]);
  if (!image) return 0;
  const block: Block = { id: '', type: 'image', src: image.src };
  if (image.alt !== undefined) block.alt = image.alt;
  if (image.width !== undefined) block.width = image.width;
  block.align = image.align;
  appendBlock(reader, block);
  return 1;
};

const emptyTextCell = (): ColumnCell => ({ kind: 'text', html: '' });

// Cells run to "</div>" or the end of the text; lines of no cell form are skipped.
const readColumnsGrid: BlockRule = (reader, at) => {
  const open = GRID_OPEN.exec(reader.trimmed[at]);
  if (!open) return 0;
  const count = Math.min(Number(open[1]), MAX_GRID_COLUMNS);
  const cells: ColumnCell[] = [];
  let line = at + 1;
  while (line < reader.trimmed.length && reader.trimmed[line] !== DIV_CLOSE) {
    const trimmed = reader.trimmed[line];
    const image = matchAlignedImage(trimmed);
    const textAlign = image || !trimmed.startsWith(ALIGNED_DIV_START) ? undefined : TEXT_CELL_OPEN.exec(trimmed);
    if (image) {
      const cell: ColumnCell = { kind: 'image', src: image.src, align: image.align };
      if (image.width !== undefined) cell.width = image.width;
      cells.push(cell);
    } else if (trimmed === EMPTY_CELL) {
      cells.push(emptyTextCell());
    } else if (textAlign) {
      const close = findClosingLine(reader, line + 1, DIV_CLOSE);
      const html = sanitizeRichText(reader.lines.slice(line + 1, close).join('\n').trim());
      cells.push({ kind: 'text', html, align: textAlign[1] });
      line = close;
    }
    line++;
  }
  while (cells.length < count) cells.push(emptyTextCell());
  appendBlock(reader, { id: '', type: 'columns', count, cells });
  return Math.min(line + 1, reader.lines.length) - at;
};


// HTML blocks other than the two forms stay paragraph text, as the lines stand; read
// as one piece, so that nothing inside them (indented lines, markers, blank lines in a
// comment) is taken for Markdown and they write back as they were.
const RAW_BLOCK_OPEN = /^<(?:script|pre|style|textarea)(?:\s|>|$)/i;
const RAW_BLOCK_CLOSE = /<\/(?:script|pre|style|textarea)>/i;
const BLOCK_TAG =
  /^<\/?(?:address|article|aside|base|basefont|blockquote|body|caption|center|col|colgroup|dd|details|dialog|dir|div|dl|dt|fieldset|figcaption|figure|footer|form|frame|frameset|h[1-6]|head|header|hr|html|iframe|legend|li|link|main|menu|menuitem|nav|noframes|ol|optgroup|option|p|param|search|section|summary|table|tbody|td|tfoot|th|thead|title|tr|track|ul)(?:\s|\/?>|$)/i;
const LONE_TAG =
  /^(?:<[a-zA-Z][a-zA-Z0-9-]*(?:\s+[a-zA-Z_:][\w.:-]*(?:\s*=\s*(?:[^\s"'=<>`]+|'[^']*'|"[^"]*"))?)*\s*\/?>|<\/[a-zA-Z][a-zA-Z0-9-]*\s*>)$/;

/** The text that ends an HTML block opening with `line`: a closing text, "" for a blank line, or null for no block. */
function htmlBlockEnd(line: string, paragraphOpen: boolean): RegExp | string | null {
  if (RAW_BLOCK_OPEN.test(line)) return RAW_BLOCK_CLOSE;
  if (line.startsWith('<!--')) return '-->';
  if (line.startsWith('<?')) return '?>';
  if (line.startsWith('<![CDATA[')) return ']]>';
  if (/^<![a-zA-Z]/.test(line)) return '>';
  if (BLOCK_TAG.test(line)) return '';
  // A lone tag of any other name begins a block only where no paragraph runs.
  return !paragraphOpen && line.endsWith('>') && LONE_TAG.test(line) ? '' : null;
}

const readHtmlBlock: BlockRule = (reader, at) => {
  const end = htmlBlockEnd(reader.trimmed[at], reader.paragraph.length > 0);
  if (end === null) return 0;
  const ends = (line: string): boolean => (typeof end === 'string' ? line.includes(end) : end.test(line));
  // The opening line may close it too ("<!-- note -->", and "<!-->", whose dashes serve
  // both), though not by its own "<!".
  let line = at;
  if (end === '') {
    while (line < reader.lines.length && reader.trimmed[line] !== '') line++;
  } else {
    const first = reader.trimmed[at];
    const opening = end === '>' || end === '-->' ? 2 : 0;
    if (!ends(first.slice(opening))) {
      line++;
      while (line < reader.lines.length && !ends(reader.lines[line])) line++;
    }
    line = Math.min(line + 1, reader.lines.length);
  }
  reader.paragraph.push(reader.trimmed[at]);
  for (let i = at + 1; i < line; i++) reader.paragraph.push(reader.lines[i].trimEnd());
  if (end !== '') flushParagraph(reader);
  return line - at;
};

export const htmlFormRules: readonly NamedRule[] = [
  { name: 'aligned image', read: readAlignedImage, firsts: '<' },
  { name: 'columns grid', read: readColumnsGrid, firsts: '<' },
  { name: 'html block', read: readHtmlBlock, firsts: '<' },
];
