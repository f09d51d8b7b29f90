// Blocks to Markdown text: one piece per block by type, joined by blank lines.
// Aligned images and columns use the two HTML forms the reader recognises.
import type { Block, ColumnCell } from './model';
import { calloutColor, isSet } from './model';
import { columnCountOf, headingLevelOf, isRecord, listOf, numberOr, textOf, textOr } from './fields';
import { escapeAttribute } from './escape';
import { richTextToMarkdown } from './rich-text';
import { FRONT_MATTER_LAST_LINE, frontMatterFor, readFrontMatter } from './markdown-front-matter';
import { hasHtmlParser, isHtmlElement, parseFragment } from './html-fragment';

/** What the piece before knows: a list's marker, so that two lists in a row stay two. */
/** What a piece's writer knows of its neighbours: the marker of a list just before it, and the block after it. */
interface Before {
  listMarker?: string;
  next?: unknown;
}

type PieceWriter = (block: Block, before: Before) => string;

// Wrong-typed fields from loaded files write as their unset default, read by the
// same field readers as the renderer's (fields.ts).

const markdownOf = (html: unknown): string => richTextToMarkdown(textOf(html));

/** Prefixes every line with "> "; an empty body still gives one "> " line. */
const quoted = (markdown: string): string =>
  markdown
    .split('\n')
    .map((line) => `> ${line}`)
    .join('\n');

