import type { Page } from '@playwright/test';
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { blocksOf, COMMIT, editorCall, heard, NOTHING, notificationCount, NOW_AND_QUIET, QUIET } from '../../tests/support/editor-page';
import { openAtClock, selectText, selectedText } from './selection-page';

const DOT = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAEklEQVR4nGNQOnoUjhiI5QAAnTRQWSoE4g0AAAAASUVORK5CYII=';

const shownHtml = (page: Page, selector: string, index = 0): Promise<string> =>
  page.evaluate(({ selector, index }) => document.querySelectorAll(`.edit-list ${selector}`)[index].innerHTML, { selector, index });

const settle = async (page: Page): Promise<number> => {
  await page.clock.runFor(500);
  return notificationCount(page);
};

test.describe('selection wrapping', () => {
  // Each row: a document, a selection by character offsets in one region, the
  // command, what the region shows, what the record holds and what stays selected.
  const rows: {
    name: string;
    blocks: Block[];
    selector: string;
    from: number;
    to: number;
    kind: string;
    shown: string;
    record: (blocks: Block[]) => unknown;
    stored: unknown;
    selected: string;
  }[] = [
    {
      name: 'bold inside one word of a text block',
      blocks: [{ id: 'b1', type: 'text', html: 'hello world' }],
      selector: '.ed-text', from: 2, to: 4, kind: 'bold',
      shown: 'he<strong>ll</strong>o world', record: (b) => b[0].html, stored: 'he<strong>ll</strong>o world', selected: 'll',
    },
    {
      name: 'italic from inside bold to after it splits the bold element',
      blocks: [{ id: 'b1', type: 'text', html: 'a<strong>bold</strong> tail' }],
      selector: '.ed-text', from: 3, to: 8, kind: 'italic',
      shown: 'a<strong>bo</strong><em><strong>ld</strong> ta</em>il', record: (b) => b[0].html,
      stored: 'a<strong>bo</strong><em><strong>ld</strong> ta</em>il', selected: 'ld ta',
    },
    {
      name: 'inline code for any other kind, whole elements moved in',
      blocks: [{ id: 'b1', type: 'quote', html: 'x <em>y</em> z' }],
      selector: '.ed-quote', from: 0, to: 5, kind: 'mono',
      shown: '<code>x <em>y</em> z</code>', record: (b) => b[0].html, stored: '<code>x <em>y</em> z</code>', selected: 'x y z',
    },
    {
      name: 'a column text cell writes its own cell',
      blocks: [{ id: 'b1', type: 'columns', count: 2, cells: [{ kind: 'text', html: 'left' }, { kind: 'text', html: 'right side' }] }],
      selector: '.ed-text', from: 0, to: 5, kind: 'bold',
      shown: '<strong>right</strong> side', record: (b) => b[0].cells, stored: [{ kind: 'text', html: 'left' }, { kind: 'text', html: '<strong>right</strong> side' }], selected: 'right',
    },
    {
      name: 'a heading keeps plain text: the wrapper only shows',
      blocks: [{ id: 'b1', type: 'heading', level: 2, text: 'Big news' }],
      selector: '.ed-h', from: 4, to: 8, kind: 'bold',
      shown: 'Big <strong>news</strong>', record: (b) => b[0].text, stored: 'Big news', selected: 'news',
    },
    {
      name: 'a checklist item keeps plain text',
      blocks: [{ id: 'b1', type: 'todo', items: [{ text: 'buy milk', done: false }] }],
      selector: '.ed-todo-tx', from: 0, to: 3, kind: 'italic',
      shown: '<em>buy</em> milk', record: (b) => b[0].items, stored: [{ text: 'buy milk', done: false }], selected: 'buy',
    },
    {
      name: 'a selection across two list items wraps each item\u2019s part',
      blocks: [{ id: 'b1', type: 'list', items: ['one', 'two'] }],
      selector: '.ed-list', from: 1, to: 5, kind: 'bold',
      shown: '<ul><li>o<strong>ne</strong></li><li><strong>tw</strong>o</li></ul>', record: (b) => b[0].items,
      stored: ['o<strong>ne</strong>', '<strong>tw</strong>o'], selected: 'ne\ntw',
    },
  ];

  for (const row of rows) {
    test(row.name, async ({ page, openHarness }) => {
      await openAtClock(openHarness, page, row.blocks);
      const index = row.selector === '.ed-text' && row.blocks[0].type === 'columns' ? 1 : 0;
      await selectText(page, row.selector, row.from, row.to, index);
      const before = await settle(page);
      await editorCall(page, 'applyInline', row.kind);
      expect(await shownHtml(page, row.selector, index)).toBe(row.shown);
      expect(row.record(await blocksOf(page))).toEqual(row.stored);
      expect(await selectedText(page)).toBe(row.selected);
      expect(await heard(page, before)).toEqual(QUIET);
    });
  }

  test('bold made with the keyboard selection stays selected and nests on repeat; the view shows it when printed', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, [{ id: 'b1', type: 'text', html: 'hello world' }]);
    await page.locator('.ed-text').click();
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('Shift+ArrowRight');
    const before = await settle(page);
    await editorCall(page, 'applyInline', 'bold');
    expect((await blocksOf(page))[0].html).toBe('h<strong>ell</strong>o world');
    await editorCall(page, 'applyInline', 'bold');
    expect((await blocksOf(page))[0].html).toBe('h<strong><strong>ell</strong></strong>o world');
    expect(await selectedText(page)).toBe('ell');
    // Both commands within the quiet period: one notification, after it.
    expect(await heard(page, before)).toEqual(QUIET);
    // Typing over the selection replaces the innermost wrapper's text.
    await page.keyboard.type('ELL');
    await page.clock.runFor(200);
    expect((await blocksOf(page))[0].html).toMatch(/^h<strong><strong>ELL<\/strong><\/strong>o world$/);
    // The view is rendered when shown or printed.
    await page.emulateMedia({ media: 'print' });
    await expect(page.locator('.doc strong strong')).toHaveText('ELL');
  });

  // Selections that give no target region: nothing changes, nobody hears of it.
  const noTarget: { name: string; select: (page: Page) => Promise<void> }[] = [
    { name: 'a caret only', select: (page) => selectText(page, '.ed-text', 3, 3) },
    {
      name: 'a selection across two regions',
      select: (page) =>
        page.evaluate(() => {
          const [a, b] = Array.from(document.querySelectorAll('.edit-list .ed-text'));
          const range = document.createRange();
          range.setStart(a.firstChild!, 2);
          range.setEnd(b.firstChild!, 2);
          document.getSelection()!.removeAllRanges();
          document.getSelection()!.addRange(range);
        }),
    },
    {
      name: 'a selection outside the editor',
      select: (page) =>
        page.evaluate(() => {
          const outside = document.body.appendChild(document.createElement('p'));
          outside.textContent = 'outside text';
          const range = document.createRange();
          range.setStart(outside.firstChild!, 0);
          range.setEnd(outside.firstChild!, 7);
          document.getSelection()!.removeAllRanges();
          document.getSelection()!.addRange(range);
        }),
    },
  ];
  for (const { name, select } of noTarget) {
    test(`${name}: no command changes anything`, async ({ page, openHarness }) => {
      const blocks: Block[] = [{ id: 'b1', type: 'text', html: 'first <em>one</em>' }, { id: 'b2', type: 'text', html: 'second' }];
      await openAtClock(openHarness, page, blocks);
      await selectText(page, '.ed-text', 0, 0);
      await select(page);
      const shownBefore = await page.locator('.edit-list').innerHTML();
      const selectionBefore = await selectedText(page);
      const before = await settle(page);
      for (const kind of ['bold', 'italic', 'code']) await editorCall(page, 'applyInline', kind);
      await editorCall(page, 'applyColor', '#f43f5e');
      expect(await blocksOf(page)).toEqual(blocks);
      expect(await page.locator('.edit-list').innerHTML()).toBe(shownBefore);
      expect(await selectedText(page)).toBe(selectionBefore);
      expect(await heard(page, before)).toEqual(NOTHING);
    });
  }
});

