// Where the caret is, as data that survives a rebuild: the block, which of its
// widget's regions, and how many characters of text lie before the caret.
import { regionOf } from './editable-region';

export interface Caret {
  blockId: string;
  /** Position of the region among the widget's editable regions. */
  region: number;
  /** Characters of text before the caret inside the region (markup and line breaks count nothing). */
  offset: number;
}

const REGIONS = '[contenteditable]:not([contenteditable="false"])';

export function regionsOf(widget: Element): HTMLElement[] {
  return Array.from(widget.querySelectorAll<HTMLElement>(REGIONS));
}

/** Characters of text between the start of `region` and (node, offset). */
export function textOffset(region: HTMLElement, node: Node, offset: number): number {
  const range = region.ownerDocument.createRange();
  range.setStart(region, 0);
  try {
    range.setEnd(node, offset);
  } catch {
    return 0;
  }
  return range.toString().length;
}

/** The caret inside a region of the edit list, or null when there is none. */
export function readCaret(list: HTMLElement, blockIdOf: (node: Node) => string | undefined): Caret | null {
  const selection = list.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0 || !selection.focusNode) return null;
  const region = regionOf(selection.focusNode, list);
  const widget = region?.closest('.block');
  const blockId = region ? blockIdOf(region) : undefined;
  if (!region || !widget || blockId === undefined) return null;
  return { blockId, region: regionsOf(widget).indexOf(region), offset: textOffset(region, selection.focusNode, selection.focusOffset) };
}

/** The text node and offset `chars` characters into `region` (its end when shorter). */
function pointAt(region: HTMLElement, chars: number): [Node, number] {
  const walker = region.ownerDocument.createTreeWalker(region, NodeFilter.SHOW_TEXT);
  let left = Math.max(0, chars);
  let last: Text | null = null;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    if (left <= node.length) return [node, left];
    left -= node.length;
    last = node;
  }
  if (last) return [last, last.length];
  // No text: into the innermost last element (an empty list item), not beside it.
  let inner: Element = region;
  while (inner.lastElementChild && !(inner.lastElementChild instanceof HTMLBRElement)) inner = inner.lastElementChild;
  return [inner, 0];
}

/** Focuses `region` with the caret `chars` characters in (at the end when the text is shorter). */
export function placeCaretAt(region: HTMLElement, chars: number): void {
  region.focus({ preventScroll: true });
  const selection = region.ownerDocument.getSelection();
  if (!selection) return;
  const [node, offset] = pointAt(region, chars);
  selection.collapse(node, offset);
  scrollCaretIntoView(region);
}

/** Puts a recorded caret back into a widget; false when the widget has no region. */
export function restoreCaret(widget: Element, caret: Caret): boolean {
  const regions = regionsOf(widget);
  if (regions.length === 0) return false;
  placeCaretAt(regions[Math.max(0, Math.min(caret.region, regions.length - 1))], caret.offset);
  return true;
}

function scrollCaretIntoView(region: HTMLElement): void {
  const selection = region.ownerDocument.getSelection();
  const rect = selection && selection.rangeCount > 0 ? caretRect(selection.getRangeAt(0)) : null;
  if (!rect) {
    region.scrollIntoView({ block: 'nearest' });
    return;
  }
  // The nearest scrolling box is the edit list; keep the caret's line inside it.
  const scroller = region.closest('.edit-list');
  if (!(scroller instanceof HTMLElement)) return;
  const box = scroller.getBoundingClientRect();
  if (rect.top < box.top) scroller.scrollTop -= box.top - rect.top + 8;
  else if (rect.bottom > box.bottom) scroller.scrollTop += rect.bottom - box.bottom + 8;
}

/**
 * The box of a collapsed caret. An empty line gives the engine no box, so the
 * character before or after it is measured instead, then the element holding it.
 */
export function caretRect(range: Range): DOMRect | null {
  const own = range.getClientRects();
  if (own.length > 0) return own[own.length - 1];
  const probe = range.cloneRange();
  const { startContainer: node, startOffset: offset } = range;
  if (node.nodeType === Node.TEXT_NODE) {
    const length = (node as Text).length;
    if (offset > 0) probe.setStart(node, offset - 1);
    else if (offset < length) probe.setEnd(node, offset + 1);
    const rects = probe.getClientRects();
    if (rects.length > 0) return rects[rects.length - 1];
  }
  const element = node.nodeType === Node.ELEMENT_NODE ? (node as Element).childNodes[offset] ?? node : node.parentElement;
  if (element instanceof Element) {
    const rect = element.getBoundingClientRect();
    if (rect.height > 0) return rect;
  }
  if (node instanceof Element) return node.getBoundingClientRect();
  return null;
}

/**
 * After undo or redo: the recorded caret where it can go, else the end of the
 * first block that changed (or the block before it, when that one is gone).
 */
export function revealRestored(
  state: { caret: Caret | null; changedAt: number },
  blocks: readonly { id: string }[],
  widgetOf: (id: string) => HTMLElement | null,
): void {
  const { caret } = state;
  const known = caret && blocks.some((block) => block.id === caret.blockId) ? widgetOf(caret.blockId) : null;
  if (known && caret && restoreCaret(known, caret)) return;
  if (state.changedAt < 0 || blocks.length === 0) return;
  const widget = widgetOf(blocks[Math.min(state.changedAt, blocks.length - 1)].id);
  if (!widget) return;
  const regions = regionsOf(widget);
  if (regions.length > 0) placeCaretAt(regions[regions.length - 1], Number.MAX_SAFE_INTEGER);
  else widget.scrollIntoView({ block: 'nearest' });
}
