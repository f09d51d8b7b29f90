import { documentToMarkdown, writeProjectFile, type Document } from '../../core';
import { currentEditor } from '../autosave';
import { exportSafeHtmlPage } from './export-page';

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
  return formatDocument(currentEditor()?.getDoc() ?? { title: '', blocks: [] }, key);
}
