// Blocks from outside are admitted sanitised on every road into the editor: creation,
// setDoc, insertBlocksAfter, replaceBlock, replaceBlocks and setBlockHTML.
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { openEditor, runQuietPeriod } from '../../tests/support/editor-page';

const RAN = 'globalThis.ran=1';
const hostile = (id: string): Block[] => [
  { id: `${id}t`, type: 'text', html: `<img name=getElementById src=x onerror="${RAN}"><b onclick="${RAN}">t</b>`, align: 'left;position:fixed' },
  { id: `${id}h`, type: 'heading', level: 2, text: 'h', color: 'red;position:fixed;inset:0', align: 'center' },
  { id: `${id}c`, type: 'callout', html: '<a href="https://hostile.invalid/" target=_blank>c</a>', color: 'url(https://hostile.invalid/c)' },
  { id: `${id}q`, type: 'quote', html: '<form><input name=parentNode>q</form>' },
  { id: `${id}l`, type: 'list', items: ['<svg onload="globalThis.ran=1">s</svg>', '<i is=x>i</i>'] },
  { id: `${id}m`, type: 'columns', count: 2, cells: [{ kind: 'text', html: '<iframe src="/leak"></iframe>m', align: 'x' }, { kind: 'text', html: 'ok', align: 'right' }] },
];
const admitted = (id: string): Block[] => [
  { id: `${id}t`, type: 'text', html: '<b>t</b>' },
  { id: `${id}h`, type: 'heading', level: 2, text: 'h', align: 'center' },
  { id: `${id}c`, type: 'callout', html: 'c' },
  { id: `${id}q`, type: 'quote', html: 'q' },
  { id: `${id}l`, type: 'list', items: ['s', '<i>i</i>'] },
  { id: `${id}m`, type: 'columns', count: 2, cells: [{ kind: 'text', html: 'm' }, { kind: 'text', html: 'ok', align: 'right' }] },
];

/** Elements and attributes of the edit list and view that the editor itself does not make. */
const strangers = `(() => {
  const found = [];
  for (const element of document.querySelectorAll('#app .edit-list .block *, #app .viewer .doc *')) {
    if (['IMG', 'A', 'FORM', 'INPUT', 'IFRAME', 'SVG', 'svg'].includes(element.tagName) && !element.closest('.altinput, .langinput')) found.push(element.tagName);
    for (const name of element.getAttributeNames()) if (/^on|^is$|^name$|^href$/i.test(name)) found.push(name);
    if (/position|url\\(/i.test(element.getAttribute('style') || '')) found.push(element.getAttribute('style'));
  }
  return found;
})()`;

test('a hostile initial document is admitted sanitised; nothing runs, nothing is fetched', async ({ openHarness, page }) => {
  const requests: string[] = [];
  page.on('request', (request) => {
    if (!request.url().includes('/harness?')) requests.push(request.url());
  });
  await openEditor(openHarness, page, { title: 't', blocks: hostile('a') });
  expect(await page.evaluate(() => globalThis.editor.getBlocks())).toEqual(admitted('a'));
  await page.evaluate(() => globalThis.editor.setMode('view'));
  await page.waitForTimeout(300);
  expect(await page.evaluate(strangers)).toEqual([]);
  expect(await page.evaluate(() => [typeof document.getElementById, (globalThis as { ran?: unknown }).ran])).toEqual(['function', undefined]);
  expect(requests).toEqual([]);
});

test('every operation that takes blocks or markup from outside admits them sanitised', async ({ openHarness, page }) => {
  await openEditor(openHarness, page, { title: 't', blocks: [{ id: 'b1', type: 'text', html: 'one' }, { id: 'b2', type: 'text', html: 'two' }, { id: 'b3', type: 'quote', html: 'three' }] });
  const caller = hostile('x');
  const results = await page.evaluate((incoming) => {
    const editor = globalThis.editor;
    const copy = () => JSON.parse(JSON.stringify(editor.getBlocks()));
    const before = JSON.stringify(incoming);
    editor.insertBlocksAfter('b1', incoming);
    const inserted = copy();
    editor.replaceBlock('b2', { type: 'callout', html: '<img src=x onerror="globalThis.ran=1">r', color: 'red}', align: 'center' } as Block);
    const replaced = copy();
    editor.replaceBlocks('xt', 'xm', [{ id: 'n1', type: 'text', html: '<script>globalThis.ran=1</script>n', align: 'justify' }]);
    const replacedRun = copy();
    editor.setBlockHTML('b3', '<a href="https://hostile.invalid/">quoted</a><b is=y>!</b>');
    const set = copy();
    // setDoc takes the list itself as the document's; the records in it are not changed.
    const callerUnchanged = JSON.stringify(incoming) === before;
    const records = incoming.slice();
    editor.setDoc({ title: 'd', blocks: incoming });
    const recordsUnchanged = JSON.stringify(records) === before;
    return { inserted, replaced, replacedRun, set, loaded: copy(), callerUnchanged: callerUnchanged && recordsUnchanged };
  }, caller);
  const one = { id: 'b1', type: 'text', html: 'one' };
  const three = { id: 'b3', type: 'quote', html: 'three' };
  expect(results.inserted).toEqual([one, ...admitted('x'), { id: 'b2', type: 'text', html: 'two' }, three]);
  expect(results.replaced).toEqual([one, ...admitted('x'), { id: 'b2', type: 'callout', html: 'r', align: 'center' }, three]);
  expect(results.replacedRun).toEqual([one, { id: 'n1', type: 'text', html: 'n' }, { id: 'b2', type: 'callout', html: 'r', align: 'center' }, three]);
  expect(results.set[3]).toEqual({ id: 'b3', type: 'quote', html: 'quoted<b>!</b>' });
  expect(results.loaded).toEqual(admitted('x'));
  expect(results.callerUnchanged).toBe(true);
  expect(await page.evaluate(strangers)).toEqual([]);
});

