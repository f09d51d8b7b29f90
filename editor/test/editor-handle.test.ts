// The editor handle through the harness: ids, creation defaults, the refresh cycle.
import type { Block, Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { heard, idsIn, notificationCount, NOTHING, openEditor, openEditorAtClock, QUIET, runQuietPeriod, widgetIds } from '../../tests/support/editor-page';

function docOf(...blocks: Partial<Block>[]): Document {
  return { title: 'Doc', blocks: blocks as Block[] };
}

// Table cells are editable regions; the resizers inside them are not.
const cells = '.ed-table [contenteditable]:not([contenteditable="false"])';

test.describe('id allocation', () => {
  const cases = [
    { name: 'no document starts at b1', ids: null, next: 'b1' },
    { name: 'b7, b12 and a reader id give b13', ids: ['b7', 'b12', 'm1x9qz'], next: 'b13' },
    { name: 'b1, b9 and a reader id give b10', ids: ['b1', 'b9', 'm2abcd'], next: 'b10' },
    { name: 'only reader ids restart at b1', ids: ['m1abcd', 'm2wxyz'], next: 'b1' },
    { name: 'ids that are not numbers count as 0', ids: ['b', 'bx', 'xb3y', 'b05'], next: 'b6' },
  ];
  for (const c of cases) {
    test(c.name, async ({ openHarness, page }) => {
      const doc = c.ids && docOf(...c.ids.map((id) => ({ id, type: 'divider' })));
      await openEditor(openHarness, page, doc ?? undefined);
      const result = await page.evaluate((d) => {
        const editor = globalThis.editor;
        const onCreation = editor.addBlock('divider');
        if (d) editor.setDoc(JSON.parse(d));
        else editor.setDoc({ title: '', blocks: [] });
        return { onCreation, afterSetDoc: editor.addBlock('divider') };
      }, doc && JSON.stringify(doc));
      expect(result).toEqual({ onCreation: c.next, afterSetDoc: c.next });
    });
  }

  test('an addBlock that creates nothing consumes no id and notifies nobody', async ({ openHarness, page }) => {
    await openEditor(openHarness, page);
    const result = await page.evaluate(() => {
      const editor = globalThis.editor;
      return [editor.addBlock('image'), editor.addBlock('no-such-type'), editor.addBlock('list')];
    });
    expect(result).toEqual([null, null, 'b1']);
    expect(await notificationCount(page)).toBe(1);
    expect(await page.evaluate(() => globalThis.editor.getBlocks())).toEqual([{ id: 'b1', type: 'list', ordered: false, items: ['item'] }]);
  });

  test('repeated and missing ids of a loaded document become fresh ids; entries that are not blocks are dropped', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, docOf({ id: 'b3', type: 'text' }, null as unknown as Block, { id: 'b3', type: 'quote' }, { type: 'divider' }, 5 as unknown as Block, { id: '', type: 'code' }));
    expect(await idsIn(page)).toEqual(['b3', 'b4', 'b5', 'b6']);
    expect(await widgetIds(page)).toEqual(['b3', 'b4', 'b5', 'b6']);
    expect(await page.evaluate(() => globalThis.editor.getBlocks().map((b) => b.type))).toEqual(['text', 'quote', 'divider', 'code']);
  });

  test('inserted blocks keep free ids, move the counter past them and never duplicate', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, docOf({ id: 'b1', type: 'divider' }, { id: 'b2', type: 'divider' }));
    const result = await page.evaluate(() => {
      const editor = globalThis.editor;
      const taken = { id: 'b1', type: 'quote', html: 'q' };
      editor.insertBlocksAfter('b1', [{ id: 'b40', type: 'divider' }, taken, { type: 'code' } as Block]);
      return { taken, next: editor.addBlock('divider') };
    });
    // The caller's record keeps its id; the document holds a copy with a fresh one.
    expect(result.taken.id).toBe('b1');
    expect(await idsIn(page)).toEqual(['b1', 'b40', 'b41', 'b42', 'b2', 'b43']);
    expect(result.next).toBe('b43');
  });
});

