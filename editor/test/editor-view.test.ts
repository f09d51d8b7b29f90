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
