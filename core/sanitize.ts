// Reduces any HTML to the rich-text subset.
import { escapeHtml } from './escape';
import { hasHtmlParser, isHtmlElement, parseFragment } from './html-fragment';
import { asText } from './model';
import { plainRichTextMarkdown } from './plain-rich-text';

/** The thirteen elements of rich text. */
export const richTextElements: ReadonlySet<string> = new Set([
  'b', 'strong', 'i', 'em', 'u', 'code', 'br', 'p', 'div', 'ul', 'ol', 'li', 'span',
]);

// Removed with everything inside them, whatever their namespace.
const droppedWithContent: ReadonlySet<string> = new Set(['script', 'style']);

// A "color" declaration at the start of the attribute or right after a ";".
const COLOR_DECLARATION = /(?:^|;)\s*color\s*:([^;]*)/i;

/** The `color:…` style a span keeps, or null when its style sets no colour. */
export function spanColorStyle(style: string): string | null {
  const match = COLOR_DECLARATION.exec(style);
  if (!match) return null;
  const value = match[1].trim();
  return value === '' ? null : `color:${value}`;
}

function unwrap(element: Element): void {
  const parent = element.parentNode;
  if (!parent) return;
  while (element.firstChild) parent.insertBefore(element.firstChild, element);
  parent.removeChild(element);
}

function stripAttributes(element: Element): void {
  const style = element.localName === 'span' ? element.getAttribute('style') : null;
  for (const name of element.getAttributeNames()) element.removeAttribute(name);
  const kept = style === null ? null : spanColorStyle(style);
  if (kept !== null) element.setAttribute('style', kept);
}

// The engine may parse "<?target data>" as a processing instruction, and foreign
// content can hold CDATA sections: neither is rich text. A CDATA section keeps its text.
const SHOW_FOREIGN_NODES = 0x40 /* processing instructions */ | 0x8 /* CDATA sections */;

function dropForeignNodes(root: DocumentFragment): boolean {
  const walker = document.createTreeWalker(root, SHOW_FOREIGN_NODES);
  const found: Node[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) found.push(node);
  for (const node of found) {
    if (node.nodeType === Node.CDATA_SECTION_NODE) node.parentNode?.replaceChild(document.createTextNode(node.nodeValue ?? ''), node);
    else node.parentNode?.removeChild(node);
  }
  return found.length > 0;
}

/** One pass; `reshaped` tells whether any node was removed or unwrapped. */
function sanitizeOnce(html: string): { html: string; reshaped: boolean } {
  const template = parseFragment(html);
  let reshaped = false;
  // A static snapshot in document order: parents are visited before their children.
  // Descendants of a removed script or style are still visited; editing a detached
  // subtree is harmless.
  const elements = template.content.querySelectorAll('*');
  for (const element of elements) {
    if (isHtmlElement(element) && richTextElements.has(element.localName)) {
      stripAttributes(element);
      continue;
    }
    reshaped = true;
    if (droppedWithContent.has(element.localName)) element.remove();
    else unwrap(element);
  }
  if (dropForeignNodes(template.content)) reshaped = true;
  return { html: template.innerHTML, reshaped };
}

// Unwrapping can leave nestings the parser would not build (a div inside a p once a
// button between them is gone); such output reads back differently. Re-reading it
// until it is stable makes sanitising idempotent. Two passes settle everything seen
// so far; the bound keeps the cost linear regardless. A tree the parser built
// itself, with only attributes changed, reads back as it is.
const MAX_PASSES = 4;

/** Any HTML text reduced to rich text. Without an HTML parser, all of it is escaped as text. */
export function sanitizeRichText(html: unknown): string {
  const input = asText(html);
  if (input === '') return '';
  if (!hasHtmlParser()) return escapeHtml(input);
  // Already inside the subset in the form the parser gives back: nothing to change.
  if (plainRichTextMarkdown(input) !== null) return input;
  return sanitizeThroughParser(input);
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
