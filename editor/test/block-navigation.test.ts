// Keyboard movement between blocks with the real keyboard: the arrow keys across
// every kind of block, Backspace in an empty text block, Enter on an empty last
// list item and Tab in code.
import type { Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { blocksOf, openEditor, openEditorAtClock } from '../../tests/support/editor-page';

/** Block id and region class of the focused region. */
const where = (page: Page): Promise<string> =>
  page.evaluate(() => {
    const active = document.activeElement as HTMLElement | null;
    const id = active?.closest<HTMLElement>('.block')?.dataset.id ?? '-';
    const regions = active?.closest('.block')?.querySelectorAll('[contenteditable]:not([contenteditable="false"])');
    return `${id}:${regions ? Array.from(regions).indexOf(active!) : -1}`;
  });
const caretX = (page: Page): Promise<number> =>
  page.evaluate(() => {
    const range = document.getSelection()!.getRangeAt(0).cloneRange();
    if (range.startOffset > 0) range.setStart(range.startContainer, range.startOffset - 1);
    const rects = range.getClientRects();
    return rects[rects.length - 1].right;
  });

async function open(page: Page, openHarness: (entry: string) => Promise<Page>, blocks: Partial<Block>[]): Promise<void> {
  const doc: Document = { title: 'Keys', blocks: blocks as Block[] };
  await openEditor(openHarness, page, doc);
}

const everyKind: Partial<Block>[] = [
  { id: 'h', type: 'heading', level: 2, text: 'Heading' },
  { id: 't', type: 'text', html: 'one<br>two' },
  { id: 'c', type: 'callout', html: 'callout' },
  { id: 'i', type: 'image', src: '' },
  { id: 'q', type: 'quote', html: 'quote' },
  { id: 'l', type: 'list', items: ['first', 'second'] },
  { id: 'd', type: 'divider' },
  { id: 'k', type: 'todo', items: [{ text: 'task a', done: false }, { text: 'task b', done: false }] },
  { id: 'x', type: 'code', lang: 'js', code: 'a\nb' },
  { id: 'g', type: 'table', rows: [['A', 'B'], ['1', '2']] },
  { id: 'm', type: 'columns', count: 2, cells: [{ kind: 'text', html: 'left' }, { kind: 'text', html: 'right' }] },
  { id: 'e', type: 'text', html: 'end' },
];

test.describe('arrow keys', () => {
  test('ArrowUp from the last block and ArrowDown from the first visit every region of every kind, line by line', async ({ page, openHarness }) => {
    // Sixty key presses, each looked at.
    test.slow();
    await open(page, openHarness, everyKind);
    const visit = async (key: string): Promise<string[]> => {
      const seen = [await where(page)];
      for (let i = 0; i < 30; i++) {
        await page.keyboard.press(key);
        seen.push(await where(page));
      }
      return seen;
    };
    // Each line of a multi-line region takes one press of its own.
    await page.locator('[data-id="e"] .ed-text').click();
    await page.keyboard.press('Home');
    expect(await visit('ArrowUp')).toEqual([
      'e:0', 'm:0', 'g:2', 'g:0', 'x:0', 'x:0', 'k:1', 'k:0', 'l:0', 'l:0', 'q:0', 'c:0', 't:0', 't:0', 'h:0',
      ...Array(16).fill('h:0'),
    ]);
    await page.keyboard.press('Home');
    expect(await visit('ArrowDown')).toEqual([
      'h:0', 't:0', 't:0', 'c:0', 'q:0', 'l:0', 'l:0', 'k:0', 'k:1', 'x:0', 'x:0', 'g:0', 'g:2', 'm:0', 'e:0',
      ...Array(16).fill('e:0'),
    ]);
  });

  test('the caret keeps its horizontal place from block to block, and table columns are kept', async ({ page, openHarness }) => {
    test.slow();
    const line = 'abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz';
    await open(page, openHarness, [
      { id: 'a', type: 'text', html: line },
      { id: 'g', type: 'table', rows: [['A', 'B', 'C'], ['1', '2', '3']] },
      { id: 'b', type: 'quote', html: line },
    ]);
    await page.locator('[data-id="b"] .ed-quote').click();
    await page.keyboard.press('Home');
    for (let i = 0; i < 40; i++) await page.keyboard.press('ArrowRight');
    const start = await caretX(page);
    const column = await page.evaluate((x) => [...document.querySelectorAll('.ed-table th')].findIndex((th) => {
      const box = th.getBoundingClientRect();
      return box.left <= x && x <= box.right;
    }), start);
    expect(column).toBeGreaterThan(0);
    await page.keyboard.press('ArrowUp');
    // The cell under the caret in the second row, then the one above it.
    expect(await where(page)).toBe(`g:${3 + column}`);
    await page.keyboard.press('ArrowUp');
    expect(await where(page)).toBe(`g:${column}`);
    await page.keyboard.press('ArrowUp');
    expect(await where(page)).toBe('a:0');
    expect(Math.abs((await caretX(page)) - start)).toBeLessThan(12);
  });
});

test.describe('Backspace in an empty text block', () => {
  const cases = [
    { name: 'removes it; the caret goes to the end of the block before', blocks: [{ id: 'b1', type: 'text', html: 'before' }, { id: 'b2', type: 'text', html: '' }], ids: ['b1'], typed: { id: 'b1', html: 'beforeX' } },
    { name: 'passes blocks without a region', blocks: [{ id: 'b1', type: 'heading', level: 3, text: 'Top' }, { id: 'b2', type: 'divider' }, { id: 'b3', type: 'text', html: '<br>' }], ids: ['b1', 'b2'], typed: { id: 'b1', text: 'TopX' } },
    { name: 'in the first block with a region does nothing', blocks: [{ id: 'b1', type: 'divider' }, { id: 'b2', type: 'text', html: '' }], ids: ['b1', 'b2'], typed: { id: 'b2', html: 'X' } },
  ];
  for (const c of cases) {
    test(c.name, async ({ page, openHarness }) => {
      await open(page, openHarness, c.blocks);
      const before = await blocksOf(page);
      await page.locator(`[data-id="${c.blocks[c.blocks.length - 1].id}"] .ed-text`).click();
      await page.keyboard.press('Backspace');
      expect((await blocksOf(page)).map((b) => b.id)).toEqual(c.ids);
      await page.keyboard.type('X');
      const { id, ...fields } = c.typed;
      await expect.poll(async () => (await blocksOf(page)).find((b) => b.id === id)).toMatchObject(fields);
      if (c.ids.length < c.blocks.length) {
        // One step: the typing, then the removal.
        await page.keyboard.press('Control+z');
        await page.keyboard.press('Control+z');
        expect(await blocksOf(page)).toEqual(before);
      }
    });
  }
});

test.describe('Enter on an empty last list item', () => {
  test('ends the list and starts a text block after it', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'list', items: ['a', 'b'] }, { id: 'b2', type: 'quote', html: 'after' }]);
    await page.locator('.ed-list li').last().click();
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.type('x');
    await expect.poll(() => blocksOf(page)).toEqual([
      { id: 'b1', type: 'list', items: ['a', 'b'] },
      { id: 'b3', type: 'text', html: 'x' },
      { id: 'b2', type: 'quote', html: 'after' },
    ]);
  });

  test('an empty middle item stays the platform\'s; the only empty item becomes a text block', async ({ page, openHarness }) => {
    // No quiet period runs out on the way: the typing in the list is one step.
    await openEditorAtClock(openHarness, page, { title: 'Keys', blocks: [{ id: 'b1', type: 'text', html: '' }] });
    await page.locator('.ed-text').click();
    await page.keyboard.type('-');
    await page.keyboard.press('Space');
    await page.keyboard.type('a');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    expect((await blocksOf(page)).map((b) => b.type)).toEqual(['list', 'text']);
    // Back over the list's end, then over the typing in the list.
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+z');
    expect(await blocksOf(page)).toEqual([{ id: 'b2', type: 'list', ordered: false, items: [''] }]);
    await page.locator('.ed-list li').click();
    await page.keyboard.press('Enter');
    expect(await blocksOf(page)).toEqual([{ id: 'b4', type: 'text', html: '' }]);
  });
});

