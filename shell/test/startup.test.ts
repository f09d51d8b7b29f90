// Start-up on the built page: which document shows, the title field, the autosave.
import type { Page } from '@playwright/test';
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { dragBlockHandle, widgetIds } from '../../tests/support/editor-page';
import { legacyStored, storedDocument, storedText as stored } from '../../tests/support/stored-document';
import { sampleDocument } from '../sample-document';

/** Puts `value` under the old key "quillory" (null: removes it) and starts the page again. */
async function restartWith(page: Page, value: string | null): Promise<void> {
  await page.evaluate((text) => {
    if (text === null) localStorage.removeItem('quillory');
    else localStorage.setItem('quillory', text);
  }, value);
  await page.reload();
  await expect(page.locator('#app.mode-edit')).toHaveCount(1);
}

test('an empty store shows the sample and stores nothing until the first change', async ({ appPage: page }) => {
  const sample = sampleDocument();
  await expect(page.locator('#docTitle')).toHaveValue('Gravity Data Principles - Technician Summary');
  expect(await widgetIds(page)).toEqual(['b1', 'b2', 'b3', 'b4', 'b5']);
  await expect(page.locator('.edit-list > .block > .tag')).toHaveText(['H1', 'TEXT', 'CALLOUT', 'TABLE', 'CALLOUT']);
  await page.keyboard.press('Control+Shift+E');
  await expect(page.locator('.viewer .doc table')).toContainText('E\u00f6tv\u00f6s (E)');
  await page.keyboard.press('Control+Shift+E');
  await page.waitForTimeout(300);
  expect(await stored(page)).toBeNull();
  // A restart without a change shows the sample again.
  await restartWith(page, null);
  expect(await stored(page)).toBeNull();
  expect(await widgetIds(page)).toEqual(['b1', 'b2', 'b3', 'b4', 'b5']);
  // The first change stores the whole document, sample included.
  await page.locator('#docTitle').press('End');
  await page.locator('#docTitle').pressSequentially('!');
  await expect.poll(async () => JSON.parse((await stored(page)) ?? 'null')).toEqual({ ...sample, title: `${sample.title}!` });
});

test('the sample document is exact and a fresh copy each time', () => {
  const first = sampleDocument();
  const second = sampleDocument();
  expect(first).toEqual(second);
  expect(first).not.toBe(second);
  expect(first.blocks[3]).not.toBe(second.blocks[3]);
  expect(first.blocks[3].rows).toEqual([
    ['Unit', 'Definition', 'When used'],
    ['mGal', '10 \u00b5m/s\u00b2', 'Day-to-day working unit'],
    ['E\u00f6tv\u00f6s (E)', '0.1 mGal/km', 'Gravity gradients'],
  ]);
  expect(first.blocks.map((b) => Object.keys(b))).toEqual([
    ['id', 'type', 'level', 'color', 'text'],
    ['id', 'type', 'html'],
    ['id', 'type', 'color', 'html'],
    ['id', 'type', 'header', 'rows'],
    ['id', 'type', 'color', 'html'],
  ]);
});

