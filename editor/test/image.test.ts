import type { Page } from '@playwright/test';
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { blocksOf, focusedId, notificationCount, runQuietPeriod } from '../../tests/support/editor-page';
import { boxOf as box, expectNotifications, openMediaEditor } from './media-page';

// A 4 x 4 green PNG: its natural size is far below every width the widget asks for.
const DOT = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEklEQVR4nGNQOnoUjhiI5QAAnTRQWSoE4g0AAAAASUVORK5CYII=';

const image = (fields: Partial<Block>): Block[] => [{ id: 'b1', type: 'image', ...fields }];
const block = async (page: Page) => (await blocksOf(page))[0];

test.describe('image widget', () => {
  test('size buttons set the width, notify at once and again after the quiet period', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, image({ src: DOT }));
    const widget = await box(page, '.ed-image');
    expect((await box(page, '.ed-image img')).width).toBeCloseTo(widget.width * 0.7, 0);

    for (const [label, width, tooltip] of [['L', 100, 'width 100%'], ['S', 40, 'width 40%'], ['M', 70, 'width 70%']] as const) {
      const before = await notificationCount(page);
      const button = page.locator('.ed-image .tbtools button', { hasText: label });
      await expect(button).toHaveAttribute('title', tooltip);
      await button.click();
      expect((await block(page)).width).toBe(width);
      expect((await box(page, '.ed-image img')).width).toBeCloseTo(widget.width * (width / 100), 0);
      await expectNotifications(page, before, ['now', 'quiet']);
    }
  });

  test('alignment places the picture at the left edge, the centre or the right edge', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, image({ src: DOT, align: 'right', width: 40 }));
    const widget = await box(page, '.ed-image');
    const right = await box(page, '.ed-image img');
    expect(right.x + right.width).toBeCloseTo(widget.x + widget.width, 0);

    for (const [align, at] of [['left', 0], ['center', 0.5], ['right', 1]] as const) {
      await page.locator(`.ed-image button[title="align ${align}"]`).click();
      expect((await block(page)).align).toBe(align);
      const img = await box(page, '.ed-image img');
      expect(img.x - widget.x).toBeCloseTo((widget.width - img.width) * at, 0);
    }
    // Each alignment button draws its own three-bar icon.
    const icons = await page.locator('.ed-image button[title^="align"] svg').evaluateAll((svgs) =>
      svgs.map((svg) => Array.from(svg.querySelectorAll('rect'), (r) => `${r.getAttribute('x')}/${r.getAttribute('width')}`).join(' ')),
    );
    expect(icons).toEqual(['1/14 1/9 1/12', '1/14 3.5/9 2/12', '1/14 6/9 3/12']);
  });

  test('the toolbar reads size, S M L, align, three icons and the alt field, in this order', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, image({ src: DOT }));
    const parts = await page.locator('.ed-image .tbtools > *').evaluateAll((nodes) =>
      nodes.map((n) => (n instanceof HTMLInputElement ? `[${n.className}:${n.placeholder}]` : n.getAttribute('title') ?? n.textContent)),
    );
    expect(parts).toEqual(['size', 'width 40%', 'width 70%', 'width 100%', 'align', 'align left', 'align center', 'align right', '[altinput:alt text]']);
  });

  test('the alt field stores exactly what is typed after the quiet period, and focuses the block', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'text', html: 'before' }, { id: 'b2', type: 'image', src: DOT, alt: 'old' }]);
    await page.locator('.ed-text').first().click();
    expect(await focusedId(page)).toBe('b1');
    const alt = page.locator('.altinput');
    await expect(alt).toHaveValue('old');
    await alt.fill('');
    await runQuietPeriod(page);
    const before = await notificationCount(page);
    // One input event: key-by-key typing can outlast the quiet period on a busy machine.
    await alt.fill('  a <b> & c ');
    expect(await focusedId(page)).toBe('b2');
    await runQuietPeriod(page);
    expect(await notificationCount(page)).toBe(before + 1);
    expect((await blocksOf(page))[1].alt).toBe('  a <b> & c ');
  });

  test('a click on the picture makes the image the focused block', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'text', html: 'before' }, { id: 'b2', type: 'image', src: DOT }]);
    await page.locator('.ed-text').first().click();
    await page.locator('.ed-image img').click();
    expect(await focusedId(page)).toBe('b2');
  });

  test('an image without a source shows no picture and its buttons still work', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, image({ width: 'wide' as unknown as number, align: 'nowhere' }));
    await expect(page.locator('.ed-image img')).toHaveCount(0);
    await page.locator('.ed-image button', { hasText: 'S' }).click();
    await page.locator('.ed-image button[title="align center"]').click();
    expect(await block(page)).toMatchObject({ width: 40, align: 'center' });
  });
});
