// The block chrome with the real mouse: it keeps to its gutters, the handle of a
// one-line heading can be dragged, the list scrolls near its edges while dragging,
// the chrome follows the pointer after a rebuild, and the caret goes somewhere
// sensible after the buttons that rebuild a block.
import type { Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { blocksOf, dragBlockHandle, openEditor, openEditorAtClock } from '../../tests/support/editor-page';

const widget = (page: Page, id: string) => page.locator(`.edit-list > .block[data-id="${id}"]`);
/** Block id and position of the focused region among its widget's regions. */
const where = (page: Page): Promise<string> =>
  page.evaluate(() => {
    const active = document.activeElement as HTMLElement | null;
    const regions = active?.closest('.block')?.querySelectorAll('[contenteditable]:not([contenteditable="false"])');
    return `${active?.closest<HTMLElement>('.block')?.dataset.id ?? '-'}:${regions ? Array.from(regions).indexOf(active!) : -1}`;
  });

async function open(page: Page, openHarness: (entry: string) => Promise<Page>, blocks: Partial<Block>[]): Promise<void> {
  const doc: Document = { title: 'Chrome', blocks: blocks as Block[] };
  await openEditor(openHarness, page, doc);
}

test.describe('gutters', () => {
  const blocks: Partial<Block>[] = [
    { id: 'h1', type: 'heading', level: 1, text: 'One' },
    { id: 'h2', type: 'heading', level: 2, text: 'Two' },
    { id: 'h3', type: 'heading', level: 3, text: 'Three' },
    { id: 'c', type: 'callout', html: 'x' },
    { id: 't', type: 'text', html: 'A line that runs all the way to the right edge of the block and wraps onto a second line here' },
    { id: 'g', type: 'table', rows: [['A', 'B', 'Last header'], ['1', '2', '3']] },
    { id: 'd', type: 'divider' },
    { id: 'u', type: 'widget-from-elsewhere' },
  ];

  test('no chrome element overlaps the content box of its block, nor the handle the colour dot', async ({ page, openHarness }) => {
    await open(page, openHarness, blocks);
    for (const { id } of blocks) {
      await widget(page, id!).hover();
      const found = await widget(page, id!).evaluate((block) => {
        const style = getComputedStyle(block);
        const outer = block.getBoundingClientRect();
        const px = (name: string) => parseFloat(style.getPropertyValue(name));
        const content = {
          left: outer.left + px('border-left-width') + px('padding-left'),
          right: outer.right - px('border-right-width') - px('padding-right'),
          top: outer.top + px('border-top-width') + px('padding-top'),
          bottom: outer.bottom - px('border-bottom-width') - px('padding-bottom'),
        };
        const meets = (a: DOMRect | typeof content, b: DOMRect | typeof content) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        const chrome = ['.handle', '.tag', '.del', '.colordot'].flatMap((selector) => [...block.querySelectorAll(selector)].map((node) => ({ selector, box: node.getBoundingClientRect(), shown: getComputedStyle(node).visibility === 'visible' })));
        const inside = (box: DOMRect) => box.left >= outer.left && box.right <= outer.right && box.top >= outer.top && box.bottom <= outer.bottom;
        const handle = chrome.find((c) => c.selector === '.handle')!.box;
        return {
          shown: chrome.filter((c) => !c.shown).map((c) => c.selector),
          overContent: chrome.filter((c) => meets(c.box, content)).map((c) => c.selector),
          outside: chrome.filter((c) => !inside(c.box)).map((c) => c.selector),
          dotOnHandle: chrome.some((c) => c.selector === '.colordot' && meets(c.box, handle)),
        };
      });
      expect(found, `block ${id}`).toEqual({ shown: [], overContent: [], outside: [], dotOnHandle: false });
    }
  });

  test('the handle of a one-line level-3 heading is grabbed, not the colour dot, and drags the heading', async ({ page, openHarness }) => {
    await open(page, openHarness, [{ id: 'b1', type: 'text', html: 'first' }, { id: 'b2', type: 'text', html: 'second' }, { id: 'b3', type: 'heading', level: 3, text: 'Short' }]);
    await widget(page, 'b3').hover();
    const handle = (await widget(page, 'b3').locator('> .handle').boundingBox())!;
    // Every point of the handle is the handle's own.
    const grabbed = await page.evaluate((box) => {
      const hits: string[] = [];
      for (let x = box.x + 1; x < box.x + box.width; x += 3)
        for (let y = box.y + 1; y < box.y + box.height; y += 3) hits.push(document.elementFromPoint(x, y)?.className ?? '');
      return [...new Set(hits)];
    }, handle);
    expect(grabbed).toEqual(['handle']);
    const first = (await widget(page, 'b1').boundingBox())!;
    await dragBlockHandle(page, 'b3', { x: first.x + 60, y: first.y + 4 });
    await page.mouse.up();
    await expect.poll(async () => (await blocksOf(page)).map((b) => b.id)).toEqual(['b3', 'b1', 'b2']);
    expect(await page.evaluate(() => globalThis.editor.getFocusedBlockId())).toBeNull();
  });
});

test('dragging a block near the bottom edge scrolls the list a step a frame, and the block lands further down', async ({ page, openHarness }) => {
  test.slow();
  await page.setViewportSize({ width: 1000, height: 500 });
  const many = Array.from({ length: 40 }, (_, i) => ({ id: `b${i + 1}`, type: 'text', html: `block ${i + 1}` }));
  // Frames come only from the paused clock, so each step is counted, however busy the machine.
  await openEditorAtClock(openHarness, page, { title: 'Drag', blocks: many as Block[] });
  const list = (await page.locator('.edit-list').boundingBox())!;
  const scrollTop = () => page.locator('.edit-list').evaluate((node) => node.scrollTop);
  // 30 px above the bottom edge: 18 px into the 48 px band, a step of ceil(20 * 18 / 48) = 8 px.
  // (Outside the thin band where the engine's own drag autoscroll could move the list too.)
  await dragBlockHandle(page, 'b1', { x: list.x + list.width / 2, y: list.y + list.height - 30 });
  expect(await scrollTop()).toBe(0);
  for (const frames of [1, 2, 5]) {
    const before = await scrollTop();
    await page.clock.runFor(16 * frames);
    expect(await scrollTop()).toBe(before + 8 * frames);
  }
  await page.clock.runFor(16 * 100);
  expect(await scrollTop()).toBe(8 * 108);
  await page.mouse.up();
  const ids = (await blocksOf(page)).map((b) => b.id);
  // The dragged block sits just above the pointer in the scrolled list, far below where it started.
  expect(ids.indexOf('b1')).toBeGreaterThan(12);
  expect([...ids].sort()).toEqual(many.map((b) => b.id).sort());
});

test.describe('the chrome after a rebuild under a still pointer', () => {
  const doc: Partial<Block>[] = [
    { id: 'a', type: 'text', html: 'first' },
    { id: 'g', type: 'table', rows: [['A', 'B'], ['1', '2'], ['3', '4']] },
    { id: 'c', type: 'heading', level: 3, text: 'third' },
    { id: 'd', type: 'text', html: 'fourth' },
  ];
  /**
   * Blocks marked hovered, blocks whose delete button shows, and the block whose box holds
   * the point, read once two frames have passed: new widgets have their placeholder size
   * until a frame has found them on screen, and the editor looks again after it.
   */
  const chromeAt = (page: Page, at: { x: number; y: number }) =>
    page.evaluate(async ({ x, y }) => {
      await new Promise((frame) => requestAnimationFrame(() => requestAnimationFrame(frame)));
      const widgets = [...document.querySelectorAll<HTMLElement>('.edit-list > .block')];
      const id = (w: HTMLElement) => w.dataset.id!;
      return {
        hovered: widgets.filter((w) => w.classList.contains('hovered')).map(id),
        chrome: widgets.filter((w) => getComputedStyle(w.querySelector(':scope > .del')!).visibility === 'visible').map(id),
        under: widgets.filter((w) => {
          const box = w.getBoundingClientRect();
          return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        }).map(id),
      };
    }, at);
  const pointAt = async (page: Page, selector: string) => {
    const box = (await page.locator(selector).boundingBox())!;
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.mouse.move(at.x, at.y);
    return at;
  };
  // [what rebuilds the list, where the pointer rests, what it does]
  // (After a drop the test browser reports the pointer where the drag began, not where
  // it ended, so the drop is left to the real host's test.)
  const cases: [string, string, (page: Page) => Promise<unknown>][] = [
    ['the delete button', '[data-id="a"] > .del', (page) => page.mouse.down().then(() => page.mouse.up())],
    ['undo of a deletion', '[data-id="g"] .cell-text >> nth=3', async (page) => {
      await page.evaluate(() => globalThis.editor.replaceBlocks('a', 'a', []));
      await page.keyboard.press('Control+z');
    }],
    ['"+ Row" growing the table under the pointer', '[data-id="g"] button:text("+ Row")', (page) => page.mouse.down().then(() => page.mouse.up())],
    ['a change made by the handle', '[data-id="d"] .ed-text', (page) => page.evaluate(() => globalThis.editor.replaceBlocks('a', 'g', []))],
  ];
  for (const [name, rest, act] of cases) {
    test(`after ${name}`, async ({ page, openHarness }) => {
      test.slow();
      await open(page, openHarness, doc);
      await page.locator('[data-id="d"] .ed-text').click();
      const at = await pointAt(page, rest);
      const before = await chromeAt(page, at);
      expect(before.hovered).toEqual(before.under);
      expect(before.under).toHaveLength(1);
      await act(page);
      const after = await chromeAt(page, at);
      expect(after.hovered).toEqual(after.under);
      expect(after.chrome).toEqual(after.under);
    });
  }
});

test.describe('the caret after a rebuild', () => {
  const doc: Partial<Block>[] = [
    { id: 'p', type: 'text', html: 'before' },
    { id: 'g', type: 'table', rows: [['A', 'B'], ['1', '2'], ['3', '4']] },
    { id: 'm', type: 'columns', count: 2, cells: [{ kind: 'text', html: 'left' }, { kind: 'image', src: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=' }] },
    { id: 'd', type: 'divider' },
    { id: 'n', type: 'quote', html: 'next' },
  ];
  // [what is pressed, where the caret goes, the text a typed "X" lands in]
  const cases: [string, (page: Page) => Promise<void>, string, (blocks: Block[]) => unknown][] = [
    ['+ Row', (page) => widget(page, 'g').getByRole('button', { name: '+ Row' }).click(), 'g:6', (b) => b[1].rows![3][0]],
    ['+ Col', (page) => widget(page, 'g').getByRole('button', { name: '+ Col' }).click(), 'g:2', (b) => b[1].rows![0][2]],
    ['\u2212 Row', (page) => widget(page, 'g').getByRole('button', { name: '\u2212 Row' }).click(), 'g:2', (b) => b[1].rows![1][0]],
    ['\u2212 Col', (page) => widget(page, 'g').getByRole('button', { name: '\u2212 Col' }).click(), 'g:0', (b) => b[1].rows![0][0]],
    ['1 column', (page) => widget(page, 'm').getByRole('button', { name: '1 column' }).click(), 'm:0', (b) => (b[2].cells![0] as { html?: string }).html],
    ['2 columns', (page) => widget(page, 'm').getByRole('button', { name: '2 columns' }).click(), 'm:0', (b) => (b[2].cells![0] as { html?: string }).html],
    ['the \u2715 of an image cell', (page) => widget(page, 'm').getByRole('button', { name: '\u2715' }).click(), 'm:1', (b) => (b[2].cells![1] as { html?: string }).html],
    ['deleting the table', async (page) => {
      await widget(page, 'g').hover();
      await widget(page, 'g').locator('> .del').click();
    }, 'm:0', (b) => (b[1].cells![0] as { html?: string }).html],
    ['deleting the divider', async (page) => {
      await widget(page, 'd').hover();
      await widget(page, 'd').locator('> .del').click();
    }, 'n:0', (b) => b[3].html],
    ['deleting the last block', async (page) => {
      await widget(page, 'n').hover();
      await widget(page, 'n').locator('> .del').click();
    }, 'm:0', (b) => (b[2].cells![0] as { html?: string }).html],
  ];
  for (const [name, press, expected, typed] of cases) {
    test(`after ${name}`, async ({ page, openHarness }) => {
      await open(page, openHarness, doc);
      await page.locator('[data-id="p"] .ed-text').click();
      await press(page);
      expect(await where(page)).toBe(expected);
      await page.keyboard.type('X');
      await expect.poll(async () => String(typed(await blocksOf(page)))).toMatch(/X$|^X/);
    });
  }
});
