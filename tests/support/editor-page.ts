// Opens the editor harness: one BlockEditor on #app holding `doc` (if given),
// reachable as globalThis.editor, with every notification in globalThis.notifications.
// The page's own style sheet is applied and #app fills the window, as in the app.
// Also the small readers every editor suite uses, and the page clock for the quiet period.
// The harness's globals are typed in tests/harness/globals.ts.
import type { Page } from '@playwright/test';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Block, Document } from '../../core';
import type { BlockEditorHandle } from '../../editor';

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
      globalThis.initialDoc = initial;
    }, doc);
  }
  await openHarness('tests/harness/editor.ts');
  await page.waitForFunction(() => 'editor' in globalThis);
  await page.addStyleTag({ content: `${pageStyleSheet()}\nhtml, body { margin: 0; height: 100%; } #app { height: 100vh; }` });
  return page;
}

/**
 * Opens the editor harness with the page clock installed and paused: the quiet period
 * runs out only when a test moves the clock (page.clock.runFor), however loaded the machine.
 */
export async function openEditorAtClock(
  openHarness: (entry: string) => Promise<Page>,
  page: Page,
  doc?: Document,
): Promise<Page> {
  const start = Date.UTC(2026, 0, 1);
  await page.clock.install({ time: start });
  await openEditor(openHarness, page, doc);
  await page.clock.pauseAt(start + 3_600_000);
  return page;
}

/** The editor's quiet period (ms): a typing pause this long refreshes the view and notifies. */
export const QUIET_PERIOD_MS = 120;

/** Lets a pending quiet period run out on the paused clock. */
export const runQuietPeriod = (page: Page): Promise<void> => page.clock.runFor(QUIET_PERIOD_MS + 80);

/**
 * What listeners heard of the last action, on the paused clock: notifications at once,
 * then during the next 119 ms, then at the 120th ms. A commit reads [1, 0, 0], a quiet
 * refresh [0, 0, 1], notify-now-and-quiet [1, 0, 1].
 */
export async function heard(page: Page, before: number): Promise<[number, number, number]> {
  const now = (await notificationCount(page)) - before;
  await page.clock.runFor(QUIET_PERIOD_MS - 1);
  const early = (await notificationCount(page)) - before - now;
  await page.clock.runFor(1);
  const quiet = (await notificationCount(page)) - before - now - early;
  return [now, early, quiet];
}

export const COMMIT = [1, 0, 0];
export const QUIET = [0, 0, 1];
export const NOW_AND_QUIET = [1, 0, 1];
export const NOTHING = [0, 0, 0];

/** How many notifications the harness's editor has sent. */
export const notificationCount = (page: Page): Promise<number> => page.evaluate(() => globalThis.notifications.length);

/** The editor's block records, as getBlocks returns them. */
export const blocksOf = (page: Page): Promise<Block[]> => page.evaluate(() => globalThis.editor.getBlocks());

/** The ids of the editor's block records, in order. */
export const idsIn = (page: Page): Promise<string[]> => page.evaluate(() => globalThis.editor.getBlocks().map((block) => block.id));

/** The ids the edit list's widgets show, in order (works on the app page too). */
export const widgetIds = (page: Page): Promise<(string | undefined)[]> =>
  page.locator('.edit-list > .block').evaluateAll((nodes) => nodes.map((node) => (node as HTMLElement).dataset.id));

export const focusedId = (page: Page): Promise<string | null> => page.evaluate(() => globalThis.editor.getFocusedBlockId());

type HandleMethod = keyof BlockEditorHandle;

/** Calls one handle method in the page with serialisable arguments. */
export function editorCall<T = unknown>(page: Page, method: HandleMethod, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    ({ method, args }) => (globalThis.editor[method] as (...a: unknown[]) => unknown)(...args) as T,
    { method, args },
  );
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