test.describe('stored documents', () => {
  const sampleCases: { name: string; value: string }[] = [
    { name: 'not JSON', value: '{"title":"x","blocks":[' },
    { name: 'an empty blocks array', value: '{"title":"x","blocks":[]}' },
    { name: 'not an object', value: '[{"id":"b1","type":"divider"}]' },
    { name: 'blocks that are not an array', value: '{"title":"x","blocks":{"id":"b1"}}' },
    { name: 'JSON null', value: 'null' },
  ];
  for (const c of sampleCases) {
    test(`a stored document that is ${c.name} gives the sample and stays stored`, async ({ appPage: page }) => {
      await restartWith(page, c.value);
      await expect(page.locator('#docTitle')).toHaveValue('Gravity Data Principles - Technician Summary');
      expect(await widgetIds(page)).toEqual(['b1', 'b2', 'b3', 'b4', 'b5']);
      expect(await legacyStored(page)).toBe(c.value);
      expect(await stored(page)).toBeNull();
    });
  }

  test('an empty title starts as "Untitled document" with the stored blocks', async ({ appPage: page }) => {
    await restartWith(page, JSON.stringify({ title: '', blocks: [{ id: 'b1', type: 'divider' }] }));
    await expect(page.locator('#docTitle')).toHaveValue('Untitled document');
    await expect(page.locator('.edit-list > .block > .tag')).toHaveText(['DIVIDER']);
  });

  test('blocks with wrong-typed fields and unknown types show defaults and keep working', async ({ appPage: page }) => {
    const blocks = [
      { id: 'b1', type: 'heading', level: 'x', text: 7, color: 3 },
      { id: 'b2', type: 'text', html: ['no'] },
      { id: 'b3', type: 'widget-from-the-future', payload: { keep: true } },
      { id: 'b4', type: 'table', rows: 'none' },
      { id: 'b5', type: 'columns', count: 'two', cells: 'none' },
      { id: 'b6', type: 'list', items: 'x' },
      { id: 'b7', type: 'todo', items: [null, 4] },
      { id: 'b8', type: 'code', code: {}, lang: 5 },
      { id: 'b9', type: 'image', width: 'wide' },
      { type: 'quote' },
    ];
    await restartWith(page, JSON.stringify({ title: 'Odd', blocks }));
    await expect(page.locator('.edit-list > .block')).toHaveCount(10);
    await expect(page.locator('.edit-list > .block > .tag').nth(2)).toHaveText('WIDGET-FROM-THE-FUTURE');
    // The unknown block can be dragged below the next one and deleted; its members survive.
    const unknown = page.locator('.edit-list > .block[data-id="b3"]');
    const next = (await page.locator('.edit-list > .block[data-id="b4"]').boundingBox())!;
    await dragBlockHandle(page, 'b3', { x: next.x + 60, y: next.y + next.height - 2 });
    await page.mouse.up();
    await expect.poll(async () => JSON.parse((await stored(page)) ?? '{"blocks":[]}').blocks.slice(2, 4).map((b: Block) => b.id)).toEqual(['b4', 'b3']);
    expect(JSON.parse((await stored(page))!).blocks[3]).toEqual(blocks[2]);
    await unknown.hover();
    await unknown.locator('> .del').click();
    await expect(page.locator('.edit-list > .block')).toHaveCount(9);
    // The block without an id received one, and the editor still adds blocks.
    await expect
      .poll(async () => JSON.parse((await stored(page)) ?? '{"blocks":[]}').blocks.map((b: Block) => b.id))
      .toEqual(['b1', 'b2', 'b4', 'b5', 'b6', 'b7', 'b8', 'b9', 'b10']);
    await page.locator('.edit-list .ed-h').first().click();
    await page.keyboard.press('Control+t');
    await expect(page.locator('.edit-list > .block')).toHaveCount(10);
  });
});

test.describe('title field', () => {
  test('clearing the title stores "" at once; a restart shows "Untitled document"', async ({ appPage: page }) => {
    const storedTitle = async () => JSON.parse((await stored(page)) ?? '{}').title;
    await page.locator('#docTitle').fill('');
    await expect.poll(storedTitle).toBe('');
    await page.locator('#docTitle').pressSequentially('ab');
    await expect.poll(storedTitle).toBe('ab');
    await page.locator('#docTitle').press('Backspace');
    await expect.poll(storedTitle).toBe('a');
    await page.locator('#docTitle').press('Backspace');
    await expect.poll(storedTitle).toBe('');
    await page.reload();
    await expect(page.locator('#docTitle')).toHaveValue('Untitled document');
  });

  test('Ctrl+Shift+E in the title field toggles the mode', async ({ appPage: page }) => {
    await page.locator('#docTitle').focus();
    await page.keyboard.press('Control+Shift+E');
    await expect(page.locator('#app')).toHaveClass(/mode-view/);
    await expect(page.locator('.viewer')).toBeVisible();
    await expect(page.locator('.edit-list')).toBeHidden();
    await page.keyboard.press('Control+Shift+E');
    await expect(page.locator('#app')).not.toHaveClass(/mode-view/);
    await expect(page.locator('#docTitle')).toHaveValue('Gravity Data Principles - Technician Summary');
  });
});

test('a store that refuses every call is ignored: the sample shows and editing goes on', async ({ appPage: page }) => {
  await page.addInitScript(() => {
    Storage.prototype.getItem = () => {
      throw new Error('store unavailable');
    };
    Storage.prototype.setItem = () => {
      throw new Error('quota exceeded');
    };
  });
  await page.reload();
  await expect.poll(() => widgetIds(page)).toEqual(['b1', 'b2', 'b3', 'b4', 'b5']);
  await page.locator('#docTitle').fill('Still editing');
  await page.locator('.edit-list .ed-h').first().click();
  await page.keyboard.press('Control+d');
  await expect(page.locator('.edit-list > .block > .tag')).toHaveText(['H1', 'TEXT', 'CALLOUT', 'TABLE', 'CALLOUT', 'DIVIDER']);
  await expect(page.locator('#docTitle')).toHaveValue('Still editing');
  // appPage fails the test on any uncaught error in the page.
});

