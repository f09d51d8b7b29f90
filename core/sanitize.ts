// Reduces any HTML to the rich-text subset. Every node member is read through the
// prototypes (node-access.ts), so markup that names its controls after them cannot
// make the sanitiser throw, and no node is changed.
import { admittedColor } from './css-color';
import { escapeHtml } from './escape';
import { hasHtmlParser, isHtmlElement, parseFragment } from './html-fragment';
import { asText } from './model';
import { nodeAccess } from './node-access';
import { plainRichTextMarkdown } from './plain-rich-text';

/** The thirteen elements of rich text. */
const richTextElements: ReadonlySet<string> = new Set([
  'b', 'strong', 'i', 'em', 'u', 'code', 'br', 'p', 'div', 'ul', 'ol', 'li', 'span',
]);

// Removed with everything inside them, whatever their namespace.
const droppedWithContent: ReadonlySet<string> = new Set(['script', 'style']);

// A "color" declaration at the start of the attribute or right after a ";".
const COLOR_DECLARATION = /(?:^|;)\s*color\s*:([^;]*)/i;

/** The `color:…` style a span keeps, or null when its style sets no real colour. */
export function spanColorStyle(style: string): string | null {
  const match = COLOR_DECLARATION.exec(style);
  const value = match ? admittedColor(match[1]) : null;
  return value === null ? null : `color:${value}`;
}

const TEXT_NODE = 3;
const CDATA_SECTION_NODE = 4;
const COMMENT_NODE = 8;
const ELEMENT_NODE = 1;

const TEXT_ESCAPES: Readonly<Record<string, string>> = { '&': '&amp;', '\u00a0': '&nbsp;', '<': '&lt;', '>': '&gt;' };
const TEXT_SPECIAL = /[&\u00a0<>]/g;
const ATTRIBUTE_SPECIAL = /[&\u00a0"]/g;
const ATTRIBUTE_ESCAPES: Readonly<Record<string, string>> = { '&': '&amp;', '\u00a0': '&nbsp;', '"': '&quot;' };

// As the standard fragment serialisation escapes text and attribute values.
const escapeText = (text: string): string => text.replace(TEXT_SPECIAL, (char) => TEXT_ESCAPES[char]);
const escapeValue = (text: string): string => text.replace(ATTRIBUTE_SPECIAL, (char) => ATTRIBUTE_ESCAPES[char]);

/**
 * One pass: the parsed fragment written out as the fragment serialisation would
 * write it after the subset rules, in one walk that changes no node (moving nodes
 * costs the engine time in proportion to their depth and subtree). Elements are
 * written by name, so nothing an element carries (an `is` value, attributes)
 * reaches the output but a span's colour. `reshaped` tells whether any node was
 * left out or unwrapped.
 */
function sanitizeOnce(html: string): { html: string; reshaped: boolean } {
  const access = nodeAccess();
  const root = access.templateContent(parseFragment(html));
  const out: string[] = [];
  let reshaped = false;
  // An explicit stack in document order: end tags are strings among the nodes.
  const stack: (Node | string)[] = [];
  const pushChildren = (node: Node): void => {
    for (let child = access.lastChild(node); child; child = access.previousSibling(child)) stack.push(child);
  };
  pushChildren(root);
  while (stack.length) {
    const item = stack.pop()!;
    if (typeof item === 'string') {
      out.push(item);
      continue;
    }
    const type = access.nodeType(item);
    if (type === TEXT_NODE) {
      out.push(escapeText(access.textData(item)));
    } else if (type === COMMENT_NODE) {
      out.push(`<!--${access.textData(item)}-->`);
    } else if (type === ELEMENT_NODE) {
      const element = item as Element;
      const name = access.localName(element);
      if (isHtmlElement(element) && richTextElements.has(name)) {
        const style = name === 'span' ? access.getAttribute(element, 'style') : null;
        const kept = style === null ? null : spanColorStyle(style);
        out.push(kept === null ? `<${name}>` : `<${name} style="${escapeValue(kept)}">`);
        if (name === 'br') continue;
        stack.push(`</${name}>`);
      } else {
        reshaped = true;
        if (droppedWithContent.has(name)) continue;
      }
      pushChildren(element);
    } else {
      reshaped = true;
      // The engine may parse "<?target data>" as a processing instruction, and foreign
      // content can hold CDATA sections: neither is rich text. A CDATA section keeps its text.
      if (type === CDATA_SECTION_NODE) out.push(escapeText(access.textData(item)));
    }
  }
  return { html: out.join(''), reshaped };
}

// Unwrapping can leave nestings the parser would not build (a div inside a p once a
// button between them is gone); such output reads back differently. Re-reading it
// until it is stable makes sanitising idempotent. Two passes settle everything seen
// so far; the bound keeps the cost linear regardless. A tree the parser built
// itself, with only attributes changed, reads back as it is.
const MAX_PASSES = 4;

/** Any HTML text reduced to rich text; never throws. Without an HTML parser, all of it is escaped as text. */
export function sanitizeRichText(html: unknown): string {
  const input = asText(html);
  if (input === '') return '';
  if (!hasHtmlParser()) return escapeHtml(input);
  // Already inside the subset in the form the parser gives back: nothing to change.
  if (plainRichTextMarkdown(input) !== null) return input;
  try {
    return sanitizeThroughParser(input);
  } catch {
    // Nothing known throws here; should the engine still refuse, the text alone is safe.
    return escapeHtml(textOf(input));
  }
}

function textOf(html: string): string {
  try {
    return nodeAccess().templateContent(parseFragment(html)).textContent ?? '';
  } catch {
    return html;
  }
}

/** The general path of `sanitizeRichText`, for any input; needs the HTML parser. */
export function sanitizeThroughParser(input: string): string {
  let { html: output, reshaped: unsettled } = sanitizeOnce(input);
  for (let count = 1; unsettled && count < MAX_PASSES; count++) {
    const next = sanitizeOnce(output).html;
    unsettled = next !== output;
    output = next;
  }
  return output;
}