test.describe('creation defaults', () => {
  const cases: { type: string; options?: object; expected: object; tag: string }[] = [
    { type: 'heading', expected: { level: 1, color: '#16a34a', text: 'New heading' }, tag: 'H1' },
    { type: 'heading', options: { level: 3 }, expected: { level: 3, color: '#16a34a', text: 'New heading' }, tag: 'H3' },
    { type: 'text', expected: { html: '' }, tag: 'TEXT' },
    { type: 'callout', expected: { color: '#f59e0b', html: 'New callout' }, tag: 'CALLOUT' },
    { type: 'quote', expected: { html: 'New quote' }, tag: 'QUOTE' },
    { type: 'todo', expected: { items: [{ text: '', done: false }] }, tag: 'TODO' },
    { type: 'code', expected: { lang: '', code: '' }, tag: 'CODE' },
    { type: 'list', options: { ordered: true }, expected: { ordered: true, items: ['item'] }, tag: 'LIST' },
    { type: 'divider', expected: {}, tag: 'DIVIDER' },
    { type: 'table', expected: { header: true, rows: [['Col 1', 'Col 2'], ['', '']] }, tag: 'TABLE' },
    { type: 'columns', expected: { count: 2, cells: [{ kind: 'text', html: '' }, { kind: 'text', html: '' }] }, tag: 'COLUMNS' },
  ];
  test('addBlock appends each type with its fields and tag', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, docOf({ id: 'b1', type: 'divider' }));
    await page.evaluate(() => globalThis.editor.focusBlock('b1'));
    for (const [i, c] of cases.entries()) {
      const id = await page.evaluate(([type, options]) => globalThis.editor.addBlock(type, options), [c.type, c.options] as const);
      expect(id).toBe(`b${i + 2}`);
      const blocks = await page.evaluate(() => globalThis.editor.getBlocks());
      expect(blocks.at(-1)).toEqual({ id, type: c.type, ...c.expected });
      await expect(page.locator('.edit-list > .block').last().locator('> .tag')).toHaveText(c.tag);
    }
    expect(await notificationCount(page)).toBe(cases.length);
  });

  test('chrome: handle, tag and delete button with their tooltips; unknown types get an empty body', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, docOf({ id: 'b1', type: 'mystery', html: 'x' }, { id: 'b2' } as Partial<Block>, { id: 'b3', type: 'text', html: 5 as unknown as string, align: ['x'] as unknown as string }, { id: 'b4', type: 'constructor' }, { id: 'b5', type: 'toString' }));
    const widget = page.locator('.edit-list > .block[data-id="b1"]');
    await expect(widget.locator('> .handle')).toHaveText('\u283f');
    await expect(widget.locator('> .handle')).toHaveAttribute('title', 'Drag to reorder');
    await expect(widget.locator('> .del')).toHaveText('\u00d7');
    await expect(widget.locator('> .del')).toHaveAttribute('title', 'Delete block');
    await expect(page.locator('.edit-list > .block > .tag')).toHaveText(['MYSTERY', 'BLOCK', 'TEXT', 'CONSTRUCTOR', 'TOSTRING']);
    // Unknown types, names of object members included, get an empty body.
    for (const id of ['b1', 'b2', 'b4', 'b5']) {
      const block = page.locator(`.edit-list > .block[data-id="${id}"]`);
      await expect(block).toHaveText(/^\u283f[A-Z]*\u00d7$/);
      expect(await block.evaluate((node) => node.children.length)).toBe(4);
    }
    // A block of an unknown type can still be deleted.
    await widget.hover();
    await widget.locator('> .del').click();
    expect(await idsIn(page)).toEqual(['b2', 'b3', 'b4', 'b5']);
  });
});

