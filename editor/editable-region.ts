// Editable regions are the contenteditable hosts inside block widgets.

function isEditingHost(node: Element): boolean {
  const value = node.getAttribute('contenteditable');
  return value !== null && value !== 'false';
}

/** The innermost editable region holding `node`, staying inside `within`. */
export function regionOf(node: Node | null, within: Element): HTMLElement | null {
  let current: Node | null = node;
  while (current && current !== within) {
    if (current instanceof HTMLElement && isEditingHost(current)) return current;
    current = current.parentNode;
  }
  return null;
}

export function firstRegion(widget: Element): HTMLElement | null {
  return widget.querySelector<HTMLElement>('[contenteditable]:not([contenteditable="false"])');
}

/** Focuses a region and puts the caret at its end. */
export function focusRegion(region: HTMLElement): void {
  region.focus({ preventScroll: false });
  const selection = region.ownerDocument.getSelection();
  if (!selection) return;
  const range = region.ownerDocument.createRange();
  range.selectNodeContents(region);
  range.collapse(false);
  selection.removeAllRanges();
  selection.addRange(range);
}
