import { renderBlockHtml, type Block } from '../core';
import { reportFault } from './report-fault';
import { estimateHeight, MARGIN_PX, PASSES, positionAt, WHOLE_LIMIT, windowRange } from './windowed-list';

/**
 * The view's content: every block's display HTML, one line feed apart. The view
 * remembers which nodes came from which block, so a refresh parses only the run
 * of blocks whose markup changed; the content is the same as a full render.
 *
 * A long document shows only the blocks near the visible part of the viewer, as the
 * edit list does; the view's top and bottom spacers stand for the others. Printing
 * asks for the whole document.
 */
export interface ViewRenderer {
  /** `whole` renders every block whatever the document's length (printing). */
  refresh(blocks: readonly Block[], whole: boolean): void;
  /** Drops a long document's view while it is not shown; whether there was one to drop. */
  release(): boolean;
  destroy(): void;
}

function blockHtml(block: Block): string {
  try {
    return renderBlockHtml(block);
  } catch (error) {
    // One unrenderable block must not blank the whole view.
    reportFault(error);
    return '';
  }
}

/** One block in the view: the line feed before it (none for the first) and its nodes. */
interface Shown {
  html: string;
  separator: Text | null;
  nodes: Node[];
}

/** `view` holds the content; `scroller` is the element that scrolls it. */
export function createViewRenderer(view: HTMLElement, scroller: HTMLElement): ViewRenderer {
  const doc = view.ownerDocument;
  const win = doc.defaultView ?? window;
  let shown: Shown[] = [];
  let windowed = false;

  // Inert parsing: nothing in the markup runs or loads while it is parsed.
  const parse = (html: string): Node[] => {
    const parser = doc.createElement('template');
    parser.innerHTML = html;
    return Array.from(parser.content.childNodes);
  };
  const unitNodes = (unit: Shown): Node[] => (unit.separator ? [unit.separator, ...unit.nodes] : unit.nodes);
  const make = (html: string, first: boolean): Shown => ({ html, separator: first ? null : doc.createTextNode('\n'), nodes: parse(html) });

  const renderAll = (htmls: string[]): void => {
    shown = htmls.map((html, i) => make(html, i === 0));
    const fragment = doc.createDocumentFragment();
    for (const node of shown.flatMap(unitNodes)) fragment.appendChild(node);
    view.replaceChildren(fragment);
  };

  // Replaces the run between the unchanged head and tail; false when the view was
  // changed from outside and must be rendered afresh.
  const patch = (htmls: string[]): boolean => {
    let start = 0;
    while (start < shown.length && start < htmls.length && shown[start].html === htmls[start]) start++;
    let endOld = shown.length;
    let endNew = htmls.length;
    while (endOld > start && endNew > start && shown[endOld - 1].html === htmls[endNew - 1]) {
      endOld--;
      endNew--;
    }
    const all = shown.flatMap(unitNodes);
    if (all.length !== view.childNodes.length || all.some((node) => node.parentNode !== view)) return false;
    if (start === endOld && start === endNew) return true;
    const removed = shown.slice(start, endOld).flatMap(unitNodes);
    const tail = shown.slice(endOld);
    const tailNodes = tail.flatMap(unitNodes);
    const added = htmls.slice(start, endNew).map((html, i) => make(html, start + i === 0));
    const anchor = tailNodes[0] ?? null;
    for (const node of removed) view.removeChild(node);
    for (const node of added.flatMap(unitNodes)) view.insertBefore(node, anchor);
    // The first block of the tail gains or loses its line feed when it moves from or to the front.
    const next = tail[0];
    if (next && start === 0) {
      const nowFirst = endNew === 0;
      if (nowFirst && next.separator) {
        view.removeChild(next.separator);
        next.separator = null;
      } else if (!nowFirst && !next.separator) {
        next.separator = doc.createTextNode('\n');
        view.insertBefore(next.separator, tailNodes[0] ?? null);
      }
    }
    shown = shown.slice(0, start).concat(added, tail);
    return true;
  };

  // The window of a long document: blocks [start, start + units.length) are in the view.
  let blocks: readonly Block[] = [];
  let heights = new Float64Array(0);
  let offsets = new Float64Array(1);
  let start = 0;
  let units: Shown[] = [];
  let measured = new WeakMap<Block, number>();
  let measuredWidth = -1;
  // Where block 0 would start in the scrolled content.
  let top0 = 0;

  const end = (): number => start + units.length;
  const measurable = (): boolean => windowed && scroller.isConnected && !scroller.hidden && scroller.clientHeight > 0;
  const visibleTop = (): number => scroller.getBoundingClientRect().top + scroller.clientTop;
  const firstElement = (unit: Shown): Element | undefined => unit.nodes.find((node): node is Element => node instanceof Element);

  const recomputeOffsets = (from: number): void => {
    for (let i = from; i < heights.length; i++) offsets[i + 1] = offsets[i] + heights[i];
  };
  const estimateAll = (): void => {
    heights = new Float64Array(blocks.length);
    offsets = new Float64Array(blocks.length + 1);
    blocks.forEach((block, i) => {
      heights[i] = measured.get(block) ?? estimateHeight(block);
    });
    recomputeOffsets(0);
  };

  // A block's height is the distance from its top to the next block's: that holds the
  // margins between them, whatever elements the two are. The last block shown keeps its estimate.
  const measure = (): boolean => {
    const tops = units.map((unit) => firstElement(unit)?.getBoundingClientRect().top);
    const firstTop = tops.findIndex((top) => top !== undefined);
    if (firstTop < 0) return false;
    const origin = tops[firstTop]! - visibleTop() + scroller.scrollTop - offsets[start + firstTop];
    const moved = Math.abs(origin - top0) >= 0.5;
    top0 = origin;
    let changedFrom = -1;
    let k = firstTop;
    while (k < units.length) {
      let next = k + 1;
      while (next < units.length && tops[next] === undefined) next++;
      if (next >= units.length) break;
      // Blocks that show nothing take no room.
      for (let empty = k + 1; empty < next; empty++) {
        measured.set(blocks[start + empty], 0);
        if (heights[start + empty] !== 0 && changedFrom < 0) changedFrom = start + empty;
        heights[start + empty] = 0;
      }
      const slot = tops[next]! - tops[k]!;
      const i = start + k;
      measured.set(blocks[i], slot);
      if (Math.abs(heights[i] - slot) >= 0.5) {
        heights[i] = slot;
        if (changedFrom < 0 || i < changedFrom) changedFrom = i;
      }
      k = next;
    }
    if (changedFrom >= 0) recomputeOffsets(changedFrom);
    return changedFrom >= 0 || moved;
  };

  /** The first block shown on screen and its top below the visible top; else the block the heights put there. */
  const currentAnchor = (): { index: number; y: number } => {
    const top = visibleTop();
    for (let k = 0; k < units.length; k++) {
      const box = firstElement(units[k])?.getBoundingClientRect();
      if (!box || box.bottom <= top) continue;
      return { index: start + k, y: box.top - top };
    }
    const index = Math.min(positionAt(offsets, scroller.scrollTop - top0), Math.max(0, blocks.length - 1));
    return { index, y: top0 + offsets[index] - scroller.scrollTop };
  };

  const setRange = (from: number, to: number): void => {
    const keepFrom = Math.max(from, start);
    const keepTo = Math.min(to, end());
    const build = (i: number): Shown => make(blockHtml(blocks[i]), i === 0);
    if (keepFrom >= keepTo) {
      units = [];
      for (let i = from; i < to; i++) units.push(build(i));
      const fragment = doc.createDocumentFragment();
      for (const node of units.flatMap(unitNodes)) fragment.appendChild(node);
      view.replaceChildren(fragment);
    } else {
      for (const unit of units.slice(0, keepFrom - start).concat(units.slice(keepTo - start))) for (const node of unitNodes(unit)) node.parentNode?.removeChild(node);
      const before: Shown[] = [];
      for (let i = from; i < keepFrom; i++) before.push(build(i));
      const after: Shown[] = [];
      for (let i = keepTo; i < to; i++) after.push(build(i));
      const kept = units.slice(keepFrom - start, keepTo - start);
      const head = doc.createDocumentFragment();
      for (const node of before.flatMap(unitNodes)) head.appendChild(node);
      view.insertBefore(head, view.firstChild);
      const tail = doc.createDocumentFragment();
      for (const node of after.flatMap(unitNodes)) tail.appendChild(node);
      view.appendChild(tail);
      units = before.concat(kept, after);
    }
    start = from;
  };

  const setSpacers = (): void => {
    view.style.setProperty('--space-above', `${offsets[start]}px`);
    view.style.setProperty('--space-below', `${offsets[blocks.length] - offsets[end()]}px`);
  };

  // Another width wraps every text anew: what was measured no longer holds. Whether it dropped them.
  const dropHeightsOfOtherWidth = (): boolean => {
    if (scroller.clientWidth === measuredWidth) return false;
    measuredWidth = scroller.clientWidth;
    measured = new WeakMap();
    return true;
  };

  const place = (wanted?: { index: number; y: number }): void => {
    if (!measurable()) return;
    let anchor = wanted ?? currentAnchor();
    if (dropHeightsOfOtherWidth()) estimateAll();
    for (let pass = 0; pass < PASSES; pass++) {
      let changed = measure();
      anchor = { index: Math.min(Math.max(0, anchor.index), Math.max(0, blocks.length - 1)), y: anchor.y };
      const scroll = top0 + offsets[anchor.index] - anchor.y;
      const viewport = Math.min(scroller.clientHeight, win.innerHeight);
      const [needFrom, needTo] = windowRange(offsets, scroll - top0, viewport, MARGIN_PX / 2);
      if (units.length === 0 || needFrom < start || needTo > end()) {
        const [from, to] = windowRange(offsets, scroll - top0, viewport, MARGIN_PX);
        setRange(from, to);
        changed = true;
      }
      setSpacers();
      const target = Math.max(0, scroll);
      if (Math.abs(scroller.scrollTop - target) >= 1) scroller.scrollTop = target;
      if (!changed) break;
    }
  };

  const onScroll = (): void => place();
  scroller.addEventListener('scroll', onScroll, { passive: true });
  let frame = 0;
  const resizes =
    typeof ResizeObserver === 'function'
      ? new ResizeObserver(() => {
          if (windowed && !frame)
            frame = win.requestAnimationFrame(() => {
              frame = 0;
              place();
            });
        })
      : null;
  resizes?.observe(scroller);

  const leaveWindow = (): void => {
    windowed = false;
    units = [];
    view.classList.remove('windowed');
    view.style.removeProperty('--space-above');
    view.style.removeProperty('--space-below');
  };

  return {
    refresh(next, whole) {
      if (whole || next.length <= WHOLE_LIMIT) {
        const htmls = next.map(blockHtml);
        if (windowed) {
          leaveWindow();
          renderAll(htmls);
        } else if (!patch(htmls)) renderAll(htmls);
        return;
      }
      // A block of the old window still on screen stays where it is.
      let anchor: { index: number; y: number } | undefined;
      if (measurable() && units.length > 0) {
        const current = currentAnchor();
        const at = next.indexOf(blocks[current.index]);
        anchor = at >= 0 ? { index: at, y: current.y } : current;
      }
      if (!windowed) {
        windowed = true;
        shown = [];
        view.classList.add('windowed');
      }
      blocks = next.slice();
      units = [];
      start = 0;
      view.replaceChildren();
      dropHeightsOfOtherWidth();
      estimateAll();
      if (!measurable()) return;
      // Until a block is shown, block 0 is taken to start where the empty view does.
      if (!anchor) top0 = view.getBoundingClientRect().top - visibleTop() + scroller.scrollTop;
      place(anchor);
    },
    release() {
      if (!windowed && shown.length <= WHOLE_LIMIT) return false;
      leaveWindow();
      shown = [];
      blocks = [];
      view.replaceChildren();
      return true;
    },
    destroy() {
      scroller.removeEventListener('scroll', onScroll);
      resizes?.disconnect();
      if (frame) win.cancelAnimationFrame(frame);
      frame = 0;
    },
  };
}
