// Long documents: only the widgets near the visible part of the edit list exist.
// The list's top and bottom padding stand for the blocks above and below the
// widgets, from each block's height when it was last shown (an estimate until
// then). Whenever widgets come and go, a block on screen stays where it was, so
// the scroll height and position stay right. Documents of up to WHOLE_LIMIT
// blocks are built whole, every widget at once.
import { sameEnds, type Block } from '../core';

export const WHOLE_LIMIT = 300;
// Widgets exist this far above and below the visible part; they are replaced once
// the visible part comes within half of it of the window's edge.
export const MARGIN_PX = 1200;
// Passes of measuring and placing: new widgets are measured and may show that more are needed.
export const PASSES = 4;
// How much the window holds when the list cannot be measured (hidden, in view mode).
const BLIND_BEFORE = 20;
const BLIND_AFTER = 60;
const BLIND_VIEWPORT_PX = 900;

export interface WindowedList {
  /** Builds the widgets for `blocks` anew (a commit), keeping the first block on screen where it is. */
  render(blocks: readonly Block[]): void;
  /** The widget of `block`, brought into the window and onto the screen when it has none. */
  reveal(block: Block): HTMLElement | null;
  /** The widget of `block` when it exists. */
  shown(block: Block): HTMLElement | null;
  /** Whether the last block's widget exists (in a document built whole, always). */
  reachesEnd(): boolean;
  /** While a widget is dragged it stays in the list, whatever the window does; null ends that. */
  hold(widget: HTMLElement | null, block?: Block): void;
  /** Measures and places again (the list was shown again or changed size). */
  refresh(): void;
  destroy(): void;
}

interface Anchor {
  /** Position in the shown sequence. */
  index: number;
  /** Its widget's top below the top of the list's visible part. */
  y: number;
}

/** A rough height of a block's widget, with its margin, for blocks never shown. */
export function estimateHeight(block: Block): number {
  const chars = (value: unknown): number => (typeof value === 'string' ? value.length : 0);
  const lines = (length: number): number => Math.max(1, Math.ceil(length / 95));
  const count = (value: unknown): number => (Array.isArray(value) ? value.length : 1);
  switch (block.type) {
    case 'heading':
      return 48;
    case 'text':
    case 'quote':
    case 'callout':
      // Markup counts as text: an estimate, cheap enough for every block of a long document.
      return 26 + 22 * lines(chars(block.html));
    case 'list':
    case 'todo':
      return 26 + 24 * count(block.items);
    case 'code':
      return 56 + 19 * (typeof block.code === 'string' ? block.code.split('\n').length : 1);
    case 'table':
      return 40 + 34 * count(block.rows);
    case 'image':
      return 260;
    case 'columns':
      return 120;
    default:
      return 42;
  }
}

/** First position i with offsets[i + 1] > y (offsets ascending, one longer than the blocks). */
export function positionAt(offsets: Float64Array, y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1] > y) high = middle;
    else low = middle + 1;
  }
  return low;
}

/** The blocks to build for a visible part from `y` (in the blocks' own coordinates), `margin` beyond it. */
export function windowRange(offsets: Float64Array, y: number, viewport: number, margin: number): [number, number] {
  const count = offsets.length - 1;
  if (count === 0) return [0, 0];
  const from = positionAt(offsets, y - margin);
  const to = Math.min(count, positionAt(offsets, y + viewport + margin) + 1);
  return [from, Math.max(from + 1, to)];
}

/**
 * `build` makes a block's widget; `leaving` is told of a widget holding the input focus
 * just before scrolling takes it out of the list.
 */
