// The autosave in the real host: edits survive a SIGKILL and a restart.
import { test, expect } from '@playwright/test';
import { sleep, startHost, type HostSession } from './support/host-session';

// Starting and killing real processes takes seconds on a loaded machine.
test.describe.configure({ timeout: 120_000 });

// Runs in the page: the title of the document in the document store, or null when none is stored.
const storedTitle = `
const done = arguments[arguments.length - 1];
const open = indexedDB.open('slatewise-document');
open.onupgradeneeded = () => open.transaction.abort();
open.onerror = () => done(null);
open.onsuccess = () => {
  const db = open.result;
  if (!db.objectStoreNames.contains('head')) return done(null);
  const head = db.transaction('head').objectStore('head').get('current');
  head.onsuccess = () => done(head.result ? head.result.title : null);
  head.onerror = () => done(null);
};`;

let host: HostSession;
test.beforeEach(async () => {
  host = await startHost();
  await host.waitForPage();
});
test.afterEach(async () => host?.close());

const textOfB2 = `return document.querySelector('.edit-list > .block[data-id="b2"] .ed-text').textContent`;

test('a typed character stored after the quiet period survives SIGKILL and restart', async () => {
  expect(await host.execute('return document.querySelectorAll(".edit-list > .block").length')).toBe(5);
  expect(await host.executeAsync(storedTitle)).toBeNull();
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
