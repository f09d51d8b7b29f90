import type { Block } from '../core';

/**
 * What the selection commands, image insertion, paste and drop may use of their
 * editor: the live state and the refresh cycle, nothing else.
 */
export interface EditorAccess {
  /** The edit list element. */
  list: HTMLElement;
  blocks(): Block[];
  focusedId(): string | null;
  isEditMode(): boolean;
  /** The block whose widget holds `node`, if the widget is in the edit list. */
  blockOfNode(node: Node | null): Block | undefined;
  widgetOf(blockId: string): HTMLElement | null;
  newBlockId(): string;
  /** Gives ids to blocks that lack one or whose id is taken (copies, never the caller's records). */
  admitBlocks(blocks: readonly unknown[]): Block[];
  focusFirstRegion(blockId: string): boolean;
  notify(): void;
  quietRefresh(): void;
  commit(): void;
}
