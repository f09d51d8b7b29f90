import type { Block } from '../core';

const lineBreakTag = /<br\s*\/?>/gi;

/** A text block whose html holds nothing but line breaks and white space. */
export function isEmptyTextBlock(block: Block | undefined | null): boolean {
  if (!block || block.type !== 'text') return false;
  const html = typeof block.html === 'string' ? block.html : '';
  return html.replace(lineBreakTag, '').trim() === '';
}
