// The state one Markdown read shares with its rules, and how rules append blocks.
import type { Block } from './model';
import { newImportedBlockId } from './model';
import { inlineMarkdownToHtml } from './inline-markdown';

export interface MarkdownReader {
  /** The lines as they are, and trimmed (same index). */
  lines: string[];
  trimmed: string[];
  blocks: Block[];
  /** Trimmed lines of the paragraph not yet made into a block. */
  paragraph: string[];
}

/**
 * A rule looks at line `at` (trimmed: `reader.trimmed[at]`) and gives the number
 * of lines it consumed, or 0 when the line is not its form.
 */
export type BlockRule = (reader: MarkdownReader, at: number) => number;

export interface NamedRule {
  name: string;
  read: BlockRule;
  /** The characters a trimmed line the rule takes can begin with ("" for blank lines only); absent: any line. */
  firsts?: string;
}

/** Lines from `from` on, each converted by inlineMarkdownToHtml, joined with `<br>`. */
export function inlineLines(lines: readonly string[], from = 0): string {
  let html = from < lines.length ? inlineMarkdownToHtml(lines[from]) : '';
  for (let i = from + 1; i < lines.length; i++) html += `<br>${inlineMarkdownToHtml(lines[i])}`;
  return html;
}

export function flushParagraph(reader: MarkdownReader): void {
  if (reader.paragraph.length === 0) return;
  const html = inlineLines(reader.paragraph);
  reader.paragraph = [];
  reader.blocks.push({ id: newImportedBlockId(), type: 'text', html });
}

/**
 * Ends the pending paragraph first, then gives `block` its id, so ids and blocks
 * follow document order. `block` names its `id` first so that it leads the members.
 */
export function appendBlock(reader: MarkdownReader, block: Block): void {
  flushParagraph(reader);
  block.id = newImportedBlockId();
  reader.blocks.push(block);
}

/** Index of the first line at or after `from` whose trimmed form is `closing`, or the line count. */
export function findClosingLine(reader: MarkdownReader, from: number, closing: string): number {
  let at = from;
  while (at < reader.trimmed.length && reader.trimmed[at] !== closing) at++;
  return at;
}

/** Lines from `from` on while `test` holds for their trimmed form. */
export function collectWhile(reader: MarkdownReader, from: number, test: (line: string) => boolean): string[] {
  const taken: string[] = [];
  for (let at = from; at < reader.trimmed.length && test(reader.trimmed[at]); at++) taken.push(reader.trimmed[at]);
  return taken;
}

/** Columns of white space at the start of `line`, tabs to the next multiple of four. */
export function indentOf(line: string): number {
  let column = 0;
  for (let i = 0; i < line.length; i++) {
    if (line[i] === ' ') column++;
    else if (line[i] === '\t') column += 4 - (column % 4);
    else break;
  }
  return column;
}

/** `line` without its first `columns` columns of leading white space; a split tab leaves spaces. */
export function dropColumns(line: string, columns: number): string {
  let column = 0;
  let i = 0;
  while (i < line.length && column < columns) {
    if (line[i] === ' ') column++;
    else if (line[i] === '\t') column += 4 - (column % 4);
    else break;
    i++;
  }
  return ' '.repeat(Math.max(0, column - columns)) + line.slice(i);
}
