// Undo and redo with the real keyboard and mouse: typing steps, structural steps,
// caret placement, the redo list, the bounds and the handle.
import type { Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { blocksOf, dragBlockHandle, editorCall, openEditorAtClock } from '../../tests/support/editor-page';

const widget = (page: Page, id: string) => page.locator(`.edit-list > .block[data-id="${id}"]`);
const settle = (page: Page): Promise<void> => page.clock.runFor(200);
const undoKey = (page: Page) => page.keyboard.press('Control+z');
const redoKey = (page: Page) => page.keyboard.press('Control+Shift+z');

async function open(page: Page, openHarness: (entry: string) => Promise<Page>, blocks: Partial<Block>[], limits?: { steps?: number; bytes?: number }): Promise<void> {
  if (limits) await page.addInitScript((l) => (globalThis.historyLimits = l), limits);
  const doc: Document = { title: 'History', blocks: blocks as Block[] };
  // Time moves only when a test lets the quiet period run out.
  await openEditorAtClock(openHarness, page, doc);
}

/** Clicks into a region at the end of its text. */
async function clickEnd(page: Page, selector: string): Promise<void> {
  await page.locator(selector).click();
  await page.keyboard.press('End');
}

test.describe('typing', () => {
  test('typing between two quiet periods is one step; undo puts the caret where the step began, redo where it ended', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'text', html: 'one' }, { id: 'b2', type: 'heading', level: 2, text: 'Head' }]);
    await clickEnd(page, '[data-id="b1"] .ed-text');
    await page.keyboard.type(' two');
    await settle(page);
    await page.keyboard.type(' three');
    await settle(page);
    await undoKey(page);
    expect((await blocksOf(page))[0].html).toBe('one two');
    // The caret stands where " three" began: typing goes there.
    await page.keyboard.type('!');
    await settle(page);
    expect((await blocksOf(page))[0].html).toBe('one two!');
    await undoKey(page);
    await undoKey(page);
    expect((await blocksOf(page))[0].html).toBe('one');
    await redoKey(page);
    expect((await blocksOf(page))[0].html).toBe('one two');
    // Redo leaves the caret where the redone typing ended.
    await page.keyboard.type('?');
    await settle(page);
    expect((await blocksOf(page))[0].html).toBe('one two?');
  });

  test('an undo right after typing, before the quiet period, takes back that typing', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'heading', level: 1, text: 'Title' }]);
    await clickEnd(page, '.ed-h');
    await page.keyboard.type('s');
    await undoKey(page);
    expect((await blocksOf(page))[0].text).toBe('Title');
    await expect(page.locator('.ed-h')).toHaveText('Title');
    await page.keyboard.press('Control+y');
    expect((await blocksOf(page))[0].text).toBe('Titles');
  });

  test('a new edit after undo clears the redo list', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'text', html: 'a' }]);
    await clickEnd(page, '.ed-text');
    await page.keyboard.type('b');
    await settle(page);
    await undoKey(page);
    expect(await editorCall(page, 'canRedo')).toBe(true);
    await page.keyboard.type('c');
    expect(await editorCall(page, 'canRedo')).toBe(false);
    await redoKey(page);
    await settle(page);
    expect((await blocksOf(page))[0].html).toBe('ac');
  });

  test('a paste is a step of its own', async ({ page, openHarness, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await open(page, openHarness, [{ id: 'b1', type: 'text', html: 'start' }]);
    await clickEnd(page, '.ed-text');
    await page.keyboard.type(' typed');
    await settle(page);
    await page.evaluate(() => navigator.clipboard.writeText(' pasted'));
    await page.keyboard.press('Control+v');
    await settle(page);
    expect((await blocksOf(page))[0].html).toBe('start typed pasted');
    await undoKey(page);
    expect((await blocksOf(page))[0].html).toBe('start typed');
    await undoKey(page);
    expect((await blocksOf(page))[0].html).toBe('start');
  });
});

