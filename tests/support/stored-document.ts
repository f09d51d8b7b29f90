// Reads the document the page's autosave left in its IndexedDB document store, as the next
// start would read it; and the key/value store's old "quillory" entry.
import type { Page } from '@playwright/test';
import type { Document } from '../../core';

/** The stored document ({title, blocks, frontMatter?} in document order), or null when none is stored. */
export function storedDocument(page: Page): Promise<Document | null> {
  return page.evaluate(
    () =>
      new Promise<Document | null>((done, fail) => {
        const request = indexedDB.open('slatewise-document');
        // Looking must not create the database for the page.
        request.onupgradeneeded = () => request.transaction!.abort();
        request.onerror = () => done(null);
        request.onsuccess = () => {
          const db = request.result;
          const transaction = db.transaction(['head', 'blocks', 'runs'], 'readonly');
          const head = transaction.objectStore('head').get('current');
          // Short texts are kept in runs of neighbouring keys, long ones in records of their own.
          const runs = transaction.objectStore('runs').getAll();
          const keys = transaction.objectStore('blocks').getAllKeys();
          const texts = transaction.objectStore('blocks').getAll();
          transaction.oncomplete = () => {
            db.close();
            if (!head.result) return done(null);
            const byKey = new Map<IDBValidKey, string>();
            for (const run of runs.result as { keys: number[]; texts: string[] }[]) run.keys.forEach((key, i) => byKey.set(key, run.texts[i]));
            keys.result.forEach((key, i) => byKey.set(key, texts.result[i]));
            const blocks = (head.result.order as number[]).map((key) => JSON.parse(byKey.get(key)!));
            const frontMatter = head.result.frontMatter;
            done(typeof frontMatter === 'string' ? { title: head.result.title, blocks, frontMatter } : { title: head.result.title, blocks });
          };
          transaction.onerror = () => fail(transaction.error);
        };
      }),
  );
}

/** The stored document as the JSON text of {title, blocks}, or null. */
export async function storedText(page: Page): Promise<string | null> {
  const doc = await storedDocument(page);
  return doc === null ? null : JSON.stringify({ title: doc.title, blocks: doc.blocks });
}

/** What earlier versions stored under "quillory" in the key/value store. */
export function legacyStored(page: Page): Promise<string | null> {
  return page.evaluate(() => localStorage.getItem('quillory'));
}

/**
 * The stored document once the autosave has caught up with the title field (saves are
 * asynchronous): what a restart would show after the last change.
 */
export async function storedDocumentSettled(page: Page): Promise<Document | null> {
  let doc: Document | null = null;
  for (let waited = 0; waited < 10_000; waited += 50) {
    doc = await storedDocument(page);
    const field = await page.locator('#docTitle').inputValue();
    if (doc && doc.title === field) return doc;
    await page.waitForTimeout(50);
  }
  return doc;
}
