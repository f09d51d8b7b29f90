// Long documents: a rebuild builds every widget's chrome, but the bodies of widgets
// far from what the list shows are built only when they come near the visible area
// or are asked for. Documents of up to EAGER_WIDGETS blocks are built whole at once.

const EAGER_WIDGETS = 300;
const EAGER_BEFORE = 100;
// Bodies are built this far ahead of the visible area, so scrolling never meets a stand-in.
const AHEAD = '2000px 0px';

export interface DeferredBodies {
  /** The widget positions [from, to) to build at once in a rebuild of `count` blocks. */
  eagerRange(count: number): [number, number];
  defer(widget: Element, build: () => void): void;
  /** Builds a deferred body now (no effect on built ones). */
  materialize(widget: Element): void;
  /** Forgets every deferred body (their widgets are being discarded). */
  reset(): void;
}

/** Position of the first widget whose bottom lies below the list's top edge. */
function firstShown(list: HTMLElement): number {
  const widgets = list.children;
  const top = list.getBoundingClientRect().top;
  let low = 0;
  let high = widgets.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (widgets[middle].getBoundingClientRect().bottom <= top) low = middle + 1;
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
    observer?.unobserve(widget);
    build();
  };
  const observer =
    typeof IntersectionObserver === 'function'
      ? new IntersectionObserver(
          (entries) => {
            for (const entry of entries) if (entry.isIntersecting) materialize(entry.target);
          },
          { root: list, rootMargin: AHEAD },
        )
      : null;

  return {
    eagerRange(count) {
      if (count <= EAGER_WIDGETS || !observer) return [0, count];
      const from = Math.max(0, Math.min(firstShown(list), count) - EAGER_BEFORE);
      return [from, Math.min(count, from + EAGER_WIDGETS)];
    },
    defer(widget, build) {
      pending.set(widget, build);
      observer!.observe(widget);
    },
    materialize,
    reset() {
      pending.clear();
      observer?.disconnect();
    },
  };
}