test.describe('applyColor', () => {
  const doc = (): Block[] => [
    { id: 'b1', type: 'heading', level: 1, text: 'Title' },
    { id: 'b2', type: 'callout', html: 'alpha beta', color: '#f59e0b' },
    { id: 'b3', type: 'text', html: 'plain words' },
  ];
  // Each row: where the caret or selection is, then the colour; the records after it.
  const rows: { name: string; act: (page: Page) => Promise<void>; changed: Partial<Record<string, Partial<Block>>>; dom?: [string, string] }[] = [
    {
      name: 'a focused heading takes the colour, whatever text is selected',
      act: (page) => selectText(page, '.ed-h', 0, 3),
      changed: { b1: { color: '#6366f1', text: 'Title' } },
    },
    {
      name: 'a focused callout without a selection takes the colour',
      act: (page) => selectText(page, '.ed-callout', 2, 2),
      changed: { b2: { color: '#6366f1', html: 'alpha beta' } },
    },
    {
      name: 'a word selected inside a focused callout is coloured instead of the callout',
      act: (page) => selectText(page, '.ed-callout', 6, 10),
      changed: { b2: { color: '#f59e0b', html: 'alpha <span style="color: rgb(99, 102, 241);">beta</span>' } },
    },
    {
      name: 'a focused text block without a selection: nothing',
      act: (page) => selectText(page, '.ed-text', 3, 3),
      changed: {},
    },
    {
      name: 'a selection in a text block is wrapped in a colour span',
      act: (page) => selectText(page, '.ed-text', 0, 5),
      changed: { b3: { html: '<span style="color: rgb(99, 102, 241);">plain</span> words' } },
    },
  ];
  for (const row of rows) {
    test(row.name, async ({ page, openHarness }) => {
      const blocks = doc();
      await openAtClock(openHarness, page, blocks);
      await row.act(page);
      const before = await settle(page);
      await editorCall(page, 'applyColor', '#6366f1');
      const expected = blocks.map((block) => ({ ...block, ...(row.changed[block.id] ?? {}) }));
      expect(await blocksOf(page)).toEqual(expected);
      expect(await heard(page, before)).toEqual(Object.keys(row.changed).length ? QUIET : NOTHING);
    });
  }

  test('the heading and the callout show their colour at once', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, doc());
    await selectText(page, '.ed-h', 1, 1);
    await editorCall(page, 'applyColor', '#0ea5e9');
    await selectText(page, '.ed-callout', 1, 1);
    await editorCall(page, 'applyColor', '#10b981');
    await expect(page.locator('.ed-h')).toHaveCSS('color', 'rgb(14, 165, 233)');
    await expect(page.locator('.block[data-id="b1"] .colordot')).toHaveCSS('background-color', 'rgb(14, 165, 233)');
    await expect(page.locator('.ed-callout')).toHaveCSS('border-left-color', 'rgb(16, 185, 129)');
  });

  test('colours reported one after another re-colour the span the last one made instead of nesting', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, [{ id: 'b1', type: 'text', html: 'one two three' }]);
    await selectText(page, '.ed-text', 4, 7);
    // As the chooser reports while the user drags over it.
    await page.evaluate(() => {
      const picker = document.querySelector<HTMLInputElement>('.color-picker')!;
      for (const value of ['#111111', '#222222', '#f43f5e']) {
        picker.value = value;
        picker.dispatchEvent(new Event('input', { bubbles: true }));
      }
    });
    expect((await blocksOf(page))[0].html).toBe('one <span style="color: rgb(244, 63, 94);">two</span> three');
    expect(await selectedText(page)).toBe('two');
    // Bold in between selects the bold element's content: still all of that span's text, so the span changes colour.
    await editorCall(page, 'applyInline', 'bold');
    await editorCall(page, 'applyColor', '#10b981');
    expect((await blocksOf(page))[0].html).toBe('one <span style="color: rgb(16, 185, 129);"><strong>two</strong></span> three');
    // Part of the span's text is not all of it: a new span nests.
    await selectText(page, '.ed-text', 4, 6);
    await editorCall(page, 'applyColor', '#0ea5e9');
    expect((await blocksOf(page))[0].html).toBe(
      'one <span style="color: rgb(16, 185, 129);"><strong><span style="color: rgb(14, 165, 233);">tw</span>o</strong></span> three',
    );
    // A new selection of other text gets its own span.
    await selectText(page, '.ed-text', 8, 13);
    await editorCall(page, 'applyColor', '#64748b');
    expect((await blocksOf(page))[0].html).toMatch(/<\/span> <span style="color: rgb\(100, 116, 139\);">three<\/span>$/);
  });

  test('anything but a #rrggbb colour changes nothing', async ({ page, openHarness }) => {
    const blocks: Block[] = [{ id: 'b1', type: 'text', html: 'some words' }];
    await openAtClock(openHarness, page, blocks);
    await selectText(page, '.ed-text', 0, 4);
    for (const color of ['red', 'url(x)', '#12345', '#1234567', '', null]) await editorCall(page, 'applyColor', color);
    expect(await blocksOf(page)).toEqual(blocks);
  });
});

