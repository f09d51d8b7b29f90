// Reordering by the handle: widgets move in the list while dragging; the
// block list is reordered once, when the drag ends, however it ends.

export interface DragReorderHooks {
  /** Called once at the end of every block drag with the widgets in their shown order. */
  finish(widgets: HTMLElement[]): void;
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

function widgetsOf(list: HTMLElement): HTMLElement[] {
  return Array.from(list.children).filter((node): node is HTMLElement => node instanceof HTMLElement && node.classList.contains('block'));
}

export function installDragReorder(list: HTMLElement, hooks: DragReorderHooks): () => void {
  let armed: HTMLElement | null = null;
  let dragged: HTMLElement | null = null;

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
    if (event.dataTransfer) {
      event.dataTransfer.effectAllowed = 'move';
      event.dataTransfer.setData('application/x-slatewise-block', widget.dataset.id ?? '');
    }
  };

  const onDragOver = (event: DragEvent): void => {
    event.preventDefault();
    if (!dragged) return;
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
    const others = widgetsOf(list).filter((widget) => widget !== dragged);
    const before = insertionPoint(others, event.clientY);
    if (before) {
      if (dragged.nextElementSibling !== before) list.insertBefore(dragged, before);
    } else if (list.lastElementChild !== dragged) {
      list.appendChild(dragged);
    }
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
    widget.draggable = false;
    widget.classList.remove('dragging');
    hooks.finish(widgetsOf(list));
  };

  list.addEventListener('mousedown', onMouseDown);
  list.addEventListener('dragstart', onDragStart);
  list.addEventListener('dragover', onDragOver);
  list.addEventListener('drop', onDrop);
  list.addEventListener('dragend', onDragEnd);
  const doc = list.ownerDocument;
  doc.addEventListener('mouseup', disarm);
  return () => doc.removeEventListener('mouseup', disarm);
}