export function createWindowedList(list: HTMLElement, build: (block: Block) => HTMLElement, leaving: (widget: HTMLElement, block: Block) => void): WindowedList {
  const doc = list.ownerDocument;
  const view = doc.defaultView ?? window;
  // The blocks in window order: the document's, less the one being dragged.
  let blocks: readonly Block[] = [];
  let all: readonly Block[] = [];
  let whole = true;
  let heights = new Float64Array(0);
  let offsets = new Float64Array(1);
  let start = 0;
  let widgets: HTMLElement[] = [];
  let measured = new WeakMap<Block, number>();
  let measuredWidth = -1;
  let held: { widget: HTMLElement; block: Block } | null = null;
  // Where block 0's widget starts in the list's content, and the margin between widgets:
  // read from the shown widgets, so the style sheet alone decides them.
  let top0 = 26;
  let gap = 4;
  // Where the window was asked to be while the list could not be measured.
  let blindAnchor: Anchor | null = null;

  const end = (): number => start + widgets.length;
  const measurable = (): boolean => list.isConnected && !list.hidden && list.clientHeight > 0;

  const recomputeOffsets = (from = 0): void => {
    const sums = offsets;
    const sizes = heights;
    for (let i = from; i < sizes.length; i++) sums[i + 1] = sums[i] + sizes[i];
  };
  // The heights of `sequence`, which replaces `previous`: the runs of the same records
  // at both ends (`head` and `tail` long) keep theirs, so a commit reads only the blocks between them.
  const heightsFor = (sequence: readonly Block[], previous: readonly Block[] = [], [head, tail] = sameEnds(sequence, previous)): void => {
    const before = heights;
    heights = new Float64Array(sequence.length);
    heights.set(before.subarray(0, head));
    if (tail > 0) heights.set(before.subarray(previous.length - tail), sequence.length - tail);
    for (let i = head; i < sequence.length - tail; i++) {
      // Estimates are not kept: keeping one per block of a long document costs more than estimating again.
      heights[i] = measured.get(sequence[i]) ?? estimateHeight(sequence[i]);
    }
    const kept = offsets;
    offsets = new Float64Array(sequence.length + 1);
    offsets.set(kept.subarray(0, Math.min(head + 1, kept.length)));
    recomputeOffsets(Math.min(head, kept.length - 1));
  };

  const heldSlot = (): number => (held && held.widget.parentNode === list ? held.widget.getBoundingClientRect().height + gap : 0);
  const heldBefore = (widget: HTMLElement): boolean =>
    !!held && held.widget.parentNode === list && !!(held.widget.compareDocumentPosition(widget) & Node.DOCUMENT_POSITION_FOLLOWING);

  // The shown widgets' heights replace what was known of their blocks; whether any changed.
  const measure = (): boolean => {
    if (widgets.length === 0) return false;
    const style = view.getComputedStyle(widgets[0]);
    gap = Math.max(parseFloat(style.marginTop) || 0, parseFloat(style.marginBottom) || 0);
    const first0 = widgets[0].getBoundingClientRect().top - (list.getBoundingClientRect().top + list.clientTop) + list.scrollTop;
    const origin = first0 - offsets[start] - (heldBefore(widgets[0]) ? heldSlot() : 0);
    const moved = Math.abs(origin - top0) >= 0.5;
    top0 = origin;
    let first = -1;
    for (let k = 0; k < widgets.length; k++) {
      const height = widgets[k].getBoundingClientRect().height;
      if (height <= 0) continue;
      const slot = height + gap;
      const i = start + k;
      measured.set(blocks[i], slot);
      if (Math.abs(heights[i] - slot) < 0.5) continue;
      heights[i] = slot;
      if (first < 0) first = i;
    }
    if (first >= 0) recomputeOffsets(first);
    return first >= 0 || moved;
  };

  // The first widget on screen, else the block the estimates put at the top of the visible part.
  const currentAnchor = (): Anchor => {
    const top = list.getBoundingClientRect().top + list.clientTop;
    const slot = heldSlot();
    for (let k = 0; k < widgets.length; k++) {
      const box = widgets[k].getBoundingClientRect();
      if (box.bottom <= top) continue;
      if (box.top >= top + list.clientHeight) break;
      // Below the held widget, the list shows it one slot lower than the sequence has it.
      return { index: start + k, y: box.top - top - (slot > 0 && heldBefore(widgets[k]) ? slot : 0) };
    }
    const scroll = list.scrollTop;
    if (whole || blocks.length === 0) return { index: 0, y: top0 - scroll };
    const index = Math.min(positionAt(offsets, scroll - top0), Math.max(0, blocks.length - 1));
    return { index, y: top0 + offsets[index] - scroll };
  };

  const detach = (widget: HTMLElement, block: Block): void => {
    if (widget === held?.widget) return;
    if (widget.contains(doc.activeElement)) leaving(widget, block);
    widget.remove();
  };

  // Puts the widgets of [from, to) in the list, keeping those that already exist.
  const setRange = (from: number, to: number): void => {
    const oldEnd = end();
    const keepFrom = Math.max(from, start);
    const keepTo = Math.min(to, oldEnd);
    // Where the dragged widget goes back: before the block it was shown before.
    const heldNext = held && held.widget.parentNode === list ? nextRecord(held.widget) : undefined;
    if (keepFrom >= keepTo) {
      widgets.forEach((widget, k) => detach(widget, blocks[start + k]));
      widgets = [];
      for (let i = from; i < to; i++) widgets.push(build(blocks[i]));
      list.append(...widgets);
    } else {
      for (let k = 0; k < keepFrom - start; k++) detach(widgets[k], blocks[start + k]);
      for (let k = keepTo - start; k < widgets.length; k++) detach(widgets[k], blocks[start + k]);
      const kept = widgets.slice(keepFrom - start, keepTo - start);
      const before: HTMLElement[] = [];
      for (let i = from; i < keepFrom; i++) before.push(build(blocks[i]));
      const after: HTMLElement[] = [];
      for (let i = keepTo; i < to; i++) after.push(build(blocks[i]));
      if (before.length > 0) kept[0].before(...before);
      if (after.length > 0) kept[kept.length - 1].after(...after);
      widgets = before.concat(kept, after);
    }
    start = from;
    if (held) placeHeld(heldNext);
  };

  const nextRecord = (widget: HTMLElement): Block | null => {
    for (let next = widget.nextElementSibling; next; next = next.nextElementSibling) {
      const k = widgets.indexOf(next as HTMLElement);
      if (k >= 0) return blocks[start + k];
    }
    return null;
  };

  const placeHeld = (next: Block | null | undefined): void => {
    if (!held) return;
    let target: HTMLElement | null = null;
    if (next === undefined || next === null) target = null;
    else {
      const at = blocks.indexOf(next);
      target = at < start ? widgets[0] ?? null : at < end() ? widgets[at - start] : null;
    }
    if (target) {
      if (held.widget.nextElementSibling !== target || held.widget.parentNode !== list) target.before(held.widget);
    } else if (list.lastElementChild !== held.widget) list.append(held.widget);
  };

  const setPadding = (): void => {
    list.style.setProperty('--space-above', `${offsets[start]}px`);
    list.style.setProperty('--space-below', `${offsets[blocks.length] - offsets[end()]}px`);
  };

  const place = (wanted?: Anchor): void => {
    if (whole) return;
    if (!measurable()) {
      // Nothing can be measured: a window around the wanted block, placed when shown.
      const anchor = wanted ?? blindAnchor ?? { index: start, y: 0 };
      blindAnchor = anchor;
      const index = Math.min(Math.max(0, anchor.index), Math.max(0, blocks.length - 1));
      const [from, to] = [Math.max(0, index - BLIND_BEFORE), Math.min(blocks.length, index + BLIND_AFTER)];
      if (from !== start || to !== end()) setRange(from, to);
      setPadding();
      return;
    }
    let anchor = wanted ?? blindAnchor ?? currentAnchor();
    blindAnchor = null;
    if (list.clientWidth !== measuredWidth) {
      // Another width wraps every text anew: what was measured no longer holds.
      measuredWidth = list.clientWidth;
      measured = new WeakMap();
      heightsFor(blocks);
    }
    for (let pass = 0; pass < PASSES; pass++) {
      let changed = measure();
      anchor = { index: Math.min(Math.max(0, anchor.index), Math.max(0, blocks.length - 1)), y: anchor.y };
      const scroll = top0 + offsets[anchor.index] - anchor.y;
      // Before the style sheet makes the list scroll, it is as tall as its content.
      const viewport = Math.min(list.clientHeight, view.innerHeight);
      const [needFrom, needTo] = windowRange(offsets, scroll - top0, viewport, MARGIN_PX / 2);
      if (widgets.length === 0 || needFrom < start || needTo > end()) {
        const [from, to] = windowRange(offsets, scroll - top0, viewport, MARGIN_PX);
        setRange(from, to);
        changed = true;
      }
      setPadding();
      const heldAbove = anchor.index >= start && anchor.index < end() && heldBefore(widgets[anchor.index - start]);
      const target = Math.max(0, scroll + (heldAbove ? heldSlot() : 0));
      if (Math.abs(list.scrollTop - target) >= 1) list.scrollTop = target;
      if (!changed) break;
    }
  };

  let frame = 0;
  const schedule = (): void => {
    if (!whole && !frame) frame = view.requestAnimationFrame(() => {
      frame = 0;
      place();
    });
  };
  // Scrolling is followed in its own event, so a moved window is drawn with the scroll.
  const onScroll = (): void => {
    if (!whole) place();
  };
  list.addEventListener('scroll', onScroll, { passive: true });
  // A new width (the window, a side panel, the style sheet arriving) wraps text anew.
  const resizes = typeof ResizeObserver === 'function' ? new ResizeObserver(schedule) : null;
  resizes?.observe(list);

  const renderWhole = (): void => {
    list.classList.remove('windowed');
    list.style.removeProperty('--space-above');
    list.style.removeProperty('--space-below');
    widgets = blocks.map(build);
    start = 0;
    const fragment = doc.createDocumentFragment();
    for (const widget of widgets) fragment.appendChild(widget);
    if (held) {
      // A commit during a drag keeps the dragged widget in the list, where the order has it.
      const at = all.indexOf(held.block);
      fragment.insertBefore(held.widget, at >= 0 ? widgets[at] ?? null : null);
    }
    // Replaced in one step, so the list keeps its scroll position.
    list.replaceChildren(fragment);
  };

  const indexIn = (block: Block): number => {
    // The common case first: the window holds it.
    const k = widgets.length > 0 ? blocks.indexOf(block, start) : -1;
    if (k >= 0 && k < end()) return k;
    return blocks.indexOf(block);
  };

  return {
    render(next) {
      // The first block on screen, by record: blocks may have come or gone before it.
      let anchorBlock: Block | undefined;
      let anchor: Anchor | null = null;
      if (widgets.length > 0 && measurable()) {
        anchor = currentAnchor();
        anchorBlock = blocks[anchor.index];
      }
      all = next;
      const previous = blocks;
      blocks = held ? next.filter((block) => block !== held?.block) : next.slice();
      const wasWindowed = !whole;
      whole = next.length <= WHOLE_LIMIT;
      if (whole) {
        renderWhole();
        return;
      }
      const ends = wasWindowed ? sameEnds(blocks, previous) : ([0, 0] as [number, number]);
      let index = anchor ? anchor.index : 0;
      if (anchor && anchorBlock) {
        // The anchor keeps its place in the runs at both ends; between them it is looked for.
        const [head, tail] = ends;
        if (anchor.index < head) index = anchor.index;
        else if (anchor.index >= previous.length - tail) index = anchor.index + blocks.length - previous.length;
        else {
          for (let i = head; i < blocks.length - tail; i++) {
            if (blocks[i] !== anchorBlock) continue;
            index = i;
            break;
          }
        }
      }
      widgets = [];
      list.replaceChildren();
      if (held) list.append(held.widget);
      list.classList.add('windowed');
      heightsFor(blocks, previous, ends);
      start = Math.min(index, blocks.length);
      place(anchor ? { index, y: anchor.y } : blindAnchor ?? { index: 0, y: top0 });
    },
    reveal(block) {
      if (held?.block === block) return held.widget;
      let at = indexIn(block);
      if (at < 0) return null;
      if (whole || (at >= start && at < end())) return widgets[at - start] ?? null;
      // Above the window it comes in at the top of the screen, below it at the bottom.
      const viewport = measurable() ? list.clientHeight : BLIND_VIEWPORT_PX;
      place({ index: at, y: at < start ? gap : Math.max(gap, viewport - heights[at]) });
      at = indexIn(block);
      return at >= start && at < end() ? widgets[at - start] : null;
    },
    shown(block) {
      if (held?.block === block) return held.widget;
      const at = indexIn(block);
      return at >= start && at < end() ? widgets[at - start] : null;
    },
    reachesEnd: () => whole || end() >= blocks.length,
    hold(widget, block) {
      if (!widget || !block) {
        // The commit that follows builds the list anew.
        held = null;
        return;
      }
      const at = indexIn(block);
      if (at < 0) return;
      if (!whole) measure();
      held = { widget, block };
      // The dragged block leaves the window's order; its widget stays where it is.
      if (at >= start && at < end()) widgets.splice(at - start, 1);
      else if (at < start) start--;
      const previous = blocks;
      blocks = all.filter((record) => record !== block);
      if (whole) return;
      heightsFor(blocks, previous);
      setPadding();
    },
    refresh: () => {
      if (!whole) place();
    },
    destroy() {
      list.removeEventListener('scroll', onScroll);
      resizes?.disconnect();
      if (frame) view.cancelAnimationFrame(frame);
      frame = 0;
    },
  };
}
