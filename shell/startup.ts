import type { Block, Document } from '../core';
import { BlockEditor, type BlockEditorHandle } from '../editor';
import { loadStoredDocument, saveStoredDocument, startAutosave } from './autosave';
import { readLegacyDocument, removeLegacyDocument } from './document-store';
import { followThemeForHost } from './host-theme';
import { showStoreFailure } from './store-notice';
import { sampleDocument } from './sample-document';
import { connectTitleField } from './title-field';
import { wireFileCommands } from './file-commands';
import { wireWorkspace } from './workspace';

/** The stored document (a long one in two parts), else the one an earlier version stored, else null. */
async function readInitialDocument(): Promise<{ doc: Document | null; rest: Promise<Block[]> | null; legacy: boolean }> {
  try {
    const stored = await loadStoredDocument();
    if (stored) return { ...stored, legacy: false };
  } catch {
    // The store cannot be read: the first save tells the user.
  }
  const doc = readLegacyDocument();
  return { doc, rest: null, legacy: doc !== null };
}

/**
 * Brings the page up: document, editor, title field, autosave, workspace, file commands. The document
 * store is read asynchronously, so the editor appears once that read is done. A long document's
 * first screen comes from its first blocks alone; the rest is read after it, and until it is in,
 * the editor holds the user's input, the title field is read-only and the page's commands are not
 * wired, so nothing can act on half a document. Its blocks are sanitised in slices after that (or at once when anything reads or
 * changes them), and only then does the undo history take its first entry. Writes no document,
 * except that a document found under the old key is moved into the store once. When the rest
 * cannot be read, the page stays as it is and says the document is not being saved. Resolves to
 * the editor, or null when the page has no #app.
 */
export async function start(): Promise<BlockEditorHandle | null> {
  followThemeForHost();
  const { doc, rest, legacy } = await readInitialDocument();
  const container = document.getElementById('app');
  if (!container) return null;
  const editor = BlockEditor(container, { initialDoc: doc ?? sampleDocument(), remainingBlocks: rest ?? undefined });
  const title = document.getElementById('docTitle');
  const titleField = title instanceof HTMLInputElement ? title : null;
  if (titleField) connectTitleField(titleField, editor);
  if (rest) {
    // A title typed now would reach no autosave.
    if (titleField) titleField.readOnly = true;
    try {
      await rest;
    } catch {
      showStoreFailure();
      return editor;
    }
    if (titleField) titleField.readOnly = false;
  }
  startAutosave(editor);
  wireWorkspace(editor, container);
  wireFileCommands(editor, titleField);
  if (legacy) void saveStoredDocument().then((saved) => saved && removeLegacyDocument());
  return editor;
}
