// Placing suggested edits back into text and rich text, in Chromium's own HTML parser.
import fc from 'fast-check';
import type { Page } from '@playwright/test';
import { expect, test } from '../../tests/support/fixtures';
import type * as Account from '../index';

declare const account: typeof Account & {
  placeEditsInText: typeof import('../grammar-edits').placeEditsInText;
  placeEditsInRichText: typeof import('../grammar-edits').placeEditsInRichText;
};

type Edit = Record<string, unknown> | null | undefined | number | string;

let page: Page;
test.beforeEach(async ({ openHarness }) => {
  page = await openHarness('account/test/harness.ts');
});

test('locateEdits: first claim, next occurrence, overlaps, bad edits', async () => {
  const cases: [string, Edit[], { offset: number; length: number; replacement: string }[]][] = [
    ['the the cat', [{ find: 'the', replace: 'The' }], [{ offset: 0, length: 3, replacement: 'The' }]],
    ['the the cat', [{ find: 'the', replace: 'The' }, { find: 'the', replace: 'The' }], [
      { offset: 4, length: 3, replacement: 'The' },
      { offset: 0, length: 3, replacement: 'The' },
    ]],
    // The second overlaps the first's range everywhere it occurs.
    ['quick brown fox', [{ find: 'quick brown', replace: 'a' }, { find: 'brown fox', replace: 'b' }], [{ offset: 0, length: 11, replacement: 'a' }]],
    ['quick brown fox', [{ find: 'brown fox', replace: 'b' }, { find: 'quick brown', replace: 'a' }], [{ offset: 6, length: 9, replacement: 'b' }]],
    // Overlapping occurrences of `find` itself are found: the search goes on from p + 1.
    ['aaa', [{ find: 'aa', replace: 'x' }, { find: 'aa', replace: 'y' }], [{ offset: 0, length: 2, replacement: 'x' }]],
    ['aaaa', [{ find: 'aa', replace: 'x' }, { find: 'aa', replace: 'y' }, { find: 'a', replace: 'z' }], [
      { offset: 2, length: 2, replacement: 'y' },
      { offset: 0, length: 2, replacement: 'x' },
    ]],
    ['xaaay', [{ find: 'aaa' }, { find: 'xa' }, { find: 'ay' }], [{ offset: 1, length: 3, replacement: '' }]],
    // Ranges may touch.
    ['abab', [{ find: 'ab', replace: '1' }, { find: 'ab', replace: '2' }], [
      { offset: 2, length: 2, replacement: '2' },
      { offset: 0, length: 2, replacement: '1' },
    ]],
    // A later edit with another find may still take text before an earlier one.
    ['one two', [{ find: 'two', replace: '2' }, { find: 'one', replace: '1' }], [
      { offset: 4, length: 3, replacement: '2' },
      { offset: 0, length: 3, replacement: '1' },
    ]],
    ['Case case', [{ find: 'case', replace: 'x' }], [{ offset: 5, length: 4, replacement: 'x' }]],
    ['gone', [{ find: 'missing', replace: 'x' }], []],
    ['abc', [{ find: 'b' }, { find: 'c', replace: null }], [
      { offset: 2, length: 1, replacement: '' },
      { offset: 1, length: 1, replacement: '' },
    ]],
    ['abc', [null, undefined, 5, 'b', {}, { find: '' }, { find: 5, replace: 'x' }, { find: ['b'] }, { replace: 'x' }, { find: 'b', replace: 7 }, { find: 'c', replace: 'C' }], [
      { offset: 2, length: 1, replacement: 'C' },
    ]],
    // Offsets count UTF-16 code units, like the strings.
    ['a😀 teh', [{ find: 'teh', replace: 'the' }], [{ offset: 4, length: 3, replacement: 'the' }]],
    ['', [{ find: 'x' }], []],
  ];
  const results = await page.evaluate((list) => list.map(([text, edits]) => account.locateEdits(text, edits as never)), cases);
  cases.forEach(([text, edits, expected], i) => expect(results[i], `${text} ${JSON.stringify(edits)}`).toEqual(expected));
  expect(await page.evaluate(() => [account.locateEdits('abc', null as never), account.locateEdits(null as never, [{ find: 'a' }])])).toEqual([[], []]);
});

