// Hostile rich text through the sanitiser, the readers and block admission, in Chromium.
import type { Page } from '@playwright/test';
import { expect, test } from '../../tests/support/fixtures';
import type * as Core from '../index';
import { hostilePayloads } from './hostile-payloads';
import { inWorker } from './in-worker';

declare const core: typeof Core;

const RICH_TEXT = ['b', 'strong', 'i', 'em', 'u', 'code', 'br', 'p', 'div', 'ul', 'ol', 'li', 'span'];

/** Requests the page makes, other than for the harness itself. */
function watchRequests(page: Page): string[] {
  const requests: string[] = [];
  page.on('request', (request) => {
    if (!request.url().includes('/harness?')) requests.push(request.url());
  });
  return requests;
}

test.describe('hostile rich text in Chromium', () => {
  let page: Page;
  test.beforeEach(async ({ openHarness }) => {
    page = await openHarness('core/test/harness.ts');
  });

  test('every payload of the fixture sanitises to its expected form, idempotently, and nothing runs or loads', async () => {
    const requests = watchRequests(page);
    const problems = await page.evaluate(
      async ([payloads, allowed]) => {
        const subset = new Set(allowed);
        const found: string[] = [];
        const live = document.createElement('div');
        document.body.append(live);
        for (const { title, payload, expected } of payloads) {
          let once: string;
          try {
            once = core.sanitizeRichText(payload);
          } catch (error) {
            found.push(`${title}: threw ${error}`);
            continue;
          }
          if (once !== expected) found.push(`${title}: gave ${JSON.stringify(once)}, expected ${JSON.stringify(expected)}`);
          if (core.sanitizeRichText(once) !== once) found.push(`${title}: not idempotent`);
          // Written into the live page, as the view and the edit list do.
          const holder = document.createElement('p');
          holder.innerHTML = once;
          live.append(holder);
          for (const element of holder.querySelectorAll('*')) {
            if (element.namespaceURI !== 'http://www.w3.org/1999/xhtml' || !subset.has(element.localName)) found.push(`${title}: ${element.localName} in the output`);
            for (const name of element.getAttributeNames()) {
              const value = element.getAttribute(name)!;
              if (!(element.localName === 'span' && name === 'style' && core.admittedColor(value.slice('color:'.length)) !== null && value.startsWith('color:'))) {
                found.push(`${title}: attribute ${name}="${value}" in the output`);
              }
            }
          }
        }
        // Time for any load, error or animation handler that could have been armed.
        await new Promise((resolve) => setTimeout(resolve, 500));
        if ((globalThis as { ran?: unknown }).ran !== undefined) found.push('a payload ran');
        return found;
      },
      [hostilePayloads, RICH_TEXT] as const,
    );
    expect(problems).toEqual([]);
    expect(requests).toEqual([]);
  });

  test('clobbering markup: the sanitiser and both readers answer, also with a clobbered document', async () => {
    const names = ['parentNode', 'firstChild', 'lastChild', 'previousSibling', 'nodeType', 'localName', 'namespaceURI', 'attributes', 'getAttribute', 'removeChild', 'insertBefore'];
    const results = await page.evaluate((clobbered) => {
      const run = () =>
        clobbered.map((name) => {
          const html = `<form><input name=${name}><b>bold</b><span style="color:#ABCDEF">c</span> t</form>`;
          return [core.sanitizeRichText(html), core.richTextToMarkdown(html), core.richTextToPlainText(html)];
        });
      const plain = run();
      // Named images and forms in the live page shadow document's own members.
      const shadows = document.createElement('div');
      shadows.innerHTML = ['createElement', 'createTreeWalker', 'implementation', 'createTextNode', 'body', 'querySelectorAll']
        .map((name) => `<img name="${name}"><form name="${name}"></form>`)
        .join('');
      document.body.append(shadows);
      const shadowed = typeof (document as unknown as Record<string, unknown>).createElement !== 'function';
      return { plain, clobberedDocument: run(), shadowed };
    }, names);
    const expected = names.map(() => ['<b>bold</b><span style="color:#ABCDEF">c</span> t', '**bold**<span style="color:#abcdef">c</span> t', 'boldc t']);
    expect(results.shadowed).toBe(true);
    expect(results.plain).toEqual(expected);
    expect(results.clobberedDocument).toEqual(expected);
  });

  test('an element parsed with an is value is written without it', async () => {
    const out = await page.evaluate(() =>
      ['<b is="foo">x</b>', '<p is=x><span is=y style="color:red">r</span></p>', '<ul is="a"><li is="b">i</li></ul>'].map((html) => core.sanitizeRichText(html)),
    );
    expect(out).toEqual(['<b>x</b>', '<p><span style="color:red">r</span></p>', '<ul><li>i</li></ul>']);
  });

  test('admittedColor keeps real colours as written and refuses everything else', async () => {
    const cases: [unknown, string | null][] = [
      ['#16a34a', '#16a34a'],
      [' RED ', 'RED'],
      ['rgb(1 2 3 / 50%)', 'rgb(1 2 3 / 50%)'],
      ['hsl(0, 100%, 50%)', 'hsl(0, 100%, 50%)'],
      ['color-mix(in srgb, red 40%, blue)', 'color-mix(in srgb, red 40%, blue)'],
      ['red;position:fixed', null],
      ['red}*{x:y', null],
      ['url(http://hostile.invalid/)', null],
      ['image-set(url(x) 1x)', null],
      ['expression(alert(1))', null],
      ['var(--c)', null],
      ['rgb(var(--r) 0 0)', null],
      ['inherit', null],
      ['red/**/', null],
      ['\\72 ed', null],
      ['"red"', null],
      ['red\nblue', null],
      ['nonsense', null],
      ['', null],
      [5, null],
      [null, null],
      [`#${'0'.repeat(300)}`, null],
    ];
    const results = await page.evaluate((values) => values.map((value) => core.admittedColor(value)), cases.map(([value]) => value));
    expect(results).toEqual(cases.map(([, expected]) => expected));
  });

  test('sanitizeBlock: rich text, colours and alignments of every block type; clean blocks untouched', async () => {
    const result = await page.evaluate(() => {
      const hostile = [
        { id: 'h', type: 'heading', level: 1, text: '<img src=x>', color: 'red;position:fixed', align: 'left;position:fixed', extra: 1 },
        { id: 't', type: 'text', html: '<img name=getElementById src=x><b onclick=x>t</b>', align: 'justify' },
        { id: 'c', type: 'callout', html: '<a href="javascript:x">c</a>', color: 'url(http://hostile.invalid/)', variant: 'warn', align: 'center' },
        { id: 'q', type: 'quote', html: '<style>*{}</style>q', align: 'right' },
        { id: 'l', type: 'list', items: ['<svg onload=x>', 'ok', 7, '<i is=x>i</i>'] },
        { id: 'm', type: 'columns', count: 2, cells: [{ kind: 'text', html: '<form><input name=parentNode>f</form>', align: 'x' }, null, { kind: 'image', src: 'data:,', html: '<img>', align: 'center' }] },
        { id: 'i', type: 'image', src: 'data:,', align: 'middle' },
        { id: 'o', type: 'todo', items: [{ text: '<b>plain</b>', done: true }] },
        { id: 'g', type: 'table', rows: [['<img src=x>']] },
        { id: 'x', type: 'unknown', html: '<img src=x>' },
      ];
      const before = JSON.stringify(hostile);
      const admitted = core.sanitizeBlocks(hostile as never);
      const clean = admitted.map((block) => core.sanitizeBlock(block));
      return {
        admitted,
        callerUnchanged: JSON.stringify(hostile) === before,
        sameRecords: admitted.map((block, i) => block === hostile[i]),
        idempotent: clean.every((block, i) => block === admitted[i]),
      };
    });
    expect(result.admitted).toEqual([
      { id: 'h', type: 'heading', level: 1, text: '<img src=x>', extra: 1 },
      { id: 't', type: 'text', html: '<b>t</b>' },
      { id: 'c', type: 'callout', html: 'c', variant: 'warn', align: 'center' },
      { id: 'q', type: 'quote', html: 'q', align: 'right' },
      { id: 'l', type: 'list', items: ['', 'ok', 7, '<i>i</i>'] },
      { id: 'm', type: 'columns', count: 2, cells: [{ kind: 'text', html: 'f' }, null, { kind: 'image', src: 'data:,', html: '<img>', align: 'center' }] },
      { id: 'i', type: 'image', src: 'data:,' },
      { id: 'o', type: 'todo', items: [{ text: '<b>plain</b>', done: true }] },
      { id: 'g', type: 'table', rows: [['<img src=x>']] },
      { id: 'x', type: 'unknown', html: '<img src=x>' },
    ]);
    // Plain-text fields and types without rich text are left as they are, and come back as the same records.
    expect(result.sameRecords).toEqual([false, false, false, false, false, false, false, true, true, true]);
    expect(result.callerUnchanged).toBe(true);
    expect(result.idempotent).toBe(true);
  });
});

