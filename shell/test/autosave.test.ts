// The autosave on a long document: whatever changes where, the store holds the document
// exactly (blocks and their order), and a save the store refused is made good by the next.
import type { Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { pageStyleSheet } from '../../tests/support/editor-page';
import { storedDocument } from '../../tests/support/stored-document';

const COUNT = 600;

function longDocument(): Document {
  return { title: 'long', blocks: Array.from({ length: COUNT }, (_, i) => ({ id: `b${i + 1}`, type: 'text', html: `paragraph ${i + 1}` })) };
}

async function openWithAutosave(page: Page, openHarness: (entry: string) => Promise<Page>, clock = false): Promise<void> {
  // With the clock paused, the autosave's timers run only when a test moves it.
  if (clock) await page.clock.install({ time: Date.UTC(2026, 0, 1) });
  await page.addInitScript((doc) => (globalThis.initialDoc = doc), longDocument());
  await openHarness('shell/test/autosave-harness.ts');
  await page.waitForFunction(() => 'editor' in globalThis);
  await page.addStyleTag({ content: `${pageStyleSheet()}\nhtml, body { margin: 0; height: 100%; } #app { height: 100vh; }` });
  if (clock) await page.clock.pauseAt(Date.UTC(2026, 0, 1, 1));
}

const liveDocument = (page: Page): Promise<{ title: string; blocks: Block[] }> =>
  page.evaluate(() => JSON.parse(JSON.stringify({ title: globalThis.editor.getTitle(), blocks: globalThis.editor.getBlocks() })));

/** Waits until the store holds the editor's document as it is now. */
async function expectStored(page: Page): Promise<void> {
  const live = await liveDocument(page);
  await expect.poll(() => storedDocument(page), { timeout: 10_000 }).toEqual(live);
}

test('after changes anywhere in a long document, the store holds its blocks in their order', async ({ page, openHarness }) => {
  // Eleven changes, each read back from the store, take a while on a loaded machine.
  test.setTimeout(120_000);
  await openWithAutosave(page, openHarness);
  // The first save writes the whole document; the changes after it are what is tested.
  await page.evaluate(() => globalThis.editor.setBlockHTML('b2', 'first save'));
  await expectStored(page);
  // Each step is run in the page, then the store must hold the document as it is.
  const steps = [
    ['a block far down deleted', "editor.replaceBlocks('b550', 'b550', [])"],
    ['blocks inserted in the middle', "editor.insertBlocksAfter('b300', [{ type: 'quote', html: 'new one' }, { type: 'divider' }])"],
    ['a block moved from the top to the end', "const list = editor.getBlocks(); list.push(...list.splice(10, 1)); editor.insertBlocksAfter(null, [])"],
    ['the first and the last block changed in place', "const list = editor.getBlocks(); editor.setBlocksHTML([{ id: list[0].id, html: 'first' }, { id: list[list.length - 1].id, html: 'last' }])"],
    ['a deletion undone after it was stored', "editor.replaceBlocks('b450', 'b450', [])", 'editor.undo()'],
    ['a record listed twice', "const list = editor.getBlocks(); list.splice(400, 0, list[20]); editor.insertBlocksAfter(null, [])"],
    ['the middle replaced by fewer blocks', "editor.replaceBlocks('b100', 'b400', [{ type: 'heading', level: 2, text: 'in place of 301 blocks' }])"],
    ['undone twice', 'editor.undo()', 'editor.undo()'],
    ['redone', 'editor.redo()'],
  ];
  for (const [name, ...scripts] of steps) {
    await test.step(name, async () => {
      for (const script of scripts) {
        await page.evaluate((code) => new Function('editor', code)(globalThis.editor), script);
        await expectStored(page);
      }
    });
  }
  const stored = await storedDocument(page);
  expect(stored!.blocks.filter((block) => block.id === 'b450')).toHaveLength(1);
  expect(new Set(stored!.blocks.map((block) => block.id)).size).toBe(stored!.blocks.length - 1);
});

test('blocks added and removed while the store refuses are all stored by the next save it accepts', async ({ page, openHarness }) => {
  await openWithAutosave(page, openHarness);
  await page.evaluate(() => globalThis.editor.setBlockHTML('b2', 'first save'));
  await expectStored(page);
  const before = await storedDocument(page);
  await page.evaluate(() => {
    const put = IDBObjectStore.prototype.put;
    (globalThis as { full?: boolean }).full = true;
    IDBObjectStore.prototype.put = function (this: IDBObjectStore, value: unknown, key?: IDBValidKey) {
      if ((globalThis as { full?: boolean }).full) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return put.call(this, value, key);
    };
  });
  await page.evaluate(() => {
    globalThis.editor.insertBlocksAfter('b500', [{ id: 'x', type: 'quote', html: 'added while full' }]);
    globalThis.editor.replaceBlocks('b100', 'b101', []);
  });
  // Let the refused saves run: the store still holds the whole previous document.
  await page.waitForTimeout(500);
  expect(await storedDocument(page)).toEqual(before);
  await page.evaluate(() => ((globalThis as { full?: boolean }).full = false));
  await page.evaluate(() => globalThis.editor.setBlockHTML('b3', 'room again'));
  await expectStored(page);
  const stored = await storedDocument(page);
  expect(stored!.blocks.map((block) => block.id)).toContain('x');
  expect(stored!.blocks.map((block) => block.id)).not.toContain('b100');
});

test('an undo and a redo are stored at once, without waiting for a later look at the document', async ({ page, openHarness }) => {
  // The clock stands still: only the saves the editor's notifications start can store anything.
  await openWithAutosave(page, openHarness, true);
  for (const script of [
    "editor.setBlockHTML('b2', 'first save')",
    "editor.setBlockHTML('b3', 'changed')",
    'editor.undo()',
    "editor.replaceBlocks('b450', 'b451', [])",
    'editor.undo()',
    'editor.redo()',
  ]) {
    await page.evaluate((code) => new Function('editor', code)(globalThis.editor), script);
    await expectStored(page);
  }
});

test.describe('changes made without telling the editor', () => {
  const cases = [
    { name: 'a record changed in place', code: "editor.getBlocks()[5].html = 'changed unreported'" },
    { name: 'records moved in the live list', code: 'const list = editor.getBlocks(); list.push(list.shift())' },
    { name: 'a record added to the live list', code: "editor.getBlocks().splice(300, 0, { id: 'u1', type: 'divider' })" },
  ];
  for (const c of cases) {
    test(`${c.name} is stored once the user has paused`, async ({ page, openHarness }) => {
      await openWithAutosave(page, openHarness, true);
      await page.evaluate(() => globalThis.editor.setBlockHTML('b2', 'first save'));
      await expectStored(page);
      const before = await storedDocument(page);
      await page.evaluate((code) => new Function('editor', code)(globalThis.editor), c.code);
      // A key before the look is due puts it off: the store keeps the document as it was.
      await page.clock.runFor(1500);
      await page.keyboard.press('Shift');
      await page.clock.runFor(1000);
      await page.waitForTimeout(300);
      expect(await storedDocument(page)).toEqual(before);
      // Two seconds after the key, the change is found and stored.
      await page.clock.runFor(1100);
      const live = await liveDocument(page);
      await expect.poll(async () => {
        await page.clock.runFor(50);
        return storedDocument(page);
      }, { timeout: 10_000 }).toEqual(live);
    });
  }
});
