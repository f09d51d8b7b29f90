// The view, whenever it is shown, equals every block's display HTML joined by line feeds,
// however the block list changed while it was hidden; and the view mode shows it.
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { openEditor } from '../../tests/support/editor-page';

const start: Partial<Block>[] = [
  { id: 'b1', type: 'heading', level: 2, text: 'One & two' },
  { id: 'b2', type: 'image' }, // renders nothing: no src
  { id: 'b3', type: 'text', html: 'plain' },
  { id: 'b4', type: 'quote', html: 'said' },
];

// Each step runs in the page with `editor` in scope and ends in a view refresh.
const sequences: { name: string; steps: string[] }[] = [
  { name: 'insert at the front and at the end', steps: ["editor.insertBlocksAfter('zz', [{ type: 'divider' }])", "editor.insertBlocksAfter(null, [{ type: 'code', code: 'x<y' }])", "editor.replaceBlocks('b1', 'b1', [{ type: 'text', html: 'new first' }, { id: 'b1', type: 'heading', level: 1, text: 'H' }])"] },
  { name: 'delete the first, the last and an empty block', steps: ["editor.replaceBlocks('b1', 'b1', [])", "editor.replaceBlocks('b4', 'b4', [])", "editor.replaceBlocks('b2', 'b2', [])"] },
  { name: 'an empty block becomes first and then gets content', steps: ["editor.replaceBlocks('b1', 'b1', [])", "editor.getBlocks()[0].src = 'data:image/png;base64,AAAA'; editor.setMode('view')"] },
  { name: 'edits in place refresh after the quiet period', steps: ["editor.getBlocks()[2].html = 'edited <b>bold</b>'; editor.setBlockHTML('b4', 'said again')", "editor.getBlocks().reverse(); editor.setDoc({ title: 'x', blocks: editor.getBlocks() })"] },
  { name: 'everything removed, then one block', steps: ["editor.replaceBlocks('b1', 'b4', [])", "editor.insertBlocksAfter(null, [{ type: 'quote', html: 'back' }])"] },
  { name: 'outside changes to the view are repaired', steps: ["editor.setMode('view'); document.querySelector('.viewer .doc').firstChild.remove(); editor.setMode('edit'); editor.setBlockHTML('b3', 'again')"] },
];

for (const sequence of sequences) {
  test(`view: ${sequence.name}`, async ({ openHarness, page }) => {
    await openEditor(openHarness, page, { title: 'v', blocks: start as Block[] });
    for (const step of sequence.steps) {
      await page.evaluate(`{ const editor = globalThis.editor; ${step}; }`);
      const { shown, expected } = await page.evaluate(() => {
        globalThis.editor.setMode('view');
        const reference = document.createElement('div');
        reference.innerHTML = globalThis.editor.getBlocks().map((b) => globalThis.core.renderBlockHtml(b)).join('\n');
        return { shown: document.querySelector('.viewer .doc')!.innerHTML, expected: reference.innerHTML };
      });
      expect(shown, step).toBe(expected);
      await page.evaluate(() => globalThis.editor.setMode('edit'));
    }
  });
}

test('view mode shows the rendered document and hides the edit list', async ({ openHarness, page }) => {
  await openEditor(openHarness, page, { title: 'v', blocks: start as Block[] });
  await page.evaluate(() => globalThis.editor.setMode('view'));
  await expect(page.locator('.edit-list')).toBeHidden();
  await expect(page.locator('.viewer .doc h2')).toHaveText('One & two');
  await expect(page.locator('.viewer .doc blockquote')).toContainText('said');
  const box = (await page.locator('.viewer .doc').boundingBox())!;
  expect(box.width).toBeLessThanOrEqual(780);
  await page.keyboard.press('Escape');
  await expect(page.locator('.viewer')).toBeHidden();
  await expect(page.locator('.edit-list > .block')).toHaveCount(4);
});

test('printing in edit mode shows the whole document, blocks far off screen and recent edits included', async ({ openHarness, page }) => {
  const blocks = Array.from({ length: 600 }, (_, i) => ({ id: `b${i + 1}`, type: 'text', html: `paragraph ${i + 1}` }));
  await openEditor(openHarness, page, { title: 'long', blocks: blocks as Block[] });
  await page.evaluate(() => globalThis.editor.setBlockHTML('b600', 'the very <b>last</b> one'));
  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('.viewer')).toBeVisible();
  await expect(page.locator('.edit-list')).toBeHidden();
  await expect(page.locator('.viewer .doc > p')).toHaveCount(600);
  await expect(page.locator('.viewer .doc > p').last()).toHaveText('the very last one');
  await page.emulateMedia({ media: 'screen' });
  await page.evaluate(() => globalThis.editor.setBlockHTML('b1', 'first, edited after printing'));
  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('.viewer .doc > p').first()).toHaveText('first, edited after printing');
});

test('odd heading levels and column counts show the same in the editor, the view and the file', async ({ openHarness, page }) => {
  // [stored value, level or count shown]
  const levels: [unknown, number][] = [[2, 2], ['2', 2], [2.7, 2], [7, 3], [0, 1], [-2, 1], ['x', 1], [null, 1]];
  const counts: [unknown, number][] = [[1, 1], [3, 3], [3.7, 2], ['3', 2], [0, 2], [null, 2]];
  const blocks = [
    ...levels.map(([level], i) => ({ id: `h${i}`, type: 'heading', level, text: `h${i}` })),
    ...counts.map(([count], i) => ({ id: `c${i}`, type: 'columns', count, cells: [1, 2, 3].map((n) => ({ kind: 'text', html: `${n}` })) })),
  ];
  await openEditor(openHarness, page, { title: 'odd', blocks: blocks as Block[] });
  const editorLevels = await page.locator('.edit-list .ed-h').evaluateAll((nodes) => nodes.map((n) => Number(/ed-h(\d)/.exec(n.className)![1])));
  const tags = await page.locator('.edit-list > .block[data-id^="h"] > .tag').allTextContents();
  const editorCounts = await page.locator('.edit-list .cols-row').evaluateAll((rows) => rows.map((row) => row.children.length));
  const written = await page.evaluate(() => globalThis.core.blocksToMarkdown(globalThis.editor.getBlocks()));
  await page.evaluate(() => globalThis.editor.setMode('view'));
  const viewLevels = await page.locator('.viewer .doc').locator('h1, h2, h3').evaluateAll((nodes) => nodes.map((n) => Number(n.tagName[1])));
  const viewCounts = await page.locator('.viewer .doc .cols').evaluateAll((grids) => grids.map((grid) => (grid as HTMLElement).style.gridTemplateColumns));

  const shownLevels = levels.map(([, shown]) => shown);
  const shownCounts = counts.map(([, shown]) => shown);
  expect(editorLevels).toEqual(shownLevels);
  expect(tags).toEqual(shownLevels.map((level) => `H${level}`));
  expect(viewLevels).toEqual(shownLevels);
  expect(written.split('\n').filter((line) => line.startsWith('#')).map((line) => line.indexOf(' '))).toEqual(shownLevels);
  expect(editorCounts).toEqual(shownCounts);
  expect(viewCounts).toEqual(shownCounts.map((n) => `repeat(${n}, minmax(0px, 1fr))`));
  expect([...written.matchAll(/repeat\((\d+),1fr\)/g)].map((m) => Number(m[1]))).toEqual(shownCounts);
});
