// Paste on the edit list: an image first, then Markdown that makes blocks, then
// sanitised HTML at the selection; anything else is the platform's own paste.
import { parseMarkdown, richTextToPlainText, sanitizeRichText, type Block } from '../core';
import { regionOf } from './editable-region';
import type { EditorAccess } from './editor-access';
import { isEmptyTextBlock } from './empty-text-block';
import { readImageFile } from './pickers';
import { markEdited } from './selection-wrap';

/** The region holding the input focus, else the one holding the selection's anchor. */
function targetRegion(list: HTMLElement): HTMLElement | null {
  const doc = list.ownerDocument;
  const active = doc.activeElement;
  const focused = active && list.contains(active) ? regionOf(active, list) : null;
  if (focused) return focused;
  const anchor = doc.getSelection()?.anchorNode ?? null;
  return anchor && list.contains(anchor) ? regionOf(anchor, list) : null;
}

const hasContent = (text: string): boolean => text.trim() !== '';

/** The blocks a plain-text paste makes, or null when it is text for the region. */
function markdownBlocks(html: string, text: string, region: HTMLElement | null): Block[] | null {
  if (hasContent(html) || !hasContent(text)) return null;
  if (region && !region.classList.contains('ed-text')) return null;
  const { blocks } = parseMarkdown(text);
  if (blocks.length === 0) return null;
  const moreThanText = blocks.length > 1 || blocks[0].type !== 'text' || text.trim().includes('\n');
  return moreThanText ? blocks : null;
}

function placeBlocks(access: EditorAccess, parsed: readonly Block[], region: HTMLElement | null): void {
  const blocks = access.blocks();
  const focused = access.focusedId();
  const at = focused === null ? -1 : blocks.findIndex((block) => block.id === focused);
  const admitted = access.admitBlocks(parsed);
  const replace = at >= 0 && region !== null && isEmptyTextBlock(blocks[at]);
  const from = at >= 0 ? at + (replace ? 0 : 1) : blocks.length;
  // Without spreading: a long paste may hold more blocks than a call takes arguments.
  const tail = blocks.splice(from);
  if (replace) tail.shift();
  for (const block of admitted) blocks.push(block);
  for (const block of tail) blocks.push(block);
  access.commit();
  const last = admitted[admitted.length - 1];
  if (last) access.focusFirstRegion(last.id);
}

/** The selection if it lies inside `region`, else a caret at the region's end. */
function rangeIn(region: HTMLElement): Range {
  const selection = region.ownerDocument.getSelection();
  if (selection && selection.rangeCount > 0) {
    const range = selection.getRangeAt(0);
    if (region.contains(range.startContainer) && region.contains(range.endContainer)) return range;
  }
  const range = region.ownerDocument.createRange();
  range.selectNodeContents(region);
  range.collapse(false);
  return range;
}

function isPlainRegion(region: HTMLElement): boolean {
  return region.getAttribute('contenteditable') === 'plaintext-only';
}

/**
 * Puts pasted HTML, sanitised, in place of the region's selection. A plain-text
 * region takes only text: the plain flavour when there is one, which keeps the
 * line breaks of pasted code, else the text of the markup.
 */
function insertHtml(region: HTMLElement, html: string, text: string): void {
  const doc = region.ownerDocument;
  const clean = sanitizeRichText(html);
  let fragment: DocumentFragment;
  if (isPlainRegion(region)) {
    fragment = doc.createDocumentFragment();
    fragment.append(text !== '' ? text.replace(/\r\n?/g, '\n') : richTextToPlainText(clean));
  } else {
    // Parsed inert: nothing in it runs or loads before it is in the region.
    const template = doc.createElement('template');
    template.innerHTML = clean;
    fragment = template.content;
  }
  const range = rangeIn(region);
  range.deleteContents();
  const last = fragment.lastChild;
  range.insertNode(fragment);
  if (last) range.setStartAfter(last);
  range.collapse(true);
  const selection = doc.getSelection();
  selection?.removeAllRanges();
  selection?.addRange(range);
  markEdited(region, 'insertFromPaste');
}

export function handlePaste(access: EditorAccess, event: ClipboardEvent, insertImage: (src: string) => void): void {
  // The edit list is hidden in view mode: nothing may change unseen.
  if (!access.isEditMode()) {
    event.preventDefault();
    return;
  }
  const data = event.clipboardData;
  if (!data) return;
  const image = Array.from(data.items ?? []).find((item) => item.type.startsWith('image'));
  if (image) {
    event.preventDefault();
    const file = image.getAsFile();
    if (file) void readImageFile(file).then((src) => (src === null ? undefined : insertImage(src)));
    return;
  }
  const region = targetRegion(access.list);
  const html = data.getData('text/html');
  const text = data.getData('text/plain');
  const blocks = markdownBlocks(html, text, region);
  if (blocks) {
    event.preventDefault();
    placeBlocks(access, blocks, region);
    return;
  }
  // HTML of white space only is no markup: the platform pastes the plain text.
  if (region && hasContent(html)) {
    event.preventDefault();
    insertHtml(region, html, text);
  }
}
