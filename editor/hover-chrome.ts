// Which block shows its chrome: the one under the pointer. Some engines recompute
// their hover state only when the pointer moves, so after a rebuild under a still
// pointer a block that moved away would keep its chrome. The class is kept by the
// pointer's own events and found again from the last position after every rebuild.

const HOVERED = 'hovered';

export interface HoverChrome {
  /** Marks the block now under the last known pointer position. */
  refresh(): void;
  destroy(): void;
}

export function installHoverChrome(list: HTMLElement): HoverChrome {
  const doc = list.ownerDocument;
  let at: { x: number; y: number } | null = null;
  let shown: HTMLElement | null = null;

  const widgetOf = (target: EventTarget | null): HTMLElement | null => {
    let node = target instanceof Node ? target : null;
    while (node && node.parentNode !== list) node = node.parentNode;
    return node instanceof HTMLElement && node.classList.contains('block') ? node : null;
  };
  const show = (widget: HTMLElement | null): void => {
    if (shown === widget) return;
    shown?.classList.remove(HOVERED);
    shown = widget;
    widget?.classList.add(HOVERED);
  };
  const mark = (): void => {
    show(at && list.isConnected ? widgetOf(doc.elementFromPoint(at.x, at.y)) : null);
  };
  // Widgets just built keep their placeholder size until a frame has found them on
  // screen (some engines lay them out only then), so the mark is checked again after it.
  let frame = 0;
  const refresh = (): void => {
    mark();
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(mark);
    });
  };

  // Drag-over stands in for pointer moves while a drag holds the pointer.
  const onMove = (event: PointerEvent | DragEvent): void => {
    at = { x: event.clientX, y: event.clientY };
    show(widgetOf(event.target));
  };
  const onOut = (event: PointerEvent): void => {
    if (event.relatedTarget !== null) return;
    at = null;
    show(null);
  };
  doc.addEventListener('pointermove', onMove, true);
  doc.addEventListener('pointerover', onMove, true);
  doc.addEventListener('dragover', onMove, true);
  doc.addEventListener('pointerout', onOut, true);
  list.addEventListener('scroll', mark, { passive: true });
  return {
    refresh,
    destroy: () => {
      show(null);
      doc.removeEventListener('pointermove', onMove, true);
      doc.removeEventListener('pointerover', onMove, true);
      doc.removeEventListener('dragover', onMove, true);
      doc.removeEventListener('pointerout', onOut, true);
      list.removeEventListener('scroll', mark);
      cancelAnimationFrame(frame);
    },
  };
}
