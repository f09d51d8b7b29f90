// The text block widgets driven with the real keyboard and mouse.
import type { Page } from '@playwright/test';
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { storedText } from '../../tests/support/stored-document';
import { blocksOf, focusedId, notificationCount, runQuietPeriod } from '../../tests/support/editor-page';
import { openMediaEditor } from './media-page';

const regionOf = (page: Page, id: string, selector: string) => page.locator(`.block[data-id="${id}"] ${selector}`);
const activeBlockId = (page: Page): Promise<string | undefined> =>
  page.evaluate(() => (document.activeElement?.closest('.block') as HTMLElement | null)?.dataset.id);
const blockById = async (page: Page, id: string): Promise<Block> => (await blocksOf(page)).find((b) => b.id === id)!;

test.describe('regions', () => {
  test('placeholders show only while a region is empty, also after deleting what was typed', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'heading', level: 2 },
      { id: 'b2', type: 'text' },
      { id: 'b3', type: 'callout' },
      { id: 'b4', type: 'quote' },
      { id: 'b5', type: 'todo' },
      { id: 'b6', type: 'code' },
    ]);
    const cases: [string, string, string][] = [
      ['b1', '.ed-h.ed-h2', 'Heading'],
      ['b2', '.ed-text', 'Type text\u2026'],
      ['b3', '.ed-callout', 'Callout\u2026'],
      ['b4', '.ed-quote', 'Quote\u2026'],
      ['b5', '.ed-todo-tx', 'To-do\u2026'],
      ['b6', '.ed-code', 'code\u2026'],
    ];
    for (const [id, selector, placeholder] of cases) {
      const region = regionOf(page, id, selector);
      await expect(region).toHaveAttribute('data-placeholder', placeholder);
      await expect(region).toHaveAttribute('data-empty', '');
      await region.click();
      await page.keyboard.type('ab');
      await expect(region).not.toHaveAttribute('data-empty');
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Backspace');
      await expect(region).toHaveAttribute('data-empty', '');
    }
    await expect(regionOf(page, 'b6', '.langinput')).toHaveAttribute('placeholder', 'language (e.g. python)');
  });

  test('a rich region counts as empty only with no text and nothing but one line break', async ({ page, openHarness }) => {
    const cases: [string, boolean][] = [
      ['', true],
      ['<br>', true],
      ['<b></b>', false],
      ['<br><br>', false],
      ['<b><br></b>', false],
      [' ', false],
      ['<i></i>x', false],
      ['x'.repeat(5000) + '<b>y</b>'.repeat(200), false],
    ];
    await openMediaEditor(openHarness, page, [
      ...cases.map(([html], i) => ({ id: `b${i + 1}`, type: 'text', html })),
      { id: 'b99', type: 'text', html: 'z' },
    ]);
    for (const [i, [html, empty]] of cases.entries()) {
      const region = regionOf(page, `b${i + 1}`, '.ed-text');
      if (empty) await expect(region, html).toHaveAttribute('data-empty', '');
      else await expect(region, html).not.toHaveAttribute('data-empty');
    }
    // An edit that leaves an empty text node beside the break still shows the placeholder.
    const last = regionOf(page, 'b99', '.ed-text');
    await last.evaluate((region) => {
      region.replaceChildren(document.createTextNode(''), document.createElement('br'), document.createTextNode(''));
      region.dispatchEvent(new Event('input'));
    });
    await expect(last).toHaveAttribute('data-empty', '');
  });

  test('rich text over 100,000 characters is not spell-checked, and typing across that length switches checking', async ({ page, openHarness }) => {
    const near = 'word '.repeat(19_999) + 'last'; // 99,999 characters
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'text', html: 'short' },
      { id: 'b2', type: 'text', html: `<b>long</b> ${'word '.repeat(30_000)}` },
      { id: 'b3', type: 'quote', html: near },
    ]);
    const spellchecked = (id: string, selector: string) => regionOf(page, id, selector).evaluate((region) => (region as HTMLElement).spellcheck);
    expect(await spellchecked('b1', '.ed-text')).toBe(true);
    expect(await spellchecked('b2', '.ed-text')).toBe(false);
    expect(await spellchecked('b3', '.ed-quote')).toBe(true);
    const quote = regionOf(page, 'b3', '.ed-quote');
    await quote.evaluate((region) => {
      region.focus();
      getSelection()!.collapse(region.lastChild, (region.lastChild as Text).data.length);
    });
    await page.keyboard.type('s!');
    expect(await spellchecked('b3', '.ed-quote')).toBe(false);
    expect((await blockById(page, 'b3')).html).toBe(`${near}s!`);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    expect(await spellchecked('b3', '.ed-quote')).toBe(true);
    expect((await blockById(page, 'b3')).html).toBe(near);
  });

  test('typing is written into the record, and the autosave stores it after the quiet period', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'heading', level: 1, text: '' },
      { id: 'b2', type: 'text', html: '' },
      { id: 'b3', type: 'callout', html: '' },
      { id: 'b4', type: 'quote', html: '' },
      { id: 'b5', type: 'todo', items: [{ text: '', done: false }] },
      { id: 'b6', type: 'code', lang: '', code: '' },
      { id: 'b7', type: 'list', items: [] },
    ]);
    const typing: [string, string, string, (b: Block) => unknown, unknown][] = [
      ['b1', '.ed-h', 'Title & <b>', (b) => b.text, 'Title & <b>'],
      ['b2', '.ed-text', 'one', (b) => b.html, 'one'],
      ['b3', '.ed-callout', 'two', (b) => b.html, 'two'],
      ['b4', '.ed-quote', 'three', (b) => b.html, 'three'],
      ['b5', '.ed-todo-tx', 'four', (b) => b.items, [{ text: 'four', done: false }]],
      ['b6', '.ed-code', 'x < 1', (b) => b.code, 'x < 1'],
    ];
    for (const [id, selector, text, read, expected] of typing) {
      await regionOf(page, id, selector).click();
      await page.keyboard.type(text);
      expect(read(await blockById(page, id))).toEqual(expected);
      expect(await focusedId(page)).toBe(id);
    }
    await regionOf(page, 'b7', '.ed-list li').click();
    await page.keyboard.press('End');
    await page.keyboard.type('s');
    expect((await blockById(page, 'b7')).items).toEqual(['items']);

    const before = await notificationCount(page);
    await runQuietPeriod(page);
    expect(await notificationCount(page)).toBe(before + 1);
  });

  test('Enter in a rich region breaks the line with a br inside the same block', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'text', html: '' },
      { id: 'b2', type: 'callout', html: 'c' },
    ]);
    await regionOf(page, 'b1', '.ed-text').click();
    await page.keyboard.type('a');
    await page.keyboard.press('Enter');
    await page.keyboard.type('b');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.type('c');
    expect(await blocksOf(page)).toEqual([
      { id: 'b1', type: 'text', html: 'a<br>b<br>c' },
      { id: 'b2', type: 'callout', html: 'c' },
    ]);
  });

  test('markup in loaded rich text is admitted sanitised, in the record and the region alike', async ({ page, openHarness }) => {
    const html = 'Hi <img src="x"><b onclick="x">there</b><script>1</script>';
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'quote', html }]);
    const region = regionOf(page, 'b1', '.ed-quote');
    expect(await region.innerHTML()).toBe('Hi <b>there</b>');
    expect((await blocksOf(page))[0].html).toBe('Hi <b>there</b>');
    await region.click();
    await page.keyboard.press('End');
    await page.keyboard.type('!');
    expect((await blocksOf(page))[0].html).toBe('Hi <b>there!</b>');
  });

  test('loaded markup shows only the rich-text subset, plain subset markup as it is', async ({ page, openHarness }) => {
    const cases: [string, string][] = [
      ['<span style="color:rgb(1, 2, 3)">x</span><br><b>y</b>', '<span style="color:rgb(1, 2, 3)">x</span><br><b>y</b>'],
      ['<span style="color:red;background:url(z)">x</span>', '<span style="color:red">x</span>'],
      ['<span style="color:red" onmouseover="x">x</span>', '<span style="color:red">x</span>'],
      ['<B>x</B><a href="y">y</a>', '<b>x</b>y'],
      ['a</div></span><p>b', 'a<p>b</p>'],
    ];
    await openMediaEditor(openHarness, page, [
      ...cases.map(([html], i) => ({ id: `b${i + 1}`, type: 'text', html })),
      { id: 'b9', type: 'list', items: ['a</ul></li><li>b', '<i>c</i>'] },
    ]);
    for (const [i, [, shown]] of cases.entries()) expect(await regionOf(page, `b${i + 1}`, '.ed-text').innerHTML()).toBe(shown);
    await expect(regionOf(page, 'b9', '.ed-list > ul > li')).toHaveCount(2);
    expect(await regionOf(page, 'b9', '.ed-list > ul > li >> nth=1').innerHTML()).toBe('<i>c</i>');
  });

  test('blocks with missing or wrong-typed fields show the display defaults', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'heading', level: 7 as number, text: 42 as unknown as string, color: '', align: 'sideways' },
      { id: 'b2', type: 'text', html: null as unknown as string },
      { id: 'b3', type: 'callout', variant: 'good' },
      { id: 'b4', type: 'list', items: 'nope' as unknown as string[], ordered: true },
      { id: 'b5', type: 'todo', items: ['milk', null, { text: 5, done: 'yes' }] },
      { id: 'b6', type: 'code', code: ['x'] as unknown as string, lang: 3 as unknown as string },
    ]);
    const heading = regionOf(page, 'b1', '.ed-h');
    // Level 7 is shown as the view and the file show it: the deepest level, 3.
    await expect(heading).toHaveClass('ed-h ed-h3');
    await expect(heading).toHaveText('42');
    await expect(heading).toHaveCSS('color', 'rgb(22, 163, 74)');
    await expect(heading).toHaveCSS('text-align', 'left');
    await expect(regionOf(page, 'b1', '.colordot')).toHaveAttribute('title', 'Heading color');
    await expect(regionOf(page, 'b2', '.ed-text')).toHaveText('');
    await expect(regionOf(page, 'b3', '.ed-callout')).toHaveCSS('border-left-color', 'rgb(126, 231, 135)');
    await expect(regionOf(page, 'b3', '.colordot')).toHaveCSS('background-color', 'rgb(126, 231, 135)');
    await expect(regionOf(page, 'b3', '.colordot')).toHaveAttribute('title', 'Callout color');
    await expect(regionOf(page, 'b4', '.ed-list ol li')).toHaveText(['item']);
    await expect(regionOf(page, 'b5', '.ed-todo-tx')).toHaveText(['milk', '', '5']);
    await expect(regionOf(page, 'b5', '.ed-todo-cb')).toHaveCount(3);
    await expect(regionOf(page, 'b6', '.langinput')).toHaveValue('3');
    await expect(regionOf(page, 'b6', '.ed-code')).toHaveText('x');
    // Showing changed nothing but what the checklist writes for an empty list.
    expect((await blocksOf(page))[3].items).toBe('nope');
    expect(await notificationCount(page)).toBe(0);

    await regionOf(page, 'b5', '.ed-todo-tx >> nth=1').click();
    await page.keyboard.type('eggs');
    expect((await blocksOf(page))[4].items).toEqual(['milk', { text: 'eggs', done: false }, { text: 5, done: 'yes' }]);
  });
});

