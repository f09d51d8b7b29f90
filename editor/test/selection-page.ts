// Helpers for the formatting, paste and drop suites: the editor harness under a
// controlled clock, selections by character offsets.
import type { Page } from '@playwright/test';
import type { Block } from '../../core';
import { openEditorAtClock } from '../../tests/support/editor-page';

/** Opens the harness on `blocks` with the page clock paused, so the quiet period runs only when told. */
export const openAtClock = (openHarness: (entry: string) => Promise<Page>, page: Page, blocks: Block[]): Promise<Page> =>
  openEditorAtClock(openHarness, page, { title: 'Doc', blocks });

/**
 * Selects characters [from, to) of the text of the `index`-th element matching
 * `selector` (in the edit list) with the Selection API, after focusing its region.
 */
export async function selectText(page: Page, selector: string, from: number, to: number, index = 0): Promise<void> {
  await page.evaluate(
    ({ selector, from, to, index }) => {
      const element = document.querySelectorAll<HTMLElement>(`.edit-list ${selector}`)[index];
      if (!element) throw new Error(`no ${selector}`);
      const host = element.closest<HTMLElement>('[contenteditable]:not([contenteditable="false"])') ?? element;
      host.focus();
      // A start at a node boundary goes into the next text node, an end into the previous one.
      const point = (offset: number, isStart: boolean): [Node, number] => {
        const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
        let seen = 0;
        for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
          if (isStart ? offset < seen + node.length : offset <= seen + node.length) return [node, offset - seen];
          seen += node.length;
        }
        return [element, element.childNodes.length];
      };
      const range = document.createRange();
      range.setStart(...point(from, from !== to));
      range.setEnd(...point(to, false));
      const selection = document.getSelection()!;
      selection.removeAllRanges();
      selection.addRange(range);
    },
    { selector, from, to, index },
  );
}

export const selectedText = (page: Page): Promise<string> => page.evaluate(() => document.getSelection()?.toString() ?? '');
