// Real mouse and keyboard on the editor: drag reordering, the press below the
// last block, and the page-wide keys.
import type { Locator, Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { dragBlockHandle, idsIn, openEditor, widgetIds } from '../../tests/support/editor-page';
import { storedDocument } from '../../tests/support/stored-document';

const storedIds = async (page: Page): Promise<string[] | null> => (await storedDocument(page))?.blocks.map((b: Block) => b.id) ?? null;

function widget(page: Page, id: string): Locator {
  return page.locator(`.edit-list > .block[data-id="${id}"]`);
}

async function upperPart(page: Page, id: string): Promise<{ x: number; y: number }> {
  const box = (await widget(page, id).boundingBox())!;
  return { x: box.x + 60, y: box.y + Math.min(6, box.height / 4) };
}

test.describe('drag reordering', () => {
  test('a block dragged by its handle above another is stored in the new order', async ({ appPage: page }) => {
    await expect(page.locator('.edit-list > .block')).toHaveCount(5);
    await dragBlockHandle(page, 'b4', await upperPart(page, 'b2'));
    // While dragging only the display moves.
    expect(await widgetIds(page)).toEqual(['b1', 'b4', 'b2', 'b3', 'b5']);
    expect(await storedIds(page)).toBeNull();
    await page.mouse.up();
    await expect.poll(() => storedIds(page)).toEqual(['b1', 'b4', 'b2', 'b3', 'b5']);
    await expect(page.locator('.edit-list > .block.dragging')).toHaveCount(0);
    await expect(page.locator('.edit-list > .block[draggable="true"]')).toHaveCount(0);
    // The view follows the new order when shown: the table now comes before the text.
    await page.keyboard.press('Control+Shift+E');
    const viewOrder = await page.locator('.viewer .doc > *').evaluateAll((nodes) => nodes.map((n) => n.tagName));
    expect(viewOrder.indexOf('TABLE')).toBeLessThan(viewOrder.indexOf('P'));
  });

  test('a drag that ends outside the window commits the order shown last', async ({ appPage: page }) => {
    await dragBlockHandle(page, 'b1', await upperPart(page, 'b4'));
    expect(await widgetIds(page)).toEqual(['b2', 'b3', 'b1', 'b4', 'b5']);
    // Out through the side, so no drag-over on the way passes another block.
    const viewport = page.viewportSize()!;
    const at = await upperPart(page, 'b4');
    await page.mouse.move(viewport.width + 200, at.y, { steps: 5 });
    await page.mouse.up();
    await expect.poll(() => storedIds(page)).toEqual(['b2', 'b3', 'b1', 'b4', 'b5']);
  });

  test('a press on the handle without dragging leaves nothing draggable and commits nothing', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, { title: 't', blocks: [{ id: 'b1', type: 'divider' }, { id: 'b2', type: 'divider' }] });
    await widget(page, 'b2').hover();
    await widget(page, 'b2').locator('> .handle').click();
    await expect(page.locator('.edit-list > .block[draggable="true"]')).toHaveCount(0);
    expect(await page.evaluate(() => globalThis.notifications.length)).toBe(0);
  });
});

test.describe('press below the last block', () => {
  const cases: { name: string; blocks: Partial<Block>[]; ids: string[]; focused: string }[] = [
    { name: 'after a divider adds an empty text block and focuses it', blocks: [{ id: 'b1', type: 'divider' }], ids: ['b1', 'b2'], focused: 'b2' },
    { name: 'in an empty document adds a text block', blocks: [], ids: ['b1'], focused: 'b1' },
    { name: 'after an empty text block focuses it instead', blocks: [{ id: 'b1', type: 'divider' }, { id: 'b2', type: 'text', html: ' <br> <BR/> ' }], ids: ['b1', 'b2'], focused: 'b2' },
    { name: 'after a text block with text adds another', blocks: [{ id: 'b1', type: 'text', html: 'x' }], ids: ['b1', 'b2'], focused: 'b2' },
  ];
  for (const c of cases) {
    test(c.name, async ({ openHarness, page }) => {
      await openEditor(openHarness, page, { title: 't', blocks: c.blocks as Block[] });
      const list = (await page.locator('.edit-list').boundingBox())!;
      await page.mouse.click(list.x + list.width / 2, list.y + list.height - 10);
      expect(await idsIn(page)).toEqual(c.ids);
      const active = await page.evaluate(() => {
        const region = document.activeElement as HTMLElement;
        return { cls: region.className, block: region.closest<HTMLElement>('.block')?.dataset.id };
      });
      expect(active).toEqual({ cls: expect.stringContaining('ed-text'), block: c.focused });
      expect(await page.evaluate(() => globalThis.editor.getFocusedBlockId())).toBe(c.focused);
      await page.keyboard.type('typed');
      await expect(widget(page, c.focused).locator('.ed-text')).toHaveText('typed');
    });
  }

  test('a press in the margin beside a block does nothing', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, { title: 't', blocks: [{ id: 'b1', type: 'divider' }, { id: 'b2', type: 'quote', html: 'q' }] });
    const list = (await page.locator('.edit-list').boundingBox())!;
    const first = (await widget(page, 'b1').boundingBox())!;
    await page.mouse.click(list.x + 4, first.y + first.height / 2);
    expect(await idsIn(page)).toEqual(['b1', 'b2']);
    expect(await page.evaluate(() => globalThis.notifications.length)).toBe(0);
  });
});

