// Markdown shortcuts: the marker table on its own, then typed with the real keyboard.
import type { Page } from '@playwright/test';
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { matchShortcut, type NewBlock } from '../markdown-shortcuts';
import { blocksOf, focusedId } from '../../tests/support/editor-page';
import { openMediaEditor } from './media-page';

const heading = (level: number): NewBlock => ({ type: 'heading', level, color: '#16a34a', text: '' });
const bulleted: NewBlock = { type: 'list', ordered: false, items: [''] };
const numbered: NewBlock = { type: 'list', ordered: true, items: [''] };
const todo: NewBlock = { type: 'todo', items: [{ text: '', done: false }] };
const quote: NewBlock = { type: 'quote', html: '' };
const code = (lang: string): NewBlock => ({ type: 'code', lang, code: '' });
const divider: NewBlock[] = [{ type: 'divider' }, { type: 'text', html: '' }];

// marker, the blocks it gives, the region class that takes the focus
const matches: [string, NewBlock[], string][] = [
  ['#', [heading(1)], 'ed-h'],
  ['##', [heading(2)], 'ed-h'],
  ['###', [heading(3)], 'ed-h'],
  ['-', [bulleted], 'ed-list'],
  ['*', [bulleted], 'ed-list'],
  ['1.', [numbered], 'ed-list'],
  ['999.', [numbered], 'ed-list'],
  ['42.', [numbered], 'ed-list'],
  ['[]', [todo], 'ed-todo-tx'],
  ['[ ]', [todo], 'ed-todo-tx'],
  ['>', [quote], 'ed-quote'],
  ['```', [code('')], 'ed-code'],
  ['```abc+1', [code('abc+1')], 'ed-code'],
  ['```C#', [code('C#')], 'ed-code'],
  ['---', divider, 'ed-text'],
  ['***', divider, 'ed-text'],
  ['______', divider, 'ed-text'],
];

// Text that must stay text: the Space is typed.
const nearMisses = ['####', '1234.', '1.2', '````', '``` x', '```abcdefghijklmnopqrstu', '--', '-*-', '-'.repeat(25), '[x]', '>>', 'a', '#a'];

test.describe('marker table', () => {
  for (const [marker, blocks] of matches) {
    test(`"${marker}"`, () => {
      const result = matchShortcut(marker);
      if (blocks.length === 0) expect(result).toBeNull();
      else expect(result).toEqual({ blocks, focus: blocks.length - 1 });
    });
  }

  test('near misses, empty text and over-long text match nothing', () => {
    for (const text of [...nearMisses, '', '   ', '-'.repeat(25)]) expect(matchShortcut(text), text).toBeNull();
  });

  test('white space around the marker does not count', () => {
    expect(matchShortcut('  >\u00a0 ')).toEqual({ blocks: [quote], focus: 0 });
    expect(matchShortcut(` ${'-'.repeat(24)} `)).toEqual({ blocks: divider, focus: 1 });
  });
});

// An empty text block between two others, so that the position is visible.
const around = (html: string): Block[] => [
  { id: 'b1', type: 'heading', level: 1, text: 'Top' },
  { id: 'b2', type: 'text', html },
  { id: 'b3', type: 'text', html: 'after' },
];

async function typeInto(page: Page, selector: string, text: string): Promise<void> {
  await page.locator(selector).click();
  await page.keyboard.type(text);
}

const activeClasses = (page: Page): Promise<string[]> =>
  page.evaluate(() => Array.from(document.activeElement?.classList ?? []));

test.describe('typing a marker and Space', () => {
  for (const [marker, expected, focusClass] of matches.filter(([, blocks]) => blocks.length > 0)) {
    test(`"${marker}" then Space`, async ({ page, openHarness }) => {
      await openMediaEditor(openHarness, page, around(''));
      await typeInto(page, '.block[data-id="b2"] .ed-text', marker);
      await page.keyboard.press('Space');

      const blocks = await blocksOf(page);
      const made = expected.map((fields, i) => ({ id: `b${4 + i}`, ...fields }));
      expect(blocks).toEqual([around('')[0], ...made, around('')[2]]);
      expect(await activeClasses(page)).toContain(focusClass);
      expect(await focusedId(page)).toBe(made[made.length - 1].id);
      // The Space was taken: typing goes into the new region.
      await page.keyboard.type('x');
      const focused = (await blocksOf(page))[expected.length];
      expect(JSON.stringify(focused)).toContain('x');
    });
  }

  for (const text of ['1234.', '````', '--', '-*-', '-'.repeat(25)]) {
    test(`"${text}" then Space types a Space`, async ({ page, openHarness }) => {
      await openMediaEditor(openHarness, page, around(''));
      await typeInto(page, '.block[data-id="b2"] .ed-text', text);
      await page.keyboard.press('Space');
      await page.keyboard.type('y');
      const blocks = await blocksOf(page);
      expect(blocks.map((b) => b.id)).toEqual(['b1', 'b2', 'b3']);
      expect(blocks[1].type).toBe('text');
      expect((blocks[1].html ?? '').replace(/&nbsp;/g, ' ')).toBe(`${text} y`);
    });
  }

  test('Shift+Space converts, Ctrl+Space does not', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, around(''));
    await typeInto(page, '.block[data-id="b2"] .ed-text', '##');
    await page.keyboard.press('Control+Space');
    expect((await blocksOf(page))[1]).toMatchObject({ id: 'b2', type: 'text' });
    await page.keyboard.press('Shift+Space');
    expect((await blocksOf(page))[1]).toEqual({ id: 'b4', ...heading(2) });
  });

  test('the whole text counts wherever the caret stands, spaces around it included', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, around('&nbsp;&gt; '));
    await page.locator('.block[data-id="b2"] .ed-text').click();
    await page.keyboard.press('Home');
    await page.keyboard.press('Space');
    expect((await blocksOf(page))[1]).toEqual({ id: 'b4', ...quote });
  });

  test('the new heading shows its placeholder and the view follows', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, around(''));
    await typeInto(page, '.block[data-id="b2"] .ed-text', '#');
    await page.keyboard.press('Space');
    const region = page.locator('.block[data-id="b4"] .ed-h1');
    await expect(region).toBeFocused();
    await expect(region).toHaveAttribute('data-placeholder', 'Heading');
    await expect(region).toHaveAttribute('data-empty', '');
    await page.evaluate(() => globalThis.editor.setMode('view'));
    await expect(page.locator('.doc > *')).toHaveCount(3);
  });

  test('"#" then Space in a columns text cell types a Space', async ({ page, openHarness }) => {
    await openMediaEditor(openHarness, page, [{ id: 'b1', type: 'columns', count: 2, cells: [{ kind: 'text', html: '' }, { kind: 'text', html: '' }] }]);
    await typeInto(page, '.ed-text >> nth=0', '#');
    await page.keyboard.press('Space');
    await page.keyboard.type('z');
    const [columns] = await blocksOf(page);
    expect(columns.type).toBe('columns');
    expect((columns.cells?.[0]?.html ?? '').replace(/&nbsp;/g, ' ')).toBe('# z');
  });
});
