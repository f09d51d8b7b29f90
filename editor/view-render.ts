import type { Block } from '../core';
import { reportFault } from './block-chrome';

// TEMPORARY stand-in until core exports renderBlockHtml.
function renderBlockHtml(block: Block): string {
  const text = String(block.text ?? block.html ?? '');
  return `<p>${text.replace(/&/g, '&amp;').replace(/</g, '&lt;')}</p>`;
}

/** The view's markup: every block's display HTML, one line feed apart. */
export function renderView(blocks: readonly Block[]): string {
  return blocks
    .map((block) => {
      try {
        return renderBlockHtml(block);
      } catch (error) {
        // One unrenderable block must not blank the whole view.
        reportFault(error);
        return '';
      }
    })
    .join('\n');
}