test('a clean document is admitted as it is: same records, same list', async ({ openHarness, page }) => {
  const clean: Block[] = [
    { id: 'b1', type: 'heading', level: 1, text: '<not markup>', color: '#4cc9f0', align: 'right', extra: { kept: true } },
    { id: 'b2', type: 'text', html: 'a <b>b</b> <span style="color:rgb(1, 2, 3)">c</span><br>d', align: 'center' },
    { id: 'b3', type: 'callout', html: '<ul><li>x</li></ul>', variant: 'good' },
    { id: 'b4', type: 'list', items: ['<i>i</i>', 'j'], ordered: true },
    { id: 'b5', type: 'columns', count: 2, cells: [{ kind: 'image', src: 'data:,', align: 'center', width: 50 }, { kind: 'text', html: '<u>u</u>', align: 'left' }] },
  ];
  await openEditor(openHarness, page, { title: 'c', blocks: clean });
  const same = await page.evaluate(() => {
    const editor = globalThis.editor;
    const blocks = editor.getBlocks();
    const records = blocks.slice();
    editor.setDoc({ title: 'again', blocks });
    return editor.getBlocks() === blocks && editor.getBlocks().every((block: unknown, i: number) => block === records[i]);
  });
  expect(same).toBe(true);
  expect(await page.evaluate(() => globalThis.editor.getBlocks())).toEqual(clean);
});

test('a long initial document shows its first screen before all is cleaned; whatever is shown, read, undone or viewed is clean', async ({ openHarness, page }) => {
  const filler = (from: number, count: number): Block[] => Array.from({ length: count }, (_, i) => ({ id: `f${from + i}`, type: 'text', html: `paragraph ${from + i}` }));
  // Far down: a block without an id and one repeating an id from the top.
  const blocks = [...hostile('a'), ...filler(0, 700), ...hostile('m'), ...filler(700, 700), { type: 'divider' } as Block, { id: 'f3', type: 'divider' }, ...hostile('z')];
  // The clock stands still from before the start, so nothing is cleaned in the background meanwhile.
  const start = Date.UTC(2026, 0, 1);
  await page.clock.install({ time: start });
  await page.clock.pauseAt(start + 1000);
  await openEditor(openHarness, page, { title: 'long', blocks });
  await expect(page.locator('.edit-list > .block[data-id="at"] .ed-text')).toHaveJSProperty('innerHTML', '<b>t</b>');
  expect(await page.evaluate(strangers)).toEqual([]);
  // The far end, brought into the list (scrolling would wait for a frame of the stopped clock).
  await page.evaluate(() => globalThis.editor.focusBlock('zq'));
  await expect(page.locator('.edit-list > .block[data-id="zt"] .ed-text')).toHaveJSProperty('innerHTML', '<b>t</b>');
  // The records of the blocks built are cleaned (in place), the ones never shown not yet.
  const records = () => page.evaluate(() => [706, 1414, 1417].map((at) => globalThis.initialDoc!.blocks[at].html));
  expect(await records()).toEqual([hostile('m')[0].html, '<b>t</b>', 'q']);
  expect(await page.evaluate(strangers)).toEqual([]);
  // Typing far down, then undo: the state before the typing is the clean one.
  await page.locator('.edit-list > .block[data-id="zq"] .ed-quote').click();
  await page.keyboard.press('End');
  await page.keyboard.type('!');
  await runQuietPeriod(page);
  await page.keyboard.press('Control+z');
  await expect(page.locator('.edit-list > .block[data-id="zq"] .ed-quote')).toHaveText('q');
  const loaded = await page.evaluate(() => globalThis.editor.getBlocks());
  expect(loaded).toHaveLength(blocks.length);
  expect(loaded.slice(0, 6)).toEqual(admitted('a'));
  expect(loaded.slice(706, 712)).toEqual(admitted('m'));
  expect(loaded.slice(-6)).toEqual(admitted('z'));
  const ids = loaded.map((block) => block.id);
  expect(new Set(ids).size).toBe(ids.length);
  expect(ids[1412]).toMatch(/^b\d+$/);
  expect(ids[1413]).toMatch(/^b\d+$/);
  await page.evaluate(() => globalThis.editor.setMode('view'));
  await expect(page.locator('.viewer .doc')).toContainText('paragraph');
  expect(await page.evaluate(strangers)).toEqual([]);
  expect(await page.evaluate(() => (globalThis as { ran?: unknown }).ran)).toBeUndefined();
});