test.describe('refresh cycle', () => {
  const tableDoc = docOf({ id: 'b1', type: 'table', header: true, rows: [['a', 'b'], ['', '']] }, { id: 'b2', type: 'divider' }, { id: 'b3', type: 'divider' });

  test('five quick keystrokes notify once, 120 ms after the last', async ({ openHarness, page }) => {
    await openEditorAtClock(openHarness, page, tableDoc);
    await page.locator(cells).nth(2).click();
    // 100 ms between keys: each key starts the quiet period again.
    for (const key of 'hell') {
      await page.keyboard.type(key);
      await page.clock.runFor(100);
    }
    await page.keyboard.type('o');
    expect(await heard(page, 0)).toEqual(QUIET);
    expect(await page.evaluate(() => globalThis.notifications.map((n) => n.at - performance.now()))).toEqual([0]);
    expect(await page.evaluate(() => globalThis.editor.getBlocks()[0].rows![1][0])).toBe('hello');
    await page.evaluate(() => globalThis.editor.setMode('view'));
    await expect(page.locator('.viewer .doc')).toContainText('hello');
  });

  test('a commit does not cancel a pending quiet refresh', async ({ openHarness, page }) => {
    await openEditorAtClock(openHarness, page, tableDoc);
    await page.locator(cells).nth(2).click();
    await page.keyboard.type('x');
    await page.clock.runFor(60);
    await page.evaluate(() => globalThis.editor.addBlock('divider'));
    expect(await notificationCount(page)).toBe(1);
    // The quiet period still runs out 120 ms after the key, not after the commit.
    await page.clock.runFor(59);
    expect(await notificationCount(page)).toBe(1);
    await page.clock.runFor(1);
    expect(await notificationCount(page)).toBe(2);
    expect(await heard(page, 2)).toEqual(NOTHING);
  });

  test('setDoc and setMode never notify; setTitle notifies at once and keeps an empty title', async ({ openHarness, page }) => {
    await openEditorAtClock(openHarness, page, tableDoc);
    const result = await page.evaluate(() => {
      const editor = globalThis.editor;
      editor.setMode('view');
      const shown = document.querySelector('#app')!.className;
      editor.setMode('edit');
      editor.setDoc({ blocks: [{ id: 'b1', type: 'divider' }] });
      const titled = editor.getTitle();
      const before = globalThis.notifications.length;
      editor.setTitle('');
      return { shown, titled, before, after: globalThis.notifications.length, title: editor.getTitle(), mode: editor.getMode() };
    });
    expect(result).toEqual({ shown: expect.stringContaining('mode-view'), titled: 'Untitled document', before: 0, after: 1, title: '', mode: 'edit' });
    expect(await heard(page, 1)).toEqual(NOTHING);
  });

  test('listeners: held once, called in order, removable', async ({ openHarness, page }) => {
    await openEditor(openHarness, page);
    const calls = await page.evaluate(() => {
      const editor = globalThis.editor;
      const calls: string[] = [];
      const a = (): number => calls.push('a');
      const b = (): number => calls.push('b');
      editor.onChange(a);
      const offB = editor.onChange(b);
      editor.onChange(a);
      editor.setTitle('one');
      offB();
      editor.setTitle('two');
      return calls;
    });
    expect(calls).toEqual(['a', 'b', 'a']);
  });
});