test.describe('keys', () => {
  const doc: Document = { title: 't', blocks: [{ id: 'b1', type: 'text', html: 'one' }] };

  async function withOutsideField(page: Page): Promise<void> {
    await page.evaluate(() => {
      const field = document.createElement('input');
      field.id = 'outside';
      document.body.prepend(field);
      // Records whether the editor took the key, after everyone else had their turn.
      window.addEventListener('keydown', (event) => ((globalThis as { lastKeyTaken?: boolean }).lastKeyTaken = event.defaultPrevented));
    });
  }

  test('Ctrl+Shift+E toggles the mode anywhere; Escape returns from view', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, doc);
    await withOutsideField(page);
    await page.locator('#outside').focus();
    const mode = (): Promise<{ mode: string; cls: boolean; list: boolean; viewer: boolean }> =>
      page.evaluate(() => ({
        mode: globalThis.editor.getMode(),
        cls: document.getElementById('app')!.classList.contains('mode-view'),
        list: !document.querySelector<HTMLElement>('.edit-list')!.hidden,
        viewer: !document.querySelector<HTMLElement>('.viewer')!.hidden,
      }));
    await page.keyboard.press('Control+Shift+E');
    expect(await mode()).toEqual({ mode: 'view', cls: true, list: false, viewer: true });
    expect(await page.evaluate(() => (globalThis as { lastKeyTaken?: boolean }).lastKeyTaken)).toBe(true);
    await page.keyboard.press('Control+Shift+e');
    expect(await mode()).toEqual({ mode: 'edit', cls: false, list: true, viewer: false });
    await page.keyboard.press('Control+Shift+E');
    await page.keyboard.press('Escape');
    expect(await mode()).toEqual({ mode: 'edit', cls: false, list: true, viewer: false });
    expect(await page.evaluate(() => (globalThis as { lastKeyTaken?: boolean }).lastKeyTaken)).toBe(false);
    expect(await page.evaluate(() => globalThis.notifications.length)).toBe(0);
  });

  const keyCases: { key: string; type: string; tag: string; extra?: object }[] = [
    { key: 'Control+1', type: 'heading', tag: 'H1', extra: { level: 1 } },
    { key: 'Control+3', type: 'heading', tag: 'H3', extra: { level: 3 } },
    { key: 'Control+t', type: 'text', tag: 'TEXT' },
    { key: 'Control+n', type: 'list', tag: 'LIST', extra: { ordered: true } },
    { key: 'Control+k', type: 'todo', tag: 'TODO' },
    { key: 'Control+D', type: 'divider', tag: 'DIVIDER' },
  ];
  test('Ctrl catalogue keys inside the editor add blocks, one after another', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, doc);
    await page.evaluate(() => globalThis.editor.focusBlock('b1'));
    for (const [i, c] of keyCases.entries()) {
      await page.keyboard.press(c.key);
      const last = await page.evaluate(() => globalThis.editor.getBlocks().at(-1));
      expect(last).toMatchObject({ id: `b${i + 2}`, type: c.type, ...c.extra });
      await expect(page.locator('.edit-list > .block').last().locator('> .tag')).toHaveText(c.tag);
    }
    // The focus stays in the editor (a divider has no region to take it).
    expect(await page.evaluate(() => document.querySelector('#app')!.contains(document.activeElement))).toBe(true);
    // The text in the first region was not touched by any of the keys.
    await expect(widget(page, 'b1').locator('.ed-text')).toHaveText('one');
  });

  test('Ctrl+T outside the editor or in view mode is not taken', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, doc);
    await withOutsideField(page);
    await page.locator('#outside').focus();
    await page.keyboard.press('Control+t');
    expect(await page.evaluate(() => (globalThis as { lastKeyTaken?: boolean }).lastKeyTaken)).toBe(false);
    await page.evaluate(() => globalThis.editor.focusBlock('b1'));
    await page.evaluate(() => globalThis.editor.setMode('view'));
    await page.keyboard.press('Control+t');
    expect(await page.evaluate(() => (globalThis as { lastKeyTaken?: boolean }).lastKeyTaken)).toBe(false);
    // Shift or Alt with a catalogue key are left to the platform as well.
    await page.evaluate(() => globalThis.editor.setMode('edit'));
    await page.evaluate(() => globalThis.editor.focusBlock('b1'));
    await page.keyboard.press('Control+Alt+t');
    expect(await page.evaluate(() => (globalThis as { lastKeyTaken?: boolean }).lastKeyTaken)).toBe(false);
    expect(await idsIn(page)).toEqual(['b1']);
  });

  test('Ctrl+J opens the image-key picker', async ({ openHarness, page }) => {
    await openEditor(openHarness, page, doc);
    await page.evaluate(() => globalThis.editor.focusBlock('b1'));
    const chooser = page.waitForEvent('filechooser');
    // One round trip, so the chooser is intercepted before the key arrives.
    await page.evaluate(() => 0);
    await page.keyboard.press('Control+j');
    expect((await chooser).element()).toBeTruthy();
    expect(await idsIn(page)).toEqual(['b1']);
  });
});
