// Opens the editor harness: one BlockEditor on #app holding `doc` (if given),
// reachable as globalThis.editor, with every notification in globalThis.notifications.
import type { Page } from '@playwright/test';
import type { Document } from '../../core';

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
  return page;
}
