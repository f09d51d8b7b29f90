// Inert HTML fragment parsing through the engine's own parser. The DOM is reached
// only when a function is called, never at import time, so core/ loads in Node.

import { limitNesting } from './nesting-limit';
import { nodeAccess } from './node-access';

const HTML_NAMESPACE = 'http://www.w3.org/1999/xhtml';

/** Whether an HTML parser is available (false in plain Node). */
export function hasHtmlParser(): boolean {
  return typeof document !== 'undefined' && typeof Document === 'function' && typeof Document.prototype.createElement === 'function';
}

/**
 * Parses `html` as a fragment into a fresh template. Template contents are inert:
 * nothing in them runs, loads or fetches. Nesting the engine parses slowly is left
 * out first (see nesting-limit.ts). The template's content is the fragment and its
 * inner HTML the standard fragment serialisation (read both through nodeAccess).
 */
export function parseFragment(html: string): HTMLTemplateElement {
  const access = nodeAccess();
  const template = access.createTemplate();
  access.setInnerHTML(template, limitNesting(html));
  return template;
}

/** An element in the HTML namespace (an svg or math element never counts). */
export function isHtmlElement(node: Node): node is HTMLElement {
  const access = nodeAccess();
  return access.nodeType(node) === 1 && access.namespaceURI(node) === HTML_NAMESPACE;
}
