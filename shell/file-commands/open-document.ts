import { DEFAULT_TITLE, parseMarkdown, readProjectFile, type Document } from '../../core';
import { openedBaseName } from './file-names';

export const OPEN_FAILED = 'Could not read this file as Markdown or a Slatewise .json project.';

// Far beyond any document the editor can show and the store can keep; reading
// and showing more would hold the page for minutes.
export const MAX_OPEN_BYTES = 16 * 1024 * 1024;
export const OPEN_TOO_LARGE = 'This file is too large to open (more than 16 MB).';

/**
 * The document a chosen file holds, or null when it is neither a project file nor
 * Markdown that yields blocks. Text holding a NUL character is a binary file, never
 * a document: reading it as Markdown would replace the user's document with noise.
 */
export function documentFromFile(name: string, text: string): Document | null {
  if (text.includes('\u0000')) return null;
  const base = openedBaseName(name);
  if (/\.json$/i.test(name) || /^\s*\{/.test(text)) return readProjectFile(text, base);
  const parsed = parseMarkdown(text);
  if (parsed.blocks.length === 0) return null;
  const doc: Document = { title: parsed.title || base || DEFAULT_TITLE, blocks: parsed.blocks };
  // Kept verbatim for Save .md, which writes it back with the title line following the title.
  if (parsed.frontMatter !== undefined) doc.frontMatter = parsed.frontMatter;
  return doc;
}
