import type { Page } from '@playwright/test';
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { blocksOf, focusedId, notificationCount } from '../../tests/support/editor-page';
import { boxOf, expectNotifications, openMediaEditor } from './media-page';
import { limitShift, resizedWidths, workingWidths } from '../table-resize';

test.describe('column resize arithmetic', () => {
  const cases = [
    { title: 'a quarter of the table to the right', start: [50, 50], column: 0, dx: 100, width: 400, expected: [75, 25] },
    { title: 'past the floor on the right neighbour', start: [50, 50], column: 0, dx: 300, width: 400, expected: [94, 6] },
    { title: 'past the floor on the left neighbour', start: [50, 50], column: 0, dx: -1000, width: 400, expected: [6, 94] },
    { title: 'a middle border leaves the outer columns alone', start: [20, 30, 50], column: 1, dx: -50, width: 500, expected: [20, 20, 60] },
    { title: 'no rounding', start: [100 / 3, 100 / 3, 100 / 3], column: 0, dx: 10, width: 300, expected: [100 / 3 + 10 / 3, 100 / 3 - 10 / 3, 100 / 3] },
    { title: 'crossed limits: the lower limit wins', start: [4, 4, 92], column: 0, dx: -50, width: 100, expected: [6, 2, 92] },
    { title: 'a zero-width table counts as 1 px', start: [50, 50], column: 0, dx: 0.1, width: 0, expected: [60, 40] },
    { title: 'the last column has no border to move', start: [50, 50], column: 1, dx: 40, width: 400, expected: [50, 50] },
  ];
  for (const c of cases) {
    test(c.title, () => {
      const start = c.start.slice();
      const result = resizedWidths(start, c.column, c.dx, c.width);
      expect(result).toHaveLength(c.expected.length);
      result.forEach((w, i) => expect(w).toBeCloseTo(c.expected[i], 10));
      expect(result.reduce((s, w) => s + w, 0)).toBeCloseTo(c.start.reduce((s, w) => s + w, 0), 10);
      expect(start).toEqual(c.start);
    });
  }

  test('the shift stays within both floors', () => {
    expect(limitShift(50, 50, 30)).toBe(30);
    expect(limitShift(50, 50, 60)).toBe(44);
    expect(limitShift(50, 50, -60)).toBe(-44);
    expect(limitShift(5, 5, 0)).toBe(1);
  });

  test('working widths: a matching list is copied, anything else gives equal columns', () => {
    const own = [30, 70];
    const copy = workingWidths(own, 2);
    expect(copy).toEqual([30, 70]);
    expect(copy).not.toBe(own);
    for (const colWidths of [undefined, null, [50, 50], [10, 'x', 90], 'wide', [1, NaN, 2]]) {
      expect(workingWidths(colWidths, 3)).toEqual([100 / 3, 100 / 3, 100 / 3]);
    }
  });
});

type Rows = unknown[][];
const table = (fields: Partial<Block>): Block[] => [{ id: 'b1', type: 'table', header: true, ...fields }];
const tableBlock = async (page: Page) => (await blocksOf(page))[0];

/** The rendered width of each header cell, in percent of the grid. */
async function shownWidths(page: Page): Promise<number[]> {
  return page.locator('.ed-table').evaluate((grid) => {
    const total = grid.getBoundingClientRect().width;
    return Array.from(grid.querySelectorAll('tr:first-child > *'), (cell) => (cell.getBoundingClientRect().width / total) * 100);
  });
}

const shownRows = (page: Page): Promise<string[][]> =>
  page.locator('.ed-table').evaluate((grid) =>
    Array.from((grid as HTMLTableElement).rows, (row) => Array.from(row.cells, (cell) => cell.textContent ?? '')),
  );

async function pressButton(page: Page, label: string): Promise<void> {
  const before = await notificationCount(page);
  await page.locator('.tbtools button', { hasText: label }).click();
  // Every press commits, also when its limit refused the change.
  await expectNotifications(page, before, ['now']);
}

