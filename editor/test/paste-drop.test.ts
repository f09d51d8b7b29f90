import type { Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import type { Block } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { blocksOf, COMMIT, editorCall, heard, NOTHING, notificationCount, QUIET } from '../../tests/support/editor-page';
import { openAtClock, selectText } from './selection-page';

const PNG = readFileSync(new URL('./fixtures/dot.png', import.meta.url)).toString('base64');
const TEXT_FILE = new URL('./fixtures/notes.txt', import.meta.url).pathname;
const PNG_FILE = new URL('./fixtures/dot.png', import.meta.url).pathname;

interface Flavours {
  text?: string;
  html?: string;
  /** Files by name and type; "" content makes a zero-byte file, anything else the test PNG. */
  files?: { name: string; type: string; empty?: boolean }[];
}

/**
 * Fires a real ClipboardEvent (or DragEvent) carrying a DataTransfer at the element
 * holding the focus (or `at`) and tells whether the editor suppressed the platform's own handling.
 */
function fire(page: Page, kind: 'paste' | 'drop', data: Flavours, at?: string): Promise<boolean> {
  return page.evaluate(
    ({ kind, data, at, png }) => {
      const transfer = new DataTransfer();
      if (data.text !== undefined) transfer.setData('text/plain', data.text);
      if (data.html !== undefined) transfer.setData('text/html', data.html);
      const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
      for (const file of data.files ?? []) transfer.items.add(new File(file.empty ? [] : [bytes], file.name, { type: file.type }));
      const target = at ? document.querySelector(at)! : document.activeElement ?? document.body;
      const init = { bubbles: true, cancelable: true };
      const event = kind === 'paste' ? new ClipboardEvent('paste', { ...init, clipboardData: transfer }) : new DragEvent('drop', { ...init, dataTransfer: transfer });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    },
    { kind, data, at, png: PNG },
  );
}

const paste = (page: Page, data: Flavours, at?: string) => fire(page, 'paste', data, at);
const drop = (page: Page, data: Flavours, at: string) => fire(page, 'drop', data, at);

const settle = async (page: Page): Promise<number> => {
  await page.clock.runFor(500);
  return notificationCount(page);
};

const activeRegionClass = (page: Page): Promise<string | null> =>
  page.evaluate(() => {
    const active = document.activeElement as HTMLElement | null;
    const block = active?.closest<HTMLElement>('.block');
    return active && block ? `${block.dataset.id} ${active.className}` : null;
  });

/** Ids of the reader look like "m" + counter + random characters; the test compares their place and shape. */
const shape = (blocks: Block[]) => blocks.map(({ id, ...rest }) => ({ id: /^m/.test(id) ? 'm' : id, ...rest }));

test.describe('Markdown paste', () => {
  const codeDoc: Block[] = [{ id: 'b1', type: 'code', lang: '', code: 'x = 1' }, { id: 'b2', type: 'text', html: 'end' }];
  const rows: {
    name: string;
    blocks: Block[];
    focus: (page: Page) => Promise<void>;
    data: Flavours;
    prevented: boolean;
    after: Block[];
    focused?: string;
  }[] = [
    {
      name: 'two lines of plain text into an empty text block replace it',
      blocks: [{ id: 'b1', type: 'text', html: 'before' }, { id: 'b2', type: 'text', html: '<br>' }, { id: 'b3', type: 'text', html: 'after' }],
      focus: (page) => selectText(page, '.ed-text', 0, 0, 1),
      data: { text: 'one\ntwo' },
      prevented: true,
      after: [{ id: 'b1', type: 'text', html: 'before' }, { id: 'm', type: 'text', html: 'one<br>two' }, { id: 'b3', type: 'text', html: 'after' }],
      focused: 'ed-text',
    },
    {
      name: 'a heading line into a non-empty text block goes after it, the text block as it was',
      blocks: [{ id: 'b1', type: 'text', html: 'keep me' }, { id: 'b2', type: 'text', html: 'next' }],
      focus: (page) => selectText(page, '.ed-text', 2, 4, 0),
      data: { text: '# Title' },
      prevented: true,
      after: [{ id: 'b1', type: 'text', html: 'keep me' }, { id: 'm', type: 'heading', level: 1, text: 'Title' }, { id: 'b2', type: 'text', html: 'next' }],
      focused: 'ed-h ed-h1',
    },
    {
      name: 'several lines while the language field has the focus go after the code block',
      blocks: codeDoc,
      focus: (page) => page.locator('.langinput').focus(),
      data: { text: '# A\n\nbody' },
      prevented: true,
      after: [codeDoc[0], { id: 'm', type: 'heading', level: 1, text: 'A' }, { id: 'm', type: 'text', html: 'body' }, codeDoc[1]],
      focused: 'ed-text',
    },
    {
      name: 'white-space-only HTML counts as missing: two lines still make blocks',
      blocks: [{ id: 'b1', type: 'text', html: '' }],
      focus: (page) => selectText(page, '.ed-text', 0, 0),
      data: { text: 'a\nb\n- c', html: ' \n ' },
      prevented: true,
      after: [{ id: 'm', type: 'text', html: 'a<br>b' }, { id: 'm', type: 'list', ordered: false, items: ['c'] }],
      focused: 'ed-list',
    },
    {
      name: 'one line of plain words is the platform\u2019s paste',
      blocks: [{ id: 'b1', type: 'text', html: '' }],
      focus: (page) => selectText(page, '.ed-text', 0, 0),
      data: { text: 'just some words' },
      prevented: false,
      after: [{ id: 'b1', type: 'text', html: '' }],
    },
    {
      name: 'one plain line with white-space-only HTML is the platform\u2019s paste, not lost',
      blocks: [{ id: 'b1', type: 'text', html: 'x' }],
      focus: (page) => selectText(page, '.ed-text', 1, 1),
      data: { text: 'just some words', html: '\n' },
      prevented: false,
      after: [{ id: 'b1', type: 'text', html: 'x' }],
    },
    ...([
      ['a heading region', [{ id: 'b1', type: 'heading', level: 2, text: 'Head' }], '.ed-h'],
      ['a checklist item', [{ id: 'b1', type: 'todo', items: [{ text: 'task', done: false }] }], '.ed-todo-tx'],
      ['a table cell', [{ id: 'b1', type: 'table', header: true, rows: [['a', 'b'], ['c', 'd']] }], '.cell-text'],
      ['a callout', [{ id: 'b1', type: 'callout', html: 'note' }], '.ed-callout'],
    ] as const).map(([where, blocks, selector]) => ({
      name: `several lines into ${where} never make blocks`,
      blocks: blocks as unknown as Block[],
      focus: (page: Page) => selectText(page, selector, 1, 1),
      data: { text: '# one\n- two\n\nthree' },
      prevented: false,
      after: blocks as unknown as Block[],
    })),
  ];

  for (const row of rows) {
    test(row.name, async ({ page, openHarness }) => {
      await openAtClock(openHarness, page, row.blocks);
      await row.focus(page);
      const before = await settle(page);
      expect(await paste(page, row.data)).toBe(row.prevented);
      const after = await blocksOf(page);
      expect(shape(after)).toEqual(row.after);
      expect(await heard(page, before)).toEqual(row.prevented ? COMMIT : NOTHING);
      if (row.focused) {
        // The last inserted block's first region has the focus.
        const last = [...after].reverse().find((block) => block.id.startsWith('m'))!;
        expect(await activeRegionClass(page)).toBe(`${last.id} ${row.focused}`);
      }
    });
  }

  test('without a focused block the parsed blocks go to the end; the reader\u2019s title is ignored', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, [{ id: 'b1', type: 'text', html: 'only' }]);
    await page.locator('.edit-list').focus();
    expect(await paste(page, { text: '---\ntitle: Ignored\n---\n## Two\n\ntext' })).toBe(true);
    expect(shape(await blocksOf(page))).toEqual([
      { id: 'b1', type: 'text', html: 'only' },
      { id: 'm', type: 'heading', level: 2, text: 'Two' },
      { id: 'm', type: 'text', html: 'text' },
    ]);
    expect(await editorCall(page, 'getTitle')).toBe('Doc');
  });

  test('the same Markdown pasted twice gives blocks with ids of their own', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, [{ id: 'b1', type: 'text', html: 'x' }]);
    await selectText(page, '.ed-text', 1, 1);
    for (let i = 0; i < 2; i++) expect(await paste(page, { text: '# H\n\nbody' })).toBe(true);
    const ids = (await blocksOf(page)).map((block) => block.id);
    expect(ids).toHaveLength(5);
    expect(new Set(ids).size).toBe(5);
  });

  test('in view mode a paste changes nothing', async ({ page, openHarness }) => {
    const blocks: Block[] = [{ id: 'b1', type: 'text', html: '' }];
    await openAtClock(openHarness, page, blocks);
    await selectText(page, '.ed-text', 0, 0);
    await editorCall(page, 'setMode', 'view');
    const before = await settle(page);
    for (const data of [{ text: '# a\n\nb' }, { html: '<b>x</b>' }, { files: [{ name: 'a.png', type: 'image/png' }] }]) {
      expect(await paste(page, data, '.edit-list .ed-text')).toBe(true);
    }
    await page.waitForTimeout(100);
    expect(await blocksOf(page)).toEqual(blocks);
    expect(await heard(page, before)).toEqual(NOTHING);
  });

  test('the platform pastes one plain line itself, and the widget writes it back', async ({ page, openHarness, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await openAtClock(openHarness, page, [{ id: 'b1', type: 'text', html: 'ab' }]);
    await selectText(page, '.ed-text', 1, 1);
    await page.evaluate(() => navigator.clipboard.writeText('plain words'));
    await page.keyboard.press('Control+v');
    await page.clock.runFor(200);
    expect((await blocksOf(page))[0].html).toBe('aplain wordsb');
  });
});