test.describe('block list operations', () => {
  const fiveBlocks = docOf(...['b1', 'b2', 'b3', 'b4', 'b5'].map((id) => ({ id, type: 'text', html: id })));

  for (const [first, last] of [['b2', 'b4'], ['b4', 'b2']]) {
    test(`replaceBlocks from ${first} to ${last} replaces the same run`, async ({ openHarness, page }) => {
      await openEditor(openHarness, page, fiveBlocks);
      await page.evaluate(([f, l]) => globalThis.editor.replaceBlocks(f, l, [{ type: 'quote', html: 'q' } as Block, { id: 'b3', type: 'divider' }]), [first, last]);
      expect(await idsIn(page)).toEqual(['b1', 'b6', 'b3', 'b5']);
      expect(await widgetIds(page)).toEqual(['b1', 'b6', 'b3', 'b5']);
      expect(await notificationCount(page)).toBe(1);
    });
  }

  test('operations on ids not in the document change nothing and notify nobody', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, fiveBlocks);
    await page.evaluate(() => {
      const editor = globalThis.editor;
      editor.replaceBlock('zz', { type: 'divider' } as Block);
      editor.replaceBlocks('b1', 'zz', []);
      editor.setBlockHTML('zz', 'x');
      editor.focusBlock('zz');
    });
    expect(await idsIn(page)).toEqual(['b1', 'b2', 'b3', 'b4', 'b5']);
    expect(await notificationCount(page)).toBe(0);
  });

  test('replaceBlock gives an id-less block the replaced id; setBlockHTML by type', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, docOf({ id: 'b1', type: 'text' }, { id: 'b2', type: 'heading', level: 2 }, { id: 'b3', type: 'code' }));
    const blocks = await page.evaluate(() => {
      const editor = globalThis.editor;
      editor.replaceBlock('b1', { type: 'callout', html: 'c' } as Block);
      editor.setBlockHTML('b1', '<b>x</b>');
      editor.setBlockHTML('b2', 'Title');
      editor.setBlockHTML('b3', 'ignored');
      return editor.getBlocks();
    });
    expect(blocks).toEqual([
      { id: 'b1', type: 'callout', html: '<b>x</b>' },
      { id: 'b2', type: 'heading', level: 2, text: 'Title' },
      { id: 'b3', type: 'code' },
    ]);
    expect(await notificationCount(page)).toBe(3);
  });

  test('setBlocksHTML writes every block it can with one commit: one notification, one undo step', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, docOf({ id: 'b1', type: 'text', html: 'a' }, { id: 'b2', type: 'heading', level: 2, text: 'h' }, { id: 'b3', type: 'code', code: 'c' }, { id: 'b4', type: 'quote', html: 'q' }));
    const result = await page.evaluate(() => {
      const editor = globalThis.editor;
      editor.setBlocksHTML([{ id: 'zz', html: 'x' }, { id: 'b3', html: 'ignored' }, null as never]);
      const untouched = globalThis.notifications.length;
      editor.setBlocksHTML([{ id: 'b1', html: '<b onclick="x()">A</b>' }, { id: 'b2', html: 'H <i>' }, { id: 'zz', html: 'x' }, { id: 'b4', html: 'Q' }, { id: 'b3', html: 'ignored' }]);
      const notified = globalThis.notifications.length;
      const after = editor.getBlocks().map((b) => ({ ...b }));
      editor.undo();
      return { untouched, notified, after, undone: editor.getBlocks() };
    });
    expect(result.untouched).toBe(0);
    expect(result.notified).toBe(1);
    expect(result.after).toEqual([
      { id: 'b1', type: 'text', html: '<b>A</b>' },
      { id: 'b2', type: 'heading', level: 2, text: 'H <i>' },
      { id: 'b3', type: 'code', code: 'c' },
      { id: 'b4', type: 'quote', html: 'Q' },
    ]);
    expect(result.undone).toEqual([
      { id: 'b1', type: 'text', html: 'a' },
      { id: 'b2', type: 'heading', level: 2, text: 'h' },
      { id: 'b3', type: 'code', code: 'c' },
      { id: 'b4', type: 'quote', html: 'q' },
    ]);
    expect(await widgetIds(page)).toEqual(['b1', 'b2', 'b3', 'b4']);
    await expect(page.locator('.edit-list > .block[data-id="b4"] [contenteditable="true"]')).toHaveText('q');
  });

  test('insertBlocksAfter a deleted focused block appends at the end', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, docOf({ id: 'b1', type: 'divider' }, { id: 'b2', type: 'table', rows: [['a']] }, { id: 'b3', type: 'divider' }));
    const widget = page.locator('.edit-list > .block[data-id="b2"]');
    await widget.locator(cells).first().click();
    await widget.locator('> .del').click();
    expect(await page.evaluate(() => globalThis.editor.getFocusedBlockId())).toBe('b2');
    await page.evaluate(() => globalThis.editor.insertBlocksAfter('b2', [{ type: 'quote' } as Block]));
    expect(await idsIn(page)).toEqual(['b1', 'b3', 'b4']);
  });
});

test('destroy empties the container and silences a pending quiet refresh', async ({ openHarness, page }) => {
  await openEditorAtClock(openHarness, page, docOf({ id: 'b1', type: 'table', rows: [['a']] }));
  await page.locator(cells).first().click();
  await page.keyboard.type('z');
  await page.evaluate(() => globalThis.editor.destroy());
  await runQuietPeriod(page);
  await page.keyboard.press('Control+Shift+E');
  const app = await page.evaluate(() => ({ html: document.getElementById('app')!.innerHTML, cls: document.getElementById('app')!.className }));
  expect(app).toEqual({ html: '', cls: '' });
  expect(await notificationCount(page)).toBe(0);
});
