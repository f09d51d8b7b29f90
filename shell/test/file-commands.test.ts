// The file group on the built page: New, Open, Save .md, Save As… and PDF.
import type { Dialog, Download, Page } from '@playwright/test';
import { closeSync, ftruncateSync, mkdtempSync, openSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { blocksToMarkdown, parseMarkdown, type Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { storedDocumentSettled } from '../../tests/support/stored-document';
import { fileNameBase, formatKeyOfAnswer, formatKeyOfName, openedBaseName } from '../file-commands/file-names';

// Saves are asynchronous: read what the store holds once it has caught up with the title.
const stored = (page: Page): Promise<Document | null> => storedDocumentSettled(page);
const tags = (page: Page) => page.locator('.edit-list > .block > .tag');

async function setTitle(page: Page, title: string): Promise<void> {
  await page.locator('#docTitle').fill(title);
}

/** Runs `action` and answers the one dialog it opens; returns the dialog's type, text and preset. */
async function answerDialog(page: Page, action: () => Promise<unknown>, answer: string | false) {
  const seen = page.waitForEvent('dialog');
  const done = action();
  const dialog: Dialog = await seen;
  const record = { type: dialog.type(), message: dialog.message(), preset: dialog.defaultValue() };
  if (answer === false) await dialog.dismiss();
  else await dialog.accept(answer);
  await done;
  return record;
}

async function downloadOf(download: Download): Promise<{ name: string; text: string }> {
  return { name: download.suggestedFilename(), text: readFileSync((await download.path())!, 'utf8') };
}

/** Records the media type of every blob the page hands to a download. */
async function recordBlobTypes(page: Page): Promise<void> {
  await page.evaluate(() => {
    const types: string[] = [];
    (globalThis as { blobTypes?: string[] }).blobTypes = types;
    const create = URL.createObjectURL.bind(URL);
    URL.createObjectURL = (object: Blob | MediaSource) => {
      if (object instanceof Blob) types.push(object.type);
      return create(object);
    };
  });
}
const blobTypes = (page: Page) => page.evaluate(() => (globalThis as { blobTypes?: string[] }).blobTypes);

interface OpenedFile {
  name: string;
  bytes: Buffer;
}
async function openFile(page: Page, file: OpenedFile): Promise<void> {
  await page.locator('#openPicker').setInputFiles({ name: file.name, mimeType: 'application/octet-stream', buffer: file.bytes });
}

const utf8 = (text: string) => Buffer.from(text, 'utf8');
const utf16le = (text: string) => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
const utf16be = (text: string) => utf16le(text).swap16();

test('file names: the title with refused characters replaced, and "document" when nothing is left', () => {
  const cases: [string, string][] = [
    ['Two words', 'Two words'],
    ['', 'document'],
    ['a/b\\c:d*e?f"g<h>i|j', 'a-b-c-d-e-f-g-h-i-j'],
    ['nul\u0000 and tab\t', 'nul- and tab-'],
    ['.hidden', 'hidden'],
    ['...', 'document'],
    ['  spaced out. ', 'spaced out'],
    ['CON', 'CON-'],
    ['con.txt', 'con.txt'],
    ['x'.repeat(300), 'x'.repeat(200)],
    // Cut at a character boundary: 67 three-byte characters fill 201 bytes, so 66 fit.
    ['\u20ac'.repeat(100), '\u20ac'.repeat(66)],
    ['\u{1F600}'.repeat(60), '\u{1F600}'.repeat(50)],
  ];
  for (const [title, base] of cases) expect({ title, base: fileNameBase(title) }).toEqual({ title, base });
  for (const [name, key] of [['a.HTML', 'html'], ['a.txt', 'md'], ['json', 'json'], ['a.', 'md'], ['a.b.json', 'json'], ['noext', 'md']])
    expect({ name, key: formatKeyOfName(name) }).toEqual({ name, key });
  for (const [answer, key] of [[' JSON ', 'json'], ['pdf', 'md'], ['Html', 'html'], ['a.json', 'md']])
    expect({ answer, key: formatKeyOfAnswer(answer) }).toEqual({ answer, key });
  for (const [name, base] of [['Notes.MD', 'Notes'], ['a.markdown', 'a'], ['data.JSON', 'data'], ['notes.txt', 'notes.txt'], ['.md', ''], ['a.md.md', 'a.md']])
    expect({ name, base: openedBaseName(name) }).toEqual({ name, base });
});

test.describe('Save .md', () => {
  const cases = [
    { title: 'Field notes', file: 'Field notes.md' },
    { title: '', file: 'document.md' },
    { title: '../etc/passwd', file: '-etc-passwd.md' },
  ];
  for (const c of cases) {
    test(`a title "${c.title}" downloads ${c.file} as Markdown`, async ({ appPage: page }) => {
      await setTitle(page, c.title);
      await recordBlobTypes(page);
      const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#btnSave').click()]);
      const doc = (await stored(page))!;
      expect(await downloadOf(download)).toEqual({ name: c.file, text: blocksToMarkdown(doc.blocks) });
      expect(await blobTypes(page)).toEqual(['text/markdown']);
    });
  }
});

// The platform's save picker, standing in for the native one: it returns a real file of the
// origin-private file system under the name the test chose, or throws as a picker does.
async function installSavePicker(page: Page): Promise<void> {
  await page.evaluate(() => {
    const g = globalThis as Record<string, unknown>;
    g.pickerCalls = [];
    g.showSaveFilePicker = async (options: unknown) => {
      (g.pickerCalls as unknown[]).push(options);
      const answer = g.nextPick as string | { error: string };
      if (typeof answer === 'object') throw new DOMException('picker says no', answer.error);
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle(answer, { create: true });
      if (g.failWrites) {
        return { name: handle.name, createWritable: () => Promise.reject(new DOMException('The disk is full.\nsecond line', 'QuotaExceededError')) };
      }
      return handle;
    };
  });
}

async function pickNext(page: Page, answer: string | { error: string }, failWrites = false): Promise<void> {
  await page.evaluate(([a, f]) => Object.assign(globalThis, { nextPick: a, failWrites: f }), [answer, failWrites] as const);
}

async function savedFile(page: Page, name: string): Promise<string | null> {
  return page.evaluate(async (n) => {
    const root = await navigator.storage.getDirectory();
    try {
      return await (await (await root.getFileHandle(n)).getFile()).text();
    } catch {
      return null;
    }
  }, name);
}

test.describe('Save As with a save picker', () => {
  test('the chosen name picks the format; the picker offers the three types with the title as name', async ({ appPage: page }) => {
    await setTitle(page, 'Trip plan');
    await installSavePicker(page);
    const doc = (await stored(page))!;
    const cases = [
      { name: 'Trip plan.HTML', starts: '<!DOCTYPE html><html><head><meta charset="UTF-8"><title>Trip plan</title>' },
      { name: 'trip.txt', equals: blocksToMarkdown(doc.blocks) },
      { name: 'no-dot', equals: blocksToMarkdown(doc.blocks) },
      { name: 'trip.json', equals: JSON.stringify({ app: 'quillory', version: 1, title: 'Trip plan', blocks: doc.blocks }, null, 2) },
    ];
    for (const c of cases) {
      await pickNext(page, c.name);
      await page.locator('#btnSaveAs').click();
      await expect.poll(() => savedFile(page, c.name)).not.toBeNull();
      const text = (await savedFile(page, c.name))!;
      if (c.equals !== undefined) expect({ name: c.name, text }).toEqual({ name: c.name, text: c.equals });
      else expect(text.startsWith(c.starts!), `${c.name}: ${text.slice(0, 120)}`).toBe(true);
    }
    const calls = await page.evaluate(() => (globalThis as { pickerCalls?: unknown[] }).pickerCalls);
    expect(calls).toHaveLength(4);
    expect(calls![0]).toEqual({
      suggestedName: 'Trip plan.md',
      types: [
        { description: 'Markdown document', accept: { 'text/markdown': ['.md'] } },
        { description: 'Slatewise project (full fidelity)', accept: { 'application/json': ['.json'] } },
        { description: 'Standalone web page', accept: { 'text/html': ['.html'] } },
      ],
    });
  });

  test('a cancelled picker ends silently; a failing picker falls back to the prompt', async ({ appPage: page }) => {
    await installSavePicker(page);
    const dialogs: string[] = [];
    page.on('dialog', (d) => {
      dialogs.push(d.message());
      void d.dismiss();
    });
    await pickNext(page, { error: 'AbortError' });
    await page.locator('#btnSaveAs').click();
    await page.waitForTimeout(200);
    expect(dialogs).toEqual([]);
    await pickNext(page, { error: 'SecurityError' });
    await page.locator('#btnSaveAs').click();
    await expect.poll(() => dialogs).toEqual(['Save as which format? md / json / html']);
  });

  test('a write that fails says so in one line, then offers the download', async ({ appPage: page }) => {
    await setTitle(page, 'Report');
    await installSavePicker(page);
    await pickNext(page, 'Report.json', true);
    const seen: { type: string; message: string }[] = [];
    page.on('dialog', (d) => {
      seen.push({ type: d.type(), message: d.message() });
      void (d.type() === 'prompt' ? d.accept('json') : d.accept());
    });
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#btnSaveAs').click()]);
    expect(seen).toEqual([
      { type: 'alert', message: 'Could not save "Report.json": The disk is full.' },
      { type: 'prompt', message: 'Save as which format? md / json / html' },
    ]);
    expect(download.suggestedFilename()).toBe('Report.json');
  });
});

test.describe('Save As without a save picker', () => {
  test.beforeEach(async ({ appPage: page }) => {
    await page.evaluate(() => delete (globalThis as { showSaveFilePicker?: unknown }).showSaveFilePicker);
    await setTitle(page, 'Lab log');
  });

  const downloads = [
    { answer: ' JSON ', file: 'Lab log.json', type: 'application/json' },
    { answer: 'pdf', file: 'Lab log.md', type: 'text/markdown' },
    { answer: 'html', file: 'Lab log.html', type: 'text/html' },
  ];
  for (const c of downloads) {
    test(`the answer "${c.answer}" downloads ${c.file}`, async ({ appPage: page }) => {
      await recordBlobTypes(page);
      const download = page.waitForEvent('download');
      const dialog = await answerDialog(page, () => page.locator('#btnSaveAs').click(), c.answer);
      expect(dialog).toEqual({ type: 'prompt', message: 'Save as which format? md / json / html', preset: 'md' });
      const { name, text } = await downloadOf(await download);
      expect(name).toBe(c.file);
      expect(await blobTypes(page)).toEqual([c.type]);
      if (c.type === 'application/json') expect(JSON.parse(text)).toEqual({ app: 'quillory', version: 1, ...(await stored(page)) });
    });
  }

  for (const answer of ['', '   ', false] as const) {
    test(`the answer ${JSON.stringify(answer)} downloads nothing`, async ({ appPage: page }) => {
      let downloaded = false;
      page.on('download', () => (downloaded = true));
      await answerDialog(page, () => page.locator('#btnSaveAs').click(), answer);
      await page.waitForTimeout(300);
      expect(downloaded).toBe(false);
    });
  }
});

test('front matter of an opened file survives a restart and is saved back, its title line following the title', async ({ appPage: page }) => {
  const matter = '---\ntitle: Trip\ntags: [a, b]\n---';
  await openFile(page, { name: 'trip.md', bytes: utf8(`${matter}\n\n# Day one\n\n- a\n  - b\n`) });
  await expect(page.locator('#docTitle')).toHaveValue('Trip');
  expect((await stored(page))!.frontMatter).toBe(matter);
  await page.reload();
  await expect(page.locator('#docTitle')).toHaveValue('Trip');
  await setTitle(page, 'Trip: 2025');
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#btnSave').click()]);
  expect((await downloadOf(download)).text).toBe('---\ntitle: "Trip: 2025"\ntags: [a, b]\n---\n\n# Day one\n\n- a\n  - b\n');
});

test.describe('Open', () => {
  const block = (id: string) => ({ id, type: 'divider' });
  const loads: { name: string; file: OpenedFile; title: string; tags: string[]; check?: (doc: Document) => void }[] = [
    { name: 'a .MD file takes its name less the extension', file: { name: 'Notes.MD', bytes: utf8('# Hello\n\nWorld') }, title: 'Notes', tags: ['H1', 'TEXT'] },
    { name: 'front matter names the document', file: { name: 'a.md', bytes: utf8('---\ntitle: "From matter"\n---\n\nBody') }, title: 'From matter', tags: ['TEXT'] },
    { name: 'a .txt file keeps its whole name', file: { name: 'notes.txt', bytes: utf8('- one\n- two') }, title: 'notes.txt', tags: ['LIST'] },
    { name: 'data.json with no blocks and no title', file: { name: 'data.json', bytes: utf8('{"blocks":[]}') }, title: 'data', tags: [] },
    {
      name: 'a project file keeps its title and blocks as they are',
      file: { name: 'p.json', bytes: utf8(JSON.stringify({ app: 'quillory', version: 1, title: 'Kept', blocks: [{ ...block('b7'), extra: { x: 1 } }] })) },
      title: 'Kept',
      tags: ['DIVIDER'],
      check: (doc) => expect(doc.blocks).toEqual([{ id: 'b7', type: 'divider', extra: { x: 1 } }]),
    },
    { name: 'a .md file beginning with "{" that is a project file', file: { name: 'x.md', bytes: utf8(' \n{"title":"","blocks":[{"id":"b1","type":"divider"}]}') }, title: 'x', tags: ['DIVIDER'] },
    { name: 'UTF-16 little-endian with its mark', file: { name: 'w.md', bytes: utf16le('# Gr\u00fc\u00dfe \u{1F600}') }, title: 'w', tags: ['H1'], check: (doc) => expect(doc.blocks[0].text).toBe('Gr\u00fc\u00dfe \u{1F600}') },
    { name: 'UTF-16 big-endian with its mark', file: { name: 'w.md', bytes: utf16be('# \u00e9t\u00e9') }, title: 'w', tags: ['H1'], check: (doc) => expect(doc.blocks[0].text).toBe('\u00e9t\u00e9') },
    { name: 'UTF-8 with its mark', file: { name: 'm.md', bytes: Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), utf8('# Marked')]) }, title: 'm', tags: ['H1'], check: (doc) => expect(doc.blocks[0].text).toBe('Marked') },
    {
      name: 'invalid UTF-8 becomes U+FFFD',
      file: { name: 'bad.md', bytes: Buffer.from([0x23, 0x20, 0x41, 0xff, 0xc3, 0x42]) },
      title: 'bad',
      tags: ['H1'],
      check: (doc) => expect(doc.blocks[0].text).toBe('A\ufffd\ufffdB'),
    },
  ];
  for (const c of loads) {
    test(`loads ${c.name}, stores it, and a restart shows it`, async ({ appPage: page }) => {
      await openFile(page, c.file);
      await expect(page.locator('#docTitle')).toHaveValue(c.title);
      await expect(tags(page)).toHaveText(c.tags);
      const doc = (await stored(page))!;
      expect(doc.title).toBe(c.title);
      c.check?.(doc);
      await page.reload();
      // A stored document without blocks is not acceptable at start-up: the sample shows instead.
      await expect(page.locator('#docTitle')).toHaveValue(c.tags.length ? c.title : 'Gravity Data Principles - Technician Summary');
      if (c.tags.length) await expect(tags(page)).toHaveText(c.tags);
    });
  }

  const failures: { name: string; file: OpenedFile }[] = [
    { name: 'an empty Markdown file', file: { name: 'empty.md', bytes: Buffer.alloc(0) } },
    { name: 'blank lines only', file: { name: 'blank.md', bytes: utf8('\n  \r\n\t\n') } },
    { name: 'a .md beginning with "{" that is not a project file', file: { name: 'brace.md', bytes: utf8('{ not json') } },
    { name: 'JSON whose blocks is not an array', file: { name: 'x.json', bytes: utf8('{"blocks":"no"}') } },
    { name: 'a JSON array', file: { name: 'x.json', bytes: utf8('[{"id":"b1","type":"divider"}]') } },
    { name: 'a binary file', file: { name: 'photo.md', bytes: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52]) } },
  ];
  for (const c of failures) {
    test(`refuses ${c.name} with the one alert and changes nothing`, async ({ appPage: page }) => {
      await setTitle(page, 'Mine');
      const before = await stored(page);
      const dialog = await answerDialog(page, () => openFile(page, c.file), '');
      expect(dialog).toEqual({ type: 'alert', message: 'Could not read this file as Markdown or a Slatewise .json project.', preset: '' });
      await expect(page.locator('#docTitle')).toHaveValue('Mine');
      await expect(tags(page)).toHaveText(['H1', 'TEXT', 'CALLOUT', 'TABLE', 'CALLOUT']);
      expect(await stored(page)).toEqual(before);
    });
  }

  test('a file over 128 MB is refused in one line at once; one of 128 MB is read', async ({ appPage: page }) => {
    test.setTimeout(120_000);
    const folder = mkdtempSync(join(tmpdir(), 'slatewise-open-'));
    // Sparse files: their size is what counts, and they take no room on the disk.
    const sparse = (name: string, size: number): string => {
      const path = join(folder, name);
      const fd = openSync(path, 'w');
      ftruncateSync(fd, size);
      closeSync(fd);
      return path;
    };
    try {
      await setTitle(page, 'Mine');
      const before = await stored(page);
      const huge = sparse('huge.md', 128 * 1024 * 1024 + 1);
      const dialog = await answerDialog(page, () => page.locator('#openPicker').setInputFiles(huge), '');
      expect(dialog.message).toBe('This file is too large to open (more than 128 MB).');
      await expect(page.locator('#docTitle')).toHaveValue('Mine');
      expect(await stored(page)).toEqual(before);
      // Exactly 128 MB is read: zero bytes, so the reading's own refusal of a binary file shows, not the size.
      const limit = sparse('zeros.md', 128 * 1024 * 1024);
      const read = await answerDialog(page, () => page.locator('#openPicker').setInputFiles(limit), '');
      expect(read.message).toBe('Could not read this file as Markdown or a Slatewise .json project.');
      await expect(page.locator('#docTitle')).toHaveValue('Mine');
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('a long Markdown file is read a slice at a time: the page answers meanwhile and every block arrives', async ({ appPage: page }) => {
    test.setTimeout(180_000);
    // Over 1 MB: more than one piece of lines and many reading slices, with fences, lists and
    // tables throughout, a multi-byte character at every line and CR LF line ends.
    const parts: string[] = ['---', 'title: Long survey', '---', ''];
    for (let i = 0, chars = 0; chars < 1.1 * 1024 * 1024; i++) {
      const unit = [`# Station ${i} é`, '', `Gravity reading ${i} at **line** ${i % 7}, drift *tie* \`g${i}\` ✓.`, 'Second line of the paragraph ü.', ''];
      unit.push(`- item ${i} ä`, `- item ${i + 1} ö`, '', '```txt', `code ${i} ß`, '', `  indented ${i}`, '```', '', `| a${i} | b |`, '| --- | --- |', `| ${i} | ${i * 2} |`, '');
      parts.push(...unit);
      chars += unit.join('\r\n').length + 2;
    }
    const text = parts.join('\r\n');
    await page.evaluate(() => {
      // Counts the turns the page gets while the file is read; a reading in one go gives none.
      const clock = globalThis as unknown as { ticks: number };
      clock.ticks = 0;
      const title = document.getElementById('docTitle') as HTMLInputElement;
      const tick = (): void => {
        clock.ticks++;
        if (title.value !== 'Long survey') setTimeout(tick, 0);
      };
      // Counting starts once the file's bytes are in and decoding begins.
      const decode = TextDecoder.prototype.decode;
      TextDecoder.prototype.decode = function (this: TextDecoder, ...args: Parameters<TextDecoder['decode']>) {
        if (clock.ticks === 0) setTimeout(tick, 0);
        clock.ticks ||= 1;
        return decode.apply(this, args);
      };
    });
    await openFile(page, { name: 'long.md', bytes: utf8(text) });
    await expect(page.locator('#docTitle')).toHaveValue('Long survey', { timeout: 60_000 });
    expect(await page.evaluate(() => (globalThis as unknown as { ticks: number }).ticks)).toBeGreaterThan(10);
    const expected = parseMarkdown(text).blocks.map(({ id: _id, ...fields }) => fields);
    await expect
      .poll(async () => (await stored(page))?.blocks.length, { timeout: 120_000, intervals: [2000] })
      .toBe(expected.length);
    const kept = (await stored(page))!.blocks.map(({ id: _id, ...fields }) => fields);
    expect(kept).toEqual(expected);
  });

  test('choosing the same file twice opens it twice', async ({ appPage: page }) => {
    const file = { name: 'same.md', bytes: utf8('# Same') };
    await openFile(page, file);
    await expect(page.locator('#docTitle')).toHaveValue('same');
    await setTitle(page, 'edited');
    await openFile(page, file);
    await expect(page.locator('#docTitle')).toHaveValue('same');
    expect(await page.locator('#openPicker').evaluate((input: HTMLInputElement) => [input.accept, input.value])).toEqual([
      '.md,.markdown,.json,text/markdown,application/json',
      '',
    ]);
  });
});

test.describe('New', () => {
  test('asks first; declining keeps the document', async ({ appPage: page }) => {
    await setTitle(page, 'Keep me');
    const dialog = await answerDialog(page, () => page.locator('#btnNew').click(), false);
    expect(dialog).toEqual({
      type: 'confirm',
      message: 'Start a new document? (Tip: Save first to keep the current one as a .md file.)',
      preset: '',
    });
    await expect(page.locator('#docTitle')).toHaveValue('Keep me');
    await expect(tags(page)).toHaveCount(5);
  });

  test('accepting loads the fresh document, keeps the mode, and a restart shows it', async ({ appPage: page }) => {
    await page.locator('#modeToggle [data-mode="view"]').click();
    const viewMode = await page.locator('#app').evaluate((app) => app.classList.contains('mode-view'));
    await answerDialog(page, () => page.locator('#btnNew').click(), '');
    await expect(page.locator('#docTitle')).toHaveValue('Untitled document');
    expect(await stored(page)).toEqual({
      title: 'Untitled document',
      blocks: [
        { id: 'b1', type: 'heading', level: 1, color: '#4cc9f0', text: 'Untitled' },
        { id: 'b2', type: 'text', html: '' },
      ],
    });
    expect(await page.locator('#app').evaluate((app) => app.classList.contains('mode-view'))).toBe(viewMode);
    await page.reload();
    await expect(page.locator('#docTitle')).toHaveValue('Untitled document');
    await expect(tags(page)).toHaveText(['H1', 'TEXT']);
  });
});

test('PDF shows the view, prints 60 ms later, and stays in view', async ({ page, pageServer }) => {
  // A fixed start: a page that takes long to load must not put the pause in the past.
  const start = Date.UTC(2026, 0, 1);
  await page.clock.install({ time: start });
  await page.goto(`${pageServer.origin}/index.html`);
  await page.locator('#app.mode-edit').waitFor({ state: 'attached' });
  await page.clock.pauseAt(start + 3_600_000);
  await page.evaluate(() => {
    (globalThis as { prints?: number }).prints = 0;
    window.addEventListener('beforeprint', () => ((globalThis as unknown as { prints: number }).prints += 1));
  });
  const prints = () => page.evaluate(() => (globalThis as { prints?: number }).prints);
  await page.locator('#btnPdf').click();
  await expect(page.locator('#app')).toHaveClass(/mode-view/);
  await page.clock.runFor(59);
  expect(await prints()).toBe(0);
  await page.clock.runFor(1);
  expect(await prints()).toBe(1);
  await page.clock.runFor(1000);
  await expect(page.locator('#app')).toHaveClass(/mode-view/);
  await expect(page.locator('#app .viewer .doc h1')).toHaveText('Gravity Data Principles');
});

test('a download the host reports is named in the toast', async ({ appPage: page }) => {
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('slatewise-download', { detail: { name: 'notes (1).md' } })));
  await expect(page.locator('#toast')).toHaveText('Saved "notes (1).md" in Downloads.');
  await expect(page.locator('#toast')).toBeVisible();
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('slatewise-download', { detail: { name: 'x.md', error: 'No space left on device' } })));
  await expect(page.locator('#toast')).toHaveText('Could not save "x.md": No space left on device');
});

