// Reordering by the handle: widgets move in the list while dragging; the
// block list is reordered once, when the drag ends, however it ends. Near the
// list's top or bottom edge the list scrolls, faster the closer the pointer.

export interface DragReorderHooks {
  /** Called when a block drag starts, with the dragged widget. */
  start(widget: HTMLElement): void;
  /** Called once at the end of every block drag with the dragged widget, where it is shown. */
  finish(widget: HTMLElement): void;
  isActive(): boolean;
}

/** The widget the dragged one goes before: the nearest midpoint below the pointer. */
export function insertionPoint(others: readonly HTMLElement[], pointerY: number): HTMLElement | null {
  let best: HTMLElement | null = null;
  let bestOffset = -Infinity;
  for (const widget of others) {
    const box = widget.getBoundingClientRect();
    const offset = pointerY - box.top - box.height / 2;
    if (offset < 0 && offset > bestOffset) {
      best = widget;
      bestOffset = offset;
    }
  }
  return best;
}

/** Band along the list's top and bottom edges where a drag scrolls, and the fastest step. */
const SCROLL_EDGE_PX = 48;
const SCROLL_STEP_PX = 20;

/** The scroll step for a pointer at `y` over a list box spanning [top, bottom]: negative goes up. */
export function edgeScrollStep(y: number, top: number, bottom: number): number {
  const into = y < top + SCROLL_EDGE_PX ? y - (top + SCROLL_EDGE_PX) : y > bottom - SCROLL_EDGE_PX ? y - (bottom - SCROLL_EDGE_PX) : 0;
  return Math.sign(into) * Math.ceil(SCROLL_STEP_PX * Math.min(1, Math.abs(into) / SCROLL_EDGE_PX));
}

function widgetsOf(list: HTMLElement): HTMLElement[] {
  return Array.from(list.children).filter((node): node is HTMLElement => node instanceof HTMLElement && node.classList.contains('block'));
}

export function installDragReorder(list: HTMLElement, hooks: DragReorderHooks): () => void {
  let armed: HTMLElement | null = null;
  let dragged: HTMLElement | null = null;
  const view = list.ownerDocument.defaultView ?? window;
  let pointerY: number | null = null;
  let frame = 0;

  const place = (y: number): void => {
    if (!dragged) return;
    const others = widgetsOf(list).filter((widget) => widget !== dragged);
    const before = insertionPoint(others, y);
    if (before) {
      if (dragged.nextElementSibling !== before) list.insertBefore(dragged, before);
    } else if (list.lastElementChild !== dragged) {
      list.appendChild(dragged);
    }
  };

  // One step a frame while the pointer stays in an edge band; the list moves under
  // a still pointer, so the dragged widget is placed again.
  const scrollFrame = (): void => {
    frame = 0;
    if (!dragged || pointerY === null) return;
    const box = list.getBoundingClientRect();
    const step = edgeScrollStep(pointerY, box.top, box.bottom);
    const was = list.scrollTop;
    if (step !== 0) list.scrollTop += step;
    if (list.scrollTop === was) return;
    place(Math.min(Math.max(pointerY, box.top), box.bottom));
    frame = view.requestAnimationFrame(scrollFrame);
  };
  const stopScrolling = (): void => {
    if (frame) view.cancelAnimationFrame(frame);
    frame = 0;
    pointerY = null;
  };
  // Drag-over reports from anywhere in the page: above the list the pointer still scrolls it.
  const onPageDragOver = (event: DragEvent): void => {
    if (!dragged) return;
    pointerY = event.clientY;
    if (!frame) frame = view.requestAnimationFrame(scrollFrame);
  };

  const disarm = (): void => {
    if (armed && armed !== dragged) armed.draggable = false;
    armed = null;
  };

  const onMouseDown = (event: MouseEvent): void => {
    const handle = event.target instanceof Element ? event.target.closest('.handle') : null;
    const widget = handle?.parentElement;
    if (!handle || !widget || widget.parentElement !== list || !hooks.isActive()) return;
    armed = widget;
    widget.draggable = true;
  };

  const onDragStart = (event: DragEvent): void => {
    const widget = event.target instanceof HTMLElement ? event.target : null;
    // Text dragged out of a region is the platform's business, not a reorder.
    if (!widget || widget !== armed || widget.parentElement !== list) return;
    dragged = widget;
    widget.classList.add('dragging');
    hooks.start(widget);
    if (event.dataTransfer) {
      event.dataTransfer.effectAllowed = 'move';
      event.dataTransfer.setData('application/x-slatewise-block', widget.dataset.id ?? '');
    }
  };

  const onDragOver = (event: DragEvent): void => {
    event.preventDefault();
    if (!dragged) return;
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
    place(event.clientY);
  };

  const onDrop = (event: DragEvent): void => {
    // A block dropped on a region must not paste anything into it.
    if (dragged) event.preventDefault();
  };

  const onDragEnd = (event: DragEvent): void => {
    if (!dragged || event.target !== dragged) return;
    const widget = dragged;
    dragged = null;
    armed = null;
    stopScrolling();
    widget.draggable = false;
    widget.classList.remove('dragging');
    hooks.finish(widget);
  };

  list.addEventListener('mousedown', onMouseDown);
  list.addEventListener('dragstart', onDragStart);
  list.addEventListener('dragover', onDragOver);
  list.addEventListener('drop', onDrop);
  list.addEventListener('dragend', onDragEnd);
  const doc = list.ownerDocument;
  doc.addEventListener('mouseup', disarm);
  doc.addEventListener('dragover', onPageDragOver, true);
  return () => {
    stopScrolling();
    doc.removeEventListener('mouseup', disarm);
    doc.removeEventListener('dragover', onPageDragOver, true);
  };
}
