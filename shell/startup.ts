import { BlockEditor } from '../editor';
import { saveStoredDocument, setCurrentEditor } from './autosave';
import { readStoredDocument } from './document-store';
import { sampleDocument } from './sample-document';
import { connectTitleField } from './title-field';
import { wireFileCommands } from './file-commands';

/** Brings the page up: document, editor, title field, autosave, file commands. Writes no document. */
export function start(): void {
  const initialDoc = readStoredDocument() ?? sampleDocument();
  const container = document.getElementById('app');
  if (!container) return;
  const editor = BlockEditor(container, { initialDoc });
  setCurrentEditor(editor);
  const title = document.getElementById('docTitle');
  const titleField = title instanceof HTMLInputElement ? title : null;
  if (titleField) connectTitleField(titleField, editor);
  editor.onChange(saveStoredDocument);
  wireFileCommands(editor, titleField);
}
