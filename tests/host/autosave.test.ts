// The autosave in the real host: edits survive a SIGKILL and a restart.
import { test, expect } from '@playwright/test';
import { sleep, startHost, type HostSession } from './support/host-session';

let host: HostSession;
test.beforeEach(async () => {
  host = await startHost();
  await host.waitForPage();
});
test.afterEach(async () => host?.close());

const textOfB2 = `return document.querySelector('.edit-list > .block[data-id="b2"] .ed-text').textContent`;

test('a typed character stored after the quiet period survives SIGKILL and restart', async () => {
  expect(await host.execute('return document.querySelectorAll(".edit-list > .block").length')).toBe(5);
  expect(await host.execute('return localStorage.getItem("quillory")')).toBeNull();
  await host.typeInto('.edit-list > .block[data-id="b2"] .ed-text', 'Z');
  expect(await host.execute<string>(textOfB2)).toMatch(/^ZA plain overview.*data quality\.$/);
  await sleep(200);
  await host.kill();
  await host.restart();
  await host.waitForPage();
  expect(await host.execute<string>(textOfB2)).toMatch(/^ZA plain overview.*data quality\.$/);
  expect(await host.execute('return document.getElementById("docTitle").value')).toBe('Gravity Data Principles - Technician Summary');
});

test('structural changes and title edits are stored at once', async () => {
  await host.click('.edit-list > .block[data-id="b2"] .ed-text');
  // Ctrl+D adds a divider; a title keystroke follows; the kill comes without any pause.
  const ctrl = '\uE009';
  await host.perform([
    { type: 'key', id: 'kb', actions: [{ type: 'keyDown', value: ctrl }, { type: 'keyDown', value: 'd' }, { type: 'keyUp', value: 'd' }, { type: 'keyUp', value: ctrl }] },
  ]);
  await host.typeInto('#docTitle', 'Q');
  await host.kill();
  await host.restart();
  await host.waitForPage();
  expect(await host.execute('return document.getElementById("docTitle").value')).toBe('Gravity Data Principles - Technician SummaryQ');
  expect(await host.execute('return [...document.querySelectorAll(".edit-list > .block > .tag")].map((t) => t.textContent)')).toEqual([
    'H1',
    'TEXT',
    'CALLOUT',
    'TABLE',
    'CALLOUT',
    'DIVIDER',
  ]);
});
