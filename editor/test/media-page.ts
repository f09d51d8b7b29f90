// Opens the editor harness on a document (with the page's own style sheet, so that
// sizes and positions are those the user sees) and records notification times.
import { expect, type Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { openEditor } from '../../tests/support/editor-page';

export async function openMediaEditor(
  openHarness: (entry: string) => Promise<Page>,
  page: Page,
  blocks: Block[],
): Promise<Page> {
  const doc: Document = { title: 'Media', blocks };
  await openEditor(openHarness, page, doc);
  // Registered before any widget listener on window, so these times precede the widgets' reactions.
  await page.evaluate((types) => {
    const times: Record<string, number> = {};
    (globalThis as unknown as { eventAt: Record<string, number> }).eventAt = times;
    for (const type of types) window.addEventListener(type, () => { times[type] = performance.now(); }, true);
  }, [...trackedEvents]);
  return page;
}

const trackedEvents = ['click', 'mouseup', 'keydown'] as const;
type TrackedEvent = (typeof trackedEvents)[number];

interface Notification {
  at: number;
}

const notificationsFrom = (page: Page, first: number): Promise<number[]> =>
  page.evaluate(
    (from) => (globalThis as unknown as { notifications: Notification[] }).notifications.slice(from).map((n) => n.at),
    first,
  );

const lastEventAt = (page: Page, type: TrackedEvent): Promise<number> =>
  page.evaluate((t) => (globalThis as unknown as { eventAt: Record<string, number> }).eventAt[t], type);

// Notifying "at once" happens inside the event's own handling, so it comes well
// before the 120 ms quiet period could have run out.
const AT_ONCE_MS = 100;
const QUIET_MS = 120;

/**
 * After the last `type` event: `pattern` says which notifications followed it,
 * "now" for one inside the event's handling, "quiet" for one after the quiet period.
 */
export async function expectNotifications(
  page: Page,
  before: number,
  type: TrackedEvent,
  pattern: readonly ('now' | 'quiet')[],
): Promise<void> {
  await page.waitForTimeout(QUIET_MS + 130);
  const times = await notificationsFrom(page, before);
  const event = await lastEventAt(page, type);
  expect(times.length, `notifications after the ${type}`).toBe(pattern.length);
  pattern.forEach((kind, i) => {
    const delay = times[i] - event;
    if (kind === 'now') expect(delay, `notification ${i + 1} at once`).toBeLessThan(AT_ONCE_MS);
    else expect(delay, `notification ${i + 1} after the quiet period`).toBeGreaterThanOrEqual(QUIET_MS - 1);
  });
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
