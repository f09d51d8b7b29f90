// Lists: todo, bullet and numbered lists. An item takes its wrapped and lazy lines;
// an indented list under an item goes into that item's rich text as ul/ol; blank
// lines between items keep one list.
import type { Block } from './model';
import {
  appendBlock,
  dropColumns,
  indentOf,
  inlineLines,
  type BlockRule,
  type MarkdownReader,
  type NamedRule,
} from './markdown-reader-state';

const TODO_ITEM = /^- \[[ xX]\]( |$)/;
// Inside a running list only a task box followed by a space ends it.
const BULLET_ITEM = /^[-*] (?!\[[ xX]\] )/;
const NESTED_BULLET_ITEM = /^[-*] /;
const NUMBERED_ITEM = /^(\d+)([.)]) /;

interface Marker {
  ordered: boolean;
  /** "-" or "*" for bullets, "." or ")" for numbers. */
  char: string;
  number: number;
  indent: number;
  /** The column where the item's text begins. */
  content: number;
  /** The first line's text: the trimmed line after the marker and one space. */
  text: string;
}

/**
 * The list marker that begins `line`, when its indentation is `parent` to `parent`+3
 * columns (more is code or text of the item above). At the top level a todo line is
 * no bullet: it belongs to the todo rule.
 */
function markerOf(line: string, parent: number, top: boolean): Marker | null {
  const indent = indentOf(line);
  if (indent < parent || indent > parent + 3) return null;
  const trimmed = line.trim();
  let ordered = false;
  let char = trimmed[0];
  let number = 1;
  let width = 1;
  if (top ? BULLET_ITEM.test(trimmed) : NESTED_BULLET_ITEM.test(trimmed)) {
    // A bullet.
  } else {
    const numbered = NUMBERED_ITEM.exec(trimmed);
    if (!numbered) return null;
    ordered = true;
    char = numbered[2];
    number = Number(numbered[1]);
    width = numbered[1].length + 1;
  }
  const spaces = /^ */.exec(trimmed.slice(width))![0].length;
  // Five spaces or more after the marker: the text begins after one of them.
  const content = indent + width + (spaces > 4 || spaces === trimmed.length - width ? 1 : spaces);
  return { ordered, char, number, indent, content, text: trimmed.slice(width + 1) };
}

