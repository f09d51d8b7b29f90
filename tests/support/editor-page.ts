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
