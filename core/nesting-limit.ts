// The engine's HTML parser spends time proportional to the depth of open elements
// on every node it places, so deep nesting followed by many nodes (50,000 unclosed
// tags, nested tables, a megabyte of line breaks inside them) would stall the page.
// Before parsing, two limits keep that cost close to the cost of flat markup:
// - start tags beyond a depth of 512 (where the engine already stops nesting in the
//   tree it builds) are dropped together with their end tags;
// - once 4,096 tags and comments have stood deeper than 64 levels, every further tag
//   or comment that deep is dropped too (end tags of kept elements stay).
// Text always stays.

export const MAX_NESTING = 512;
/** Depth from which tags and comments draw on the deep allowance. */
export const SHALLOW_NESTING = 64;
/** Tags and comments allowed deeper than SHALLOW_NESTING. */
export const DEEP_NODES = 4096;

// Elements that close themselves or close their own kind never pile up by themselves.
const NOT_COUNTED: ReadonlySet<string> = new Set([
  'area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr', 'param',
  'keygen', 'frame', 'basefont', 'bgsound', 'p', 'li', 'dt', 'dd', 'option', 'optgroup', 'tr', 'td', 'th', 'tbody',
  'thead', 'tfoot', 'caption', 'colgroup', 'rb', 'rt', 'rp', 'rtc', 'html', 'head', 'body',
]);

// A table opens four levels in the engine's tree (table, row group, row, cell), and a
// list two (the list and its item), though only the outer tag is counted here.
const DEPTH_OF: ReadonlyMap<string, number> = new Map([['table', 4], ['ul', 2], ['ol', 2], ['dl', 2], ['menu', 2]]);

function isAsciiLetter(code: number): boolean {
  return (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
}

function isTagSpace(char: string): boolean {
  return char === ' ' || char === '\t' || char === '\n' || char === '\r' || char === '\f';
}

/** Index just past the ">" ending the tag whose name ends at `from`, or -1 when the input ends first. */
function tagEnd(html: string, from: number): number {
  let i = from;
  while (i < html.length) {
    const char = html[i];
    if (char === '>') return i + 1;
    if (char === '=') {
      i++;
      while (i < html.length && isTagSpace(html[i])) i++;
      const quote = html[i];
      if (quote === '"' || quote === "'") {
        const close = html.indexOf(quote, i + 1);
        if (close < 0) return -1;
        i = close + 1;
        continue;
      }
      continue;
    }
    i++;
  }
  return -1;
}

function hasMoreTagsThan(html: string, limit: number): boolean {
  let count = 0;
  for (let i = html.indexOf('<'); i >= 0; i = html.indexOf('<', i + 1)) if (++count > limit) return true;
  return false;
}

/** Open elements as counted here: names, the depth each reaches, and how many of each name are open. */
class OpenElements {
  private readonly names: string[] = [];
  private readonly depths: number[] = [];
  private readonly counts = new Map<string, number>();

  depth(): number {
    return this.depths.length ? this.depths[this.depths.length - 1] : 0;
  }

  push(name: string, depth: number): void {
    this.names.push(name);
    this.depths.push(depth);
    this.counts.set(name, (this.counts.get(name) ?? 0) + 1);
  }

  /** Closes the innermost open `name` and everything inside it; false when none is open. */
  close(name: string): boolean {
    if (!this.counts.get(name)) return false;
    const index = this.names.lastIndexOf(name);
    for (let i = index; i < this.names.length; i++) this.counts.set(this.names[i], this.counts.get(this.names[i])! - 1);
    this.names.length = index;
    this.depths.length = index;
    return true;
  }
}

/** `html` with the nesting the engine parses slowly left out (see the limits above). */
export function limitNesting(html: string): string {
  // Fewer tags than this can neither reach the depth limit nor use up the deep allowance.
  if (!hasMoreTagsThan(html, MAX_NESTING / 4)) return html;
  const open = new OpenElements();
  const dropped = new Map<string, number>();
  const kept: string[] = [];
  let copiedUpTo = 0;
  let deepNodes = 0;
  // True when a node placed at the current depth is to be left out.
  const overDeepAllowance = (): boolean => {
    if (open.depth() < SHALLOW_NESTING) return false;
    return ++deepNodes > DEEP_NODES;
  };
  const drop = (from: number, to: number): void => {
    kept.push(html.slice(copiedUpTo, from));
    copiedUpTo = to;
  };
  let i = html.indexOf('<');
  while (i >= 0 && i < html.length) {
    const next = html.charCodeAt(i + 1);
    if (html.startsWith('<!--', i)) {
      const close = html.indexOf('-->', i + 4);
      if (close < 0) break;
      if (overDeepAllowance()) drop(i, close + 3);
      i = html.indexOf('<', close + 3);
      continue;
    }
    const closing = next === 47; // "/"
    const nameStart = closing ? i + 2 : i + 1;
    if (!isAsciiLetter(html.charCodeAt(nameStart))) {
      if (next === 33 || next === 63 || closing) {
        // "<!", "<?" and "</" followed by a non-letter are bogus comments up to ">".
        const close = html.indexOf('>', i + 1);
        if (close < 0) break;
        if (overDeepAllowance()) drop(i, close + 1);
        i = html.indexOf('<', close + 1);
      } else {
        i = html.indexOf('<', i + 1);
      }
      continue;
    }
    let nameEnd = nameStart;
    while (nameEnd < html.length && !isTagSpace(html[nameEnd]) && html[nameEnd] !== '/' && html[nameEnd] !== '>') nameEnd++;
    const name = html.slice(nameStart, nameEnd).toLowerCase();
    const end = tagEnd(html, nameEnd);
    if (end < 0) break;
    if (closing) {
      const pending = dropped.get(name) ?? 0;
      if (pending > 0) {
        dropped.set(name, pending - 1);
        drop(i, end);
      } else if (!open.close(name) && overDeepAllowance()) {
        // A stray end tag: the engine searches its open elements for it, or makes an element.
        drop(i, end);
      }
    } else {
      const counted = !NOT_COUNTED.has(name);
      const depth = open.depth() + (counted ? (DEPTH_OF.get(name) ?? 1) : 0);
      if ((counted && depth > MAX_NESTING) || overDeepAllowance()) {
        if (counted) dropped.set(name, (dropped.get(name) ?? 0) + 1);
        drop(i, end);
      } else if (counted) {
        open.push(name, depth);
      }
    }
    i = html.indexOf('<', end);
  }
  if (copiedUpTo === 0) return html;
  kept.push(html.slice(copiedUpTo));
  return kept.join('');
}
