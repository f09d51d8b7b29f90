import { sanitizeBlock, type Block } from '../core';

const isRecord = (value: unknown): value is Block => typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * The blocks of an AI writer reply as they may enter the document: every rich-text
 * field sanitised, entries that are not records left out (so the count shown is the
 * count inserted). Ids already in the document are replaced when the blocks are inserted.
 */
export function cleanGeneratedBlocks(blocks: unknown): Block[] {
  if (!Array.isArray(blocks)) return [];
  const clean: Block[] = [];
  for (const entry of blocks) if (isRecord(entry)) clean.push(sanitizeBlock(entry));
  return clean;
}