test.describe('HTML paste', () => {
  test('HTML replaces the selection, sanitised, and the region is written back after the quiet period', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, [{ id: 'b1', type: 'text', html: 'start middle end' }]);
    await selectText(page, '.ed-text', 6, 12);
    const before = await settle(page);
    const html = '<b onclick="x()">bold</b><script>window.__pwned = 1</script> and <i>it</i>';
    expect(await paste(page, { html, text: 'bold and it' })).toBe(true);
    expect((await blocksOf(page))[0].html).toBe('start <b>bold</b> and <i>it</i> end');
    expect(await heard(page, before)).toEqual(QUIET);
    // The caret follows the pasted content.
    await page.keyboard.type('!');
    await page.clock.runFor(200);
    expect(await page.locator('.ed-text').textContent()).toBe('start bold and it! end');
  });

  const hostile: { title: string; payload: string }[] = [
    { title: 'script element', payload: '<p>ok</p><script>window.__pwned = 1</script>' },
    { title: 'event attribute', payload: '<img src="x" onerror="window.__pwned = 1">ok' },
    { title: 'javascript: URL', payload: '<a href="javascript:window.__pwned = 1">ok</a>' },
    { title: 'style element and attribute', payload: '<style>*{display:none}</style><span style="color:red;background:url(javascript:x)" onmouseover="x()">ok</span>' },
    { title: 'svg namespace', payload: '<svg><script>window.__pwned = 1</script><a xlink:href="javascript:x">ok</a></svg>' },
    { title: 'math namespace confusion', payload: 'ok<math><mtext><table><mglyph><style><img src=x onerror="window.__pwned = 1">' },
    { title: 'iframe srcdoc', payload: '<iframe srcdoc="<script>parent.__pwned = 1</script>"></iframe>ok' },
  ];
  for (const { title, payload } of hostile) {
    test(`pasted HTML with a hostile ${title} reaches the block as rich text only`, async ({ page, openHarness }) => {
      await openAtClock(openHarness, page, [{ id: 'b1', type: 'text', html: '' }, { id: 'b2', type: 'list', items: ['item'] }]);
      for (const selector of ['.ed-text', '.ed-list']) {
        await selectText(page, selector, 0, 0);
        expect(await paste(page, { html: payload })).toBe(true);
      }
      await page.clock.runFor(200);
      const [text, list] = await blocksOf(page);
      for (const stored of [text.html!, ...(list.items as string[])]) {
        expect(stored).not.toMatch(/<(script|style|img|svg|math|a|iframe|table|mglyph)\b|\son\w+=|javascript:|background/i);
      }
      expect(text.html).toContain('ok');
      const shown = await page.locator('.edit-list').innerHTML();
      expect(shown).not.toMatch(/<(script|style|img|svg|math|iframe)\b|\son\w+=|javascript:/i);
      expect(await page.evaluate(() => (globalThis as { __pwned?: number }).__pwned)).toBeUndefined();
    });
  }

  // Plain-text regions keep the text; the plain flavour keeps its line breaks where the region has lines.
  const plainRows: { name: string; blocks: Block[]; selector: string; data: Flavours; stored: (b: Block[]) => unknown; expected: unknown }[] = [
    {
      name: 'a heading keeps only the text, on one line',
      blocks: [{ id: 'b1', type: 'heading', level: 1, text: 'Head' }],
      selector: '.ed-h',
      data: { html: '<b>Big</b><br>news', text: 'Big\nnews' },
      stored: (b) => b[0].text,
      expected: 'HeadBig news',
    },
    {
      name: 'a code region keeps the lines of the plain flavour',
      blocks: [{ id: 'b1', type: 'code', lang: '', code: '' }],
      selector: '.ed-code',
      data: { html: '<div><span>a = 1</span></div><div><span>b = 2</span></div>', text: 'a = 1\nb = 2' },
      stored: (b) => b[0].code,
      expected: 'a = 1\nb = 2',
    },
    {
      name: 'a table cell without a plain flavour takes the markup\u2019s text',
      blocks: [{ id: 'b1', type: 'table', header: true, rows: [['', 'b']] }],
      selector: '.cell-text',
      data: { html: '<i>in</i> <script>x()</script>cell' },
      stored: (b) => b[0].rows,
      expected: [['in cell', 'b']],
    },
  ];
  for (const row of plainRows) {
    test(row.name, async ({ page, openHarness }) => {
      await openAtClock(openHarness, page, row.blocks);
      await selectText(page, row.selector, 99, 99);
      expect(await paste(page, row.data)).toBe(true);
      await page.clock.runFor(200);
      expect(row.stored(await blocksOf(page))).toEqual(row.expected);
      expect(await page.locator(`.edit-list ${row.selector} *:not(br)`).count()).toBe(0);
    });
  }
});

