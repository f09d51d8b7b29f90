// A small tag reader used only where no HTML parser exists (plain Node: tools,
// benchmarks). It reads tags, text, comments and character references in order
// and closes elements by name, without the standard's tree repairs; on rich text
// as the sanitiser writes it, it gives the same results as the engine's parser.
import { colorForMarkdown } from './css-color';

const VOID_ELEMENTS: ReadonlySet<string> = new Set([
  'area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr',
]);
const RAW_TEXT_ELEMENTS: ReadonlySet<string> = new Set(['script', 'style', 'textarea', 'title', 'xmp', 'noscript', 'iframe', 'noembed', 'noframes']);
const NAMED_REFERENCES: ReadonlyMap<string, string> = new Map([
  ['amp', '&'], ['lt', '<'], ['gt', '>'], ['quot', '"'], ['apos', "'"], ['nbsp', '\u00a0'],
]);

// Attribute text stops at "<" so that an unclosed tag costs one scan, not one per tag.
const TAG = /<(\/?)([a-zA-Z][^\s/<>]*)((?:[^<>"']|"[^"]*"|'[^']*')*)>|<!--([\s\S]*?)(?:-->|$)/g;
const STYLE_ATTRIBUTE = /(?:^|\s)style\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+))/i;
const COLOR_DECLARATION = /(?:^|;)\s*color\s*:([^;]*)/i;

function decode(text: string): string {
  return text.replace(/&(?:#(\d{1,7})|#[xX]([0-9a-fA-F]{1,6})|([a-zA-Z]+));?/g, (whole, dec?: string, hex?: string, name?: string) => {
    if (name !== undefined) return NAMED_REFERENCES.get(name) ?? whole;
    const code = dec !== undefined ? Number(dec) : parseInt(hex!, 16);
    return code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff) ? String.fromCodePoint(code) : '\ufffd';
  });
}

const MARKERS: ReadonlyMap<string, readonly [string, string]> = new Map([
  ['strong', ['**', '**']], ['b', ['**', '**']], ['em', ['*', '*']], ['i', ['*', '*']], ['code', ['`', '`']],
]);

/** Inline Markdown and plain text of an HTML fragment, read without a DOM. */
export function fallbackFragment(html: string): { markdown: string; text: string } {
  const markdown: string[] = [];
  const text: string[] = [];
  const open: { name: string; after: string }[] = [];
  const addText = (raw: string): void => {
    const decoded = decode(raw);
    markdown.push(decoded);
    text.push(decoded);
  };
  let position = 0;
  TAG.lastIndex = 0;
  for (let match = TAG.exec(html); match; match = TAG.exec(html)) {
    if (match.index > position) addText(html.slice(position, match.index));
    position = TAG.lastIndex;
    if (match[4] !== undefined) continue;
    const closing = match[1] === '/';
    const name = match[2].toLowerCase();
    if (name === 'br') {
      markdown.push('\n');
    } else if (closing) {
      // Only the innermost 512 open elements are searched, so stray end tags stay cheap.
      let index = open.length - 1;
      const lowest = Math.max(0, open.length - 512);
      while (index >= lowest && open[index].name !== name) index--;
      if (index >= lowest) for (const element of open.splice(index).reverse()) markdown.push(element.after);
    } else if (RAW_TEXT_ELEMENTS.has(name)) {
      const closer = new RegExp(`</${name}`, 'ig');
      closer.lastIndex = position;
      const end = closer.exec(html)?.index ?? -1;
      const stop = end < 0 ? html.length : end;
      addText(html.slice(position, stop));
      position = stop;
      TAG.lastIndex = stop;
    } else if (!VOID_ELEMENTS.has(name)) {
      let markers = MARKERS.get(name) ?? (['', ''] as const);
      if (name === 'span') {
        const style = STYLE_ATTRIBUTE.exec(match[3]);
        const declaration = style ? COLOR_DECLARATION.exec(decode(style[1] ?? style[2] ?? style[3])) : null;
        const color = declaration ? colorForMarkdown(declaration[1]) : null;
        if (color) markers = [`<span style="color:${color}">`, '</span>'];
      }
      markdown.push(markers[0]);
      open.push({ name, after: markers[1] });
    }
    if (TAG.lastIndex === match.index) TAG.lastIndex++;
  }
  if (position < html.length) addText(html.slice(position));
  for (const element of open.reverse()) markdown.push(element.after);
  return { markdown: markdown.join(''), text: text.join('') };
}
