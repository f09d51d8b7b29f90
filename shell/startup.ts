import type { Document } from '../core';
import { BlockEditor, type BlockEditorHandle } from '../editor';
import { loadStoredDocument, saveStoredDocument, startAutosave } from './autosave';
import { readLegacyDocument, removeLegacyDocument } from './document-store';
import { followThemeForHost } from './host-theme';
import { sampleDocument } from './sample-document';
import { connectTitleField } from './title-field';
import { wireFileCommands } from './file-commands';
import { wireWorkspace } from './workspace';

/** The stored document, else the one an earlier version stored, else null. */
async function readInitialDocument(): Promise<{ doc: Document | null; legacy: boolean }> {
  try {
    const doc = await loadStoredDocument();
    if (doc) return { doc, legacy: false };
  } catch {
    // The store cannot be read: the first save tells the user.
  }
  const doc = readLegacyDocument();
  return { doc, legacy: doc !== null };
}

/**
 * Brings the page up: document, editor, title field, autosave, workspace, file commands. The document
 * store is read asynchronously, so the editor appears once that read is done. The editor shows
 * a long document's first screen before all its blocks are sanitised; the rest are sanitised
 * in slices afterwards (or at once when anything reads or changes them), and only then does the
 * undo history take its first entry. Writes no document, except that a document found under
 * the old key is moved into the store once. Resolves to the editor, or null when the page has no #app.
 */
export async function start(): Promise<BlockEditorHandle | null> {
  followThemeForHost();
  const { doc, legacy } = await readInitialDocument();
  const container = document.getElementById('app');
  if (!container) return null;
  const editor = BlockEditor(container, { initialDoc: doc ?? sampleDocument() });
  const title = document.getElementById('docTitle');
  const titleField = title instanceof HTMLInputElement ? title : null;
  if (titleField) connectTitleField(titleField, editor);
  startAutosave(editor);
  wireWorkspace(editor, container);
  wireFileCommands(editor, titleField);
  if (legacy) void saveStoredDocument().then((saved) => saved && removeLegacyDocument());
  return editor;
}
