// Helpers for the formatting, paste and drop suites: the editor harness under a
// controlled clock, selections by character offsets, and the records it holds.
import type { Page } from '@playwright/test';
import type { Block } from '../../core';
import { openEditor } from '../../tests/support/editor-page';

/** Opens the harness on `blocks` with the page clock installed, so the quiet period runs only when told. */
export async function openAtClock(openHarness: (entry: string) => Promise<Page>, page: Page, blocks: Block[]): Promise<Page> {
  const start = Date.UTC(2026, 0, 1);
  await page.clock.install({ time: start });
  await openEditor(openHarness, page, { title: 'Doc', blocks });
  await page.clock.pauseAt(start + 3_600_000);
  return page;
}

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

export const blocksOf = (page: Page): Promise<Block[]> =>
  page.evaluate(() => JSON.parse(JSON.stringify((globalThis as unknown as { editor: { getBlocks(): Block[] } }).editor.getBlocks())));

export const notificationCount = (page: Page): Promise<number> =>
  page.evaluate(() => (globalThis as unknown as { notifications: unknown[] }).notifications.length);

/** Runs a handle operation in the page. */
export function run(page: Page, operation: string, ...args: unknown[]): Promise<unknown> {
  return page.evaluate(
    ({ operation, args }) => {
      const editor = (globalThis as unknown as { editor: Record<string, (...a: unknown[]) => unknown> }).editor;
      return editor[operation](...args);
    },
    { operation, args },
  );
}

/**
 * What listeners heard of the last action: notifications at once, then after 119 ms
 * more of quiet, then at the 120th ms. A commit reads [1, 0, 0], a quiet refresh
 * [0, 0, 1], notify-now-and-quiet [1, 0, 1].
 */
export async function heard(page: Page, before: number): Promise<[number, number, number]> {
  const now = (await notificationCount(page)) - before;
  await page.clock.runFor(119);
  const early = (await notificationCount(page)) - before - now;
  await page.clock.runFor(1);
  const quiet = (await notificationCount(page)) - before - now - early;
  return [now, early, quiet];
}

export const COMMIT = [1, 0, 0];
export const QUIET = [0, 0, 1];
export const NOW_AND_QUIET = [1, 0, 1];
export const NOTHING = [0, 0, 0];