// A megabyte of each kind of markup the engine parses slowly; the old code took
// minutes on some. Each runs under a time limit many times what linear work takes.
const MB = 1_000_000;
const fill = (prefix: string, piece: string): string => prefix + piece.repeat(Math.floor((MB - prefix.length) / piece.length));
const slowMarkup: readonly [string, string][] = [
  ['nested tables', fill('', '<table><tr><td>')],
  ['nested tables with text in the cells', fill('', '<table><tr><td>z')],
  ['deep divs then line breaks', fill('<div>'.repeat(500), '<br>')],
  ['deep bold then italics', fill('<b>'.repeat(500), '<i>z</i>')],
  ['deep unknown elements then stray end tags', fill('<x>'.repeat(500), '</y>')],
  ['deep unknown elements then comments', fill('<x>'.repeat(500), 'z<!---->')],
  ['clobbering forms', fill('', '<form><input name=parentNode><input name=lastChild><b>z</b></form>')],
];
const LIMIT_MS = 30_000;

test.describe('pathological markup finishes within a time limit', () => {
  for (const [name, html] of slowMarkup) {
    test(`in Chromium: ${name}`, async ({ openHarness }) => {
      test.setTimeout(LIMIT_MS + 30_000);
      const page = await openHarness('core/test/harness.ts');
      let timer: ReturnType<typeof setTimeout> | undefined;
      const limit = new Promise<never>((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${name} did not finish within ${LIMIT_MS / 1000} s`)), LIMIT_MS);
      });
      const work = page.evaluate((text) => {
        const sanitized = core.sanitizeRichText(text);
        return {
          sanitized: sanitized.length,
          idempotent: core.sanitizeRichText(sanitized) === sanitized,
          z: (text.match(/z/g) ?? []).length,
          sanitizedZ: (sanitized.match(/z/g) ?? []).length,
          markdownZ: (core.richTextToMarkdown(text).match(/z/g) ?? []).length,
        };
      }, html);
      try {
        const result = await Promise.race([work, limit]);
        // Text always survives, whatever nesting was left out.
        expect(result.sanitizedZ).toBe(result.z);
        expect(result.markdownZ).toBe(result.z);
        expect(result.idempotent).toBe(true);
      } finally {
        clearTimeout(timer);
        work.catch(() => {});
        await page.close();
      }
    });
  }

  const withoutDom: readonly [string, string, string][] = [
    ['nested tables', '', '<table><tr><td>z'],
    ['deep divs then line breaks', '<div>'.repeat(500), '<br>z'],
    ['deep bold then italics', '<b>'.repeat(500), '<i>z</i>'],
    ['deep unknown elements then stray end tags', '<x>'.repeat(500), '</y>z'],
    ['unclosed bold', '', '<b>z'],
  ];
  for (const [name, prefix, piece] of withoutDom) {
    test(`without a DOM (tag reader and nesting limit): ${name}`, async () => {
      test.setTimeout(LIMIT_MS + 30_000);
      const counts = await inWorker(
        'core/test/rich-text-entry.ts',
        new Function(`
          const api = globalThis.richText;
          const text = ${JSON.stringify(prefix)} + ${JSON.stringify(piece)}.repeat(Math.floor((${MB} - ${prefix.length}) / ${piece.length}));
          const count = (s) => (s.match(/z/g) || []).length;
          return [count(text), count(api.limitNesting(text)), count(api.richTextToMarkdown(text)), count(api.richTextToPlainText(text))];
        `) as () => number[],
        LIMIT_MS,
      );
      const [z, ...rest] = counts;
      expect(z).toBeGreaterThan(0);
      expect(rest).toEqual([z, z, z]);
    });
  }
});
