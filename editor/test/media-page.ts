// Opens the editor harness on a document (with the page's own style sheet, so that
// sizes and positions are those the user sees) on the paused page clock, and checks
// which notifications followed an action.
import { expect, type Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { heard, openEditorAtClock } from '../../tests/support/editor-page';

export async function openMediaEditor(
  openHarness: (entry: string) => Promise<Page>,
  page: Page,
  blocks: Block[],
): Promise<Page> {
  const doc: Document = { title: 'Media', blocks };
  return openEditorAtClock(openHarness, page, doc);
}

/**
 * After an action: `pattern` says which notifications followed it, "now" for one
 * inside the action's own handling, "quiet" for one when the 120 ms quiet period ran out.
 */
export async function expectNotifications(page: Page, before: number, pattern: readonly ('now' | 'quiet')[]): Promise<void> {
  const expected = [pattern.filter((kind) => kind === 'now').length, 0, pattern.filter((kind) => kind === 'quiet').length];
  expect(await heard(page, before), `notifications [at once, early, after the quiet period] for ${pattern.join(', ') || 'nothing'}`).toEqual(expected);
}

export async function boxOf(page: Page, selector: string): Promise<{ x: number; y: number; width: number; height: number }> {
  const found = await page.locator(selector).first().boundingBox();
  if (!found) throw new Error(`${selector} is not shown`);
  return found;
}
