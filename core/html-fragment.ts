// Inert HTML fragment parsing through the engine's own parser. The DOM is reached
// only when a function is called, never at import time, so core/ loads in Node.

import { limitNesting } from './nesting-limit';

const HTML_NAMESPACE = 'http://www.w3.org/1999/xhtml';

/** Whether an HTML parser is available (false in plain Node). */
export function hasHtmlParser(): boolean {
  return typeof document !== 'undefined' && typeof document.createElement === 'function';
}

/**
 * Parses `html` as a fragment into a fresh template. Template contents are inert:
 * nothing in them runs, loads or fetches. Nesting deeper than the engine builds is
 * flattened first (see nesting-limit.ts). Its `content` is the fragment and its
 * `innerHTML` the standard fragment serialisation.
 */
export function parseFragment(html: string): HTMLTemplateElement {
  const template = document.createElement('template');
  template.innerHTML = limitNesting(html);
  return template;
}

/** An element in the HTML namespace (an svg or math element never counts). */
export function isHtmlElement(node: Node): node is HTMLElement {
  return node.nodeType === 1 && (node as Element).namespaceURI === HTML_NAMESPACE;
}