test.describe('heading', () => {
  test('"<" and "&" are text, shown and stored as typed', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'heading', level: 3, text: 'a < b && <i>c</i>', color: '#6366f1', align: 'center' }]);
    const region = regionOf(page, 'b1', '.ed-h.ed-h3');
    await expect(region).toHaveText('a < b && <i>c</i>');
    await expect(region.locator('i')).toHaveCount(0);
    await expect(region).toHaveCSS('color', 'rgb(99, 102, 241)');
    await expect(region).toHaveCSS('text-align', 'center');
    await region.click();
    await page.keyboard.press('End');
    await page.keyboard.type(' <u>&amp;');
    expect((await blocksOf(page))[0].text).toBe('a < b && <i>c</i> <u>&amp;');
    await expect(region.locator('u')).toHaveCount(0);
  });

  test('line breaks arriving in a one-line region become spaces, in the record and on screen', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'heading', level: 1, text: 'a' },
      { id: 'b2', type: 'todo', items: [{ text: 'c', done: false }] },
    ]);
    for (const [id, selector] of [['b1', '.ed-h'], ['b2', '.ed-todo-tx']]) {
      const region = regionOf(page, id, selector);
      await region.click();
      await page.keyboard.press('End');
      await page.keyboard.insertText('\nx\r\ny');
      await expect(region).toHaveText(`${id === 'b1' ? 'a' : 'c'} x y`);
      await page.keyboard.type('!');
      await expect(region).toHaveText(`${id === 'b1' ? 'a' : 'c'} x y!`);
    }
    const [heading, todo] = await blocksOf(page);
    expect(heading.text).toBe('a x y!');
    expect(todo.items).toEqual([{ text: 'c x y!', done: false }]);
  });

  const enterCases: { name: string; after: Block[]; ids: string[]; focus: string }[] = [
    { name: 'followed by an empty text block moves the focus there', after: [{ id: 'b2', type: 'text', html: '<br>' }], ids: ['b1', 'b2'], focus: 'b2' },
    { name: 'followed by a non-empty text block inserts one between', after: [{ id: 'b2', type: 'text', html: 'x' }], ids: ['b1', 'b3', 'b2'], focus: 'b3' },
    { name: 'followed by another type inserts a text block', after: [{ id: 'b2', type: 'divider' }], ids: ['b1', 'b3', 'b2'], focus: 'b3' },
    { name: 'at the end of the document appends a text block', after: [], ids: ['b1', 'b2'], focus: 'b2' },
  ];
  for (const c of enterCases) {
    test(`Enter ${c.name}`, async ({ page, openHarness }) => {
      await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'heading', level: 1, text: 'Title' }, ...c.after]);
      await regionOf(page, 'b1', '.ed-h').click();
      await page.keyboard.press('Home');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('Enter');
      const blocks = await blocksOf(page);
      expect(blocks.map((b) => b.id)).toEqual(c.ids);
      expect(blocks[0].text).toBe('Title');
      expect(await activeBlockId(page)).toBe(c.focus);
      expect(await focusedId(page)).toBe(c.focus);
      const focused = await blockById(page, c.focus);
      expect(focused.type).toBe('text');
      await page.keyboard.type('next');
      expect(((await blockById(page, c.focus)).html ?? '').replace(/<br>/g, '')).toBe('next');
    });
  }
});

