// applyAlign: the focused column text cell first, then a focused text, callout or
// heading block; nothing else is aligned by it.
import type { Align, ColumnCell } from '../core';
import { firstRegion, regionOf } from './editable-region';
import type { EditorAccess } from './editor-access';
import { columnCellOf } from './insert-image';

const alignedTypes: ReadonlySet<unknown> = new Set(['text', 'callout', 'heading']);

function isAlign(value: unknown): value is Align {
  return value === 'left' || value === 'center' || value === 'right';
}

function changed(access: EditorAccess): void {
  access.notify();
  access.quietRefresh();
}

export function applyAlign(access: EditorAccess, align: unknown): void {
  if (!isAlign(align)) return;
  const active = access.list.ownerDocument.activeElement;
  const region = active && access.list.contains(active) ? regionOf(active, access.list) : null;
  const cell = region === active ? columnCellOf(region, access) : null;
  if (region && cell) {
    const record = Array.isArray(cell.block.cells) ? (cell.block.cells[cell.index] as ColumnCell | undefined) : undefined;
    if (record && typeof record === 'object') {
      record.align = align;
      region.style.textAlign = align;
      changed(access);
    }
    return;
  }
  const focused = access.focusedId();
  const block = focused === null ? undefined : access.blocks().find((candidate) => candidate.id === focused);
  if (!block || !alignedTypes.has(block.type)) return;
  block.align = align;
  const widget = access.widgetOf(block.id);
  const shown = widget && firstRegion(widget);
  if (shown) shown.style.textAlign = align;
  changed(access);
}