test.describe('structural changes', () => {
  const start: Partial<Block>[] = [
    { id: 'b1', type: 'text', html: 'first' },
    { id: 'b2', type: 'table', header: true, rows: [['A', 'B'], ['1', '2']] },
    { id: 'b3', type: 'columns', count: 2, cells: [{ kind: 'text', html: 'left' }, { kind: 'text', html: 'right' }] },
    { id: 'b4', type: 'text', html: '' },
    { id: 'b5', type: 'todo', items: [{ text: 'task', done: false }] },
  ];
  const cases: { name: string; act(page: Page): Promise<void>; prepare?(page: Page): Promise<void> }[] = [
    { name: 'deleting a block', act: async (page) => {
      await widget(page, 'b2').hover();
      await widget(page, 'b2').locator('> .del').click();
    } },
    { name: 'a Markdown shortcut', act: async (page) => {
      await page.locator('[data-id="b4"] .ed-text').click();
      await page.keyboard.press('Space');
    }, prepare: async (page) => {
      await page.locator('[data-id="b4"] .ed-text').click();
      await page.keyboard.type('##');
    } },
    { name: 'the table\'s + Row', act: (page) => widget(page, 'b2').getByRole('button', { name: '+ Row' }).click() },
    { name: 'the table\'s \u2212 Col', act: (page) => widget(page, 'b2').getByRole('button', { name: '\u2212 Col' }).click() },
    { name: 'a columns count button', act: (page) => widget(page, 'b3').getByRole('button', { name: '1 column' }).click() },
    { name: 'Enter in a checklist item', act: async (page) => {
      await clickEnd(page, '[data-id="b5"] .ed-todo-tx');
      await page.keyboard.press('Enter');
    } },
    { name: 'a catalogue key', act: async (page) => {
      await page.locator('[data-id="b1"] .ed-text').click();
      await page.keyboard.press('Control+d');
    } },
    { name: 'ticking a checklist item', act: (page) => page.locator('[data-id="b5"] .ed-todo-cb').click() },
    { name: 'dragging a block', act: async (page) => {
      const target = (await widget(page, 'b1').boundingBox())!;
      await dragBlockHandle(page, 'b3', { x: target.x + 60, y: target.y + 4 });
      await page.mouse.up();
    } },
  ];
  for (const c of cases) {
    test(`${c.name} is undone and redone in one step each`, async ({ page, openHarness }) => {
      await open(page, openHarness, start);
      if (c.prepare) {
        await c.prepare(page);
        await settle(page);
      }
      const before = await blocksOf(page);
      await c.act(page);
      await settle(page);
      const after = await blocksOf(page);
      expect(after).not.toEqual(before);
      await undoKey(page);
      expect(await blocksOf(page)).toEqual(before);
      await expect(page.locator('.edit-list > .block')).toHaveCount(before.length);
      await redoKey(page);
      expect(await blocksOf(page)).toEqual(after);
      if (!c.prepare) {
        await undoKey(page);
        await undoKey(page);
        expect(await blocksOf(page), 'nothing before the first state').toEqual(before);
      }
    });
  }

  test('a shortcut typed without a pause: undo gives back the marker, then the empty block', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'text', html: '' }]);
    await page.locator('.ed-text').click();
    await page.keyboard.type('>');
    await page.keyboard.press('Space');
    expect((await blocksOf(page)).map((b) => b.type)).toEqual(['quote']);
    await undoKey(page);
    expect(await blocksOf(page)).toEqual([{ id: 'b1', type: 'text', html: '&gt;' }]);
    // The caret is back after the marker.
    await page.keyboard.type('>');
    await settle(page);
    expect((await blocksOf(page))[0].html).toBe('&gt;&gt;');
    await undoKey(page);
    await undoKey(page);
    expect(await blocksOf(page)).toEqual([{ id: 'b1', type: 'text', html: '' }]);
  });

  test('undo of a deletion shows the block again with the caret in it, autosaves, and never reuses an id', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'text', html: 'keep' }, { id: 'b2', type: 'quote', html: 'gone' }]);
    await widget(page, 'b2').hover();
    await widget(page, 'b2').locator('> .del').click();
    const notified = await page.evaluate(() => globalThis.notifications.length);
    await undoKey(page);
    expect(await page.evaluate(() => globalThis.notifications.length)).toBe(notified + 1);
    expect(await page.evaluate(() => document.activeElement?.closest<HTMLElement>('.block')?.dataset.id)).toBe('b2');
    expect((await blocksOf(page)).map((b) => b.id)).toEqual(['b1', 'b2']);
    // A block added, undone, then added again gets a new id.
    expect(await editorCall(page, 'addBlock', 'divider')).toBe('b3');
    await undoKey(page);
    expect(await editorCall(page, 'addBlock', 'divider')).toBe('b4');
  });

  test('setDoc and the handle\'s changes are steps; typing just before a structural change goes with it', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'text', html: 'x' }]);
    await editorCall(page, 'insertBlocksAfter', 'b1', [{ type: 'quote', html: 'q' }]);
    await editorCall(page, 'setDoc', { title: 'Other', blocks: [{ id: 'm1', type: 'divider' }] });
    await editorCall(page, 'setBlockHTML', 'b2', 'nothing');
    expect(await editorCall(page, 'getTitle')).toBe('Other');
    await editorCall(page, 'undo');
    expect(await editorCall(page, 'getTitle')).toBe('History');
    expect((await blocksOf(page)).map((b) => b.type)).toEqual(['text', 'quote']);
    await editorCall(page, 'undo');
    expect((await blocksOf(page)).map((b) => b.type)).toEqual(['text']);
    expect(await editorCall(page, 'canUndo')).toBe(false);
    await editorCall(page, 'redo');
    await editorCall(page, 'redo');
    expect(await editorCall(page, 'getTitle')).toBe('Other');
    expect(await editorCall(page, 'canRedo')).toBe(false);
  });
});

