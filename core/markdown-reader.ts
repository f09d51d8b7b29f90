// Markdown text to a title and a block list: one forward pass over the lines in
// which the first rule of `blockRules` that matches a line takes it.
import type { Block } from './model';
import { flushParagraph, type BlockRule, type MarkdownReader, type NamedRule } from './markdown-reader-state';
import { markdownBlockRules } from './markdown-rules';
import { htmlFormRules } from './markdown-html-forms';
import { readFrontMatter } from './markdown-front-matter';

export interface ParsedMarkdown {
  title?: string;
  /** The front matter's text from its opening to its closing "---", LF line ends. */
  frontMatter?: string;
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
  const result: ParsedMarkdown = frontMatter.title === undefined ? { blocks: reader.blocks } : { title: frontMatter.title, blocks: reader.blocks };
  if (frontMatter.start > 0) result.frontMatter = lines.slice(0, frontMatter.start).join('\n');
  return result;
}
