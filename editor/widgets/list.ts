// The whole list is one region edited with the platform's own list behaviour.
// Nested lists (only from pasted markup) stay inside their parent item's markup.
import { asText, sanitizeRichText, type Block } from '../../core';
import { focusRegion } from '../editable-region';
import { createRichRegion } from '../rich-region';
import type { BodyWidget, WidgetContext } from '../widget-context';

function isList(node: Node): node is HTMLOListElement | HTMLUListElement {
  return node instanceof HTMLOListElement || node instanceof HTMLUListElement;
}

function isBlank(node: Node): boolean {
  return node.nodeType === Node.TEXT_NODE && (node as Text).data.trim() === '';
}

function listOf(region: HTMLElement): HTMLElement | null {
  const only = region.firstElementChild;
  return only && isList(only) ? only : null;
}

function isTidy(region: HTMLElement, tag: string): boolean {
  const list = listOf(region);
  if (!list || region.childNodes.length !== 1 || list.tagName !== tag) return false;
  return Array.from(list.childNodes).every((node) => node instanceof HTMLLIElement);
}

/**
 * Puts everything the platform left outside the list (a line after leaving the
 * list, pasted paragraphs) back into items of the one list, keeping the caret,
 * so what the region shows is what `items` holds.
 */
function tidyList(region: HTMLElement, tag: string): void {
  if (isTidy(region, tag)) return;
  const selection = region.ownerDocument.getSelection();
  const caret = selection && selection.rangeCount > 0 && region.contains(selection.anchorNode)
    ? { node: selection.anchorNode as Node, offset: selection.anchorOffset }
    : null;
  const replaced = new Map<Node, Node>();
  const list = document.createElement(tag);
  let loose: HTMLLIElement | null = null;
  const newItem = (): HTMLLIElement => list.appendChild(document.createElement('li'));
  const adopt = (node: Node): void => {
    if (isBlank(node)) return;
    (loose ??= newItem()).append(node);
  };
  for (const child of Array.from(region.childNodes)) {
    if (isList(child)) {
      replaced.set(child, list);
      loose = null;
      for (const inner of Array.from(child.childNodes)) {
        if (inner instanceof HTMLLIElement) {
          list.append(inner);
          loose = null;
        } else adopt(inner);
      }
      loose = null;
    } else if (child instanceof HTMLDivElement || child instanceof HTMLParagraphElement) {
      const item = newItem();
      replaced.set(child, item);
      item.append(...Array.from(child.childNodes));
      loose = null;
    } else adopt(child);
  }
  if (!list.firstChild) list.appendChild(document.createElement('li')).appendChild(document.createElement('br'));
  region.replaceChildren(list);
  if (!caret || !selection) return;
  const node = replaced.get(caret.node) ?? caret.node;
  if (!region.contains(node)) return;
  selection.collapse(node, Math.min(caret.offset, node.nodeType === Node.TEXT_NODE ? (node as Text).length : node.childNodes.length));
}

function readItems(region: HTMLElement): string[] {
  const list = listOf(region);
  if (!list) return [];
  return Array.from(list.children)
    .filter((child) => child instanceof HTMLLIElement)
    .map((item) => sanitizeRichText(item.innerHTML));
}

// Each item is parsed inside its own li, so stray closing tags cannot end the list.
function listElement(block: Block, tag: string): HTMLElement {
  const list = document.createElement(tag);
  if (tag === 'OL' && typeof block.start === 'number' && Number.isSafeInteger(block.start) && block.start > 1) list.setAttribute('start', String(block.start));
  const items = Array.isArray(block.items) && block.items.length > 0 ? block.items : null;
  if (!items) list.appendChild(document.createElement('li')).textContent = 'item';
  else for (const item of items) list.appendChild(document.createElement('li')).innerHTML = sanitizeRichText(asText(item));
  return list;
}

/** The last item of the region's list when the caret is in it and it holds nothing. */
function emptyLastItem(region: HTMLElement): HTMLLIElement | null {
  const list = listOf(region);
  const item = list?.lastElementChild;
  const selection = region.ownerDocument.getSelection();
  if (!list || !(item instanceof HTMLLIElement) || !selection?.focusNode) return null;
  // A caret beside the list (in the region or the list element) counts as in the item at its offset.
  let caret: Node = selection.focusNode;
  let offset = selection.focusOffset;
  if (caret === region) {
    caret = list;
    offset = offset > 0 ? list.childNodes.length : 0;
  }
  if (caret === list) caret = list.childNodes[Math.min(offset, list.childNodes.length - 1)] ?? list;
  if (!item.contains(caret)) return null;
  const blank = (item.textContent ?? '').trim() === '' && !item.querySelector('img');
  return blank ? item : null;
}

// Enter on an empty last item ends the list: the item goes, a text block follows.
function endList(event: KeyboardEvent, region: HTMLElement, block: Block, ctx: WidgetContext): void {
  if (event.key !== 'Enter' || event.isComposing || event.shiftKey || event.ctrlKey || event.metaKey || event.altKey) return;
  const blocks = ctx.blocks();
  const index = blocks.indexOf(block);
  if (index < 0 || !emptyLastItem(region)) return;
  event.preventDefault();
  const items = readItems(region).slice(0, -1);
  const text: Block = { id: ctx.newBlockId(), type: 'text', html: '' };
  // An emptied list leaves only the text block.
  if (items.length === 0) blocks.splice(index, 1, text);
  else {
    block.items = items;
    blocks.splice(index + 1, 0, text);
  }
  ctx.commit();
  const target = ctx.widgetOf(text.id)?.querySelector<HTMLElement>('.ed-text');
  if (target) focusRegion(target);
}

export const listWidget: BodyWidget = (block, ctx) => {
  const tag = block.ordered === true ? 'OL' : 'UL';
  const region = createRichRegion('', {
    className: 'ed-list',
    placeholder: '',
    nativeEnter: true,
    onFocus: () => ctx.setFocused(block.id),
    onKeyDown: (event, r) => endList(event, r, block, ctx),
    onEdit: (r) => {
      tidyList(r, tag);
      block.items = readItems(r);
      ctx.quietRefresh();
    },
  });
  region.append(listElement(block, tag));
  return region;
};
