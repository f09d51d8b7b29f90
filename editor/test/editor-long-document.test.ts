// Long documents: every widget exists at once; bodies far from the visible area are
// built before they are seen or as soon as they are asked for.
import type { Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { openEditor } from '../../tests/support/editor-page';

function longDocument(count: number): Document {
  const blocks: Block[] = [];
  for (let i = 1; i <= count; i++) blocks.push({ id: `b${i}`, type: 'text', html: `paragraph ${i}` });
  return { title: 'long', blocks };
}

const builtBodies = (page: Page): Promise<number> => page.locator('.edit-list > .block .ed-text').count();

test('far bodies are built on the way into view, and on request', async ({ openHarness, page }) => {
  await openEditor(openHarness, page);
  // Loaded once the page's style sheet is in force, as in the app.
  await page.evaluate((doc) => globalThis.editor.setDoc(doc), longDocument(1200));
  await expect(page.locator('.edit-list > .block')).toHaveCount(1200);
  const first = await builtBodies(page);
  expect(first).toBeLessThan(1200);
  await expect(page.locator('.edit-list > .block[data-id="b1"] .ed-text')).toHaveText('paragraph 1');

  // Asked for through the handle: built and focused at once.
  await page.evaluate(() => globalThis.editor.focusBlock('b1100'));
  expect(await page.evaluate(() => (document.activeElement as HTMLElement).textContent)).toBe('paragraph 1100');
  expect(await page.evaluate(() => globalThis.editor.getFocusedBlockId())).toBe('b1100');

  // Scrolled to: built before it shows.
  await page.locator('.edit-list').evaluate((list) => (list.scrollTop = list.scrollHeight));
  await expect(page.locator('.edit-list > .block[data-id="b1200"] .ed-text')).toHaveText('paragraph 1200');

  // A commit while the middle is shown builds the middle at once.
  await page.locator('.edit-list > .block[data-id="b600"]').evaluate((widget) => widget.scrollIntoView());
  const shownBody = await page.evaluate(() => {
    globalThis.editor.setBlockHTML('b600', 'changed');
    return document.querySelector('.edit-list > .block[data-id="b600"] .ed-text')?.textContent ?? null;
  });
  expect(shownBody).toBe('changed');
  // Typing in a built far block reaches its record as anywhere else.
  await page.locator('.edit-list > .block[data-id="b600"] .ed-text').click();
  await page.keyboard.press('End');
  await page.keyboard.type('!');
  expect(await page.evaluate(() => globalThis.editor.getBlocks()[599].html)).toBe('changed!');
});

test('documents of a few hundred blocks are built whole', async ({ openHarness, page }) => {
  await openEditor(openHarness, page, longDocument(300));
  expect(await builtBodies(page)).toBe(300);
  await expect(page.locator('.body-pending')).toHaveCount(0);
});
