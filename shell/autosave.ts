import type { BlockEditorHandle } from '../editor';
import { writeStoredDocument } from './document-store';

let current: BlockEditorHandle | null = null;

/** The page's one editor, as created by start-up. */
export function setCurrentEditor(editor: BlockEditorHandle | null): void {
  current = editor;
}

export function currentEditor(): BlockEditorHandle | null {
  return current;
}

/** Writes the editor's whole document to the store; failures are ignored. */
export function saveStoredDocument(): void {
  if (current) writeStoredDocument(current.getDoc());
}