test('applyEditsToText: plain text stays plain', async () => {
  const cases: [string, Edit[], string][] = [
    ['teh cat', [{ find: 'teh', replace: 'the', category: 'spelling' }], 'the cat'],
    ['the the cat', [{ find: 'the', replace: 'The' }], 'The the cat'],
    ['the the cat', [{ find: 'the', replace: 'The' }, { find: 'the', replace: 'The' }], 'The The cat'],
    ['quick brown fox', [{ find: 'quick brown', replace: 'slow red' }, { find: 'brown fox', replace: 'x' }], 'slow red fox'],
    ['a is b', [{ find: 'is', replace: 'x < y' }], 'a x < y b'],
    ['very very good', [{ find: 'very ' }], 'very good'],
    ['keep', [{ find: '', replace: 'x' }], 'keep'],
    ['abc', [{ find: 'a', replace: 'ccc' }, { find: 'c', replace: 'd' }], 'cccbd'],
  ];
  const results = await page.evaluate((list) => list.map(([text, edits]) => account.applyEditsToText(text, edits as never)), cases);
  cases.forEach(([text, edits, expected], i) => expect(results[i], `${text} ${JSON.stringify(edits)}`).toBe(expected));
  expect(await page.evaluate(() => account.placeEditsInText('the the', [{ find: 'the' }, { find: 'the' }, { find: 'the' }, { find: 'x' }]))).toEqual({
    text: ' ',
    placed: 2,
  });
});

test('applyEditsToRichText: markup kept, replacement in the first text node, text escaped', async () => {
  const cases: [string, Edit[], string][] = [
    ['The <b>quick</b> brwn fox', [{ find: 'brwn', replace: 'brown' }], 'The <b>quick</b> brown fox'],
    // A fix inside bold text.
    ['A <b>teh</b> cat', [{ find: 'teh', replace: 'the' }], 'A <b>the</b> cat'],
    ['<b>x <i>recieve</i> y</b>', [{ find: 'recieve', replace: 'receive' }], '<b>x <i>receive</i> y</b>'],
    // A fix spanning a bold boundary: the element stays, emptied when all its text is covered.
    ['Its <b>a</b> test', [{ find: 'Its a', replace: "It's a" }], "It's a<b></b> test"],
    ['<b>quick br</b>own fox', [{ find: 'brown', replace: 'BROWN' }], '<b>quick BROWN</b> fox'],
    ['ab<i>cd</i>ef', [{ find: 'bcde', replace: 'Z' }], 'aZ<i></i>f'],
    ['a<i>b</i><b>c</b>d', [{ find: 'abcd', replace: 'X' }], 'X<i></i><b></b>'],
    ['one <span style="color:#f43f5e">tow</span> three', [{ find: 'tow', replace: 'two' }], 'one <span style="color:#f43f5e">two</span> three'],
    // A line break contributes nothing, a comment neither.
    ['Hello.<br>World', [{ find: 'Hello.World', replace: 'Hi' }], 'Hi<br>'],
    ['Hello.<br>Wrld', [{ find: 'Wrld', replace: 'World' }], 'Hello.<br>World'],
    ['a<!-- n -->b', [{ find: 'ab', replace: 'c' }], 'c<!-- n -->'],
    // Overlapping edits and repeated find text.
    ['<b>the</b> the cat', [{ find: 'the', replace: 'The' }, { find: 'the', replace: 'The' }], '<b>The</b> The cat'],
    ['quick <b>brown</b> fox', [{ find: 'quick brown', replace: 'slow red' }, { find: 'brown fox', replace: 'x' }], 'slow red<b></b> fox'],
    ['<i>ab</i>ab<b>ab</b>', [{ find: 'ab', replace: '1' }, { find: 'ab', replace: '2' }, { find: 'ab', replace: '3' }, { find: 'ab', replace: '4' }], '<i>1</i>2<b>3</b>'],
    // Entities: matched as the characters they stand for, written back escaped.
    ['Tom &amp; Jerry', [{ find: 'Tom & Jerry', replace: 'T&J' }], 'T&amp;J'],
    ['a&nbsp;b', [{ find: 'a\u00a0b', replace: 'a b' }], 'a b'],
    ['is', [{ find: 'is', replace: 'x < y' }], 'x &lt; y'],
    ['x', [{ find: 'x', replace: '<img src=z onerror=alert(1)>' }], '&lt;img src=z onerror=alert(1)&gt;'],
    ['<b>bold</b>', [{ find: 'bold' }], '<b></b>'],
    ['keep <b>it</b>', [{ find: '' }, { find: 'gone', replace: 'x' }], 'keep <b>it</b>'],
    ['', [{ find: 'a', replace: 'b' }], ''],
  ];
  const results = await page.evaluate((list) => list.map(([html, edits]) => account.applyEditsToRichText(html, edits as never)), cases);
  cases.forEach(([html, edits, expected], i) => expect(results[i], `${html} ${JSON.stringify(edits)}`).toBe(expected));
  expect(
    await page.evaluate(() => [
      account.placeEditsInRichText('Its <b>a</b> test', [{ find: 'Its a', replace: 'x' }, { find: 'a' }, { find: 'test' }]),
      account.placeEditsInRichText(null as never, [{ find: 'a' }]),
    ]),
  ).toEqual([
    { html: 'x<b></b> ', placed: 2 },
    { html: '', placed: 0 },
  ]);
});

