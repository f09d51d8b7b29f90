// The file group in the real host: downloads, the native save dialog behind Save As (answered
// by the test build's automation hook, which sets the dialog's folder and name and accepts it),
// the Open picker and the print dialog.
import { test, expect } from '@playwright/test';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { blocksToMarkdown, type Document } from '../../core';
import { sleep, startHost, type HostSession } from './support/host-session';
import { storedDocumentScript } from './support/stored-document';

test.describe.configure({ mode: 'serial', timeout: 120_000 });

let root: string;
let host: HostSession;
const answerFile = () => join(root, 'save-answer.txt');
const downloads = () => join(host.root, 'home/Downloads');

async function waitFor<T>(read: () => T | null | undefined | Promise<T | null>, what: string, ms = 15_000): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (value !== null && value !== undefined) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}
// A download's file is created before its text is written: an empty one is not there yet.
const fileText = (path: string) => () => (existsSync(path) ? readFileSync(path, 'utf8') || null : null);
// Saves are asynchronous: what the document store holds once it has caught up with the title field.
const stored = (): Promise<Document> =>
  waitFor(async () => {
    const doc = await host.executeAsync<Document | null>(storedDocumentScript);
    return doc && doc.title === (await host.execute<string>('return document.getElementById("docTitle").value')) ? doc : null;
  }, 'the stored document', 10_000);

async function setTitle(title: string): Promise<void> {
  await host.execute(
    `const field = document.getElementById('docTitle'); field.value = arguments[0];
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
    title,
  );
}

test.beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'slatewise-files-'));
  host = await startHost({ env: { SLATEWISE_AUTOMATION_SAVE_ANSWER: answerFile() } });
  await host.waitForPage();
});
test.afterAll(async () => {
  await host?.close();
  rmSync(root, { recursive: true, force: true });
});

test('Save .md lands in Downloads under the title, a second save gets a new name, and the page says so', async () => {
  await setTitle('Field notes');
  await host.click('#btnSave');
  const first = await waitFor(fileText(join(downloads(), 'Field notes.md')), 'the first download');
  const expected = blocksToMarkdown((await stored()).blocks);
  expect(first).toBe(expected);
  await expect.poll(() => host.execute<string>('return document.getElementById("toast").textContent')).toBe('Saved "Field notes.md" in Downloads.');

  await host.click('#btnSave');
  expect(await waitFor(fileText(join(downloads(), 'Field notes (1).md')), 'the second download')).toBe(expected);
  await expect.poll(() => host.execute<string>('return document.getElementById("toast").textContent')).toBe('Saved "Field notes (1).md" in Downloads.');
  expect(await host.execute('return document.getElementById("toast").hidden')).toBe(false);
  expect(readFileSync(join(downloads(), 'Field notes.md'), 'utf8')).toBe(expected);
});

test('Save As writes the format of the name chosen in the save dialog, at the chosen path', async () => {
  await setTitle('Trip plan');
  const doc = await stored();
  const cases = [
    { name: 'trip.json', check: (text: string) => expect(JSON.parse(text)).toEqual({ app: 'quillory', version: 1, ...doc }) },
    { name: 'trip.HTML', check: (text: string) => expect(text).toMatch(/^<!DOCTYPE html><html><head><meta charset="UTF-8"><title>Trip plan<\/title>/) },
    { name: 'trip', check: (text: string) => expect(text).toBe(blocksToMarkdown(doc.blocks)) },
  ];
  for (const c of cases) {
    const path = join(root, 'out', c.name);
    mkdirSync(join(root, 'out'), { recursive: true });
    writeFileSync(answerFile(), path);
    await host.click('#btnSaveAs');
    c.check(await waitFor(fileText(path), c.name));
  }
  // Saving over an existing file replaces it whole and leaves no temporary file behind.
  writeFileSync(join(root, 'out', 'trip'), 'the old content, longer than the new one '.repeat(500));
  writeFileSync(answerFile(), join(root, 'out', 'trip'));
  await host.click('#btnSaveAs');
  await expect.poll(() => readFileSync(join(root, 'out', 'trip'), 'utf8')).toBe(blocksToMarkdown(doc.blocks));
  expect(readdirSync(join(root, 'out')).sort()).toEqual(['trip', 'trip.HTML', 'trip.json']);
});

test('a cancelled save dialog ends silently; a failed write says why in one line and offers the download', async () => {
  await setTitle('Report');
  writeFileSync(answerFile(), 'cancel');
  await host.click('#btnSaveAs');
  await sleep(500);
  await expect(host.alertText()).rejects.toThrow(/no such alert/);

  writeFileSync(answerFile(), join(root, 'no such folder', 'Report.md'));
  await host.click('#btnSaveAs');
  expect(await waitFor(() => host.alertText().catch(() => null), 'the alert')).toBe('Could not save "Report.md": No such file or directory');
  await host.acceptAlert();
  expect(await waitFor(() => host.alertText().catch(() => null), 'the prompt')).toBe('Save as which format? md / json / html');
  await host.acceptAlert('json');
  const text = await waitFor(fileText(join(downloads(), 'Report.json')), 'the fallback download');
  expect(JSON.parse(text).title).toBe('Report');
  expect(existsSync(join(root, 'no such folder'))).toBe(false);
});

test('Open through the file picker loads the document, and New asks before replacing it', async () => {
  const path = join(root, 'Meeting.MD');
  writeFileSync(path, '# Agenda\n\n- one\n- two\n');
  await host.typeInto('#openPicker', path);
  await expect.poll(() => host.execute<string>('return document.getElementById("docTitle").value')).toBe('Meeting');
  expect((await stored()).blocks.map((b) => b.type)).toEqual(['heading', 'list']);

  await host.click('#btnNew');
  expect(await host.alertText()).toBe('Start a new document? (Tip: Save first to keep the current one as a .md file.)');
  await host.acceptAlert();
  await expect.poll(async () => (await stored()).title).toBe('Untitled document');
  expect((await stored()).blocks).toEqual([
    { id: 'b1', type: 'heading', level: 1, color: '#4cc9f0', text: 'Untitled' },
    { id: 'b2', type: 'text', html: '' },
  ]);
});