test.describe('applyAlign', () => {
  const doc = (): Block[] => [
    { id: 'b1', type: 'text', html: 'text' },
    { id: 'b2', type: 'quote', html: 'quoted' },
    { id: 'b3', type: 'columns', count: 2, cells: [{ kind: 'text', html: 'cell one' }, { kind: 'text', html: 'cell two', align: 'left' }] },
    { id: 'b4', type: 'heading', level: 2, text: 'Head' },
    { id: 'b5', type: 'callout', html: 'note' },
  ];
  const rows: { name: string; focus: [string, number]; align: unknown; changed: Partial<Record<string, Partial<Block>>>; shown?: [string, number, string] }[] = [
    { name: 'a text block', focus: ['.ed-text', 0], align: 'center', changed: { b1: { align: 'center' } }, shown: ['.ed-text', 0, 'center'] },
    { name: 'a heading', focus: ['.ed-h', 0], align: 'right', changed: { b4: { align: 'right' } }, shown: ['.ed-h', 0, 'right'] },
    { name: 'a callout', focus: ['.ed-callout', 0], align: 'right', changed: { b5: { align: 'right' } }, shown: ['.ed-callout', 0, 'right'] },
    {
      name: 'only the column text cell holding the caret',
      focus: ['.ed-text', 2],
      align: 'center',
      changed: { b3: { cells: [{ kind: 'text', html: 'cell one' }, { kind: 'text', html: 'cell two', align: 'center' }] } },
      shown: ['.ed-text', 2, 'center'],
    },
    { name: 'a quote: nothing', focus: ['.ed-quote', 0], align: 'center', changed: {} },
    { name: 'a value that is no alignment: nothing', focus: ['.ed-text', 0], align: 'justify', changed: {} },
  ];
  for (const row of rows) {
    test(row.name, async ({ page, openHarness }) => {
      const blocks = doc();
      await openAtClock(openHarness, page, blocks);
      await selectText(page, row.focus[0], 1, 1, row.focus[1]);
      const before = await settle(page);
      await editorCall(page, 'applyAlign', row.align);
      const expected = blocks.map((block) => ({ ...block, ...(row.changed[block.id] ?? {}) }));
      expect(await blocksOf(page)).toEqual(expected);
      if (row.shown) await expect(page.locator(`.edit-list ${row.shown[0]}`).nth(row.shown[1])).toHaveCSS('text-align', row.shown[2]);
      expect(await heard(page, before)).toEqual(Object.keys(row.changed).length ? NOW_AND_QUIET : NOTHING);
    });
  }

  test('a columns block focused through a cell button is not aligned', async ({ page, openHarness }) => {
    const blocks = doc();
    await openAtClock(openHarness, page, blocks);
    await editorCall(page, 'focusBlock', 'b3');
    await page.locator('.block[data-id="b3"] .cols-cell button').first().focus();
    await editorCall(page, 'applyAlign', 'right');
    expect(await blocksOf(page)).toEqual(blocks);
  });
});

