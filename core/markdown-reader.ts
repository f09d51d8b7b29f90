// Markdown text to a title and a block list: one forward pass over the lines in
// which the first rule of `blockRules` that matches a line takes it.
import type { Block } from './model';
import { flushParagraph, type BlockRule, type MarkdownReader, type NamedRule } from './markdown-reader-state';
import { markdownBlockRules } from './markdown-rules';
import { htmlFormRules } from './markdown-html-forms';
import { readFrontMatter, type FrontMatterRead } from './markdown-front-matter';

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
  const reading = readMarkdownInParts(text);
  reading.readSome(Infinity);
  return reading.result();
}

/** A Markdown read done a part at a time, so a long text need not hold its caller in one go. */
export interface MarkdownReading {
  /** Reads on for about `budgetMs` (at least one step); whether the whole text is read. */
  readSome(budgetMs: number): boolean;
  /** What `parseMarkdown` gives for the text; only once `readSome` said it is done. */
  result(): ParsedMarkdown;
}

// Lines are split and trimmed a piece of about this many characters at a time.
const PIECE_CHARS = 1 << 20;
// Steps between looks at the clock.
const STEPS_PER_LOOK = 256;

/** The reading of `text`; `pieceChars` lowers the piece size (tests). */
export function readMarkdownInParts(text?: unknown, pieceChars = PIECE_CHARS): MarkdownReading {
  const source = typeof text === 'string' ? text : '';
  const reader: MarkdownReader = { lines: [], trimmed: [], blocks: [], paragraph: [] };
  const { lines, trimmed } = reader;
  // The next character to split from; past the end once every line is split.
  let cut = 0;
  let frontMatter: FrontMatterRead | null = null;
  let at = 0;
  let done = false;

  // Pieces end at an LF, so no line is cut; a CR LF pair cut before its LF loses its CR.
  const splitPiece = (): void => {
    const end = cut + pieceChars < source.length ? source.indexOf('\n', cut + pieceChars) : -1;
    let piece = source.slice(cut, end < 0 ? source.length : end);
    if (end >= 0 && piece.endsWith('\r')) piece = piece.slice(0, -1);
    // Most texts hold no CR; finding none is much cheaper than a replacing pass.
    if (piece.includes('\r')) piece = piece.replace(/\r\n?/g, '\n');
    for (const line of piece.split('\n')) {
      lines.push(line);
      trimmed.push(line.trim());
    }
    cut = end < 0 ? source.length + 1 : end + 1;
  };

  const step = (): void => {
    for (const rule of rulesFor(trimmed[at])) {
      const consumed = rule.read(reader, at);
      if (consumed > 0) {
        at += consumed;
        return;
      }
    }
  };

  return {
    readSome(budgetMs) {
      if (done) return true;
      const started = performance.now();
      const over = (): boolean => performance.now() - started > budgetMs;
      while (cut <= source.length) {
        splitPiece();
        if (over()) return false;
      }
      if (!frontMatter) {
        frontMatter = readFrontMatter(trimmed);
        at = frontMatter.start;
      }
      for (let steps = 1; at < lines.length; steps++) {
        step();
        if (steps % STEPS_PER_LOOK === 0 && at < lines.length && over()) return false;
      }
      flushParagraph(reader);
      done = true;
      return true;
    },
    result() {
      const read = frontMatter ?? { start: 0 };
      const result: ParsedMarkdown = read.title === undefined ? { blocks: reader.blocks } : { title: read.title, blocks: reader.blocks };
      if (read.start > 0) result.frontMatter = lines.slice(0, read.start).join('\n');
      return result;
    },
  };
}
