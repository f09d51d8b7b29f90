// The editor's handle: the contract every caller outside the editor works through.
import type { Block, Document } from '../core';
import type { HistoryLimits } from './history';
import type { AddBlockOptions } from './new-block';
import type { SelectionRecord } from './selection-record';

export type EditorMode = 'edit' | 'view';
/**
 * What a notification reports besides the live list: the records whose content may
 * have changed since the previous notification, and whether blocks may have been
 * added, removed or moved. A listener that needs no more than the list ignores it.
 */
export interface ChangeDetails {
  blocks: ReadonlySet<Block>;
  structure: boolean;
}
export type ChangeListener = (blocks: Block[], change: ChangeDetails) => void;

export interface BlockEditorOptions {
  initialDoc?: Partial<Document> | null;
  /**
   * The blocks that follow initialDoc's while they are still being read. The editor shows
   * the first ones at once and holds the user's input until these are in: callers wait for
   * the promise too before they read or change the document.
   */
  remainingBlocks?: Promise<readonly unknown[]>;
  /** Bounds of the undo history; `steps: 0` keeps none. */
  history?: Partial<HistoryLimits>;
}

/**
 * The one way into an editor from outside it. Three kinds of change, as the user's own:
 *   commit        rebuild the widgets, refresh the view, notify listeners at once;
 *   quiet refresh refresh the view and notify 120 ms after the last such change
 *                 (a later one starts the period again; a commit does not cancel it);
 *   notify        tell listeners at once, nothing rebuilt.
 * No method throws, whatever it is given: arguments of the wrong type are read as the
 * nearest sound value or ignored, an id not in the document changes nothing and notifies
 * nobody, and after `destroy` no method changes anything or notifies.
 * Blocks given to the editor are admitted: entries that are not records are dropped, rich
 * text, colours and alignment sanitised, missing or taken ids replaced (on a copy: the
 * caller's records are never changed).
 */
export interface BlockEditorHandle {
  /** The live document (not a copy): title, block list and any front matter. */
  getDoc(): Document;
  /**
   * Replaces the whole document, admitted; anything but a document gives an empty one.
   * Rebuilds and refreshes the view and records an undo step, but never notifies.
   */
  setDoc(doc: Partial<Document> | null | undefined): void;
  /** The live block list (not a copy); writing into it is seen by the next refresh or save sweep. */
  getBlocks(): Block[];
  /**
   * Calls `listener` at every notification with the live list and what changed. A listener
   * is held once however often it is added; one that throws is reported and the others still run.
   * Returns the function that removes it. Ignored after `destroy`.
   */
  onChange(listener: ChangeListener): () => void;
  /** The block the user last worked in (it may since have been deleted), or null. */
  getFocusedBlockId(): string | null;
  /** The selected text of one editable region, or null when the selection is elsewhere. */
  getSelection(): SelectionRecord | null;
  /** Inserts admitted copies after the block `anchorId`; no such block (or null) appends them. Commits. */
  insertBlocksAfter(anchorId: string | null | undefined, blocks: readonly Block[]): void;
  /** Replaces one block by an admitted copy; a block without an id keeps the replaced id. Commits. */
  replaceBlock(id: string, block: Block): void;
  /** Replaces the run from `firstId` to `lastId` (either order) by admitted copies; [] deletes it. Commits. */
  replaceBlocks(firstId: string, lastId: string, blocks: readonly Block[]): void;
  /** Sets the sanitised rich text of a text, callout or quote block, or a heading's text. Commits; other types change nothing. */
  setBlockHTML(id: string, html: string): void;
  /** `setBlockHTML` for each entry (unknown ids and other types skipped), with one commit for them all: one save, one undo step. */
  setBlocksHTML(changes: readonly { id: string; html: string }[]): void;
  /** Wraps the selection in edit mode: "bold", "italic", anything else inline code. Quiet refresh. */
  applyInline(kind: string): void;
  /**
   * A colour #rrggbb (anything else is ignored): recolours the focused heading, or the focused
   * callout when no text in it is selected, else the selected text in edit mode. Quiet refresh.
   */
  applyColor(color: string): void;
  /**
   * Aligns the focused column text cell, else the focused text, callout or heading block.
   * Notifies at once and refreshes quietly; other values or blocks change nothing.
   */
  applyAlign(align: 'left' | 'center' | 'right'): void;
  /**
   * Appends a new block of `type` with its creation defaults and puts the caret in it.
   * Commits and returns the new id; null, changing nothing, for types it does not create (images among them).
   */
  addBlock(type: string, options?: AddBlockOptions): string | null;
  /** An image source, in practice a data URL: into the focused column cell, else after the focused block. Commits. */
  insertImage(src: string): void;
  /** The title; it may be empty. */
  getTitle(): string;
  /** Sets the title, also to the empty text. Notifies at once; no rebuild, no view refresh. */
  setTitle(title: string): void;
  /** Shows the edit list ("edit") or the rendered view ("view"; anything else is "edit"). Never notifies. */
  setMode(mode: EditorMode): void;
  getMode(): EditorMode;
  /** Puts the caret in the block's first editable region; no such block changes nothing. */
  focusBlock(id: string): void;
  /** Goes back one recorded step (a commit, a settled quiet period, a run of title edits); rebuilds and notifies at once. */
  undo(): void;
  /** Goes forward again over one undone step; rebuilds and notifies at once. */
  redo(): void;
  canUndo(): boolean;
  canRedo(): boolean;
  /** Empties the container, removes every listener and silences a pending quiet refresh. */
  destroy(): void;
}
