// Colour of headings and callouts: their colour dots and the part of applyColor
// that recolours the focused heading or callout.
import { calloutColor, type Block } from '../core';
import type { WidgetContext } from './widget-context';

/** The dot in the block's gutter that opens the editor's shared colour picker. */
export function colorDot(block: Block, color: string, tooltip: string, ctx: WidgetContext): HTMLElement {
  const dot = document.createElement('span');
  dot.className = 'colordot';
  dot.title = tooltip;
  dot.style.backgroundColor = color;
  // Keep the text selection: a callout colours the selected text instead of itself.
  dot.addEventListener('mousedown', (event) => event.preventDefault());
  dot.addEventListener('click', () => {
    ctx.setFocused(block.id);
    ctx.openColorPicker();
  });
  return dot;
}

export interface ColorTargets {
  /** The current widget element of a block, or null. */
  widgetOf(blockId: string): HTMLElement | null;
  quietRefresh(): void;
}

function selectionInside(region: Element | null): boolean {
  if (!region) return false;
  const selection = region.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0) return false;
  const range = selection.getRangeAt(0);
  return !range.collapsed && region.contains(range.commonAncestorContainer);
}

/**
 * Recolours the focused heading, or the focused callout when no text inside it is
 * selected. Returns false when neither applies and the colour belongs to the
 * selected text instead.
 */
export function applyColorToFocused(
  blocks: readonly Block[],
  focusedId: string | null | undefined,
  color: string,
  targets: ColorTargets,
): boolean {
  if (focusedId === null || focusedId === undefined) return false;
  const block = blocks.find((candidate) => candidate?.id === focusedId);
  if (!block) return false;
  const widget = targets.widgetOf(block.id);
  const dot = widget?.querySelector<HTMLElement>('.colordot') ?? null;

  if (block.type === 'heading') {
    block.color = color;
    const region = widget?.querySelector<HTMLElement>('.ed-h');
    if (region) region.style.color = color;
    if (dot) dot.style.backgroundColor = color;
    targets.quietRefresh();
    return true;
  }

  if (block.type === 'callout') {
    const region = widget?.querySelector<HTMLElement>('.ed-callout') ?? null;
    if (selectionInside(region)) return false;
    block.color = color;
    const effective = calloutColor(block);
    if (region) region.style.borderLeftColor = effective;
    if (dot) dot.style.backgroundColor = effective;
    targets.quietRefresh();
    return true;
  }

  return false;
}