test.describe('image paste and drop', () => {
  const doc = (): Block[] => [{ id: 'b1', type: 'text', html: 'words' }, { id: 'b2', type: 'text', html: 'more' }];
  const pictureAfterFirst = (blocks: Block[]) => {
    expect(blocks.map((block) => block.id)).toEqual(['b1', 'b3', 'b2']);
    expect(blocks[1]).toEqual({ id: 'b3', type: 'image', src: `data:image/png;base64,${PNG}`, alt: '', width: 70 });
    expect(blocks[0]).toEqual(doc()[0]);
  };

  test('an image pasted while a text region has the focus goes after its block; the text stays', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, doc());
    await selectText(page, '.ed-text', 2, 2);
    const before = await settle(page);
    const prevented = await paste(page, { text: 'ignored', html: '<b>ignored</b>', files: [{ name: 'a.png', type: 'image/png' }] });
    expect(prevented).toBe(true);
    await expect.poll(async () => (await blocksOf(page)).length).toBe(3);
    pictureAfterFirst(await blocksOf(page));
    expect(await notificationCount(page)).toBe(before + 1);
    await expect(page.locator('.ed-image img')).toHaveAttribute('src', /^data:image\/png;base64,/);
  });

  test('an image dropped anywhere on the list goes after the focused block, not at the drop point', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, doc());
    await selectText(page, '.ed-text', 2, 2);
    expect(await drop(page, { files: [{ name: 'a.png', type: 'image/png' }, { name: 'b.txt', type: 'text/plain' }] }, '.block[data-id="b2"] .ed-text')).toBe(true);
    await expect.poll(async () => (await blocksOf(page)).length).toBe(3);
    pictureAfterFirst(await blocksOf(page));
  });

  // Not the editor's: the platform's handling is left alone and no block changes.
  const ignored: { name: string; kind: 'paste' | 'drop'; data: Flavours; prevented: boolean }[] = [
    { name: 'a dropped text file', kind: 'drop', data: { files: [{ name: 'notes.txt', type: 'text/plain' }] }, prevented: false },
    { name: 'a drop whose first file is not an image', kind: 'drop', data: { files: [{ name: 'a.txt', type: 'text/plain' }, { name: 'b.png', type: 'image/png' }] }, prevented: false },
    { name: 'a drop of text without files', kind: 'drop', data: { text: 'dragged words' }, prevented: false },
    { name: 'a zero-byte dropped image', kind: 'drop', data: { files: [{ name: 'a.png', type: 'image/png', empty: true }] }, prevented: true },
    { name: 'a zero-byte pasted image', kind: 'paste', data: { files: [{ name: 'a.png', type: 'image/png', empty: true }] }, prevented: true },
  ];
  for (const row of ignored) {
    test(`${row.name} changes no block`, async ({ page, openHarness }) => {
      await openAtClock(openHarness, page, doc());
      await selectText(page, '.ed-text', 2, 2);
      const before = await settle(page);
      expect(await fire(page, row.kind, row.data, '.block[data-id="b2"] .ed-text')).toBe(row.prevented);
      // Let a file read that might have started complete.
      await page.waitForTimeout(200);
      expect(await blocksOf(page)).toEqual(doc());
      expect(await heard(page, before)).toEqual(NOTHING);
    });
  }

  test('a real file dropped from outside: a text file is not taken, an image is', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, doc());
    await selectText(page, '.ed-text', 2, 2);
    const target = page.locator('.block[data-id="b2"] .ed-text');
    for (const [path, mimeType] of [[TEXT_FILE, 'text/plain'], [PNG_FILE, 'image/png']]) {
      const transfer = await page.evaluateHandle(
        ({ content, name, type }) => {
          const data = new DataTransfer();
          data.items.add(new File([Uint8Array.from(atob(content), (c) => c.charCodeAt(0))], name, { type }));
          return data;
        },
        { content: readFileSync(path).toString('base64'), name: path.split('/').pop()!, type: mimeType },
      );
      await target.dispatchEvent('dragover', { dataTransfer: transfer });
      await target.dispatchEvent('drop', { dataTransfer: transfer });
    }
    await expect.poll(async () => (await blocksOf(page)).length).toBe(3);
    pictureAfterFirst(await blocksOf(page));
  });
});

