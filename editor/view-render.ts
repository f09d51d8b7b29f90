import { renderBlockHtml, type Block } from '../core';
import { reportFault } from './block-chrome';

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