/** A real drag of the first resizer by dx pixels on a grid made `width` px wide. */
async function dragResizer(page: Page, width: number, dx: number): Promise<void> {
  await page.locator('.table-widget').evaluate((el, w) => {
    (el as HTMLElement).style.width = `${w}px`;
  }, width);
  const resizer = await boxOf(page, '.col-resizer');
  const x = resizer.x + resizer.width / 2;
  const y = resizer.y + resizer.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y + 5, { steps: 3 });
  await page.mouse.move(x + dx, y + 40, { steps: 3 });
  await page.mouse.up();
}

test.describe('table widget', () => {
  test('a new table through the limits of its buttons', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, []);
    await page.evaluate(() => globalThis.editor.addBlock('table'));
    expect(await shownRows(page)).toEqual([['Col 1', 'Col 2'], ['', '']]);
    expect(await page.locator('.ed-table th').count()).toBe(2);
    await expect(page.locator('.ed-table tr:first-child > *:first-child .col-resizer')).toHaveCount(1);
    await expect(page.locator('.col-resizer')).toHaveCount(1);
    (await shownWidths(page)).forEach((w) => expect(w).toBeCloseTo(50, 0));
    const labels = await page.locator('.tbtools button').allTextContents();
    expect(labels).toEqual(['+ Row', '+ Col', '\u2212 Row', '\u2212 Col']);

    const steps: [string, Rows][] = [
      ['+ Col', [['Col 1', 'Col 2', 'Col'], ['', '', '']]],
      ['\u2212 Col', [['Col 1', 'Col 2'], ['', '']]],
      ['\u2212 Col', [['Col 1'], ['']]],
      ['\u2212 Col', [['Col 1'], ['']]],
      ['+ Row', [['Col 1'], [''], ['']]],
      ['\u2212 Row', [['Col 1'], ['']]],
      ['\u2212 Row', [['Col 1']]],
      ['\u2212 Row', [['Col 1']]],
    ];
    for (const [label, rows] of steps) {
      await pressButton(page, label);
      expect((await tableBlock(page)).rows, label).toEqual(rows);
      expect(await shownRows(page), label).toEqual(rows);
    }
    await pressButton(page, '+ Col');
    await pressButton(page, '+ Col');
    await expect(page.locator('.col-resizer')).toHaveCount(2);
    (await shownWidths(page)).forEach((w) => expect(w).toBeCloseTo(100 / 3, 0));
  });

  test('row and column buttons keep or drop colWidths', async ({ page, openHarness }) => {
    const cases: [string, boolean][] = [['+ Row', true], ['\u2212 Row', true], ['+ Col', false], ['\u2212 Col', false]];
    await openMediaEditor(openHarness, page, table({ rows: [['a', 'b'], ['c', 'd']], colWidths: [30, 70] }));
    for (const [label, kept] of cases) {
      await page.evaluate(() => {
        const block = globalThis.editor.getBlocks()[0];
        block.rows = [['a', 'b'], ['c', 'd']];
        block.colWidths = [30, 70];
      });
      await pressButton(page, label);
      expect('colWidths' in (await tableBlock(page)), label).toBe(kept);
    }
  });

  test('"+ Row" follows the first row; rows of other lengths are shown and kept as they are', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, table({ rows: [['A', 'B', 'C'], ['1'], ['x', 'y', 'z', 'extra']] }));
    expect(await shownRows(page)).toEqual([['A', 'B', 'C'], ['1'], ['x', 'y', 'z', 'extra']]);
    await pressButton(page, '+ Row');
    expect((await tableBlock(page)).rows).toEqual([['A', 'B', 'C'], ['1'], ['x', 'y', 'z', 'extra'], ['', '', '']]);
    // The short row has no cell in the removed column, so it keeps its one cell.
    await pressButton(page, '\u2212 Col');
    expect((await tableBlock(page)).rows).toEqual([['A', 'B'], ['1'], ['x', 'y', 'z'], ['', '']]);
  });

  test('typing in a cell stores its text at its row and column after the quiet period', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'text', html: 'first' },
      { id: 'b2', type: 'table', header: false, rows: [['h1', 'h2'], ['', 'x']] },
    ]);
    // The first row is drawn as the header whatever `header` says.
    await expect(page.locator('.ed-table th')).toHaveCount(2);
    const before = await notificationCount(page);
    await page.locator('.ed-table td').first().click();
    expect(await focusedId(page)).toBe('b2');
    await page.keyboard.type('a<b> & c');
    await expectNotifications(page, before, ['quiet']);
    expect((await blocksOf(page))[1].rows).toEqual([['h1', 'h2'], ['a<b> & c', 'x']]);
    await expect(page.locator('.ed-table td').first()).toHaveText('a<b> & c');

    // A cell is one line: Enter moves to the cell below instead of breaking the line.
    await page.locator('.ed-table th').nth(1).click();
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('!');
    expect((await blocksOf(page))[1].rows).toEqual([['h1', 'h2'], ['a<b> & c', 'x!']]);
  });

  const drags = [
    { title: 'by 100 px gives 75 and 25', dx: 100, expected: [75, 25] },
    { title: 'by 300 px stops at the 6 % floor', dx: 300, expected: [94, 6] },
    { title: 'by 300 px to the left stops at the floor of the left column', dx: -300, expected: [6, 94] },
  ];
  for (const drag of drags) {
    test(`dragging the resizer of a 400 px table ${drag.title}`, async ({ page, openHarness }) => {
      await openMediaEditor(openHarness, page, table({ rows: [['Col 1', 'Col 2'], ['', '']] }));
      await page.locator('.ed-table').evaluate((grid) => {
        (globalThis as { gridBefore?: Element }).gridBefore = grid;
      });
      const before = await notificationCount(page);
      await dragResizer(page, 400, drag.dx);
      const widths = (await tableBlock(page)).colWidths as number[];
      expect(widths).toHaveLength(2);
      widths.forEach((w, i) => expect(w).toBeCloseTo(drag.expected[i], 6));
      (await shownWidths(page)).forEach((w, i) => expect(w).toBeCloseTo(drag.expected[i], 0));
      // The release notifies at once and again after the quiet period; nothing is rebuilt.
      await expectNotifications(page, before, ['now', 'quiet']);
      expect(await page.locator('.ed-table').evaluate((grid) => grid === (globalThis as { gridBefore?: Element }).gridBefore)).toBe(true);
      // The press neither put a caret in the cell nor selected anything.
      expect(await page.evaluate(() => String(getSelection()))).toBe('');
      expect(await page.evaluate(() => document.activeElement?.closest('.ed-table') ?? null)).toBeNull();
    });
  }

  test('widths of the wrong length show equal columns and the first resize stores a full list', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, table({ rows: [['a', 'b', 'c'], ['1', '2', '3']], colWidths: [20, 80] }));
    (await shownWidths(page)).forEach((w) => expect(w).toBeCloseTo(100 / 3, 0));
    await dragResizer(page, 600, 60);
    const widths = (await tableBlock(page)).colWidths as number[];
    expect(widths).toHaveLength(3);
    [100 / 3 + 10, 100 / 3 - 10, 100 / 3].forEach((w, i) => expect(widths[i]).toBeCloseTo(w, 6));
  });

  test('a table without rows shows one empty cell, and edits and buttons give it rows', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'table' },
      { id: 'b2', type: 'table', rows: [] },
      { id: 'b3', type: 'table', rows: 'nonsense' as unknown as string[][] },
      { id: 'b4', type: 'table', rows: [[], []] },
    ]);
    for (let i = 0; i < 4; i++) {
      expect(await page.locator('.ed-table').nth(i).evaluate((grid) => (grid as HTMLTableElement).rows.length)).toBe(1);
    }
    // Nothing is written until the user changes something.
    expect((await blocksOf(page))[0]).not.toHaveProperty('rows');
    await page.locator('.ed-table').first().locator('th').click();
    await page.keyboard.type('typed');
    expect((await blocksOf(page))[0].rows).toEqual([['typed']]);
    for (const [index, label] of [[1, '+ Row'], [2, '+ Col'], [3, '+ Row']] as const) {
      await page.locator('.table-widget').nth(index).locator('.tbtools button', { hasText: label }).click();
    }
    const blocks = await blocksOf(page);
    expect(blocks[1].rows).toEqual([[''], ['']]);
    expect(blocks[2].rows).toEqual([['', 'Col']]);
    expect(blocks[3].rows).toEqual([[''], [], ['']]);
  });
});
