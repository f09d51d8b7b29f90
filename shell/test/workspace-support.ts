// Helpers for the workspace suites on the built page.
import type { Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { expect } from '../../tests/support/fixtures';
import { storedDocument } from '../../tests/support/stored-document';

/** Stores `doc` as an earlier version did (start-up moves it into the store) and starts the page on it. */
export async function restartOn(page: Page, doc: Document): Promise<void> {
  await page.evaluate((text) => localStorage.setItem('quillory', text), JSON.stringify(doc));
  await page.reload();
  await expect(page.locator('#app.mode-edit')).toHaveCount(1);
}

/** The blocks as last written by the autosave. */
export async function storedBlocks(page: Page): Promise<Block[]> {
  return (await storedDocument(page))?.blocks ?? [];
}

/** Selects the word at the middle of `text` inside `region` with a real double-click. */
export async function selectWord(page: Page, region: string, word: string): Promise<void> {
  const box = await page.locator(region).evaluate((element, wanted) => {
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.textContent!.indexOf(wanted);
      if (at < 0) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + wanted.length);
      const rect = range.getBoundingClientRect();
      return { x: rect.x, y: rect.y, width: rect.width, height: rect.height };
    }
    return null;
  }, word);
  if (!box) throw new Error(`"${word}" is not in ${region}`);
  await page.mouse.dblclick(box.x + box.width / 2, box.y + box.height / 2);
  await expect.poll(() => page.evaluate(() => String(getSelection()))).toBe(word);
}

/** What holds the focus and the selection, to compare before and after a press. */
export function focusAndSelection(page: Page): Promise<{ focus: string; selection: string }> {
  return page.evaluate(() => ({
    focus: (document.activeElement as HTMLElement | null)?.className ?? '',
    selection: String(getSelection()),
  }));
}
