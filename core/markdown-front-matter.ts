// Front matter: "---", key lines, "---" at the top of a Markdown file. The reader
// takes its title and keeps the whole text; the writer puts it back verbatim, with
// the title line rewritten only when the title changed.

export const FRONT_MATTER_LAST_LINE = 100;

const TITLE_LINE = /^title\s*:\s*(.+)$/;

export interface FrontMatterRead {
  /** The index of the first line after the front matter (0 when there is none). */
  start: number;
  title?: string;
  /** The index of the line the title comes from. */
  titleLine?: number;
}

/** Front matter at the top of `trimmed` (lines trimmed), if any. */
export function readFrontMatter(trimmed: readonly string[]): FrontMatterRead {
  if (trimmed[0] !== '---') return { start: 0 };
  let sawKey = false;
  const end = Math.min(trimmed.length, FRONT_MATTER_LAST_LINE);
  for (let close = 1; close < end; close++) {
    if (trimmed[close] === '---') {
      // Without a key line the dashes are dividers, not front matter.
      if (!sawKey) return { start: 0 };
      const found: FrontMatterRead = { start: close + 1 };
      // A later title line replaces an earlier one.
      for (let i = 1; i < close; i++) {
        const match = TITLE_LINE.exec(trimmed[i]);
        if (match) {
          found.title = unquote(match[1].trim());
          found.titleLine = i;
        }
      }
      return found;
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

// Plain YAML text that the title rule above reads back unchanged.
const PLAIN_TITLE = /^[^\s\-?:,[\]{}#&*!|>'"%@`](?:[^:#]|:(?!\s)|(?<!\s)#)*(?<![\s:'"])$/;

/** A title line's value that reads back as `title` here and as the same text in YAML. */
function titleValue(title: string): string {
  const text = title.replace(/[\r\n]+/g, ' ');
  if (PLAIN_TITLE.test(text)) return text;
  if (!/["\\]/.test(text)) return `"${text}"`;
  if (!text.includes("'")) return `'${text}'`;
  // Both quotes inside: the title rule removes one quote at each end and no more.
  return `"${text}"`;
}

/**
 * `frontMatter` (its text from the opening to the closing "---") for a document titled
 * `title`: unchanged when it holds no title line or the same title, else with the
 * title line's value replaced. Null when the text is not front matter.
 */
export function frontMatterFor(frontMatter: string, title: string): string | null {
  const lines = frontMatter.replace(/\r\n?/g, '\n').split('\n');
  const read = readFrontMatter(lines.map((line) => line.trim()));
  if (read.start !== lines.length) return null;
  if (read.titleLine === undefined || read.title === title) return lines.join('\n');
  const line = lines[read.titleLine];
  const key = /^\s*title\s*:\s*/.exec(line)![0];
  lines[read.titleLine] = key + titleValue(title);
  return lines.join('\n');
}