test.describe('document store', () => {
  test('a long document is read in two parts: its first screen, then every block, and what is typed is kept', async ({ appPage: page }) => {
    const blocks = Array.from({ length: 1500 }, (_, i) => ({ id: `b${i + 1}`, type: 'text', html: `Paragraph ${i + 1}` }));
    await restartWith(page, JSON.stringify({ title: 'Long', blocks }));
    await expect.poll(async () => (await storedDocument(page))?.blocks.length).toBe(1500);
    await page.reload();
    await expect(page.locator('#docTitle')).toHaveValue('Long');
    const list = page.locator('.edit-list');
    await expect(page.locator('.edit-list > .block[data-id="b1"]')).toBeVisible();
    await expect(async () => {
      await list.evaluate((element) => (element.scrollTop = element.scrollHeight));
      await expect(page.locator('.edit-list > .block[data-id="b1500"]')).toBeVisible({ timeout: 500 });
    }).toPass();
    await expect(page.locator('#docTitle')).toBeEditable();
    await list.evaluate((element) => (element.scrollTop = 0));
    await page.locator('.edit-list > .block[data-id="b1"] .ed-text').click();
    await page.keyboard.press('End');
    await page.keyboard.type(' typed');
    await expect.poll(async () => (await storedDocument(page))?.blocks[0].html).toBe('Paragraph 1 typed');
    const stored = await storedDocument(page);
    expect(stored?.blocks.map((block) => block.id)).toEqual(blocks.map((block) => block.id));
    await page.reload();
    await expect(page.locator('.edit-list > .block[data-id="b1"] .ed-text')).toHaveText('Paragraph 1 typed');
  });

  test('a document stored under the old key is moved into the document store once', async ({ appPage: page }) => {
    const old = { title: 'From before', blocks: [{ id: 'b1', type: 'text', html: 'kept <b>as it was</b>' }, { id: 'b2', type: 'divider' }] };
    await restartWith(page, JSON.stringify(old));
    await expect(page.locator('#docTitle')).toHaveValue('From before');
    await expect.poll(async () => JSON.parse((await stored(page)) ?? 'null')).toEqual(old);
    await expect.poll(() => legacyStored(page)).toBeNull();
    // A later value under the old key is not read again: the document store comes first.
    await restartWith(page, JSON.stringify({ title: 'Stale', blocks: [{ id: 'b1', type: 'divider' }] }));
    await expect(page.locator('#docTitle')).toHaveValue('From before');
    expect(await widgetIds(page)).toEqual(['b1', 'b2']);
  });

  // Version 1 kept one record per block; version 2 kept short texts in runs of 64 keys.
  for (const version of [1, 2]) test(`a document version ${version} of the store kept is read, regrouped once and saved as edited`, async ({ page, pageServer }) => {
    const long = { id: 'b2', type: 'text', html: `long ${'y'.repeat(5000)}` };
    const blocks = [{ id: 'b3', type: 'divider' }, { id: 'b1', type: 'text', html: 'short' }, long];
    // Any page of the origin shares its store; this one does not open it.
    await page.route(`${pageServer.origin}/blank`, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>blank</title>' }));
    await page.goto(`${pageServer.origin}/blank`);
    await page.evaluate(
      ({ records, version }) =>
        new Promise<void>((done, fail) => {
          const keys = [5, 70, 200];
          const open = indexedDB.open('slatewise-document', version);
          open.onupgradeneeded = () => {
            open.result.createObjectStore('head');
            open.result.createObjectStore('blocks');
            if (version === 2) open.result.createObjectStore('runs');
          };
          open.onerror = () => fail(open.error);
          open.onsuccess = () => {
            const db = open.result;
            const tx = db.transaction(version === 2 ? ['head', 'blocks', 'runs'] : ['head', 'blocks'], 'readwrite');
            records.forEach((block, i) => {
              const text = JSON.stringify(block);
              if (version === 1 || text.length > 4096) tx.objectStore('blocks').put(text, keys[i]);
              else tx.objectStore('runs').put({ keys: [keys[i]], texts: [text] }, Math.floor(keys[i] / 64));
            });
            tx.objectStore('head').put({ title: 'Kept by block', order: keys }, 'current');
            tx.oncomplete = () => {
              db.close();
              done();
            };
          };
        }),
      { records: blocks, version },
    );
    await page.goto(`${pageServer.origin}/index.html`);
    await expect(page.locator('#docTitle')).toHaveValue('Kept by block');
    expect(await widgetIds(page)).toEqual(['b3', 'b1', 'b2']);
    // Only the long text keeps a record of its own.
    const ownKeys = () =>
      page.evaluate(
        () =>
          new Promise<IDBValidKey[]>((done) => {
            const open = indexedDB.open('slatewise-document');
            open.onsuccess = () => {
              const request = open.result.transaction('blocks').objectStore('blocks').getAllKeys();
              request.onsuccess = () => {
                open.result.close();
                done(request.result);
              };
            };
          }),
      );
    expect(await ownKeys()).toEqual([200]);
    expect(await storedDocument(page)).toEqual({ title: 'Kept by block', blocks });
    // Edits reach the regrouped records: the short text grows long, the long one short.
    await page.locator('.edit-list > .block[data-id="b1"] .ed-text').click();
    await page.keyboard.press('End');
    await page.keyboard.insertText('z'.repeat(5000));
    await expect.poll(async () => (await storedDocument(page))?.blocks[1].html?.length).toBe(5005);
    await page.evaluate(() => {
      const region = document.querySelector('.edit-list > .block[data-id="b2"] .ed-text')!;
      region.textContent = 'now short';
      region.dispatchEvent(new InputEvent('input', { bubbles: true }));
    });
    await expect.poll(async () => (await storedDocument(page))?.blocks[2].html).toBe('now short');
    expect(await ownKeys()).toEqual([70]);
    await page.reload();
    await expect.poll(() => widgetIds(page)).toEqual(['b3', 'b1', 'b2']);
    await expect(page.locator('.edit-list > .block[data-id="b2"] .ed-text')).toHaveText('now short');
    await expect(page.locator('.edit-list > .block[data-id="b1"] .ed-text')).toHaveText(`short${'z'.repeat(5000)}`);
  });

  test('a refused save is told once in one line, keeps the last whole document, and goes through once the store accepts again', async ({ appPage: page }) => {
    // Typing 400,000 characters and a reload take a while on a loaded machine.
    test.setTimeout(90_000);
    const line = page.locator('#toast');
    await page.locator('#docTitle').fill('Good');
    await expect.poll(async () => JSON.parse((await stored(page)) ?? '{}').title).toBe('Good');
    const good = JSON.parse((await stored(page))!);
    await page.evaluate(() => {
      const toast = document.getElementById('toast')!;
      (globalThis as unknown as { toastShown: number }).toastShown = 0;
      new MutationObserver(() => {
        if (!toast.hidden) (globalThis as unknown as { toastShown: number }).toastShown++;
      }).observe(toast, { attributes: true, attributeFilter: ['hidden'] });
    });
    // The store turns away every write of more than 100,000 characters, as a full store does.
    await page.evaluate(() => {
      const put = IDBObjectStore.prototype.put;
      (globalThis as { full?: boolean }).full = true;
      IDBObjectStore.prototype.put = function (this: IDBObjectStore, value: unknown, key?: IDBValidKey) {
        if ((globalThis as { full?: boolean }).full && typeof value === 'string' && value.length > 100_000) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return put.call(this, value, key);
      };
    });
    await page.locator('.edit-list > .block[data-id="b2"] .ed-text').click();
    await page.keyboard.insertText('x'.repeat(400_000));
    await expect(line).toBeVisible();
    await expect(line).toHaveText(/^Changes are not being saved on this computer: .*Save the document to a file to keep your work\.$/);
    // A title edit is refused too, without a second message; the store keeps the last whole document.
    await page.locator('#docTitle').fill('Good, then more');
    await page.waitForTimeout(300);
    expect(await page.evaluate(() => (globalThis as unknown as { toastShown: number }).toastShown)).toBe(1);
    expect(JSON.parse((await stored(page))!)).toEqual(good);
    // Room again: the next change stores everything that was refused, and the line goes.
    await page.evaluate(() => ((globalThis as { full?: boolean }).full = false));
    await page.locator('.edit-list > .block[data-id="b2"] .ed-text').click();
    await page.keyboard.insertText('!');
    await expect(line).toBeHidden();
    await expect.poll(async () => JSON.parse((await stored(page)) ?? '{}').title).toBe('Good, then more');
    const saved = JSON.parse((await stored(page))!);
    expect(saved.blocks[1].html.split('x').length - 1).toBe(400_000);
    expect(saved.blocks[1].html).toContain('!');
    await page.reload();
    await expect(page.locator('#docTitle')).toHaveValue('Good, then more');
    expect(await page.locator('.edit-list > .block[data-id="b2"] .ed-text').evaluate((region) => region.textContent!.split('x').length - 1)).toBe(400_000);
  });
});
