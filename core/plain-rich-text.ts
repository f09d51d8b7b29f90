// Rich text in the plain form the engine's parser and serialiser give back unchanged:
// inline elements without attributes (a span may carry a hexadecimal colour),
// properly nested and closed, and text escaped as serialisation writes it. Such
// input needs no parse to be sanitised or converted; anything else returns null and
// takes the general path through the parser.

// Elements whose start and end tags are written exactly so; br has no end tag.
const INLINE_MARKERS: ReadonlyMap<string, string> = new Map([
  ['b', '**'], ['strong', '**'], ['i', '*'], ['em', '*'], ['code', '`'], ['u', ''], ['span', ''],
]);

const ENTITIES: ReadonlyMap<string, string> = new Map([
  ['&amp;', '&'], ['&lt;', '<'], ['&gt;', '>'], ['&nbsp;', '\u00a0'],
]);

// Characters that text cannot hold as they are, or that the parser would change.
const SPECIAL = /[<&>\u0000\r\u00a0]/g;

const COLOR_SPAN = /^<span style="color:#([0-9a-fA-F]{3,8})">/;

// Deep nesting is rare in plain text and brings the parser's own limits into play.
const MAX_DEPTH = 64;

// Six lower-case hex digits for red, green and blue (alpha dropped), as the engine's
// colour serialisation read back gives them.
function sixDigits(hex: string): string | null {
  const digits = hex.toLowerCase();
  if (digits.length === 3 || digits.length === 4) return digits[0] + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
  if (digits.length === 6 || digits.length === 8) return digits.slice(0, 6);
  return null;
}

/**
 * The inline Markdown of `html` before trimming when `html` is plain rich text, else
 * null. Plain rich text is returned unchanged by the sanitiser.
 */
export function plainRichTextMarkdown(html: string): string | null {
  let out = '';
  const open: string[] = [];
  const after: string[] = [];
  let i = 0;
  while (i < html.length) {
    SPECIAL.lastIndex = i;
    const stop = SPECIAL.exec(html)?.index ?? html.length;
    out += html.slice(i, stop);
    if (stop === html.length) break;
    i = stop;
    const char = html[i];
    if (char === '&') {
      const end = html.indexOf(';', i);
      const decoded = end < 0 ? undefined : ENTITIES.get(html.slice(i, end + 1));
      if (decoded === undefined) return null;
      out += decoded;
      i = end + 1;
      continue;
    }
    if (char !== '<') return null;
    const close = html.indexOf('>', i);
    if (close < 0) return null;
    const tag = html.slice(i, close + 1);
    i = close + 1;
    if (tag === '<br>') {
      out += '\n';
    } else if (tag[1] === '/') {
      const name = tag.slice(2, -1);
      if (open.length === 0 || open[open.length - 1] !== name) return null;
      open.pop();
      out += after.pop();
    } else {
      let name = tag.slice(1, -1);
      let before = INLINE_MARKERS.get(name);
      let closing = before;
      if (before === undefined) {
        const color = COLOR_SPAN.exec(tag);
        const digits = color && color[0].length === tag.length ? sixDigits(color[1]) : null;
        if (digits === null) return null;
        name = 'span';
        before = `<span style="color:#${digits}">`;
        closing = '</span>';
      }
      if (open.length === MAX_DEPTH) return null;
      open.push(name);
      after.push(closing!);
      out += before;
    }
  }
  return open.length === 0 ? out : null;
}
