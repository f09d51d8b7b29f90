// Rich text read back as inline Markdown or as plain text, through the engine's parser.
import { colorForMarkdown } from './css-color';
import { hasHtmlParser, isHtmlElement, parseFragment } from './html-fragment';
import { asText } from './model';
import { nodeAccess, type NodeAccess } from './node-access';
import { fallbackFragment } from './tag-reader';
import { plainRichTextMarkdown } from './plain-rich-text';

type Markers = readonly [before: string, after: string];

const NO_MARKERS: Markers = ['', ''];
const elementMarkers: ReadonlyMap<string, Markers> = new Map<string, Markers>([
  ['strong', ['**', '**']],
  ['b', ['**', '**']],
  ['em', ['*', '*']],
  ['i', ['*', '*']],
  ['code', ['`', '`']],
  ['br', ['\n', '']],
]);

let palette: CanvasRenderingContext2D | null | undefined;

/**
 * A colour keyword ("red", "rebeccapurple") as "#" and six hex digits, as the engine's
 * canvas resolves it (alpha dropped); null for "currentcolor", which has no colour
 * of its own. The reader knows only "#" colours, so a keyword would come back as text.
 */
function keywordAsHex(keyword: string): string | null {
  if (/^currentcolor$/i.test(keyword)) return null;
  palette ??= document.createElement('canvas').getContext('2d');
  if (!palette) return keyword;
  palette.fillStyle = '#000000';
  palette.fillStyle = keyword;
  const resolved = String(palette.fillStyle);
  if (resolved.startsWith('#')) return resolved.toLowerCase();
  return colorForMarkdown(resolved) ?? keyword;
}

// The colour a span's style sets, read by the engine's CSS parser from a detached
// probe, so the span's own members are never consulted.
let styleProbe: HTMLElement | null = null;

function styleColor(access: NodeAccess, style: string | null): string {
  if (style === null) return '';
  styleProbe ??= access.createElement('span') as HTMLElement;
  access.setAttribute(styleProbe, 'style', style);
  return styleProbe.style.getPropertyValue('color');
}

function markersOf(access: NodeAccess, element: Element): Markers {
  if (!isHtmlElement(element)) return NO_MARKERS;
  const name = access.localName(element);
  if (name === 'span') {
    let color = colorForMarkdown(styleColor(access, access.getAttribute(element, 'style')));
    if (color !== null && !color.startsWith('#')) color = keywordAsHex(color);
    return color === null ? NO_MARKERS : [`<span style="color:${color}">`, '</span>'];
  }
  return elementMarkers.get(name) ?? NO_MARKERS;
}

/** Rich text as inline Markdown, lines separated by "\n", trimmed at both ends. */
export function richTextToMarkdown(html: unknown): string {
  const input = asText(html);
  if (input === '') return '';
  if (!hasHtmlParser()) return fallbackFragment(input).markdown.trim();
  // Plain rich text reads the same without building its tree.
  const plain = plainRichTextMarkdown(input);
  return plain !== null ? plain.trim() : markdownThroughParser(input);
}

/** The general path of `richTextToMarkdown`, for any input; needs the HTML parser. */
export function markdownThroughParser(input: string): string {
  const access = nodeAccess();
  const root = access.templateContent(parseFragment(input));
  const out: string[] = [];
  // An explicit stack: nesting depth of the input never reaches the call stack.
  const stack: (Node | string)[] = [];
  for (let child = access.lastChild(root); child; child = access.previousSibling(child)) stack.push(child);
  while (stack.length) {
    const item = stack.pop()!;
    if (typeof item === 'string') {
      out.push(item);
      continue;
    }
    const type = access.nodeType(item);
    if (type === 3) {
      out.push(access.textData(item));
    } else if (type === 1) {
      const [before, after] = markersOf(access, item as Element);
      out.push(before);
      if (after) stack.push(after);
      for (let child = access.lastChild(item); child; child = access.previousSibling(child)) stack.push(child);
    }
  }
  return out.join('').trim();
}

/** The text of every text node of rich text, joined with nothing between. */
export function richTextToPlainText(html: unknown): string {
  const input = asText(html);
  if (input === '') return '';
  if (!hasHtmlParser()) return fallbackFragment(input).text;
  return nodeAccess().templateContent(parseFragment(input)).textContent ?? '';
}
