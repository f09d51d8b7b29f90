// Undo and redo in the real host: the document's history in the editor, and the
// platform's own editing undo in text fields, which the Linux web view binds to no key.
import { test, expect } from '@playwright/test';
import { startHost, sleep, type HostSession } from './support/host-session';
import { storedDocumentScript } from './support/stored-document';

test.describe.configure({ timeout: 120_000 });

let host: HostSession;
test.beforeEach(async () => {
  host = await startHost();
  await host.waitForPage();
});
test.afterEach(async () => host?.close());

const CTRL = '\uE009';
const SHIFT = '\uE008';
function chord(...keys: string[]): unknown[] {
  return [{
    type: 'key',
    id: 'kb',
    actions: [...keys.map((value) => ({ type: 'keyDown', value })), ...[...keys].reverse().map((value) => ({ type: 'keyUp', value }))],
  }];
}
const title = () => host.execute<string>('return document.getElementById("docTitle").value');
type Stored = { title: string; blocks: { html?: string }[] } | null;
const stored = () => host.executeAsync<Stored>(storedDocumentScript);
const editorTitle = async () => (await stored())?.title ?? null;
const textOfB2 = () => host.execute<string>('return document.querySelector(\'.edit-list > .block[data-id="b2"] .ed-text\').textContent');
const storedB2 = async () => (await stored())?.blocks[1]?.html ?? null;

test('Ctrl+Z and Ctrl+Shift+Z undo and redo typing in a block; the undone document is stored', async () => {
  const original = await textOfB2();
  // One key: how typed keys split into steps depends on the quiet period, not on this test.
  await host.typeInto('.edit-list > .block[data-id="b2"] .ed-text', 'X');
  expect(await textOfB2()).toBe(`X${original}`);
  await sleep(300);
  await host.perform(chord(CTRL, 'z'));
  expect(await textOfB2()).toBe(original);
  // Saves reach the document store asynchronously.
  await expect.poll(storedB2).toMatch(/^A plain overview/);
  await host.perform(chord(CTRL, SHIFT, 'z'));
  expect(await textOfB2()).toBe(`X${original}`);
  await host.perform(chord(CTRL, 'z'));
  await host.perform(chord(CTRL, 'y'));
  expect(await textOfB2()).toBe(`X${original}`);
});

test('the title field undoes and redoes its own typing, and never reaches into the blocks', async () => {
  const original = await title();
  const block = await textOfB2();
  await host.typeInto('.edit-list > .block[data-id="b2"] .ed-text', 'Q');
  await sleep(300);
  await host.typeInto('#docTitle', 'AB');
  expect(await title()).toContain('AB');
  await host.perform(chord(CTRL, 'z'));
  expect(await title()).toBe(original);
  await expect.poll(editorTitle).toBe(original);
  await host.perform(chord(CTRL, SHIFT, 'z'));
  expect(await title()).toBe(`${original}AB`);
  await host.perform(chord(CTRL, 'z'));
  // Further presses find only the block's typing on the platform's list: it is left alone.
  await host.perform(chord(CTRL, 'z'));
  await host.perform(chord(CTRL, 'z'));
  expect(await textOfB2()).toBe(`Q${block}`);
  expect(await title()).toBe(original);
});

test('the code language field has its own undo too', async () => {
  await host.click('.edit-list > .block[data-id="b2"] .ed-text');
  await host.perform(chord(CTRL, 'e'));
  const lang = '.edit-list > .block:last-child .langinput';
  const value = () => host.execute<string>(`return document.querySelector('${lang}').value`);
  await host.execute(`document.querySelector('${lang}').scrollIntoView({ block: 'center' })`);
  await host.click(lang);
  await host.typeInto(lang, 'sql');
  expect(await value()).toBe('sql');
  // The platform decides how typing splits into steps; a few presses take it all back.
  for (let i = 0; i < 3 && (await value()) !== ''; i++) await host.perform(chord(CTRL, 'z'));
  expect(await value()).toBe('');
  await host.perform(chord(CTRL, SHIFT, 'z'));
  expect('sql').toMatch(new RegExp(`^${await value()}`));
  expect(await value()).not.toBe('');
  // The code block itself is still there: the keys went to the field, not the document.
  expect(await host.execute('return document.querySelectorAll(".edit-list > .block .ed-code").length')).toBe(1);
});