test.describe('where undo applies', () => {
  test('title changes are one step; the title field and other text fields keep their own undo', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'code', lang: 'js', code: 'x' }]);
    for (const part of ['N', 'e', 'w']) await editorCall(page, 'setTitle', `History ${part}`);
    await editorCall(page, 'undo');
    expect(await editorCall(page, 'getTitle')).toBe('History');
    // In a plain field the key is the field's: the document stays as it is.
    const lang = page.locator('.langinput');
    await lang.click();
    await page.keyboard.press('End');
    await page.keyboard.type('x');
    await settle(page);
    await undoKey(page);
    await expect(lang).toHaveValue('js');
    expect(await editorCall(page, 'canRedo')).toBe(true);
  });

  test('the keys do nothing in view mode', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'text', html: 'x' }]);
    await editorCall(page, 'addBlock', 'divider');
    await editorCall(page, 'setMode', 'view');
    await page.locator('.viewer').click();
    await undoKey(page);
    expect((await blocksOf(page)).length).toBe(2);
  });
});

test.describe('bounds', () => {
  // Every step rewrites one block of about 140 characters (280 bytes) with the title.
  const cases = [
    { name: 'steps', limits: { steps: 3 }, undoable: 3 },
    { name: 'bytes', limits: { bytes: 2_000 }, undoable: 6 },
  ];
  for (const c of cases) {
    test(`the history keeps the newest steps within its ${c.name} bound`, async ({ page, openHarness }) => {
      await open(page, openHarness, [{ id: 'b1', type: 'text', html: 'version'.padEnd(100, '.') }], c.limits);
      for (let i = 0; i < 10; i++) await editorCall(page, 'setBlockHTML', 'b1', `version ${i}`.padEnd(100, '.'));
      let undone = 0;
      while ((await editorCall<boolean>(page, 'canUndo')) && undone < 20) {
        await editorCall(page, 'undo');
        undone++;
      }
      expect(undone).toBe(c.undoable);
      expect((await blocksOf(page))[0].html).toBe(`version ${9 - c.undoable}`.padEnd(100, '.'));
    });
  }

  test('on a long document the bytes bound counts each step\'s list of blocks, not only the texts that changed', async ({ page, openHarness }) => {
    // 2,000 short blocks: about 150 KB of text shared by every step, and 16 KB of list per step.
    const blocks = Array.from({ length: 2000 }, (_, i) => ({ id: `b${i + 1}`, type: 'text', html: '' }));
    await open(page, openHarness, blocks, { bytes: 250_000 });
    for (let i = 0; i < 10; i++) await editorCall(page, 'setBlockHTML', 'b1', `v${i}`);
    let undone = 0;
    while ((await editorCall<boolean>(page, 'canUndo')) && undone < 20) {
      await editorCall(page, 'undo');
      undone++;
    }
    // The ten small steps alone would fit; their lists do not.
    expect(undone).toBeGreaterThan(2);
    expect(undone).toBeLessThan(10);
  });
});

