import type { Block } from '../core';

/**
 * What a body widget may use of its editor. The editor builds one context and
 * hands it to every widget; widgets never reach the editor any other way.
 */
export interface WidgetContext {
  /** The live block list (for widgets that insert or replace blocks, then commit). */
  blocks(): Block[];
  /** Allocates the next "b" id. */
  newBlockId(): string;
  /** Records the block the user works in (focus tracking). */
  setFocused(blockId: string): void;
  /** Content edit: view refresh and notification 120 ms after the last one. */
  quietRefresh(): void;
  /** Notifies the change listeners at once, without rebuild or view refresh. */
  notify(): void;
  /** Structural change: rebuild every widget, refresh the view, notify. */
  commit(): void;
  /** The current widget element of a block (after a commit: the new one), or null. */
  widgetOf(blockId: string): HTMLElement | null;
  /** Opens the shared colour picker; each colour it reports goes to applyColor. */
  openColorPicker(): void;
  /** Makes (block, cellIndex) the pending column-image target and opens the column image picker (widgets/column-image.ts). */
  pickColumnImage(block: Block, cellIndex: number): void;
}

/** Builds the body of one block's widget. */
export type BodyWidget = (block: Block, ctx: WidgetContext) => HTMLElement;
