// Opens the editor harness: one BlockEditor on #app holding `doc` (if given),
// reachable as globalThis.editor, with every notification in globalThis.notifications.
// The page's own style sheet is applied and #app fills the window, as in the app.
import type { Page } from '@playwright/test';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Document } from '../../core';

const stylesDir = join(dirname(fileURLToPath(import.meta.url)), '../../page/styles');

export function pageStyleSheet(): string {
  return readdirSync(stylesDir)
    .filter((name) => name.endsWith('.css'))
    .sort()
    .map((name) => readFileSync(join(stylesDir, name), 'utf8'))
    .join('\n');
}

export async function openEditor(
  openHarness: (entry: string) => Promise<Page>,
  page: Page,
  doc?: Document,
): Promise<Page> {
  if (doc !== undefined) {
    await page.addInitScript((initial) => {
      (globalThis as { initialDoc?: unknown }).initialDoc = initial;
    }, doc);
  }
  await openHarness('tests/harness/editor.ts');
  await page.waitForFunction(() => 'editor' in globalThis);
  await page.addStyleTag({ content: `${pageStyleSheet()}\nhtml, body { margin: 0; height: 100%; } #app { height: 100vh; }` });
  return page;
}

/**
 * Drags a block by its handle to (x, y) with the real mouse and leaves the button
 * pressed; the caller releases it (page.mouse.up) wherever the drag should end.
 */
export async function dragBlockHandle(page: Page, id: string, to: { x: number; y: number }): Promise<void> {
  const widget = page.locator(`.edit-list > .block[data-id="${id}"]`);
  await widget.hover();
  const box = (await widget.locator('> .handle').boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 - 8, { steps: 4 });
  await page.mouse.move(to.x, to.y, { steps: 10 });
  // The engine reports drag-over at its own pace; rest, then nudge for a final report.
  await page.waitForTimeout(100);
  await page.mouse.move(to.x + 1, to.y);
  await page.waitForTimeout(100);
  await page.mouse.move(to.x, to.y);
}