test.describe('insertImage', () => {
  const doc = (): Block[] => [
    { id: 'b1', type: 'text', html: 'first' },
    { id: 'b2', type: 'columns', count: 2, cells: [{ kind: 'text', html: 'left' }, { kind: 'text', html: 'right' }] },
    { id: 'b3', type: 'text', html: 'last' },
  ];
  const image = (id: string): Block => ({ id, type: 'image', src: DOT, alt: '', width: 70 });
  const rows: { name: string; before: (page: Page) => Promise<void>; ids: string[]; check: (blocks: Block[]) => void }[] = [
    { name: 'before any focus: appended at the end', before: async () => {}, ids: ['b1', 'b2', 'b3', 'b4'], check: (b) => expect(b[3]).toEqual(image('b4')) },
    {
      name: 'after the focused block',
      before: (page) => selectText(page, '.ed-text', 2, 2, 0),
      ids: ['b1', 'b4', 'b2', 'b3'],
      check: (b) => expect(b[1]).toEqual(image('b4')),
    },
    {
      name: 'at the end when the focused block was deleted',
      before: async (page) => {
        // Removed through the handle: the delete button would move the caret to a neighbour.
        await selectText(page, '.ed-text', 2, 2, 0);
        await editorCall(page, 'replaceBlocks', 'b1', 'b1', []);
      },
      ids: ['b2', 'b3', 'b4'],
      check: (b) => expect(b[2]).toEqual(image('b4')),
    },
    {
      name: 'into the column text cell holding the caret, its text gone',
      before: (page) => selectText(page, '.ed-text', 1, 1, 2),
      ids: ['b1', 'b2', 'b3'],
      check: (b) => expect(b[1].cells).toEqual([{ kind: 'text', html: 'left' }, { kind: 'image', src: DOT, alt: '', width: 100, align: 'center' }]),
    },
    {
      name: 'into the cell whose image button has the focus',
      before: (page) => page.locator('.block[data-id="b2"] .cols-cell').first().locator('button').focus(),
      ids: ['b1', 'b2', 'b3'],
      check: (b) => expect(b[1].cells![0]).toEqual({ kind: 'image', src: DOT, alt: '', width: 100, align: 'center' }),
    },
  ];
  for (const row of rows) {
    test(row.name, async ({ page, openHarness }) => {
      await openAtClock(openHarness, page, doc());
      await row.before(page);
      const before = await settle(page);
      await editorCall(page, 'insertImage', DOT);
      const blocks = await blocksOf(page);
      expect(blocks.map((block) => block.id)).toEqual(row.ids);
      row.check(blocks);
      expect(await heard(page, before)).toEqual(COMMIT);
      // The focus is not moved into the new image.
      expect(await page.evaluate(() => document.activeElement?.closest('.ed-image') ?? null)).toBeNull();
    });
  }
});
