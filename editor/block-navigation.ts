// Moving the caret between regions with the keyboard: ArrowUp on a region's first
// line and ArrowDown on its last line go to the region above or below, across
// blocks, keeping the caret's horizontal place where the engine can find it.
import { caretRect, placeCaretAt, regionsOf } from './caret';
import { regionOf } from './editable-region';

type Direction = 'up' | 'down';
/** The widget of the block before or after a widget's block (built when it must be), or null. */
type Neighbour = (widget: HTMLElement, direction: Direction) => HTMLElement | null;

/** The boxes of the region's lines: its text and its line breaks. */
function lineRects(region: HTMLElement): DOMRect[] {
  const rects: DOMRect[] = [];
  const range = region.ownerDocument.createRange();
  const walker = region.ownerDocument.createTreeWalker(region, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node instanceof HTMLBRElement) rects.push(node.getBoundingClientRect());
    else if (node.nodeType === Node.TEXT_NODE && (node as Text).length > 0) {
      range.selectNodeContents(node);
      rects.push(...Array.from(range.getClientRects()));
    }
  }
  return rects.filter((rect) => rect.height > 0);
}

/** Whether the caret line has no line of the region beyond it in `direction`. */
function onEdgeLine(region: HTMLElement, caret: DOMRect, direction: Direction): boolean {
  return !lineRects(region).some((rect) => {
    const middle = (rect.top + rect.bottom) / 2;
    return direction === 'up' ? middle < caret.top : middle > caret.bottom;
  });
}

function horizontalDistance(rect: DOMRect, x: number): number {
  return x < rect.left ? rect.left - x : x > rect.right ? x - rect.right : 0;
}

/**
 * Among `regions` beyond the edge `edge` (a y; null: all of them), the nearest in
 * `direction`, preferring those under x (the same column of a table).
 */
function nearestRegion(regions: readonly HTMLElement[], direction: Direction, edge: number | null, x: number): HTMLElement | null {
  const boxes = regions.map((region) => ({ region, rect: region.getBoundingClientRect() }));
  const beyond = boxes.filter(({ rect }) => edge === null || (direction === 'up' ? rect.bottom <= edge + 1 : rect.top >= edge - 1));
  const under = beyond.filter(({ rect }) => horizontalDistance(rect, x) === 0);
  const pool = under.length > 0 ? under : beyond;
  const gap = (rect: DOMRect): number => (direction === 'up' ? -rect.bottom : rect.top);
  pool.sort((a, b) => gap(a.rect) - gap(b.rect) || horizontalDistance(a.rect, x) - horizontalDistance(b.rect, x));
  return pool[0]?.region ?? null;
}

/** The region to go to from `region`: in its own widget first, then in the blocks beyond. */
function regionBeyond(region: HTMLElement, direction: Direction, x: number, neighbour: Neighbour): HTMLElement | null {
  const widget = region.closest<HTMLElement>('.block');
  if (!widget) return null;
  const own = nearestRegion(regionsOf(widget).filter((r) => r !== region), direction, direction === 'up' ? region.getBoundingClientRect().top : region.getBoundingClientRect().bottom, x);
  if (own) return own;
  for (let next = neighbour(widget, direction); next; next = neighbour(next, direction)) {
    const regions = regionsOf(next);
    if (regions.length > 0) return nearestRegion(regions, direction, null, x);
  }
  return null;
}

interface CaretPointDocument {
  caretRangeFromPoint?(x: number, y: number): Range | null;
}

/** Puts the caret on the target's last line (going up) or first line (going down) near x. */
function enter(target: HTMLElement, direction: Direction, x: number): void {
  placeCaretAt(target, direction === 'up' ? Number.MAX_SAFE_INTEGER : 0);
  const lines = lineRects(target);
  if (lines.length === 0) return;
  const line = direction === 'up' ? lines.reduce((a, b) => (b.bottom > a.bottom ? b : a)) : lines.reduce((a, b) => (b.top < a.top ? b : a));
  const doc = target.ownerDocument as Document & CaretPointDocument;
  const box = target.getBoundingClientRect();
  const range = doc.caretRangeFromPoint?.(Math.min(Math.max(x, box.left + 1), box.right - 1), (line.top + line.bottom) / 2);
  if (range && target.contains(range.startContainer)) doc.getSelection()?.collapse(range.startContainer, range.startOffset);
}

/** Installs the arrow keys on the edit list; returns their removal. */
export function installBlockNavigation(list: HTMLElement, neighbour: Neighbour): () => void {
  // Moves in a row aim at the horizontal place the first one started from, as a
  // short line or a narrow cell on the way must not pull the caret aside.
  let goal: { x: number; node: Node | null; offset: number } | null = null;
  const onKeyDown = (event: KeyboardEvent): void => {
    if (event.defaultPrevented || event.isComposing || event.shiftKey || event.ctrlKey || event.metaKey || event.altKey) return;
    const direction: Direction | null = event.key === 'ArrowUp' ? 'up' : event.key === 'ArrowDown' ? 'down' : null;
    const selection = list.ownerDocument.getSelection();
    if (!direction || !selection || selection.rangeCount === 0 || !selection.isCollapsed) return;
    const region = regionOf(selection.focusNode, list);
    const caret = region && caretRect(selection.getRangeAt(0));
    if (!region || !caret || !onEdgeLine(region, caret, direction)) return;
    const x = goal && goal.node === selection.focusNode && goal.offset === selection.focusOffset ? goal.x : caret.left;
    const target = regionBeyond(region, direction, x, neighbour);
    if (!target) return;
    event.preventDefault();
    enter(target, direction, x);
    goal = { x, node: selection.focusNode, offset: selection.focusOffset };
  };
  list.addEventListener('keydown', onKeyDown);
  return () => list.removeEventListener('keydown', onKeyDown);
}

/**
 * Focuses the end of the last region of the widgets from position `index` back
 * (going up), or the start of the first one from `index` on (going down); false
 * when there is none. `widgetAt` gives the widget of a position.
 */
export function focusRegionNear(count: number, widgetAt: (index: number) => HTMLElement | null, index: number, direction: Direction): boolean {
  const step = direction === 'up' ? -1 : 1;
  for (let i = index; i >= 0 && i < count; i += step) {
    const widget = widgetAt(i);
    const regions = widget ? regionsOf(widget) : [];
    if (regions.length === 0) continue;
    if (direction === 'up') placeCaretAt(regions[regions.length - 1], Number.MAX_SAFE_INTEGER);
    else placeCaretAt(regions[0], 0);
    return true;
  }
  return false;
}
