// Selection wrapping, shared by the inline formats and the colour span: the
// selected content of one editable region moves into a new wrapper element.
import { regionOf } from './editable-region';

/** The selection's range when it is more than a caret and lies inside one region of `list`. */
export function selectedRange(list: HTMLElement): { range: Range; region: HTMLElement } | null {
  const selection = list.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (range.collapsed) return null;
  const region = regionOf(range.commonAncestorContainer, list);
  return region ? { range, region } : null;
}

function selectContents(node: Node): void {
  const selection = node.ownerDocument?.getSelection();
  if (!selection) return;
  const range = node.ownerDocument!.createRange();
  range.selectNodeContents(node);
  selection.removeAllRanges();
  selection.addRange(range);
}

/** Has the region's widget write it back like any other edit (quiet refresh). */
export function markEdited(region: HTMLElement, inputType: string): void {
  region.dispatchEvent(new InputEvent('input', { bubbles: true, inputType }));
}

/**
 * Moves the content of `range` into `wrapper` and puts the wrapper where it was.
 * Extracting splits every partly selected element: its unselected part stays in
 * place and a copy holding the selected part goes into the wrapper; content
 * selected whole just moves.
 */
function wrapRange(range: Range, wrapper: HTMLElement): void {
  wrapper.appendChild(range.extractContents());
  range.insertNode(wrapper);
}

// In a list the selection may cross items: each item's part is wrapped on its own,
// since a wrapper around parts of two items would merge them into one.
function wrapListItems(range: Range, region: HTMLElement, makeWrapper: () => HTMLElement): HTMLElement[] {
  const items = Array.from(region.querySelectorAll('li')).filter((item) => range.intersectsNode(item) && !item.querySelector('li'));
  const wrappers: HTMLElement[] = [];
  for (const item of items) {
    const part = item.ownerDocument.createRange();
    part.selectNodeContents(item);
    if (part.compareBoundaryPoints(Range.START_TO_START, range) < 0) part.setStart(range.startContainer, range.startOffset);
    if (part.compareBoundaryPoints(Range.END_TO_END, range) > 0) part.setEnd(range.endContainer, range.endOffset);
    if (part.collapsed) continue;
    const wrapper = makeWrapper();
    wrapRange(part, wrapper);
    wrappers.push(wrapper);
  }
  return wrappers;
}

function crossesItems(range: Range, region: HTMLElement): boolean {
  if (!region.classList.contains('ed-list')) return false;
  const common = range.commonAncestorContainer;
  const element = common instanceof Element ? common : common.parentElement;
  const item = element?.closest('li');
  return !item || !region.contains(item);
}

/**
 * Wraps the selection of one editable region of `list` in elements made by
 * `makeWrapper`, selects the wrapped content (so a second command nests) and has
 * the region written back. Returns the region, or null when nothing was selected
 * inside a single region; then nothing changes.
 */
export function wrapSelection(
  list: HTMLElement,
  makeWrapper: () => HTMLElement,
  inputType: string,
): { region: HTMLElement; wrappers: HTMLElement[] } | null {
  const found = selectedRange(list);
  if (!found) return null;
  const { range, region } = found;
  let wrappers: HTMLElement[];
  if (crossesItems(range, region)) {
    wrappers = wrapListItems(range, region, makeWrapper);
    if (wrappers.length === 0) return null;
    const selection = list.ownerDocument.getSelection()!;
    const whole = list.ownerDocument.createRange();
    whole.setStart(wrappers[0], 0);
    const last = wrappers[wrappers.length - 1];
    whole.setEnd(last, last.childNodes.length);
    selection.removeAllRanges();
    selection.addRange(whole);
  } else {
    const wrapper = makeWrapper();
    wrapRange(range, wrapper);
    selectContents(wrapper);
    wrappers = [wrapper];
  }
  markEdited(region, inputType);
  return { region, wrappers };
}
