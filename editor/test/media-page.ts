// Opens the editor harness on a document, with the page's own style sheet so that
// sizes and positions are those the user sees.
import type { Page } from '@playwright/test';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Block, Document } from '../../core';
import { openEditor } from '../../tests/support/editor-page';

const stylesDir = join(dirname(fileURLToPath(import.meta.url)), '../../page/styles');

function styleSheet(): string {
  return readdirSync(stylesDir)
    .filter((name) => name.endsWith('.css'))
    .sort()
    .map((name) => readFileSync(join(stylesDir, name), 'utf8'))
    .join('\n');
}

export async function openMediaEditor(
  openHarness: (entry: string) => Promise<Page>,
  page: Page,
  blocks: Block[],
): Promise<Page> {
  const doc: Document = { title: 'Media', blocks };
  await openEditor(openHarness, page, doc);
  await page.addStyleTag({ content: styleSheet() });
  return page;
}

export const notificationCount = (page: Page): Promise<number> =>
  page.evaluate(() => (globalThis as unknown as { notifications: unknown[] }).notifications.length);

export const blocksOf = (page: Page): Promise<Block[]> =>
  page.evaluate(() => (globalThis as unknown as { editor: { getBlocks(): Block[] } }).editor.getBlocks());

export const focusedId = (page: Page): Promise<string | null> =>
  page.evaluate(() => (globalThis as unknown as { editor: { getFocusedBlockId(): string | null } }).editor.getFocusedBlockId());

export async function boxOf(page: Page, selector: string): Promise<{ x: number; y: number; width: number; height: number }> {
  const found = await page.locator(selector).first().boundingBox();
  if (!found) throw new Error(`${selector} is not shown`);
  return found;
}

/** Lets the 120 ms quiet refresh run out. */
export const quietPeriod = (page: Page): Promise<void> => page.waitForTimeout(250);
