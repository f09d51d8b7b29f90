// Image insertion: into the focused columns cell, else as an image block after the
// focused block. The focus stays where it is.
import type { Block } from '../core';
import type { EditorAccess } from './editor-access';
import { putImageInCell } from './widgets/column-image';

/** The columns cell holding `node` (a text cell's region or any button of a cell). */
export function columnCellOf(node: Node | null, access: EditorAccess): { block: Block; index: number } | null {
  const element = node instanceof Element ? node : node?.parentElement;
  const box = element?.closest<HTMLElement>('.cols-cell');
  if (!box || !access.list.contains(box)) return null;
  const block = access.blockOfNode(box);
  const index = Number(box.dataset.cell);
  if (!block || block.type !== 'columns' || !Number.isInteger(index)) return null;
  return { block, index };
}

export function insertImage(access: EditorAccess, src: string): void {
  const doc = access.list.ownerDocument;
  const cell = columnCellOf(doc.activeElement, access);
  if (cell && access.blocks().includes(cell.block) && putImageInCell(cell.block, cell.index, src)) {
    access.commit();
    return;
  }
  const blocks = access.blocks();
  const focused = access.focusedId();
  const at = focused === null ? -1 : blocks.findIndex((block) => block.id === focused);
  const image: Block = { id: access.newBlockId(), type: 'image', src, alt: '', width: 70 };
  blocks.splice(at >= 0 ? at + 1 : blocks.length, 0, image);
  access.commit();
}
