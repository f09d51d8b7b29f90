// The engine's HTML parser takes time quadratic in the depth of open elements, so
// 50,000 unclosed tags would stall the page. Before parsing, start tags beyond a
// depth of 512 (where the engine already stops nesting in the tree it builds) are
// dropped together with their end tags; the text between them stays.

export const MAX_NESTING = 512;

// Elements that close themselves or close their own kind never pile up.
const NOT_COUNTED: ReadonlySet<string> = new Set([
  'area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr', 'param',
  'keygen', 'frame', 'basefont', 'bgsound', 'p', 'li', 'dt', 'dd', 'option', 'optgroup', 'tr', 'td', 'th', 'tbody',
  'thead', 'tfoot', 'caption', 'colgroup', 'rb', 'rt', 'rp', 'rtc', 'html', 'head', 'body',
]);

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

/** `html` with start tags nested deeper than MAX_NESTING (and their end tags) left out. */
export function limitNesting(html: string): string {
  if (!hasMoreTagsThan(html, MAX_NESTING)) return html;
  const open: string[] = [];
  const dropped = new Map<string, number>();
  const kept: string[] = [];
  let copiedUpTo = 0;
  let i = html.indexOf('<');
  while (i >= 0 && i < html.length) {
    const next = html.charCodeAt(i + 1);
    if (html.startsWith('<!--', i)) {
      const close = html.indexOf('-->', i + 4);
      if (close < 0) break;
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
    let drop = false;
    if (closing) {
      const pending = dropped.get(name) ?? 0;
      if (pending > 0) {
        dropped.set(name, pending - 1);
        drop = true;
      } else {
        const index = open.lastIndexOf(name);
        if (index >= 0) open.length = index;
      }
    } else if (!NOT_COUNTED.has(name)) {
      if (open.length >= MAX_NESTING) {
        dropped.set(name, (dropped.get(name) ?? 0) + 1);
        drop = true;
      } else {
        open.push(name);
      }
    }
    if (drop) {
      kept.push(html.slice(copiedUpTo, i));
      copiedUpTo = end;
    }
    i = html.indexOf('<', end);
  }
  if (copiedUpTo === 0) return html;
  kept.push(html.slice(copiedUpTo));
  return kept.join('');
}
