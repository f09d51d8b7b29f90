// The AI writer's reply cleaning and the grammar check's request and reply rules, in Chromium.
import type { Page } from '@playwright/test';
import { expect, test } from '../../tests/support/fixtures';
import type * as Account from '../index';
import type * as Suggestions from '../grammar-suggestions';

declare const account: typeof Account & typeof Suggestions;

let page: Page;
test.beforeEach(async ({ openHarness }) => {
  page = await openHarness('account/test/harness.ts');
});

test('cleanGeneratedBlocks sanitises every rich-text field and keeps the rest as it comes', async () => {
  const hostile = '<b onclick="x()">Hi</b><script>alert(1)</script><iframe src="//x"></iframe><img src=x onerror=alert(2)>';
  const cases: [unknown, unknown][] = [
    [undefined, []],
    [null, []],
    [{ 0: { id: 'a', type: 'text', html: 'x' } }, []],
    ['blocks', []],
    [[], []],
    [
      [
        { id: 'a', type: 'text', html: hostile, extra: { keep: 1 } },
        { type: 'callout', html: hostile, color: '#f59e0b' },
        { type: 'quote', html: '<a href="javascript:x">q</a>' },
        { type: 'heading', level: 2, text: '<b>kept as text</b>' },
        { type: 'text', html: 42 },
        { type: 'list', items: [hostile, 7, null, '<i>ok</i>'] },
        { type: 'columns', count: 2, cells: [{ kind: 'text', html: hostile }, { kind: 'image', src: 'data:image/png;base64,AA', html: '<script>x</script>' }, null] },
        { type: 'widget', html: hostile },
        { type: 'code', code: '<script>alert(1)</script>', lang: 'html' },
      ],
      [
        { id: 'a', type: 'text', html: '<b>Hi</b>', extra: { keep: 1 } },
        { type: 'callout', html: '<b>Hi</b>', color: '#f59e0b' },
        { type: 'quote', html: 'q' },
        { type: 'heading', level: 2, text: '<b>kept as text</b>' },
        { type: 'text', html: 42 },
        { type: 'list', items: ['<b>Hi</b>', 7, null, '<i>ok</i>'] },
        { type: 'columns', count: 2, cells: [{ kind: 'text', html: '<b>Hi</b>' }, { kind: 'image', src: 'data:image/png;base64,AA', html: '<script>x</script>' }, null] },
        { type: 'widget', html: hostile },
        { type: 'code', code: '<script>alert(1)</script>', lang: 'html' },
      ],
    ],
    // Entries that are not records are left out, so the count shown is the count inserted.
    [[5, 'text', null, [{ type: 'text' }], { type: 'divider' }], [{ type: 'divider' }]],
  ];
  const results = await page.evaluate((list) => list.map(([blocks]) => account.cleanGeneratedBlocks(blocks)), cases);
  cases.forEach(([input, expected], i) => expect(results[i], JSON.stringify(input)).toEqual(expected));
});

test('grammar request: which blocks, their plain text, blanks left out', async () => {
  const blocks = [
    { id: 'h', type: 'heading', level: 1, text: 'teh <b>cat</b>' },
    { id: 'h0', type: 'heading', level: 2 },
    { id: 't', type: 'text', html: 'Hello.<br>World &amp; <b>more</b><!-- c -->' },
    { id: 'blank', type: 'text', html: ' &nbsp;<br> ' },
    { id: 'none', type: 'text' },
    { id: 'c', type: 'callout', html: '<i>Note</i>' },
    { id: 'q', type: 'quote', html: 'Qoute' },
    { id: 'l', type: 'list', items: ['teh'] },
    { id: 'd', type: 'todo', items: [{ text: 'teh' }] },
    { id: 'tb', type: 'table', rows: [['teh']] },
    { id: 'col', type: 'columns', cells: [{ kind: 'text', html: 'teh' }] },
    { id: 'code', type: 'code', code: 'teh' },
  ];
  expect(await page.evaluate((list) => account.grammarRequestBlocks(list), blocks)).toEqual([
    { id: 'h', text: 'teh <b>cat</b>' },
    { id: 't', text: 'Hello.World & more' },
    { id: 'c', text: 'Note' },
    { id: 'q', text: 'Qoute' },
  ]);
  expect(JSON.stringify(await page.evaluate(() => account.grammarRequestBlocks([{ id: 'x', type: 'heading', text: 'a' }])))).toBe('[{"id":"x","text":"a"}]');
});

test('grammar reply: the results that count and their usable edits', async () => {
  const edit = { find: 'teh', replace: 'the', category: 'spelling', reason: 'Typo' };
  const cases: [unknown, unknown][] = [
    [{}, []],
    [null, []],
    ['{"results":[]}', []],
    [{ results: { id: 'a', edits: [edit] } }, []],
    [{ results: [null, 5, 'x', { id: 'a' }, { id: 'b', edits: [] }, { id: 'c', edits: 'teh' }] }, []],
    [
      { results: [{ id: 'a', edits: [edit, { find: '' }, null, { find: 3 }, { find: 'x', replace: 4 }, { find: 'del' }] }, { id: 'b', edits: [{ replace: 'y' }] }, { id: 'a', edits: [{ find: 'q', replace: null }] }] },
      [
        { id: 'a', edits: [edit, { find: 'del' }] },
        { id: 'a', edits: [{ find: 'q', replace: null }] },
      ],
    ],
  ];
  const results = await page.evaluate((list) => list.map(([reply]) => account.readSuggestions(reply)), cases);
  cases.forEach(([reply, expected], i) => expect(results[i], JSON.stringify(reply)).toEqual(expected));
});

test('status and toast texts count in words', async () => {
  expect(await page.evaluate(() => [1, 3].map((n) => account.suggestionsStatus(n)))).toEqual([
    '1 suggestion — untick any to skip, then apply.',
    '3 suggestions — untick any to skip, then apply.',
  ]);
  const counts: [number, number, string][] = [
    [0, 0, 'No fixes selected.'],
    [1, 0, 'Applied 1 fix.'],
    [2, 0, 'Applied 2 fixes.'],
    [1, 1, 'Applied 1 fix; 1 could not be placed (the text has changed).'],
    [0, 3, 'Applied 0 fixes; 3 could not be placed (the text has changed).'],
  ];
  const texts = await page.evaluate((list) => list.map(([applied, unplaced]) => account.appliedFixesMessage(applied, unplaced)), counts);
  counts.forEach(([, , expected], i) => expect(texts[i]).toBe(expected));
});