test.describe('checklist', () => {
  test('an empty checklist gains one empty item when shown, without a notification', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'todo', items: [] }, { id: 'b2', type: 'todo' }]);
    expect((await blocksOf(page)).map((b) => b.items)).toEqual([[{ text: '', done: false }], [{ text: '', done: false }]]);
    expect(await notificationCount(page)).toBe(0);
  });

  test('ticking marks the row, notifies at once and again after the quiet period', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'todo', items: [{ text: 'a', done: false }, { text: 'b', done: true }] }]);
    const rows = page.locator('.ed-todo-row');
    await expect(rows.nth(1)).toHaveClass('ed-todo-row done');
    await rows.nth(0).locator('.ed-todo-cb').click();
    expect(await notificationCount(page)).toBe(1);
    await expect(rows.nth(0)).toHaveClass('ed-todo-row done');
    await runQuietPeriod(page);
    expect(await notificationCount(page)).toBe(2);
    await rows.nth(1).locator('.ed-todo-cb').click();
    await expect(rows.nth(1)).toHaveClass('ed-todo-row');
    expect((await blocksOf(page))[0].items).toEqual([{ text: 'a', done: true }, { text: 'b', done: false }]);
  });

  test('Enter inserts an empty item after the current one without splitting it; Backspace in it removes it', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'todo', items: [{ text: 'abcd', done: true }, { text: 'z', done: false }] }]);
    const items = async () => (await blocksOf(page))[0].items;
    const regions = page.locator('.ed-todo-tx');
    await regions.nth(0).click();
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+Enter');
    expect(await items()).toEqual([{ text: 'abcd', done: true }, { text: '', done: false }, { text: 'z', done: false }]);
    await expect(regions.nth(1)).toBeFocused();
    await page.keyboard.type('x');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    expect(await items()).toEqual([{ text: 'abcd', done: true }, { text: 'z', done: false }]);
    await expect(regions.nth(0)).toBeFocused();
    // The caret is at the end of the previous item.
    await page.keyboard.type('e');
    expect(await items()).toEqual([{ text: 'abcde', done: true }, { text: 'z', done: false }]);
  });

  test('Backspace in the only empty item keeps it; in an empty first item it removes the item and the caret stays in the list', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'todo', items: [{ text: '', done: false }] },
      { id: 'b2', type: 'todo', items: [{ text: '', done: false }, { text: 'keep', done: false }] },
    ]);
    await regionOf(page, 'b1', '.ed-todo-tx').click();
    await page.keyboard.press('Backspace');
    expect((await blocksOf(page))[0].items).toEqual([{ text: '', done: false }]);
    await expect(regionOf(page, 'b1', '.ed-todo-tx')).toBeFocused();
    expect(await notificationCount(page)).toBe(0);

    await regionOf(page, 'b2', '.ed-todo-tx >> nth=0').click();
    await page.keyboard.press('Backspace');
    expect((await blocksOf(page))[1].items).toEqual([{ text: 'keep', done: false }]);
    await expect(regionOf(page, 'b2', '.ed-todo-tx >> nth=0')).toBeFocused();
  });
});

