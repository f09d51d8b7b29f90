// A hostile stored document on the built page: it is admitted sanitised, editing and
// autosave go on, nothing runs or loads, and the view offers nothing to click.
import type { Page } from '@playwright/test';
import type { Block } from '../../core';
import { hostilePayloads } from '../../core/test/hostile-payloads';
import { expect, test } from '../../tests/support/fixtures';
import { storedDocument, storedDocumentSettled } from '../../tests/support/stored-document';

const stored = async (page: Page): Promise<{ title: string; blocks: Block[] }> => (await storedDocument(page))!;

/** Stores `blocks` as the document, records policy violations from the start, and starts the page again. */
async function startWith(page: Page, blocks: Block[]): Promise<void> {
  await page.addInitScript(() => {
    const violations: string[] = [];
    (globalThis as { violations?: string[] }).violations = violations;
    document.addEventListener('securitypolicyviolation', (event) => {
      const on = event.target instanceof Element && event.target.isConnected ? event.target.localName : 'no element';
      violations.push(`${event.violatedDirective} ${event.blockedURI} on ${on}`);
    });
  });
  await page.evaluate((text) => localStorage.setItem('quillory', text), JSON.stringify({ title: 'Hostile', blocks }));
  await page.reload();
  await expect(page.locator('#app.mode-edit')).toHaveCount(1);
}

/** Requests other than for the page itself. */
function watchRequests(page: Page): string[] {
  const requests: string[] = [];
  page.on('request', (request) => {
    if (!request.url().endsWith('/index.html')) requests.push(request.url());
  });
  return requests;
}

test('a stored document whose images clobber document still autosaves typing, and Ctrl+T still adds a block', async ({ appPage: page }) => {
  const names = ['getElementById', 'createElement', 'createTextNode', 'querySelector', 'querySelectorAll', 'createTreeWalker', 'body', 'activeElement'];
  await startWith(page, [
    { id: 'b1', type: 'text', html: `${names.map((name) => `<img name="${name}" src="data:,">`).join('')}start` },
    { id: 'b2', type: 'callout', html: '<form name="getElementsByTagName"><input name="parentNode"></form><embed name="createRange">c' },
  ]);
  expect(await page.evaluate(() => [typeof document.getElementById, typeof document.createElement, document.querySelectorAll('img[name], form[name], embed[name]').length])).toEqual(['function', 'function', 0]);
  const region = page.locator('.edit-list .ed-text').first();
  await region.click();
  await page.keyboard.press('End');
  await page.keyboard.type(' typed');
  await expect.poll(async () => (await stored(page))?.blocks[0].html).toBe('start typed');
  await page.keyboard.press('Control+t');
  await expect(page.locator('.edit-list > .block')).toHaveCount(3);
  await expect.poll(async () => (await stored(page))?.blocks.map((block) => block.type)).toEqual(['text', 'callout', 'text']);
  expect((await stored(page)).blocks[1].html).toBe('c');
});

test('every payload of the fixture, stored as rich text, is admitted in its sanitised form; nothing runs or loads', async ({ appPage: page }) => {
  const requests = watchRequests(page);
  const blocks: Block[] = hostilePayloads.map((p, i) => ({ id: `b${i + 1}`, type: ['text', 'callout', 'quote'][i % 3], html: p.payload }));
  blocks.push(
    { id: 'l1', type: 'list', items: hostilePayloads.slice(0, 40).map((p) => p.payload) },
    { id: 'm1', type: 'columns', count: 2, cells: hostilePayloads.slice(40, 42).map((p) => ({ kind: 'text', html: p.payload, align: 'left;position:fixed' })) },
    { id: 'h1', type: 'heading', level: 1, text: '<img src=x>', color: 'red;position:fixed;inset:0;background:url(http://hostile.invalid/)', align: 'right}*{x:y' },
    { id: 'c1', type: 'callout', html: 'c', color: 'image-set(url(/leak) 1x)', align: 'center' },
  );
  await startWith(page, blocks);
  await expect(page.locator('.edit-list > .block').first()).toBeVisible();
  // The list builds the widgets near the screen: scrolled through, it builds every block's.
  const built = await page.locator('.edit-list').evaluate(async (list) => {
    const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const ids = new Set<string>();
    for (;;) {
      for (const widget of Array.from(list.children)) ids.add((widget as HTMLElement).dataset.id ?? '');
      if (list.scrollTop + list.clientHeight >= list.scrollHeight - 1) break;
      list.scrollTop += list.clientHeight;
      await frame();
    }
    list.scrollTop = 0;
    await frame();
    return [...ids];
  });
  expect(built.sort()).toEqual(blocks.map((block) => block.id).sort());
  await page.keyboard.press('Control+Shift+E');
  await expect(page.locator('.viewer')).toBeVisible();
  await page.waitForTimeout(500);
  // A change stores the document as the editor holds it.
  await page.locator('#docTitle').fill('Hostile!');
  const saved = (await storedDocumentSettled(page))!;
  const expected = hostilePayloads.map((p, i) => ({ id: `b${i + 1}`, type: ['text', 'callout', 'quote'][i % 3], html: p.expected }));
  expect(saved.blocks.slice(0, hostilePayloads.length)).toEqual(expected);
  expect(saved.blocks.slice(hostilePayloads.length)).toEqual([
    { id: 'l1', type: 'list', items: hostilePayloads.slice(0, 40).map((p) => p.expected) },
    { id: 'm1', type: 'columns', count: 2, cells: hostilePayloads.slice(40, 42).map((p) => ({ kind: 'text', html: p.expected })) },
    { id: 'h1', type: 'heading', level: 1, text: '<img src=x>' },
    { id: 'c1', type: 'callout', html: 'c', align: 'center' },
  ]);
  const { ran, violations } = await page.evaluate(() => ({ ran: (globalThis as { ran?: unknown }).ran, violations: (globalThis as { violations?: string[] }).violations! }));
  expect(ran).toBeUndefined();
  // The engine checks event-handler attributes against the policy as its inert parser
  // meets them while sanitising; none ever belongs to an element of the page.
  expect(violations.filter((v) => v !== 'script-src-attr inline on no element')).toEqual([]);
  expect(requests).toEqual([]);
});