test.describe('Tab in code', () => {
  // [language, code, keys that place the selection from the end of the code, key, code after]
  const cases: [string, string, string[], string, string][] = [
    ['js', 'a\nb', [], 'Tab', 'a\nb  '],
    ['python', 'if x:\ny', ['Home'], 'Tab', 'if x:\n    y'],
    ['', 'one\ntwo\nthree', ['Shift+ArrowUp', 'Shift+ArrowUp'], 'Tab', '  one\n  two\n  three'],
    ['js', '    a\n  b', ['ArrowUp'], 'Shift+Tab', '  a\n  b'],
    ['Python', '    a\n      b', ['Shift+ArrowUp'], 'Shift+Tab', 'a\n  b'],
    ['js', ' a\nb', ['ArrowUp', 'Shift+ArrowDown'], 'Shift+Tab', 'a\nb'],
  ];
  for (const [lang, code, keys, key, expected] of cases) {
    test(`${key} with ${JSON.stringify(code)} (${lang || 'no language'}) gives ${JSON.stringify(expected)}`, async ({ page, openHarness }) => {
      await open(page, openHarness, [{ id: 'b1', type: 'code', lang, code }, { id: 'b2', type: 'text', html: 'next' }]);
      await page.locator('.ed-code').click();
      await page.keyboard.press('Control+End');
      for (const k of keys) await page.keyboard.press(k);
      await page.keyboard.press(key);
      await expect.poll(async () => (await blocksOf(page))[0].code).toBe(expected);
      expect(await where(page)).toBe('b1:0');
    });
  }

  test('the selection stays on the indented lines, so Tab twice indents twice', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'code', lang: '', code: 'a\nb\nc' }]);
    await page.locator('.ed-code').click();
    await page.keyboard.press('Control+End');
    await page.keyboard.press('Shift+ArrowUp');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Shift+Tab');
    await expect.poll(async () => (await blocksOf(page))[0].code).toBe('a\n  b\n  c');
  });
});