test.describe('list', () => {
  test('every edit rewrites items from the region, each sanitised', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'list', ordered: false, items: ['<span style="font-weight:bold; color: red" class="x">a</span>', 'b'] },
    ]);
    const region = regionOf(page, 'b1', '.ed-list');
    await expect(region.locator('ul > li')).toHaveCount(2);
    await region.locator('li').nth(1).click();
    await page.keyboard.press('End');
    await page.keyboard.type('c');
    await page.keyboard.press('Enter');
    await page.keyboard.type('d');
    await page.keyboard.press('Control+b');
    await page.keyboard.type('e');
    expect((await blocksOf(page))[0].items).toEqual(['<span style="color:red">a</span>', 'bc', 'd<b>e</b>']);
  });

  test('an empty list shows "item" and keeps its items until edited', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'list', ordered: true, items: [] }]);
    await expect(page.locator('.ed-list ol li')).toHaveText(['item']);
    expect((await blocksOf(page))[0].items).toEqual([]);
    await page.locator('.ed-list li').click();
    await page.keyboard.press('End');
    await page.keyboard.type('!');
    expect((await blocksOf(page))[0].items).toEqual(['item!']);
  });

  test('no key press leaves the list region and items out of step', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'list', ordered: false, items: ['one', 'two<ul><li>nested</li></ul>'] }]);
    const shown = () =>
      page.locator('.ed-list').evaluate((region) => {
        const top = region.querySelectorAll(':scope > *');
        return { tops: top.length, items: Array.from(region.querySelectorAll(':scope > ul > li')).map((li) => li.innerHTML) };
      });
    await page.locator('.ed-list li').first().click();
    await page.keyboard.press('End');
    // Enter twice leaves the list in a plain editing area; the line must stay an item.
    for (const key of ['Enter', 'Enter', 'x', 'Home', 'Backspace', 'Control+a', 'Backspace', 'y']) {
      await page.keyboard.press(key);
      const view = await shown();
      expect(view.tops, key).toBe(1);
      const items = (await blocksOf(page))[0].items;
      expect(items, key).toEqual(view.items);
    }
    expect((await blocksOf(page))[0].items).toEqual(['y']);
  });

  test('a nested list from pasted markup stays inside its item', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'list', items: ['a<ol><li>x</li></ol>', 'b'] }]);
    await page.locator('.ed-list ul > li').nth(1).click();
    await page.keyboard.press('End');
    await page.keyboard.type('!');
    expect((await blocksOf(page))[0].items).toEqual(['a<ol><li>x</li></ol>', 'b!']);
  });
});

