// The built page signed in to an account server for the AI writer and grammar suites:
// the real server binary (or a crafted server for replies no real server sends).
import type { Page } from '@playwright/test';
import type { Document } from '../../core';
import { expect } from '../../tests/support/fixtures';
import { installTestBridge, openApp, signInThroughDialog } from '../../tests/support/account';
import type { PageServer } from '../../tests/support/server';
import { addUser, uniqueEmail } from '../../tests/server/support/account-server';

export const PASSWORD = 'first-password';

/** The page with `doc` as the document it starts with (the store's older key, moved in at start). */
export async function seedDocument(page: Page, doc: Document): Promise<void> {
  await page.addInitScript((text) => {
    if (!sessionStorage.getItem('seeded')) {
      localStorage.setItem('quillory', text);
      sessionStorage.setItem('seeded', '1');
    }
  }, JSON.stringify(doc));
}

/** Opens the built page and signs in to `origin` through the dialog, as a user would. */
export async function signedInPage(page: Page, pageServer: PageServer, origin: string, email: string, password = PASSWORD): Promise<void> {
  await installTestBridge(page);
  await openApp(page, pageServer, [origin]);
  await signInThroughDialog(page, email, password, origin);
  // Password hashing is slow on purpose, and slower still on a busy machine.
  await expect(page.locator('#btnAi')).toBeVisible({ timeout: 60_000 });
}

/** A fresh account on the real server's database. */
export async function newAccount(database: string): Promise<string> {
  const email = uniqueEmail('writer');
  await addUser(database, email, PASSWORD);
  return email;
}

/** The blocks the editor shows, in order: id and the text the user sees in each. */
export function shownBlocks(page: Page): Promise<{ id: string; text: string }[]> {
  return page
    .locator('.edit-list > .block')
    .evaluateAll((nodes) => nodes.map((n) => ({ id: (n as HTMLElement).dataset.id ?? '', text: (n.querySelector('[contenteditable]:not([contenteditable="false"])')?.textContent ?? '').trim() })));
}
