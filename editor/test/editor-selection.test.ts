// getSelection: the selection inside one editable region of the edit list, as plain text.
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { openEditor } from '../../tests/support/editor-page';

const blocks: Partial<Block>[] = [
  { id: 'b1', type: 'text', html: 'Hello <b>bold</b> world' },
  { id: 'b2', type: 'quote', html: 'line one<br>line two' },
  { id: 'b3', type: 'heading', level: 1, text: 'Head' },
];

// Each selector picks a text node in the page: [element selector, child text node index, offset].
type Point = [string, number[], number];
const cases: { name: string; setup?: string; from?: Point; to?: Point; expected: object | null }[] = [
  { name: 'across an inline element', from: ['.block[data-id="b1"] .ed-text', [0], 3], to: ['.block[data-id="b1"] .ed-text', [1, 0], 2], expected: { blockId: 'b1', start: 0, end: 5, text: 'lo bo' } },
  { name: 'a line break adds nothing', from: ['.block[data-id="b2"] .ed-quote', [0], 5], to: ['.block[data-id="b2"] .ed-quote', [2], 4], expected: { blockId: 'b2', start: 0, end: 7, text: 'oneline' } },
  { name: 'a caret gives empty text', from: ['.block[data-id="b3"] .ed-h', [0], 2], to: ['.block[data-id="b3"] .ed-h', [0], 2], expected: { blockId: 'b3', start: 0, end: 0, text: '' } },
  { name: 'two regions give none', from: ['.block[data-id="b1"] .ed-text', [0], 1], to: ['.block[data-id="b3"] .ed-h', [0], 2], expected: null },
  { name: 'the view gives none', setup: "globalThis.editor.setMode('view')", from: ['.viewer .doc h1', [0], 0], to: ['.viewer .doc h1', [0], 3], expected: null },
  { name: 'no selection gives none', expected: null },
];

for (const c of cases) {
  test(`getSelection: ${c.name}`, async ({ openHarness, page }) => {
    await openEditor(openHarness, page, { title: 's', blocks: blocks as Block[] });
    if (c.setup) await page.evaluate(c.setup);
    const record = await page.evaluate(({ from, to }) => {
      const point = ([selector, path, offset]: [string, number[], number]): [Node, number] => {
        let node: Node = document.querySelector(selector)!;
        for (const i of path) node = node.childNodes[i];
        return [node, offset];
      };
      getSelection()!.removeAllRanges();
      if (from && to) {
        const range = document.createRange();
        range.setStart(...point(from));
        range.setEnd(...point(to));
        getSelection()!.addRange(range);
      }
      return globalThis.editor.getSelection();
    }, { from: c.from, to: c.to });
    expect(record).toEqual(c.expected);
  });
}

test('getSelection: a word selected with the mouse, and the alt-text field gives none', async ({ openHarness, page }) => {
  await openEditor(openHarness, page, { title: 's', blocks: [...blocks, { id: 'b4', type: 'image', alt: 'pic' }] as Block[] });
  await page.locator('.block[data-id="b1"] .ed-text b').dblclick();
  expect(await page.evaluate(() => globalThis.editor.getSelection())).toEqual({ blockId: 'b1', start: 0, end: 4, text: 'bold' });
  await page.locator('.block[data-id="b4"] .altinput').click();
  await page.keyboard.press('Control+a');
  expect(await page.evaluate(() => globalThis.editor.getSelection())).toBeNull();
  expect(await page.evaluate(() => globalThis.editor.getFocusedBlockId())).toBe('b4');
});
