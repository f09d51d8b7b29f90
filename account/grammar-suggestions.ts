// What the grammar check sends and what it keeps of the reply: plain data only.
import { richTextToPlainText, type Block } from '../core';
import { isUsableEdit, type GrammarEdit } from './grammar-edits';

export interface GrammarRequestBlock {
  id: string;
  text: string;
}

export interface GrammarResult {
  id: unknown;
  edits: GrammarEdit[];
}

const RICH_TEXT_TYPES: ReadonlySet<string> = new Set(['text', 'callout', 'quote']);

function plainTextOf(block: Block): string | null {
  if (block.type === 'heading') return typeof block.text === 'string' ? block.text : '';
  if (RICH_TEXT_TYPES.has(block.type)) return richTextToPlainText(typeof block.html === 'string' ? block.html : '');
  return null;
}

/** The checked blocks in document order: headings, text, callouts and quotes with more than blanks. */
export function grammarRequestBlocks(blocks: readonly Block[]): GrammarRequestBlock[] {
  const out: GrammarRequestBlock[] = [];
  for (const block of blocks) {
    const text = plainTextOf(block);
    if (text !== null && text.trim() !== '') out.push({ id: block.id, text });
  }
  return out;
}

/**
 * The results that count, in the reply's order: objects with at least one edit that
 * can be placed (a non-empty `find`; `replace` text, absent or null). Other edits
 * could never be applied, so they are neither shown nor counted.
 */
export function readSuggestions(reply: unknown): GrammarResult[] {
  const results = typeof reply === 'object' && reply !== null ? (reply as { results?: unknown }).results : undefined;
  if (!Array.isArray(results)) return [];
  const out: GrammarResult[] = [];
  for (const result of results) {
    if (typeof result !== 'object' || result === null) continue;
    const { id, edits } = result as { id?: unknown; edits?: unknown };
    if (!Array.isArray(edits)) continue;
    const usable = edits.filter(isUsableEdit);
    if (usable.length) out.push({ id, edits: usable });
  }
  return out;
}

const plural = (count: number, word: string, ending = 's'): string => `${count} ${word}${count === 1 ? '' : ending}`;

export function suggestionsStatus(count: number): string {
  return `${plural(count, 'suggestion')} — untick any to skip, then apply.`;
}

/** The apply toast: the fixes actually placed, and how many ticked ones could not be. */
export function appliedFixesMessage(applied: number, unplaced: number): string {
  if (applied === 0 && unplaced === 0) return 'No fixes selected.';
  const done = `Applied ${plural(applied, 'fix', 'es')}`;
  return unplaced === 0 ? `${done}.` : `${done}; ${unplaced} could not be placed (the text has changed).`;
}
