// Long documents: a rebuild builds every widget's chrome, but the bodies of widgets
// far from what the list shows are built only when they come near the visible area
// or are asked for. Documents of up to EAGER_WIDGETS blocks are built whole at once.
// One scroll listener finds the widgets near the visible area by bisection, so a long
// document costs no observer per widget.

const EAGER_WIDGETS = 300;
const EAGER_BEFORE = 100;
// Bodies are built this far ahead of the visible area, so scrolling never meets a stand-in.
const AHEAD_PX = 2000;

export interface DeferredBodies {
  /** The widget positions [from, to) to build at once in a rebuild of `count` blocks. */
  eagerRange(count: number): [number, number];
  defer(widget: Element, build: () => void): void;
  /** Builds a deferred body now (no effect on built ones). */
  materialize(widget: Element): void;
  /** Forgets every deferred body (their widgets are being discarded). */
  reset(): void;
  /** Stops following the list's scrolling. */
  destroy(): void;
}

/** Position of the first widget whose bottom lies below `edge` (a viewport coordinate). */
function firstBelow(list: HTMLElement, edge: number): number {
  const widgets = list.children;
  let low = 0;
  let high = widgets.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (widgets[middle].getBoundingClientRect().bottom <= edge) low = middle + 1;
    else high = middle;
  }
  return low;
}

export function createDeferredBodies(list: HTMLElement): DeferredBodies {
  const pending = new Map<Element, () => void>();
  const materialize = (widget: Element): void => {
    const build = pending.get(widget);
    if (!build) return;
    pending.delete(widget);
    build();
  };

  // Builds the pending bodies within AHEAD_PX of the visible part of the list.
  const buildNearby = (): void => {
    if (pending.size === 0 || list.hidden) return;
    const box = list.getBoundingClientRect();
    const widgets = list.children;
    for (let i = firstBelow(list, box.top - AHEAD_PX); i < widgets.length; i++) {
      const widget = widgets[i];
      if (widget.getBoundingClientRect().top > box.bottom + AHEAD_PX) break;
      materialize(widget);
    }
  };
  let frame: number | null = null;
  const schedule = (): void => {
    if (frame === null) {
      frame = requestAnimationFrame(() => {
        frame = null;
        buildNearby();
      });
    }
  };
  list.addEventListener('scroll', schedule, { passive: true });
  window.addEventListener('resize', schedule);

  return {
    eagerRange(count) {
      if (count <= EAGER_WIDGETS) return [0, count];
      const from = Math.max(0, Math.min(firstBelow(list, list.getBoundingClientRect().top), count) - EAGER_BEFORE);
      return [from, Math.min(count, from + EAGER_WIDGETS)];
    },
    defer(widget, build) {
      pending.set(widget, build);
      schedule();
    },
    materialize,
    reset() {
      pending.clear();
    },
    destroy() {
      pending.clear();
      list.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
      if (frame !== null) cancelAnimationFrame(frame);
      frame = null;
    },
  };
}
