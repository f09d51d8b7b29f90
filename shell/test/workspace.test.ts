// The workspace on the built page: layout, top bar, palette, colour controls and the mode toggle.
import type { FileChooser, Page } from '@playwright/test';
import { blockTypeCatalogue, type Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { focusAndSelection, restartOn, selectWord, storedBlocks } from './workspace-support';

const doc: Document = {
  title: 'Workspace',
  blocks: [
    { id: 'b1', type: 'heading', level: 2, text: 'Heading here', color: '#123456' },
    { id: 'b2', type: 'text', html: 'alpha beta gamma' },
    { id: 'b3', type: 'callout', html: 'note text', color: '#7ee787' },
  ],
};

/** Every control of the top bar, in order. */
const topBarControls = [
  '.brand',
  '#docTitle',
  '#btnBold',
  '#btnItalic',
  '#btnCode',
  '#btnAlignLeft',
  '#btnAlignCenter',
  '#btnAlignRight',
  '#swatches .swatch:nth-child(1)',
  '#swatches .swatch:nth-child(6)',
  '#customColor',
  '#modeToggle [data-mode="edit"]',
  '#modeToggle [data-mode="view"]',
  '#themeToggle [data-theme="dark"]',
  '#themeToggle [data-theme="light"]',
  '#btnNew',
  '#btnOpen',
  '#btnSave',
  '#btnSaveAs',
  '#btnPdf',
  '#btnAccount',
];

async function box(page: Page, selector: string) {
  const found = await page.locator(selector).boundingBox();
  if (!found) throw new Error(`${selector} is not shown`);
  return found;
}

test.describe('layout', () => {
  for (const { signedIn, ...size } of [
    { width: 1280, height: 832, signedIn: false },
    { width: 900, height: 600, signedIn: false },
    { width: 900, height: 600, signedIn: true },
  ]) {
    test(`at ${size.width} x ${size.height}${signedIn ? ' signed in' : ''} every control shows whole and the page does not scroll`, async ({ appPage: page }) => {
      await page.setViewportSize(size);
      const controls = signedIn ? [...topBarControls, '#btnAi', '#btnGrammar'] : topBarControls;
      if (signedIn) await page.evaluate(() => ['btnAi', 'btnGrammar'].forEach((id) => (document.getElementById(id)!.hidden = false)));
      // Every box in one look, so a busy machine measures one layout.
      const boxes = await page.evaluate((selectors) => {
        const rect = (selector: string) => {
          const element = document.querySelector(selector);
          if (!element || element.getClientRects().length === 0) return null;
          const r = element.getBoundingClientRect();
          return { x: r.x, y: r.y, width: r.width, height: r.height };
        };
        return Object.fromEntries(selectors.map((selector) => [selector, rect(selector)]));
      }, [...controls, '#topbar', '#main', '#paletteBar', '#app']);
      const bar = boxes['#topbar']!;
      const tops = new Set<number>();
      for (const [selector, control] of Object.entries(boxes)) {
        expect(control, selector).not.toBeNull();
        if (!controls.includes(selector)) continue;
        expect(control!.x, selector).toBeGreaterThanOrEqual(bar.x);
        expect(control!.y, selector).toBeGreaterThanOrEqual(bar.y);
        expect(control!.x + control!.width, selector).toBeLessThanOrEqual(bar.x + bar.width);
        expect(control!.y + control!.height, selector).toBeLessThanOrEqual(bar.y + bar.height);
        tops.add(Math.round(control!.y / 10));
      }
      // The main area takes exactly what the top bar leaves.
      const main = boxes['#main']!;
      expect(main.y).toBeCloseTo(bar.y + bar.height, 0);
      expect(main.y + main.height).toBeCloseTo(size.height, 0);
      expect(boxes['#paletteBar']!.width).toBe(210);
      const app = boxes['#app']!;
      expect(app.x).toBe(210);
      expect(app.x + app.width).toBeCloseTo(size.width, 0);
      expect(app.height).toBeCloseTo(main.height, 0);
      // Rows of the top bar, by the distinct tops of its controls: a narrow window wraps.
      if (size.width < 1000) expect(tops.size).toBeGreaterThan(1);
      // The page itself never scrolls, even when asked to.
      await page.mouse.move(size.width / 2, size.height / 2);
      await page.mouse.wheel(0, 2000);
      await page.keyboard.press('End');
      expect(await page.evaluate(() => [scrollX, scrollY, document.scrollingElement!.scrollTop])).toEqual([0, 0, 0]);
      // The palette is taller than these windows and scrolls by itself.
      expect(await page.locator('#paletteBar').evaluate((e) => e.scrollHeight > e.clientHeight)).toBe(true);
      await page.mouse.move(100, size.height - 50);
      await page.mouse.wheel(0, 400);
      await expect.poll(() => page.locator('#paletteBar').evaluate((e) => e.scrollTop)).toBeGreaterThan(0);
    });
  }

  test('side panels are absent from the layout while hidden and 310 px when shown', async ({ appPage: page }) => {
    const full = await box(page, '#app');
    await page.locator('#aiPanel').evaluate((panel: HTMLElement) => (panel.hidden = false));
    const panel = await box(page, '#aiPanel');
    expect(panel.width).toBe(310);
    expect((await box(page, '#app')).width).toBeCloseTo(full.width - 310, 0);
  });
});

test('the top bar shows its texts, tooltips and looks', async ({ appPage: page }) => {
  await expect(page.locator('.brand')).toHaveText('Slatewiseblock markdown editor');
  await expect(page.locator('#modeToggle button')).toHaveText(['\u270e Edit', '\u{1f441} View']);
  await expect(page.locator('#modeToggle')).toHaveAttribute('title', 'Edit / View  (Ctrl+Shift+E)');
  await expect(page.locator('#themeToggle button')).toHaveText(['Dark', 'Light']);
  await expect(page.locator('#swatches .swatch')).toHaveCount(6);
  const swatches = await page.locator('#swatches .swatch').evaluateAll((nodes) =>
    nodes.map((n) => ({ title: (n as HTMLElement).title, fill: getComputedStyle(n).backgroundColor, size: n.getBoundingClientRect().width })),
  );
  expect(swatches).toEqual([
    { title: 'indigo', fill: 'rgb(99, 102, 241)', size: 19 },
    { title: 'sky', fill: 'rgb(14, 165, 233)', size: 19 },
    { title: 'emerald', fill: 'rgb(16, 185, 129)', size: 19 },
    { title: 'amber', fill: 'rgb(245, 158, 11)', size: 19 },
    { title: 'rose', fill: 'rgb(244, 63, 94)', size: 19 },
    { title: 'slate', fill: 'rgb(100, 116, 139)', size: 19 },
  ]);
  await expect(page.locator('#customColor')).toHaveValue('#f3a712');
  const on = await page.locator('#modeToggle .on').evaluate((b) => [getComputedStyle(b).backgroundColor, getComputedStyle(b).fontWeight]);
  expect(on).toEqual(['rgb(34, 197, 94)', '600']);
  for (const id of ['#btnBold', '#btnItalic', '#btnCode', '#btnAlignLeft']) {
    expect((await box(page, id)).width, id).toBeGreaterThanOrEqual(34);
  }
});

test('the palette has one chip per catalogue row, with badges and tooltips', async ({ appPage: page }) => {
  await expect(page.locator('.palette-head')).toHaveText('Blocks');
  const chips = await page.locator('#palette .chip').evaluateAll((nodes) =>
    nodes.map((chip) => ({
      ic: chip.querySelector('.ic')?.textContent,
      label: chip.querySelector('.label')?.textContent,
      md: chip.querySelector('.badge.md')?.textContent ?? null,
      mdTip: (chip.querySelector('.badge.md') as HTMLElement | null)?.title ?? null,
      key: chip.querySelector('.badge.key')?.textContent ?? null,
      keyTip: (chip.querySelector('.badge.key') as HTMLElement | null)?.title ?? null,
    })),
  );
  expect(chips).toEqual(
    blockTypeCatalogue.map((row) => ({
      ic: row.ic,
      label: row.label,
      md: row.md ?? null,
      mdTip: row.md ? `Type ${row.md} then space in a text block` : null,
      key: `\u2303${row.key.toUpperCase()}`,
      keyTip: `Ctrl+${row.key.toUpperCase()}`,
    })),
  );
  expect(chips[3]).toMatchObject({ label: 'Text', key: '\u2303T', keyTip: 'Ctrl+T' });
  expect(chips[12]).toMatchObject({ label: 'Code', md: '```' });
  await expect(page.locator('.hint > div')).toHaveText([
    'Click a block to add it.',
    'Drag the \u283f handle to reorder.',
    'Ctrl+V pastes an image.',
    'Ctrl+Shift+E toggles Edit / View.',
    'Save / Open use Markdown (.md).',
    'Type markdown in a text block:',
    '#\u00a0\u00a0-\u00a0\u00a01.\u00a0\u00a0[]\u00a0\u00a0>\u00a0\u00a0```\u00a0\u00a0--- then space.',
    'Color dot recolors a heading or callout.',
    'Select text then click a color or B/I.',
  ]);
  await expect(page.locator('.hint b')).toHaveText(['Click', 'Drag', 'Ctrl+V', 'Ctrl+Shift+E', 'Save / Open', 'Type markdown', 'Color dot', 'Select text']);
});

test.describe('palette chips', () => {
  test('each chip adds its block at the end and focuses it', async ({ appPage: page }) => {
    await restartOn(page, doc);
    const rows = blockTypeCatalogue.filter((row) => row.type !== 'image');
    for (const row of rows) await page.locator('#palette .chip').nth(blockTypeCatalogue.indexOf(row)).click();
    await expect.poll(async () => (await storedBlocks(page)).length).toBe(3 + rows.length);
    const added = (await storedBlocks(page)).slice(3);
    expect(added.map((b) => [b.type, b.level ?? null, Boolean(b.ordered)])).toEqual(
      rows.map((row) => [row.type, row.level ?? null, Boolean(row.ordered)]),
    );
    // The last chip (divider) has no region; the one before (code) got the focus.
    await page.locator('#palette .chip').nth(3).click();
    await expect(page.locator('.edit-list > .block').last().locator('.ed-text')).toBeFocused();
  });

  test('a chip press keeps the focus and selection where they are', async ({ appPage: page }) => {
    await restartOn(page, doc);
    await selectWord(page, '.block[data-id="b2"] .ed-text', 'beta');
    const before = await focusAndSelection(page);
    const chip = await box(page, '#palette .chip >> nth=0');
    await page.mouse.move(chip.x + 20, chip.y + chip.height / 2);
    await page.mouse.down();
    expect(await focusAndSelection(page)).toEqual(before);
    await page.mouse.up();
  });
});

test.describe('colour controls', () => {
  test('a swatch press keeps the selection; a click recolours the focused heading', async ({ appPage: page }) => {
    await restartOn(page, doc);
    await selectWord(page, '.block[data-id="b1"] .ed-h', 'here');
    const before = await focusAndSelection(page);
    const amber = await box(page, '#swatches .swatch[title="amber"]');
    await page.mouse.move(amber.x + 9, amber.y + 9);
    await page.mouse.down();
    expect(await focusAndSelection(page)).toEqual(before);
    await page.mouse.up();
    await expect.poll(async () => (await storedBlocks(page))[0].color).toBe('#f59e0b');
    expect(await focusAndSelection(page)).toEqual(before);
  });

  test('every colour the custom chooser reports reaches the editor, intermediate ones included', async ({ appPage: page }) => {
    await restartOn(page, doc);
    await page.locator('.block[data-id="b3"] .ed-callout').click();
    // Record every colour the callout region shows as the chooser reports.
    await page.evaluate(() => {
      const seen: string[] = [];
      (globalThis as { seen?: string[] }).seen = seen;
      const region = document.querySelector<HTMLElement>('.block[data-id="b3"] .ed-callout')!;
      new MutationObserver(() => seen.push(region.style.borderLeftColor)).observe(region, { attributes: true, attributeFilter: ['style'] });
    });
    const before = await focusAndSelection(page);
    const field = await box(page, '#customColor');
    await page.mouse.move(field.x + 13, field.y + 13);
    await page.mouse.down();
    expect(await focusAndSelection(page)).toEqual(before);
    await page.mouse.up();
    // The platform's chooser reports each colour as an input event while the user drags.
    for (const color of ['#ff0000', '#00ff00', '#0000ff']) {
      await page.locator('#customColor').evaluate((input: HTMLInputElement, value) => {
        input.value = value;
        input.dispatchEvent(new Event('input', { bubbles: true }));
      }, color);
    }
    expect(await page.evaluate(() => (globalThis as { seen?: string[] }).seen)).toEqual(['rgb(255, 0, 0)', 'rgb(0, 255, 0)', 'rgb(0, 0, 255)']);
    await expect.poll(async () => (await storedBlocks(page))[2].color).toBe('#0000ff');
    await expect(page.locator('#customColor')).toHaveValue('#0000ff');
  });
});

test.describe('mode toggle', () => {
  const marks = (page: Page) =>
    page.evaluate(() => ({
      on: Array.from(document.querySelectorAll('#modeToggle .on')).map((b) => b.textContent),
      viewMode: document.body.classList.contains('view-mode'),
      palette: getComputedStyle(document.getElementById('paletteBar')!).display !== 'none',
    }));
  const edit = { on: ['\u270e Edit'], viewMode: false, palette: true };
  const view = { on: ['\u{1f441} View'], viewMode: true, palette: false };

  test('Ctrl+Shift+E and Escape switch modes; the palette and the marks follow', async ({ appPage: page }) => {
    expect(await marks(page)).toEqual(edit);
    await page.locator('.edit-list .ed-text').first().click();
    await page.keyboard.press('Control+Shift+E');
    await expect.poll(() => marks(page)).toEqual(view);
    // The editor takes the palette's width.
    expect((await box(page, '#app')).x).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => marks(page)).toEqual(edit);
    await expect(page.locator('.edit-list')).toBeVisible();
  });

  test('the toggle buttons set the mode; a second press of the same button changes nothing', async ({ appPage: page }) => {
    await page.locator('#modeToggle [data-mode="view"]').click();
    await expect.poll(() => marks(page)).toEqual(view);
    await expect(page.locator('.viewer')).toBeVisible();
    await page.locator('#modeToggle [data-mode="view"]').click();
    await expect.poll(() => marks(page)).toEqual(view);
    await page.locator('#modeToggle [data-mode="edit"]').click();
    await expect.poll(() => marks(page)).toEqual(edit);
    // The top bar stays as it was in both modes.
    await expect(page.locator('#topbar')).toBeVisible();
  });
});

