import { documentToMarkdown, writeProjectFile, type Document } from '../../core';
import type { BlockEditorHandle } from '../../editor';
import { exportSafeHtmlPage } from './export-page';

// The editor the file commands were wired to.
let commandsEditor: BlockEditorHandle | null = null;

/** From now on serializeDocument reads the document of `editor`. */
export function serializeFrom(editor: BlockEditorHandle): void {
  commandsEditor = editor;
}

export interface SerializedDocument {
  content: string;
  type: string;
}

/** The document in the format of `key`: "json" and "html" select those, anything else is Markdown. */
export function formatDocument(doc: Document, key: string): SerializedDocument {
  if (key === 'json') return { content: writeProjectFile(doc), type: 'application/json' };
  if (key === 'html') return { content: exportSafeHtmlPage(doc), type: 'text/html' };
  return { content: documentToMarkdown(doc), type: 'text/markdown' };
}

/** The editor's current document in the format of `key`. */
export function serializeDocument(key: string): SerializedDocument {
  return formatDocument(commandsEditor?.getDoc() ?? { title: '', blocks: [] }, key);
}