test('applyEditsToRichText parses inertly: nothing runs or loads', async () => {
  const requests: string[] = [];
  page.on('request', (request) => requests.push(request.url()));
  const html = await page.evaluate(() => {
    (globalThis as { hit?: boolean }).hit = false;
    return account.applyEditsToRichText('<img src="/x.png" onerror="globalThis.hit=true">tset<script>globalThis.hit=true</script>', [{ find: 'tset', replace: 'test' }]);
  });
  await page.waitForTimeout(200);
  expect(html).toBe('<img src="/x.png" onerror="globalThis.hit=true">test<script>globalThis.hit=true</script>');
  expect(await page.evaluate(() => (globalThis as { hit?: boolean }).hit)).toBe(false);
  expect(requests.filter((url) => url.endsWith('/x.png'))).toEqual([]);
});

test('flattenTextNodes: every character with its text node and index', async () => {
  const flat = await page.evaluate(() => {
    const root = document.createElement('div');
    root.innerHTML = 'a<b>bc</b><br><!--x--><i><u>d</u></i>&amp;';
    const { flat, positions } = account.flattenTextNodes(root);
    return { flat, positions: positions.map(({ node, local }) => [node.data, local]) };
  });
  expect(flat).toEqual({
    flat: 'abcd&',
    positions: [['a', 0], ['bc', 0], ['bc', 1], ['d', 0], ['&', 0]],
  });
});

// The rule word for word: every accepted range tested at every occurrence.
function referenceLocate(text: string, edits: { find: string; replace?: string }[]) {
  const accepted: [number, number][] = [];
  const located: { offset: number; length: number; replacement: string }[] = [];
  for (const edit of edits) {
    if (!edit.find) continue;
    for (let p = text.indexOf(edit.find); p >= 0; p = text.indexOf(edit.find, p + 1)) {
      const end = p + edit.find.length;
      if (accepted.some(([start, stop]) => p < stop && end > start)) continue;
      accepted.push([p, end]);
      located.push({ offset: p, length: edit.find.length, replacement: edit.replace ?? '' });
      break;
    }
  }
  return located.sort((a, b) => b.offset - a.offset);
}

test('locateEdits agrees with the rule taken literally on random text', async () => {
  const unit = fc.constantFrom('a', 'b', ' ');
  const word = fc.string({ unit, maxLength: 4 });
  const arbitrary = fc.tuple(fc.string({ unit, maxLength: 30 }), fc.array(fc.record({ find: word, replace: word }), { maxLength: 12 }));
  const runs = fc.sample(arbitrary, { numRuns: 400, seed: 19 });
  const results = await page.evaluate((list) => list.map(([text, edits]) => account.locateEdits(text, edits)), runs);
  runs.forEach(([text, edits], i) => expect(results[i], `${JSON.stringify(text)} ${JSON.stringify(edits)}`).toEqual(referenceLocate(text, edits)));
});
