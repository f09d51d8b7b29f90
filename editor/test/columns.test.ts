import type { Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { storedDocument } from '../../tests/support/stored-document';
import { blocksOf, focusedId, notificationCount, runQuietPeriod } from '../../tests/support/editor-page';
import { expectNotifications, openMediaEditor } from './media-page';

const fixture = (name: string) => fileURLToPath(new URL(`./fixtures/${name}`, import.meta.url));

const columns = (fields: Partial<Block>, id = 'b1'): Block => ({ id, type: 'columns', ...fields });
const textCell = (html: string) => ({ kind: 'text', html });

const countButton = (page: Page, label: string) => page.locator('.colbtns button', { hasText: new RegExp(`^${label}$`) });

/** Chooses `file` through the column image picker opened by the image button of cell `index`. */
async function chooseImage(page: Page, index: number, file: string | null): Promise<void> {
  const chooser = page.waitForEvent('filechooser');
  await page.locator('.cols-cell').nth(index).locator('button', { hasText: '\u{1f5bc} image' }).click();
  const picker = await chooser;
  await picker.setFiles(file === null ? [] : fixture(file));
}

test.describe('columns widget', () => {
  test('switching to one column and back shows both texts again', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [columns({ count: 2, cells: [textCell(''), textCell('')] })]);
    const cells = page.locator('.cols-cell .ed-text');
    await cells.nth(0).click();
    await page.keyboard.type('left side');
    await cells.nth(1).click();
    await page.keyboard.type('right side');
    await runQuietPeriod(page);
    await expect(countButton(page, '2 columns')).toHaveClass(/\bon\b/);
    await expect(countButton(page, '1 column')).not.toHaveClass(/\bon\b/);

    const before = await notificationCount(page);
    await countButton(page, '1 column').click();
    await expectNotifications(page, before, ['now']);
    await expect(page.locator('.cols-cell')).toHaveCount(1);
    await expect(countButton(page, '1 column')).toHaveClass(/\bon\b/);
    expect((await blocksOf(page))[0]).toMatchObject({ count: 1, cells: [textCell('left side'), textCell('right side')] });

    await countButton(page, '2 columns').click();
    await expect(page.locator('.cols-cell .ed-text')).toHaveText(['left side', 'right side']);
    // Side by side, equal widths.
    const [a, b] = await page.locator('.cols-cell').evaluateAll((els) => els.map((el) => el.getBoundingClientRect().toJSON()));
    expect(a.width).toBeCloseTo(b.width, 0);
    expect(a.y).toBeCloseTo(b.y, 0);
    expect(b.x).toBeGreaterThan(a.x + a.width);
  });

  test('a text cell focuses its block, stores its markup after the quiet period and takes no Markdown shortcut', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'text', html: 'before' },
      columns({ count: 2, cells: [textCell('<strong>bold</strong><img src=x onerror="window.hacked=1"><script>window.hacked=2</script>'), textCell('')] }, 'b2'),
    ]);
    // Markup from a file is shown through the sanitiser.
    await expect(page.locator('.cols-cell .ed-text').first().locator('strong')).toHaveText('bold');
    await expect(page.locator('.cols-cell .ed-text img, .cols-cell .ed-text script')).toHaveCount(0);
    await page.locator('.ed-text').first().click();
    const region = page.locator('.cols-cell .ed-text').nth(1);
    await expect(region).toHaveAttribute('data-placeholder', 'Column text\u2026');
    const before = await notificationCount(page);
    await region.click();
    expect(await focusedId(page)).toBe('b2');
    await page.keyboard.type('# x');
    await expectNotifications(page, before, ['quiet']);
    const blocks = await blocksOf(page);
    expect(blocks.map((b) => b.type)).toEqual(['text', 'columns']);
    expect(blocks[1].cells?.[1]?.html?.replace(/&nbsp;/g, ' ')).toBe('# x');
  });

  test('an image chosen for the second cell, resized, aligned and removed again', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [columns({ count: 2, cells: [textCell('keep me'), textCell('replaced')] })]);
    const imageButton = page.locator('.cols-cell').nth(1).locator('.tbtools button');
    await expect(imageButton).toHaveAttribute('title', 'put an image in this column');
    await chooseImage(page, 1, 'dot.png');
    await expect(page.locator('.cols-cell').nth(1).locator('img')).toHaveCount(1);
    const cell = (await blocksOf(page))[0].cells?.[1];
    expect(cell).toMatchObject({ kind: 'image', width: 100, align: 'center', alt: '' });
    expect(cell?.src).toMatch(/^data:image\/png;base64,/);
    expect((await blocksOf(page))[0].cells?.[0]).toEqual(textCell('keep me'));

    const tools = await page.locator('.cols-cell').nth(1).locator('.tbtools button').evaluateAll((buttons) =>
      buttons.map((b) => `${b.textContent}|${b.getAttribute('title')}`),
    );
    expect(tools).toEqual(['S|width 50%', 'M|width 75%', 'L|width 100%', '|align left', '|align center', '|align right', '\u2715|remove image']);

    const box = page.locator('.cols-cell').nth(1);
    const img = box.locator('img');
    for (const [title, field, value, x] of [
      ['width 50%', 'width', 50, 0.5],
      ['align right', 'align', 'right', 1],
      ['align left', 'align', 'left', 0],
    ] as const) {
      const before = await notificationCount(page);
      await box.locator(`button[title="${title}"]`).click();
      expect((await blocksOf(page))[0].cells?.[1]?.[field]).toBe(value);
      const [frame, pic] = await Promise.all([box.locator('.img-frame').boundingBox(), img.boundingBox()]);
      expect(pic!.width).toBeCloseTo(frame!.width / 2, 0);
      expect(pic!.x - frame!.x).toBeCloseTo((frame!.width - pic!.width) * x, 0);
      await expectNotifications(page, before, ['now', 'quiet']);
    }

    await box.locator('button[title="remove image"]').click();
    expect((await blocksOf(page))[0].cells?.[1]).toEqual(textCell(''));
    const region = page.locator('.cols-cell').nth(1).locator('.ed-text');
    await expect(region).toHaveAttribute('data-placeholder', 'Column text\u2026');
    const placeholder = await region.evaluate((el) => getComputedStyle(el, '::before').content);
    expect(placeholder).toBe('"Column text\u2026"');
  });

  test('the image goes to the block that asked for it, wherever it moved; a deleted block gets nothing', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      columns({ count: 2, cells: [textCell('a'), textCell('b')] }, 'b1'),
      columns({ count: 2, cells: [textCell('c'), textCell('d')] }, 'b2'),
    ]);
    // The press names b2's record; a block inserted before it shifts it down meanwhile.
    const chooser = page.waitForEvent('filechooser');
    await page.locator('.cols-cell').nth(2).locator('button').click();
    await page.evaluate(() => globalThis.editor.insertBlocksAfter(null, [{ type: 'divider' } as Block]));
    await page.evaluate(() => {
      const editor = globalThis.editor;
      const blocks = editor.getBlocks();
      editor.replaceBlocks(blocks[0].id, blocks[2].id, [blocks[2], blocks[1], blocks[0]]);
    });
    await (await chooser).setFiles(fixture('dot.png'));
    await expect(page.locator('.cols-cell img')).toHaveCount(1);
    let blocks = await blocksOf(page);
    expect(blocks.map((b) => b.id)).toEqual([expect.any(String), 'b2', 'b1']);
    expect(blocks[1].cells?.[0]?.kind).toBe('image');
    expect(blocks[2].cells?.map((c) => c?.kind)).toEqual(['text', 'text']);

    const chooserAgain = page.waitForEvent('filechooser');
    await page.locator('.block[data-id="b1"] .cols-cell').nth(1).locator('button').click();
    await page.evaluate(() => {
      const editor = globalThis.editor;
      editor.replaceBlock('b1', { type: 'text', html: 'gone' } as Block);
    });
    const before = await notificationCount(page);
    const docBefore = JSON.stringify(await blocksOf(page));
    await (await chooserAgain).setFiles(fixture('dot.png'));
    await expect.poll(() => notificationCount(page)).toBe(before + 1);
    blocks = await blocksOf(page);
    expect(JSON.stringify(blocks)).toBe(docBefore);
  });

  test('a file that is not an image inserts nothing; a cancelled picker leaves the target pending', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [columns({ count: 2, cells: [textCell('a'), textCell('b')] })]);
    await chooseImage(page, 1, 'notes.txt');
    await runQuietPeriod(page);
    expect((await blocksOf(page))[0].cells?.map((c) => c?.kind)).toEqual(['text', 'text']);

    await chooseImage(page, 0, null);
    await runQuietPeriod(page);
    expect((await blocksOf(page))[0].cells?.map((c) => c?.kind)).toEqual(['text', 'text']);
    // The first cell is still waiting: a file arriving later still lands there.
    await page.setInputFiles('input[type="file"][accept="image/*"] >> nth=0', fixture('dot.png'));
    await expect(page.locator('.cols-cell img')).toHaveCount(1);
    expect((await blocksOf(page))[0].cells?.map((c) => c?.kind)).toEqual(['image', 'text']);
  });

  test('missing fields are written silently; a count above two shows that many cells and no button on', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      columns({}),
      columns({ count: 3, cells: [textCell('one'), null] }, 'b2'),
      columns({ count: 0, cells: 'bad' as unknown as [] }, 'b3'),
      columns({ count: 1e9, cells: [] }, 'b4'),
    ]);
    expect(await notificationCount(page)).toBe(0);
    const blocks = await blocksOf(page);
    expect(blocks[0]).toMatchObject({ count: 2, cells: [textCell(''), textCell('')] });
    expect(blocks[1]).toMatchObject({ count: 3, cells: [textCell('one'), textCell(''), textCell('')] });
    expect(blocks[2]).toMatchObject({ count: 2, cells: [textCell(''), textCell('')] });
    const widget = (id: string) => page.locator(`.block[data-id="${id}"]`);
    await expect(widget('b1').locator('.cols-cell')).toHaveCount(2);
    await expect(widget('b2').locator('.cols-cell')).toHaveCount(3);
    await expect(widget('b2').locator('.colbtns .on')).toHaveCount(0);
    await expect(widget('b2').locator('.cols-cell .ed-text').first()).toHaveText('one');
    // An absurd count from a file is shown as a bounded number of cells.
    expect(await widget('b4').locator('.cols-cell').count()).toBeLessThanOrEqual(12);
  });
});

test('in the page as the host serves it, a chosen column image shows under the policy and is saved', async ({ appPage: page }) => {
  const doc = { title: 'Stored', blocks: [columns({ count: 2, cells: [textCell('left'), textCell('right')] }, 'b1')] };
  await page.evaluate((stored) => localStorage.setItem('quillory', JSON.stringify(stored)), doc);
  await page.reload();
  await expect(page.locator('.cols-cell .ed-text')).toHaveText(['left', 'right']);
  await chooseImage(page, 1, 'dot.png');
  const img = page.locator('.cols-cell img');
  await expect(img).toHaveCount(1);
  await expect.poll(() => img.evaluate((el) => (el as HTMLImageElement).naturalWidth)).toBe(4);
  await expect
    .poll(async () => (await storedDocument(page))?.blocks[0].cells?.[1])
    .toMatchObject({ kind: 'image', width: 100, align: 'center', alt: '' });
});