const HEADING = /^#{1,6}(\s|$)/;
const FENCE_OPEN = /^(`{3,}|~{3,})/;
const DIVIDER = /^(-{3,}|\*{3,}|_{3,})$/;
const MARKDOWN_IMAGE = /^!\[[^\]]*\]\(.+\)$/;
const TABLE_SEPARATOR = /^\|(\s*:?-{3,}:?\s*\|)+\s*$/;
const LIST_START = /^(?:[-*+](?:\s|$)|\d+[.)](?:\s|$))/;

/** Whether line `at`, not indented under an item, may still continue the item's text. */
function isLazyLine(reader: MarkdownReader, at: number): boolean {
  const line = reader.trimmed[at];
  if (line === '' || line[0] === '>' || line.startsWith('<div style="')) return false;
  if (HEADING.test(line) || FENCE_OPEN.test(line) || DIVIDER.test(line) || LIST_START.test(line)) return false;
  if (MARKDOWN_IMAGE.test(line)) return false;
  return !(line[0] === '|' && at + 1 < reader.trimmed.length && TABLE_SEPARATOR.test(reader.trimmed[at + 1]));
}

/** The next line at or after `from` that is not blank, or the line count. */
function nextFilled(reader: MarkdownReader, from: number): number {
  let at = from;
  while (at < reader.trimmed.length && reader.trimmed[at] === '') at++;
  return at;
}

interface ListRead {
  items: string[];
  next: number;
}

// Lists nest no deeper than this; deeper markers are text of the deepest item, so that
// a hostile file cannot exhaust the call stack.
const MAX_LIST_DEPTH = 32;

/** One item from its marker line on: its rich text and the first line after it. */
function readItem(reader: MarkdownReader, at: number, marker: Marker, depth: number): { html: string; next: number } {
  let html = '';
  let text: string[] = [marker.text];
  // Fenced lines inside an item are its text; a marker among them is no nested list.
  let fence = FENCE_OPEN.exec(marker.text)?.[1] ?? '';
  const endText = (): void => {
    while (text.length > 0 && text[text.length - 1] === '') text.pop();
    if (text.length > 0) html += inlineLines(text);
    text = [];
  };
  let line = at + 1;
  while (line < reader.lines.length) {
    if (reader.trimmed[line] === '') {
      const filled = nextFilled(reader, line);
      if (filled >= reader.lines.length || indentOf(reader.lines[filled]) < marker.content) break;
      // A blank line inside an item is an empty line of its text (none at a text's start).
      if (text.length > 0 || html === '') for (; line < filled; line++) text.push('');
      line = filled;
      continue;
    }
    if (indentOf(reader.lines[line]) >= marker.content) {
      const nested = fence === '' && depth < MAX_LIST_DEPTH ? markerOf(reader.lines[line], marker.content, false) : null;
      if (nested) {
        endText();
        const list = readList(reader, line, nested, marker.content, depth + 1);
        const tag = nested.ordered ? 'ol' : 'ul';
        html += `<${tag}>${list.items.map((item) => `<li>${item}</li>`).join('')}</${tag}>`;
        line = list.next;
        continue;
      }
      const own = dropColumns(reader.lines[line], marker.content).trimEnd();
      fence = nextFence(fence, own.trim());
      text.push(own);
      line++;
      continue;
    }
    if (fence !== '' || !isLazyLine(reader, line)) break;
    text.push(reader.trimmed[line]);
    line++;
  }
  endText();
  return { html, next: line };
}

/** The fence still open after a line: opened by a fence line, closed by a long enough run. */
function nextFence(open: string, line: string): string {
  if (open === '') return FENCE_OPEN.exec(line)?.[1] ?? '';
  const closes = line.length >= open.length && line === open[0].repeat(line.length);
  return closes ? '' : open;
}

/**
 * A list from its first marker: the items and the first line after them. After a
 * blank line a marker continues the list only with the same bullet or delimiter,
 * so that two lists in a row stay two lists.
 */
function readList(reader: MarkdownReader, at: number, first: Marker, parent: number, depth: number): ListRead {
  const top = depth === 0;
  const items: string[] = [];
  let marker = first;
  let line = at;
  for (;;) {
    const item = readItem(reader, line, marker, depth);
    items.push(item.html);
    line = item.next;
    const filled = nextFilled(reader, line);
    if (filled >= reader.lines.length) break;
    const following = markerOf(reader.lines[filled], parent, top);
    if (!following || following.ordered !== first.ordered || following.indent >= marker.content) break;
    if (first.ordered ? following.char !== first.char : filled > line && following.char !== marker.char) break;
    marker = following;
    line = filled;
  }
  return { items, next: line };
}

const readTopList: BlockRule = (reader, at) => {
  const marker = markerOf(reader.lines[at], 0, true);
  if (!marker) return 0;
  const list = readList(reader, at, marker, 0, 0);
  const block: Block = { id: '', type: 'list', ordered: marker.ordered, items: list.items };
  // A numbered list that starts elsewhere keeps its first number; 0 is an unset start.
  if (marker.ordered && marker.number > 1 && Number.isSafeInteger(marker.number)) block.start = marker.number;
  appendBlock(reader, block);
  return list.next - at;
};

// Item text is literal, like a heading's; wrapped and lazy lines join it with a space.
const readTodo: BlockRule = (reader, at) => {
  if (!TODO_ITEM.test(reader.trimmed[at])) return 0;
  const items: { text: string; done: boolean }[] = [];
  let content = 0;
  let line = at;
  for (; line < reader.lines.length; line++) {
    const trimmed = reader.trimmed[line];
    if (TODO_ITEM.test(trimmed)) {
      items.push({ text: trimmed.slice(6), done: trimmed[3] !== ' ' });
      content = indentOf(reader.lines[line]) + 6;
    } else if (trimmed !== '' && (indentOf(reader.lines[line]) >= content || isLazyLine(reader, line))) {
      const item = items[items.length - 1];
      item.text = item.text === '' ? trimmed : `${item.text} ${trimmed}`;
    } else {
      break;
    }
  }
  appendBlock(reader, { id: '', type: 'todo', items });
  return line - at;
};

export const listRules: readonly NamedRule[] = [
  { name: 'todo', read: readTodo, firsts: '-' },
  { name: 'list', read: readTopList, firsts: '-*0123456789' },
];
