// Markdown text to a title and a block list: one forward pass over the lines in
// which the first rule of `blockRules` that matches a line takes it.
import type { Block } from './model';
import { flushParagraph, type BlockRule, type MarkdownReader, type NamedRule } from './markdown-reader-state';
import { markdownBlockRules } from './markdown-rules';
import { htmlFormRules } from './markdown-html-forms';

export interface ParsedMarkdown {
  title?: string;
  blocks: Block[];
}

const readParagraphLine: BlockRule = (reader, at) => {
  reader.paragraph.push(reader.trimmed[at]);
  return 1;
};

// The order is the grammar: earlier rules win, the paragraph takes the rest.
const blockRules: readonly NamedRule[] = [
  ...markdownBlockRules,
  ...htmlFormRules,
  { name: 'paragraph', read: readParagraphLine },
];

// Only the rules whose lines can begin with a line's first character are tried
// for it, in the order of `blockRules`.
const blankLineRules = blockRules.filter((rule) => rule.firsts === undefined || rule.firsts === '');
const anyLineRules = blockRules.filter((rule) => rule.firsts === undefined);
const rulesByFirst = new Map<string, readonly NamedRule[]>();
for (const first of blockRules.flatMap((rule) => [...(rule.firsts ?? '')])) {
  rulesByFirst.set(first, blockRules.filter((rule) => rule.firsts === undefined || rule.firsts.includes(first)));
}

function rulesFor(trimmedLine: string): readonly NamedRule[] {
  if (trimmedLine === '') return blankLineRules;
  return rulesByFirst.get(trimmedLine[0]) ?? anyLineRules;
}

export const FRONT_MATTER_LAST_LINE = 100;

/** Front matter at the top (lines trimmed): the index of the first body line and the title, if any. */
export function readFrontMatter(trimmed: string[]): { start: number; title?: string } {
  if (trimmed[0] !== '---') return { start: 0 };
  let sawKey = false;
  const end = Math.min(trimmed.length, FRONT_MATTER_LAST_LINE);
  for (let close = 1; close < end; close++) {
    if (trimmed[close] === '---') {
      // Without a key line the dashes are dividers, not front matter.
      if (!sawKey) return { start: 0 };
      let title: string | undefined;
      for (let i = 1; i < close; i++) {
        const match = /^title\s*:\s*(.+)$/.exec(trimmed[i]);
        if (match) title = unquote(match[1].trim());
      }
      return { start: close + 1, title };
    }
    if (/^[\w-]+\s*:/.test(trimmed[close])) sawKey = true;
  }
  return { start: 0 };
}

// Each end on its own, so mismatched quotes go too.
function unquote(value: string): string {
  let text = value;
  if (text.startsWith('"') || text.startsWith("'")) text = text.slice(1);
  if (text.endsWith('"') || text.endsWith("'")) text = text.slice(0, -1);
  return text;
}

export function parseMarkdown(text?: unknown): ParsedMarkdown {
  const source = typeof text === 'string' ? text : '';
  // Most texts hold no CR; finding none is much cheaper than a replacing pass.
  const lines = (source.includes('\r') ? source.replace(/\r\n?/g, '\n') : source).split('\n');
  const reader: MarkdownReader = { lines, trimmed: lines.map((line) => line.trim()), blocks: [], paragraph: [] };
  const frontMatter = readFrontMatter(reader.trimmed);
  let at = frontMatter.start;
  while (at < lines.length) {
    for (const rule of rulesFor(reader.trimmed[at])) {
      const consumed = rule.read(reader, at);
      if (consumed > 0) {
        at += consumed;
        break;
      }
    }
  }
  flushParagraph(reader);
  return frontMatter.title === undefined ? { blocks: reader.blocks } : { title: frontMatter.title, blocks: reader.blocks };
}
