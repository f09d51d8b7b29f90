// The autosave in the real host: edits survive a SIGKILL and a restart.
import { test, expect } from '@playwright/test';
import { sleep, startHost, type HostSession } from './support/host-session';

let host: HostSession;
test.beforeEach(async () => {
  host = await startHost();
  await host.waitForPage();
});
test.afterEach(async () => host?.close());

async function typeKeys(text: string): Promise<void> {
  const actions = [...text].flatMap((key) => [
    { type: 'keyDown', value: key },
    { type: 'keyUp', value: key },
  ]);
  await host.perform([{ type: 'key', id: 'kb', actions }]);
}

// Caret at the end of the sample's text block (b2).
const focusTextEnd = `
  const region = document.querySelector('.edit-list > .block[data-id="b2"] .ed-text');
  region.focus();
  const range = document.createRange();
  range.selectNodeContents(region);
  range.collapse(false);
  getSelection().removeAllRanges();
  getSelection().addRange(range);`;

const textOfB2 = `return document.querySelector('.edit-list > .block[data-id="b2"] .ed-text').textContent`;

test('a typed character stored after the quiet period survives SIGKILL and restart', async () => {
  expect(await host.execute('return document.querySelectorAll(".edit-list > .block").length')).toBe(5);
  expect(await host.execute('return localStorage.getItem("quillory")')).toBeNull();
  await host.execute(focusTextEnd);
  await typeKeys('Z');
  expect(await host.execute<string>(textOfB2)).toMatch(/data quality\.Z$/);
  await sleep(200);
  await host.kill();
  await host.restart();
  await host.waitForPage();
  expect(await host.execute<string>(textOfB2)).toMatch(/data quality\.Z$/);
  expect(await host.execute('return document.getElementById("docTitle").value')).toBe('Gravity Data Principles - Technician Summary');
});

test('structural changes and title edits are stored at once', async () => {
  await host.execute(focusTextEnd);
  // Ctrl+D adds a divider; a title keystroke follows; the kill comes without any pause.
  await host.perform([
    { type: 'key', id: 'kb', actions: [{ type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: 'd' }, { type: 'keyUp', value: 'd' }, { type: 'keyUp', value: '\uE009' }] },
  ]);
  await host.execute('document.getElementById("docTitle").focus(); document.getElementById("docTitle").select()');
  await typeKeys('Q');
  await host.kill();
  await host.restart();
  await host.waitForPage();
  expect(await host.execute('return document.getElementById("docTitle").value')).toBe('Q');
  expect(await host.execute('return [...document.querySelectorAll(".edit-list > .block > .tag")].map((t) => t.textContent)')).toEqual([
    'H1',
    'TEXT',
    'CALLOUT',
    'TABLE',
    'CALLOUT',
    'DIVIDER',
  ]);
});