test.describe('formatting from the top bar', () => {
  // A word selected in a text block; each control wraps it, and the press leaves the selection.
  const rows = [
    { control: '#btnBold', html: /^alpha <strong>beta<\/strong> gamma$/ },
    { control: '#btnItalic', html: /^alpha <em>beta<\/em> gamma$/ },
    { control: '#btnCode', html: /^alpha <code>beta<\/code> gamma$/ },
    // The colour as the editor writes it: either form of the same colour.
    { control: '#swatches .swatch[title="rose"]', html: /^alpha <span style="color: ?(#f43f5e|rgb\(244, 63, 94\));?">beta<\/span> gamma$/ },
  ];
  for (const row of rows) {
    test(`${row.control} wraps the selected word and keeps the selection`, async ({ appPage: page }) => {
      await restartOn(page, doc);
      await selectWord(page, '.block[data-id="b2"] .ed-text', 'beta');
      const before = await focusAndSelection(page);
      const control = await box(page, row.control);
      await page.mouse.move(control.x + control.width / 2, control.y + control.height / 2);
      await page.mouse.down();
      expect(await focusAndSelection(page)).toEqual(before);
      await page.mouse.up();
      await expect.poll(async () => (await storedBlocks(page))[1].html).toMatch(row.html);
      expect(await focusAndSelection(page)).toEqual(before);
    });
  }

  const alignments = [
    { control: '#btnAlignCenter', align: 'center' },
    { control: '#btnAlignRight', align: 'right' },
    { control: '#btnAlignLeft', align: 'left' },
  ];
  test('the alignment buttons align the focused block and keep the selection', async ({ appPage: page }) => {
    await restartOn(page, doc);
    await selectWord(page, '.block[data-id="b2"] .ed-text', 'gamma');
    const before = await focusAndSelection(page);
    for (const row of alignments) {
      await page.locator(row.control).click();
      await expect.poll(async () => (await storedBlocks(page))[1].align, row.control).toBe(row.align);
      expect(await page.locator('.block[data-id="b2"] .ed-text').evaluate((e) => getComputedStyle(e).textAlign)).toBe(row.align);
      expect(await focusAndSelection(page)).toEqual(before);
    }
  });
});