test.describe('long documents', () => {
  const paragraphs = (count: number): Partial<Block>[] => Array.from({ length: count }, (_, i) => ({ id: `b${i + 1}`, type: 'text', html: `paragraph ${i + 1}` }));
  // The title and each block's JSON text, in order.
  const snapshot = (page: Page): Promise<string[]> => page.evaluate(() => [globalThis.editor.getTitle(), ...globalThis.editor.getBlocks().map((block) => JSON.stringify(block))]);
  /** The two states are equal; else the failure shows where they first differ. */
  const expectState = (actual: string[], expected: string[], label: string): void => {
    let at = 0;
    while (at < actual.length && actual[at] === expected[at]) at++;
    expect({ length: actual.length, from: at, texts: actual.slice(at, at + 3) }, label).toEqual({ length: expected.length, from: at, texts: expected.slice(at, at + 3) });
  };
  const run = (page: Page, code: string): Promise<unknown> => page.evaluate((script) => new Function('editor', script)(globalThis.editor), code);

  test('changes anywhere in a long document are undone and redone exactly, step by step', async ({ page, openHarness }) => {
    await open(page, openHarness, paragraphs(1000));
    const states = [await snapshot(page)];
    const steps = [
      "editor.replaceBlocks('b900', 'b900', [])",
      "editor.insertBlocksAfter('b500', [{ type: 'quote', html: 'new one' }, { type: 'divider' }])",
      "const list = editor.getBlocks(); list.push(...list.splice(10, 1)); editor.insertBlocksAfter(null, [])",
      "const list = editor.getBlocks(); editor.setBlocksHTML([{ id: list[0].id, html: 'first' }, { id: list[list.length - 1].id, html: 'last' }])",
      "editor.replaceBlocks('b300', 'b650', [{ type: 'heading', level: 2, text: 'in place of 351 blocks' }])",
      "editor.setTitle('renamed')",
    ];
    for (const step of steps) {
      await run(page, step);
      states.push(await snapshot(page));
    }
    // Typing into the first block, then a structural change far down: two steps.
    await page.evaluate(() => globalThis.editor.focusBlock('b2'));
    await page.keyboard.press('End');
    await page.keyboard.type(' typed');
    states.push(await snapshot(page));
    await run(page, "editor.replaceBlocks('b990', 'b990', [])");
    states.push(await snapshot(page));
    for (let at = states.length - 2; at >= 0; at--) {
      await editorCall(page, 'undo');
      expectState(await snapshot(page), states[at], `undone to state ${at}`);
    }
    expect(await editorCall(page, 'canUndo')).toBe(false);
    for (let at = 1; at < states.length; at++) {
      await editorCall(page, 'redo');
      expectState(await snapshot(page), states[at], `redone to state ${at}`);
    }
    // The list shows what the document holds where it is scrolled to.
    await page.evaluate(() => globalThis.editor.focusBlock('b899'));
    await expect(widget(page, 'b899')).toBeVisible();
    await expect(widget(page, 'b901')).toBeVisible();
    await expect(widget(page, 'b900')).toHaveCount(0);
  });

  const cases = [
    { name: 'a deleted block comes back as the same record', changeAfter: false },
    { name: 'a deleted block its holder changed afterwards comes back as it was when deleted, in a record of its own', changeAfter: true },
  ];
  for (const c of cases) {
    test(`${c.name}`, async ({ page, openHarness }) => {
      await open(page, openHarness, paragraphs(1000));
      const same = await page.evaluate((changeAfter) => {
        const held = globalThis.editor.getBlocks()[600];
        const before = JSON.stringify(held);
        globalThis.editor.replaceBlocks(held.id, held.id, []);
        if (changeAfter) held.html = 'changed after it left';
        globalThis.editor.undo();
        const back = globalThis.editor.getBlocks()[600];
        if (JSON.stringify(back) !== before) throw new Error(`came back as ${JSON.stringify(back)}`);
        // A redo and an undo again bring the same record back once more.
        globalThis.editor.redo();
        globalThis.editor.undo();
        if (globalThis.editor.getBlocks()[600] !== back) throw new Error('a second undo made another record');
        return back === held;
      }, c.changeAfter);
      expect(same).toBe(!c.changeAfter);
      expect((await blocksOf(page))[600].html).toBe('paragraph 601');
    });
  }
});
