import { DEFAULT_TITLE, readMarkdownInParts, readProjectFile, type Document } from '../../core';
import { openedBaseName } from './file-names';

export const OPEN_FAILED = 'Could not read this file as Markdown or a Slatewise .json project.';

// What the page has been shown to open, keep and store with the page answering throughout;
// beyond it, reading and holding the document would exhaust the page's memory.
export const MAX_OPEN_BYTES = 128 * 1024 * 1024;
export const OPEN_TOO_LARGE = 'This file is too large to open (more than 128 MB).';


/**
 * The document a chosen file holds, or null when it is neither a project file nor
 * Markdown that yields blocks. Text holding a NUL character is a binary file, never
 * a document: reading it as Markdown would replace the user's document with noise.
 */
export async function documentFromFile(name: string, text: string, sliceMs: number, pause: () => Promise<void>): Promise<Document | null> {
  if (text.includes('\u0000')) return null;
  const base = openedBaseName(name);
  if (/\.json$/i.test(name) || /^\s*\{/.test(text)) return readProjectFile(text, base);
  const reading = readMarkdownInParts(text);
  while (!reading.readSome(sliceMs)) await pause();
  const parsed = reading.result();
  if (parsed.blocks.length === 0) return null;
  const doc: Document = { title: parsed.title || base || DEFAULT_TITLE, blocks: parsed.blocks };
  // Kept verbatim for Save .md, which writes it back with the title line following the title.
  if (parsed.frontMatter !== undefined) doc.frontMatter = parsed.frontMatter;
  return doc;
}
