// Printing the built page: only the rendered view, in exact colours on white, over as many pages as needed.
import type { Page } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { restartOn } from './workspace-support';

const blocks: Block[] = [
  { id: 'b1', type: 'heading', level: 1, text: 'Printed heading' },
  { id: 'b2', type: 'table', header: true, rows: [['Head cell', 'Other'], ['body cell', 'x']] },
  { id: 'b3', type: 'text', html: 'Body paragraph with <code>inline code</code>.' },
];

/** What a printed page shows, read under print media. */
const printed = (page: Page) =>
  page.evaluate(() => {
    const shown = (selector: string) => {
      const element = document.querySelector(selector);
      return !!element && element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
    };
    const style = (selector: string) => getComputedStyle(document.querySelector(selector)!);
    const app = document.getElementById('app')!;
    return {
      topbar: shown('#topbar'),
      palette: shown('#paletteBar'),
      editList: shown('.edit-list'),
      view: shown('.viewer .doc'),
      pageBackground: style('body').backgroundColor,
      editorBackground: style('#app').backgroundColor,
      viewerBackground: style('.viewer').backgroundColor,
      viewerPadding: style('.viewer').padding,
      text: style('.viewer .doc td').color,
      headCell: [style('.viewer .doc th').color, style('.viewer .doc th').backgroundColor],
      code: style('.viewer .doc p code').backgroundColor,
      colorAdjust: style('.viewer .doc th').printColorAdjust,
      clipped: app.scrollHeight > app.clientHeight + 1 && getComputedStyle(app).overflow !== 'visible',
    };
  });

const expected = (accent: string) => ({
  topbar: false,
  palette: false,
  editList: false,
  view: true,
  pageBackground: 'rgb(255, 255, 255)',
  editorBackground: 'rgb(255, 255, 255)',
  viewerBackground: 'rgb(255, 255, 255)',
  viewerPadding: '0px',
  text: 'rgb(26, 34, 48)',
  headCell: [accent, 'rgb(238, 241, 247)'],
  code: 'rgb(241, 244, 249)',
  colorAdjust: 'exact',
  clipped: false,
});

for (const theme of [
  { name: 'dark', accent: 'rgb(34, 197, 94)' },
  { name: 'light', accent: 'rgb(22, 163, 74)' },
]) {
  test(`printing from edit mode in the ${theme.name} theme shows only the view, dark on white`, async ({ appPage: page }) => {
    await page.evaluate((name) => localStorage.setItem('slatewise-theme', name), theme.name);
    await restartOn(page, { title: 'Print', blocks });
    await page.emulateMedia({ media: 'print' });
    // The view is built when the print media change reaches the page.
    await expect(page.locator('.viewer .doc td').first()).toBeAttached();
    expect(await printed(page)).toEqual(expected(theme.accent));
    // Back on screen, the edit list is there again and the view hidden.
    await page.emulateMedia({ media: 'screen' });
    await expect(page.locator('.edit-list')).toBeVisible();
    await expect(page.locator('.viewer')).toBeHidden();
  });
}

test('the printed document flows over pages and holds the view only', async ({ appPage: page }) => {
  const long: Block[] = [...blocks];
  for (let i = 0; i < 60; i++) long.push({ id: `p${i}`, type: 'text', html: `Paragraph number ${i} of the long document.` });
  await restartOn(page, { title: 'Print', blocks: long });
  const folder = mkdtempSync(join(tmpdir(), 'print-'));
  try {
    const file = join(folder, 'out.pdf');
    // Chromium's own PDF printing, at the page's own margins.
    writeFileSync(file, await page.pdf({ preferCSSPageSize: true, printBackground: false }));
    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    const pages = Number(/Pages:\s+(\d+)/.exec(info)![1]);
    expect(pages).toBeGreaterThan(1);
    const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
    expect(text).toContain('Printed heading');
    expect(text).toContain('Paragraph number 0 of');
    expect(text).toContain('Paragraph number 59 of');
    for (const chrome of ['Slatewise', 'Blocks', 'Sign in', 'Delete block', '+ Row', 'Drag the'])
      expect(text, chrome).not.toContain(chrome);
    // Colours print exactly, whatever the printer's background setting: the header cell's fill.
    const png = join(folder, 'page');
    execFileSync('pdftoppm', ['-png', '-r', '50', '-singlefile', file, png]);
    const fill = await page.evaluate(async (data) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d')!;
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      const colours = new Set<string>();
      for (let i = 0; i < pixels.length; i += 4) colours.add(`${pixels[i]},${pixels[i + 1]},${pixels[i + 2]}`);
      return { corner: Array.from(pixels.slice(0, 3)), headFill: colours.has('238,241,247') };
    }, readFileSync(`${png}.png`).toString('base64'));
    expect(fill).toEqual({ corner: [255, 255, 255], headFill: true });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