test.describe('code', () => {
  test('the language field stores its trimmed text and keeps what was typed', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b0', type: 'text', html: 'x' }, { id: 'b1', type: 'code', lang: 'js', code: '' }]);
    const field = regionOf(page, 'b1', '.langinput');
    await field.fill('');
    await field.pressSequentially('  sql  ');
    await expect(field).toHaveValue('  sql  ');
    expect((await blocksOf(page))[1].lang).toBe('sql');
    expect(await focusedId(page)).toBe('b1');
  });

  test('the code region keeps white space and line breaks as LF, and is not highlighted', async ({ page, openHarness }) => {
    const code = 'def f(x):\n    return x < 1 & 2\n';
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'code', lang: 'python', code }]);
    const region = regionOf(page, 'b1', '.ed-code');
    expect(await region.evaluate((r) => r.children.length)).toBe(0);
    await region.click();
    await page.keyboard.press('Control+End');
    await page.keyboard.type('  y = 1');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    expect((await blocksOf(page))[0].code).toBe(`${code}  y = 1\n\n`);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    expect((await blocksOf(page))[0].code).toBe(`${code}  y = 1`);
    await expect(region.locator('span')).toHaveCount(0);
  });
});

test.describe('divider', () => {
  test('a rule without a region never takes the focus', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'divider' }]);
    await expect(page.locator('.block hr.ed-divider')).toHaveCount(1);
    await expect(page.locator('.block [contenteditable]')).toHaveCount(0);
    await page.locator('.ed-divider').click();
    expect(await focusedId(page)).toBeNull();
  });
});