function writeHeading(block: Block): string {
  const text = textOf(block.text);
  const color = block.color;
  const body = isSet(color) && typeof color === 'string' ? `<span style="color:${color}">${text}</span>` : text;
  return `${'#'.repeat(headingLevelOf(block.level))} ${body}`;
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

const NESTED_LIST = /<[uo]l[\s>]/i;

type ItemPart = { markdown: string } | { ordered: boolean; items: string[] };

/**
 * An item's rich text in parts: inline text, and the lists nested in it at its top
 * level. Without an HTML parser (plain Node) nested lists stay inline text.
 */
function itemParts(html: string): ItemPart[] {
  if (!NESTED_LIST.test(html) || !hasHtmlParser()) return [{ markdown: richTextToMarkdown(html) }];
  const parts: ItemPart[] = [];
  const inline = document.createElement('template');
  const endInline = (): void => {
    if (inline.content.firstChild) parts.push({ markdown: richTextToMarkdown(inline.innerHTML) });
    inline.innerHTML = '';
  };
  for (const node of [...parseFragment(html).content.childNodes]) {
    if (isHtmlElement(node) && (node.localName === 'ul' || node.localName === 'ol')) {
      endInline();
      const items = [...node.children].filter((child) => child.localName === 'li').map((li) => li.innerHTML);
      parts.push({ ordered: node.localName === 'ol', items });
    } else {
      inline.content.appendChild(node);
    }
  }
  endInline();
  return parts;
}

/**
 * One item after `marker`: further lines indented to the item's text, nested lists as
 * indented items, and a blank line before text that follows a nested list (else it
 * would continue the nested list's last item).
 */
function writeItem(html: unknown, marker: string): string {
  const lines: string[] = [];
  let afterList = false;
  for (const part of itemParts(textOf(html))) {
    if ('markdown' in part) {
      if (part.markdown === '') continue;
      if (afterList) lines.push('');
      lines.push(...part.markdown.split('\n'));
      afterList = false;
    } else {
      const nested = part.items.map((item, index) => writeItem(item, part.ordered ? `${index + 1}. ` : '- '));
      lines.push(...nested.join('\n').split('\n'));
      afterList = true;
    }
  }
  const indent = ' '.repeat(marker.length);
  // A line of white space only would read as a blank line: it is written as one.
  return marker + lines.map((line, index) => (index === 0 || line.trim() === '' ? line.trimEnd() : indent + line.trimEnd())).join('\n');
}

// A positive whole first number; anything else starts at 1.
const listStart = (value: unknown): number =>
  typeof value === 'number' && Number.isSafeInteger(value) && value > 0 ? value : 1;

const TASK_BOX = /^\[[ xX]\] /;

function startsWithBareTask(block: unknown): boolean {
  if (!isRecord(block) || block.type !== 'todo') return false;
  const first = listOf(block.items)[0];
  return isRecord(first) && textOf(first.text).split(/\r\n?|\n/, 1)[0].trim() === '';
}

/**
 * The bullet or delimiter of `block`, or undefined when it writes no item. A list right
 * after another of its kind takes the other one: after a blank line the same marker
 * would continue the list before (a first item that begins with a task box is a todo
 * line and continues nothing). A bulleted list right before a todo list whose first item
 * has no text on its first line takes "*": that line is written as a bare "- [ ]", which a
 * "-" list would take as one of its items.
 */
function listMarkerOf(block: Block, before: Before): string | undefined {
  const items = listOf(block.items);
  if (items.length === 0) return undefined;
  const ordered = isSet(block.ordered);
  const [usual, other] = ordered ? ['.', ')'] : ['-', '*'];
  if (before.listMarker !== usual) return !ordered && startsWithBareTask(before.next) && before.listMarker !== other ? other : usual;
  return !ordered && TASK_BOX.test(markdownOf(items[0])) ? usual : other;
}

function writeList(block: Block, before: Before): string {
  const ordered = isSet(block.ordered);
  const mark = listMarkerOf(block, before);
  const start = listStart(block.start);
  return listOf(block.items)
    .map((item, index) => writeItem(item, ordered ? `${start + index}${mark} ` : `${mark} `))
    .join('\n');
}

/** `char` repeated one more time than its longest run in `code`, and at least three times. */
function fenceOf(char: string, code: string): string {
  let longest = 0;
  if (code.includes(char.repeat(3))) for (const run of code.match(char === '`' ? /`+/g : /~+/g) ?? []) longest = Math.max(longest, run.length);
  return char.repeat(Math.max(3, longest + 1));
}

// A fence longer than any run of its character in the code, so that no code line
// closes it; tildes when the language holds a backtick, which a backtick fence cannot.
// A language that starts with the fence's character is set apart, or it would lengthen the fence.
function writeCode(block: Block): string {
  const code = textOf(block.code);
  const lang = textOf(block.lang);
  const fence = fenceOf(lang.includes('`') ? '~' : '`', code);
  const gap = lang.startsWith(fence[0]) ? ' ' : '';
  return `${fence}${gap}${lang}\n${code}\n${fence}`;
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

function writeColumns(block: Block): string {
  const count = columnCountOf(block.count);
  const cells = listOf(block.cells).slice(0, count).map(writeColumnCell).join('\n');
  return `<div style="display:grid;grid-template-columns:repeat(${count},1fr);gap:18px">\n${cells}\n</div>`;
}

// A bar inside a cell is written "\\|", so that it neither ends the cell nor the table.
function tableRow(row: unknown): string {
  const cells = listOf(row).map((cell) => (typeof cell === 'number' && Number.isFinite(cell) ? String(cell) : textOf(cell)));
  return `| ${cells.map((cell) => cell.replace(/\|/g, '\\|')).join(' | ')} |`;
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

/** Every block's piece, blank line between; a block that gives "" still takes its place. */
export function blocksToMarkdown(blocks?: unknown): string {
  const pieces: string[] = [];
  const list = listOf(blocks);
  let before: Before = {};
  list.forEach((block, at) => {
    const write = isRecord(block) && typeof block.type === 'string' ? pieceWriters.get(block.type) : undefined;
    before.next = list[at + 1];
    pieces.push(write ? write(block as Block, before) : '');
    before = write === writeList ? { listMarker: listMarkerOf(block as Block, before) } : {};
  });
  return guardLeadingDashes(`${pieces.join('\n\n')}\n`);
}

/**
 * A whole document as a Markdown file: its front matter, when it has one, with the
 * title line following the document's title, then its blocks.
 */
export function documentToMarkdown(doc?: unknown): string {
  const record = isRecord(doc) ? doc : {};
  const body = blocksToMarkdown(record.blocks);
  const front = typeof record.frontMatter === 'string' ? frontMatterFor(record.frontMatter, textOf(record.title)) : null;
  return front === null ? body : `${front}\n\n${body}`;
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