test('the exported page of a hostile project file runs no script and loads only safe images', async ({ appPage: page, context }) => {
  const hostile = {
    title: '</title><script>window.ran = "title"</script>',
    blocks: [
      { id: 'b1', type: 'text', html: 'kept <b>bold</b><img src=x onerror="window.ran=\'text\'"><script>window.ran="script"</script>' },
      { id: 'b2', type: 'callout', html: '<svg><svg onload="window.ran=\'svg\'"></svg></svg>note' },
      { id: 'b3', type: 'quote', html: '<iframe srcdoc="<script>parent.ran=\'frame\'</script>"></iframe>said' },
      { id: 'b4', type: 'list', items: ['<a href="javascript:window.ran=\'link\'">x</a>', '<span style="color:red" onmouseover="x()">red</span>'] },
      { id: 'b5', type: 'image', src: 'javascript:window.ran="img"', alt: 'bad' },
      { id: 'b6', type: 'image', src: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=', alt: 'data' },
      { id: 'b7', type: 'image', src: 'https://example.com/a.png', alt: 'web' },
      { id: 'b8', type: 'image', src: 'pics/b.png', alt: 'relative' },
      { id: 'b9', type: 'image', src: ' jav\tascript:alert(1)', alt: 'spaced' },
      {
        id: 'b10',
        type: 'columns',
        cells: [
          { kind: 'text', html: '<object data="x"></object><form action="javascript:1"><button>go</button></form>cell' },
          { kind: 'image', src: 'vbscript:msgbox', alt: 'vb' },
        ],
      },
      { id: 'b11', type: 'heading', level: 1, text: '<script>window.ran="heading"</script>', color: '"><script>window.ran="color"</script>' },
      { id: 'b12', type: 'code', lang: '"><script>window.ran="lang"</script>', code: '<script>window.ran="code"</script>' },
    ],
  };
  await openFile(page, { name: 'evil.json', bytes: utf8(JSON.stringify(hostile)) });
  await expect(page.locator('#docTitle')).toHaveValue(hostile.title);
  await installSavePicker(page);
  await pickNext(page, 'evil.html');
  await page.locator('#btnSaveAs').click();
  await expect.poll(() => savedFile(page, 'evil.html')).not.toBeNull();
  const html = (await savedFile(page, 'evil.html'))!;

  // Open the file as a browser would, with no policy at all, and let every event fire.
  const viewer = await context.newPage();
  await viewer.route('**/*', (route) =>
    route.request().url() === 'http://127.0.0.1:9/evil.html'
      ? route.fulfill({ contentType: 'text/html', body: html })
      : route.fulfill({ status: 404, body: '' }),
  );
  await viewer.goto('http://127.0.0.1:9/evil.html');
  await viewer.mouse.move(100, 100);
  await viewer.waitForTimeout(300);
  expect(await viewer.evaluate(() => (window as { ran?: string }).ran ?? null)).toBeNull();
  expect(await viewer.evaluate(() => document.querySelectorAll('script, iframe, object, svg, a, form, [onerror], [onload]').length)).toBe(0);
  expect(await viewer.locator('img').evaluateAll((imgs) => imgs.map((i) => [i.getAttribute('alt'), i.getAttribute('src')]))).toEqual([
    ['data', 'data:image/gif;base64,R0lGODlhAQABAAAAACw='],
    ['web', 'https://example.com/a.png'],
    ['relative', 'pics/b.png'],
  ]);
  await expect(viewer.locator('body')).toContainText('kept bold');
  await expect(viewer.locator('body')).toContainText('cell');
  expect(await viewer.title()).toBe(hostile.title);
  await viewer.close();
});