test.describe('the image key', () => {
  test('Ctrl+J: the chosen file becomes an image after the focused block, and the same file can be chosen again', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, [{ id: 'b1', type: 'text', html: 'one' }, { id: 'b2', type: 'text', html: 'two' }]);
    for (let round = 0; round < 2; round++) {
      await selectText(page, '.ed-text', 1, 1, 0);
      const chooser = page.waitForEvent('filechooser');
      await page.evaluate(() => 0);
      await page.keyboard.press('Control+j');
      await (await chooser).setFiles(PNG_FILE);
      await expect.poll(async () => (await blocksOf(page)).length).toBe(3 + round);
      expect(await page.locator('.image-key-picker').evaluate((input: HTMLInputElement) => input.value)).toBe('');
    }
    const blocks = await blocksOf(page);
    expect(blocks.map((block) => block.type)).toEqual(['text', 'image', 'image', 'text']);
    for (const block of blocks.slice(1, 3)) expect(block).toMatchObject({ src: `data:image/png;base64,${PNG}`, alt: '', width: 70 });
  });

  test('Ctrl+J with the caret in a column text cell fills that cell; a file that is not an image inserts nothing', async ({ page, openHarness }) => {
    await openAtClock(openHarness, page, [{ id: 'b1', type: 'columns', count: 2, cells: [{ kind: 'text', html: 'a' }, { kind: 'text', html: 'b' }] }]);
    await selectText(page, '.ed-text', 1, 1, 1);
    let chooser = page.waitForEvent('filechooser');
    await page.evaluate(() => 0);
    await page.keyboard.press('Control+j');
    await (await chooser).setFiles(TEXT_FILE);
    await page.waitForTimeout(200);
    expect((await blocksOf(page))[0].cells).toEqual([{ kind: 'text', html: 'a' }, { kind: 'text', html: 'b' }]);
    await selectText(page, '.ed-text', 1, 1, 1);
    chooser = page.waitForEvent('filechooser');
    await page.evaluate(() => 0);
    await page.keyboard.press('Control+j');
    await (await chooser).setFiles(PNG_FILE);
    await expect.poll(async () => (await blocksOf(page))[0].cells?.[1]?.kind).toBe('image');
    expect((await blocksOf(page))[0].cells?.[1]).toEqual({ kind: 'image', src: `data:image/png;base64,${PNG}`, alt: '', width: 100, align: 'center' });
  });
});

