import { regionOf } from './editable-region';

export interface SelectionRecord {
  blockId: string;
  start: number;
  end: number;
  text: string;
}

/**
 * The selection inside one editable region of the edit list, as plain text.
 * `blockIdOf` names the block of a region's widget (null when unknown).
 */
export function readSelection(
  list: HTMLElement,
  blockIdOf: (region: HTMLElement) => string | null,
  focusedId: string | null,
): SelectionRecord | null {
  const selection = list.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  const region = regionOf(range.commonAncestorContainer, list);
  if (!region || !list.contains(region)) return null;
  const blockId = blockIdOf(region) ?? focusedId;
  if (blockId === null) return null;
  // Text nodes only: markup, line breaks and paragraph ends add nothing.
  const text = range.toString();
  return { blockId, start: 0, end: text.length, text };
}