test('in view mode a hostile document leaves nothing to click but the rendered blocks', async ({ appPage: page }) => {
  const cover = 'position:fixed;inset:0;z-index:99;display:block';
  const link = (text: string) => `<a href="https://hostile.invalid/${text}" target="_blank" style="${cover}">${text}</a>`;
  await startWith(page, [
    { id: 'b1', type: 'text', html: `${link('text')}<button style="${cover}">b</button><area href="https://hostile.invalid/area">`, align: `left;${cover}` },
    { id: 'b2', type: 'heading', level: 2, text: 'h', color: `red;${cover}` },
    { id: 'b3', type: 'callout', html: link('callout'), color: `red;${cover}` },
    { id: 'b4', type: 'quote', html: `<svg><a href="https://hostile.invalid/svg"><rect width="9999" height="9999"/></a></svg>q` },
    { id: 'b5', type: 'list', items: [link('item'), '<math href="https://hostile.invalid/math">m</math>'] },
    { id: 'b6', type: 'columns', count: 2, cells: [{ kind: 'text', html: link('cell') }, { kind: 'text', html: '<input type=text autofocus>', align: cover }] },
    { id: 'b7', type: 'todo', items: [{ text: link('todo'), done: true }] },
    { id: 'b8', type: 'table', rows: [[link('table')]] },
  ]);
  await page.keyboard.press('Control+Shift+E');
  await expect(page.locator('.viewer')).toBeVisible();
  const report = await page.evaluate(() => {
    const rendered = new Set(['h1', 'h2', 'h3', 'p', 'div', 'blockquote', 'ul', 'ol', 'li', 'input', 'pre', 'code', 'span', 'hr', 'img', 'table', 'colgroup', 'col', 'tbody', 'tr', 'th', 'td', 'b', 'strong', 'i', 'em', 'u', 'br']);
    const view = document.querySelector('.viewer .doc')!;
    const strangers: string[] = [];
    for (const element of view.querySelectorAll('*')) {
      const name = element.localName;
      if (!rendered.has(name) || element.namespaceURI !== 'http://www.w3.org/1999/xhtml') strangers.push(name);
      if (name === 'input' && !(element as HTMLInputElement).disabled) strangers.push('enabled input');
      if (['fixed', 'absolute', 'sticky'].includes(getComputedStyle(element).position)) strangers.push(`${name} positioned`);
    }
    // Whatever lies under the pointer anywhere in the window is no link or control.
    const underPointer = new Set<string>();
    for (let x = 5; x < innerWidth; x += 40) {
      for (let y = 5; y < innerHeight; y += 40) {
        const hit = document.elementFromPoint(x, y);
        const clickable = hit?.closest('a, area, button, select, textarea, [href], input:not([disabled])');
        if (clickable && view.contains(clickable)) underPointer.add(clickable.outerHTML.slice(0, 60));
      }
    }
    return { strangers, underPointer: [...underPointer], text: view.textContent };
  });
  expect(report.strangers).toEqual([]);
  expect(report.underPointer).toEqual([]);
  // The texts are still shown, as text.
  for (const word of ['text', 'callout', 'item', 'cell', 'table']) expect(report.text).toContain(word);
  // Clicks in the view go nowhere.
  const popups: string[] = [];
  page.on('popup', (popup) => popups.push(popup.url()));
  const box = (await page.locator('.viewer').boundingBox())!;
  for (const [fx, fy] of [[0.5, 0.1], [0.5, 0.5], [0.2, 0.3], [0.8, 0.8]]) await page.mouse.click(box.x + box.width * fx, box.y + box.height * fy);
  await page.waitForTimeout(300);
  expect(popups).toEqual([]);
  expect(new URL(page.url()).pathname).toBe('/index.html');
});