test('the autosave stores what was typed after the quiet period', async ({ appPage }) => {
  const region = appPage.locator('.block .ed-h').first();
  await region.click();
  await appPage.keyboard.press('End');
  await appPage.keyboard.type(' & <more>');
  const expected = (await region.textContent()) ?? '';
  expect(expected).toMatch(/ & <more>$/);
  await expect
    .poll(() => storedText(appPage))
    .toContain(JSON.stringify(expected).slice(1, -1));
});

test.describe('colour dots', () => {
  // The platform's colour chooser cannot be driven; report a colour as it does.
  const chooseColor = (page: Page, color: string) =>
    page.evaluate((value) => {
      const picker = document.querySelector<HTMLInputElement>('.color-picker')!;
      picker.value = value;
      picker.dispatchEvent(new Event('input', { bubbles: true }));
    }, color);
  const selectLast = async (page: Page, region: ReturnType<Page['locator']>, characters: number) => {
    await region.click();
    await page.keyboard.press('End');
    for (let i = 0; i < characters; i++) await page.keyboard.press('Shift+ArrowLeft');
  };
  const clickDot = async (page: Page, id: string) => {
    await page.locator(`.block[data-id="${id}"]`).hover();
    await regionOf(page, id, '.colordot').click();
  };

  test('the heading dot focuses the heading; a chosen colour recolours text and dot, whatever is selected', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'text', html: 'other' },
      { id: 'b2', type: 'heading', level: 2, text: 'Big words' },
    ]);
    await regionOf(page, 'b1', '.ed-text').click();
    await clickDot(page, 'b2');
    expect(await focusedId(page)).toBe('b2');
    await selectLast(page, regionOf(page, 'b2', '.ed-h'), 5);
    await clickDot(page, 'b2');
    await chooseColor(page, '#f43f5e');
    await chooseColor(page, '#6366f1');
    expect((await blocksOf(page))[1]).toEqual({ id: 'b2', type: 'heading', level: 2, text: 'Big words', color: '#6366f1' });
    await expect(regionOf(page, 'b2', '.ed-h')).toHaveCSS('color', 'rgb(99, 102, 241)');
    await expect(regionOf(page, 'b2', '.colordot')).toHaveCSS('background-color', 'rgb(99, 102, 241)');
    expect(await notificationCount(page)).toBe(0);
    await runQuietPeriod(page);
    expect(await notificationCount(page)).toBe(1);
  });

  test('the callout dot recolours the callout when nothing inside it is selected, and leaves it when text is', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [
      { id: 'b1', type: 'callout', html: 'alpha beta', variant: 'warn' },
      { id: 'b2', type: 'text', html: 'elsewhere' },
    ]);
    const region = regionOf(page, 'b1', '.ed-callout');
    await expect(region).toHaveCSS('border-left-color', 'rgb(247, 129, 102)');
    // Text selected in another block does not hold the callout's colour back.
    await selectLast(page, regionOf(page, 'b2', '.ed-text'), 4);
    await clickDot(page, 'b1');
    expect(await page.evaluate(() => document.getSelection()?.toString())).toBe('here');
    await chooseColor(page, '#10b981');
    expect((await blocksOf(page))[0].color).toBe('#10b981');
    await expect(region).toHaveCSS('border-left-color', 'rgb(16, 185, 129)');
    await expect(regionOf(page, 'b1', '.colordot')).toHaveCSS('background-color', 'rgb(16, 185, 129)');

    await selectLast(page, region, 4);
    await clickDot(page, 'b1');
    expect(await page.evaluate(() => document.getSelection()?.toString())).toBe('beta');
    await chooseColor(page, '#0ea5e9');
    expect((await blocksOf(page))[0].color).toBe('#10b981');
    await expect(region).toHaveCSS('border-left-color', 'rgb(16, 185, 129)');
  });
});