test.describe('the image chip', () => {
  const png = Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
    'base64',
  );
  const dataUrl = `data:image/png;base64,${png.toString('base64')}`;
  const withColumns: Document = {
    title: 'Images',
    blocks: [...doc.blocks, { id: 'b4', type: 'columns', count: 2, cells: [{ kind: 'text', html: 'left' }, { kind: 'text', html: 'right' }] }],
  };

  async function chooseThroughChip(page: Page, files: Parameters<FileChooser['setFiles']>[0]) {
    const chooser = page.waitForEvent('filechooser');
    await page.locator('#palette .chip[data-type="image"]').click();
    await (await chooser).setFiles(files);
  }

  test('puts the picture after the focused block', async ({ appPage: page }) => {
    await restartOn(page, withColumns);
    await page.locator('.block[data-id="b1"] .ed-h').click();
    await chooseThroughChip(page, { name: 'dot.png', mimeType: 'image/png', buffer: png });
    await expect.poll(async () => (await storedBlocks(page)).map((b) => b.type)).toEqual(['heading', 'image', 'text', 'callout', 'columns']);
    expect((await storedBlocks(page))[1]).toMatchObject({ type: 'image', src: dataUrl });
    // The same file again is a new choice.
    await chooseThroughChip(page, { name: 'dot.png', mimeType: 'image/png', buffer: png });
    await expect.poll(async () => (await storedBlocks(page)).length).toBe(6);
  });

  test('puts the picture into the focused column cell', async ({ appPage: page }) => {
    await restartOn(page, withColumns);
    await page.locator('.block[data-id="b4"] .ed-text').nth(1).click();
    await chooseThroughChip(page, { name: 'dot.png', mimeType: 'image/png', buffer: png });
    await expect.poll(async () => (await storedBlocks(page))[3].cells?.[1]).toMatchObject({ kind: 'image', src: dataUrl });
    expect((await storedBlocks(page)).map((b) => b.type)).toEqual(['heading', 'text', 'callout', 'columns']);
  });

  test('a cancelled picker or a file that is not an image changes nothing', async ({ appPage: page }) => {
    await restartOn(page, withColumns);
    await page.locator('.block[data-id="b2"] .ed-text').click();
    await chooseThroughChip(page, []);
    await chooseThroughChip(page, { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('not a picture') });
    // A real image afterwards lands right after b2, so nothing came before it.
    await chooseThroughChip(page, { name: 'dot.png', mimeType: 'image/png', buffer: png });
    await expect.poll(async () => (await storedBlocks(page)).map((b) => b.type)).toEqual(['heading', 'text', 'image', 'callout', 'columns']);
  });
});
