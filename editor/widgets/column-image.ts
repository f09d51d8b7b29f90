// Images in columns cells: the editor's one column image picker and the write into a cell.
import { columnCountOf, type Block } from '../../core';
import { openPicker, readImageFile } from '../pickers';
import { MAX_SHOWN_COLUMNS } from './columns';

/**
 * Makes cell `index` of a columns block an image cell; false when the block cannot
 * show that cell (a wild index would grow a huge sparse list).
 */
export function putImageInCell(block: Block, index: number, src: string): boolean {
  if (!Array.isArray(block.cells)) block.cells = [];
  const limit = Math.min(Math.max(columnCountOf(block.count), block.cells.length), MAX_SHOWN_COLUMNS);
  if (!Number.isInteger(index) || index < 0 || index >= limit) return false;
  block.cells[index] = { kind: 'image', src, alt: '', width: 100, align: 'center' };
  return true;
}

export interface ColumnImageTarget {
  /** The live block list: a target block no longer in it gets nothing. */
  blocks(): readonly Block[];
  /** Marks a record as changed for the next notification. */
  touch(block: Block): void;
  commit(): void;
  isDestroyed(): boolean;
}

/**
 * Wires the editor's column image picker: `pick(block, cell)` remembers the target and
 * opens the picker; the chosen image goes into that cell of that record, wherever the
 * block moved meanwhile. A cancelled choice leaves the target pending.
 */
export function columnImagePicker(input: HTMLInputElement, editor: ColumnImageTarget): (block: Block, cell: number) => void {
  let target: { block: Block; cell: number } | null = null;
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    const chosen = target;
    if (!file || !chosen) return;
    target = null;
    input.value = '';
    void readImageFile(file).then((src) => {
      if (src === null || editor.isDestroyed()) return;
      if (editor.blocks().includes(chosen.block)) {
        editor.touch(chosen.block);
        putImageInCell(chosen.block, chosen.cell, src);
      }
      editor.commit();
    });
  });
  return (block, cell) => {
    target = { block, cell };
    openPicker(input);
  };
}
