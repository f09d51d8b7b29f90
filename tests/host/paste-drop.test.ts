// Paste and drop in the real host's web engine: Markdown text becomes blocks,
// pasted HTML is sanitised, a dropped image becomes an image block.
import { test, expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot, sleep, startHost, type HostSession } from './support/host-session';
import { storedDocumentScript } from './support/stored-document';

let host: HostSession;
test.beforeEach(async () => {
  host = await startHost();
  await host.waitForPage();
});
test.afterEach(async () => host?.close());

const png = readFileSync(join(repoRoot, 'editor/test/fixtures/dot.png')).toString('base64');

// Fires a ClipboardEvent or DragEvent carrying a DataTransfer at `selector`; returns whether the editor took it.
const fire = `
  const [kind, selector, text, html, png] = arguments;
  const data = new DataTransfer();
  if (text) data.setData('text/plain', text);
  if (html) data.setData('text/html', html);
  if (png) data.items.add(new File([Uint8Array.from(atob(png), (c) => c.charCodeAt(0))], 'dot.png', { type: 'image/png' }));
  const init = { bubbles: true, cancelable: true };
  const event = kind === 'paste' ? new ClipboardEvent('paste', { ...init, clipboardData: data }) : new DragEvent('drop', { ...init, dataTransfer: data });
  document.querySelector(selector).dispatchEvent(event);
  return event.defaultPrevented;`;

// Focus and caret by script: a pointer click can find the region not yet interactable on a busy machine.
const caretAtEnd = `const region = document.querySelector(arguments[0]); region.focus(); getSelection().collapse(region, region.childNodes.length)`;

const tags = `return [...document.querySelectorAll('.edit-list > .block > .tag')].map((t) => t.textContent)`;

test('Markdown and HTML pastes and an image drop in the host', async () => {
  // Starting the host and three commits of the sample document, on a shared machine.
  test.setTimeout(120_000);
  const text = '.edit-list > .block[data-id="b2"] .ed-text';
  await host.execute(caretAtEnd, text);
  expect(await host.execute<boolean>(fire, 'paste', text, '## Pasted heading\n\n- one\n- two', '', '')).toBe(true);
  expect(await host.execute<string[]>(tags)).toEqual(['H1', 'TEXT', 'H2', 'LIST', 'CALLOUT', 'TABLE', 'CALLOUT']);

  // The caret at the end of the text block again (the paste moved the focus to the list).
  await host.execute(caretAtEnd, text);
  const html = '<b>bold</b> pasted<script>window.__pwned = 1</script><img src=x onerror="window.__pwned = 1">';
  expect(await host.execute<boolean>(fire, 'paste', text, 'bold pasted', html, '')).toBe(true);
  // Saved 120 ms after the paste; the store's write completes a moment later.
  let stored = '';
  for (let waited = 0; waited < 10_000 && !stored.includes('pasted'); waited += 200) {
    await sleep(200);
    stored = (await host.executeAsync<{ blocks: { html?: string }[] } | null>(storedDocumentScript))?.blocks[1]?.html ?? '';
  }
  expect(stored).toContain('<b>bold</b> pasted');
  expect(stored).not.toMatch(/script|img|onerror/);
  expect(await host.execute('return window.__pwned')).toBeNull();

  expect(await host.execute<boolean>(fire, 'drop', '.edit-list > .block[data-id="b1"] .ed-h', '', '', png)).toBe(true);
  await expect.poll(() => host.execute<string[]>(tags)).toEqual(['H1', 'TEXT', 'IMAGE', 'H2', 'LIST', 'CALLOUT', 'TABLE', 'CALLOUT']);
  expect(await host.execute<boolean>(fire, 'drop', text, 'words', '', '')).toBe(false);
});
