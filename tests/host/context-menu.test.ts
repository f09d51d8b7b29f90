// The real host's context menu under Xvfb: real right clicks through the X server, and
// the menu read back through the accessibility bus.
import { test, expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { repoRoot, startHost, type HostSession } from './support/host-session';
import { startSecretService, type SecretService } from './support/secret-service';
import { findMainWindow } from './support/x-window';

let bus: SecretService;
let host: HostSession;

test.beforeAll(async () => {
  bus = await startSecretService();
  host = await startHost({ env: { DBUS_SESSION_BUS_ADDRESS: bus.busAddress } });
  await host.waitForPage();
});

test.afterAll(async () => {
  await host?.close();
  await bus?.stop();
});

const helper = (...args: string[]): string =>
  execFileSync('/usr/bin/python3', [join(repoRoot, 'tests/host/support/shown-menus.py'), ...args], {
    encoding: 'utf8',
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.busAddress },
  });

const shownMenus = (): string[][] => JSON.parse(helper(String(host.pid)));

async function rightClick(selector: string): Promise<void> {
  const at = await host.execute<{ x: number; y: number }>(
    'const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: Math.round(r.x + 8), y: Math.round(r.y + r.height / 2) };',
    selector,
  );
  const window = findMainWindow(host.pid);
  if (!window) throw new Error('the main window is not on the X server');
  helper('click', String(window.geometry.x + at.x), String(window.geometry.y + at.y));
}

async function closeMenus(): Promise<void> {
  helper('escape');
  await expect.poll(shownMenus, { timeout: 15_000 }).toEqual([]);
}

const editing = new Set(['Cut', 'Copy', 'Paste', 'Paste As Plain Text', 'Select All', '-']);
const navigation = ['Back', 'Forward', 'Stop', 'Reload', 'Open Link in New Window', 'Download Linked File', 'Inspect Element'];

test('an editable region offers cut, copy, paste and select all, and nothing to navigate', async () => {
  await rightClick('.edit-list .ed-text');
  await expect.poll(shownMenus, { timeout: 15_000 }).not.toEqual([]);
  const [menu, ...others] = shownMenus();
  expect(others).toEqual([]);
  for (const wanted of ['Cut', 'Copy', 'Paste', 'Select All']) expect(menu).toContain(wanted);
  expect(menu.filter((item) => !editing.has(item))).toEqual([]);
  expect(menu[0]).not.toBe('-');
  expect(menu.at(-1)).not.toBe('-');
  await closeMenus();
});

test('a press where the page offers only navigation shows no menu', async () => {
  // The palette heading is neither editable nor selected: only Back, Forward, Stop and Reload apply.
  await rightClick('.palette-head');
  // Had a menu opened, it would swallow the next press; the editing menu opens instead.
  await rightClick('.edit-list .ed-text');
  await expect.poll(shownMenus, { timeout: 15_000 }).not.toEqual([]);
  const menus = shownMenus();
  expect(menus).toHaveLength(1);
  expect(menus[0]).toContain('Paste');
  for (const entry of navigation) expect(menus[0]).not.toContain(entry);
  await closeMenus();
});

test('selected text of the view offers Copy alone', async () => {
  await host.execute(`
    document.querySelector('#modeToggle [data-mode="view"]').click();
    const range = document.createRange();
    range.selectNodeContents(document.querySelector('.viewer .doc p'));
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  `);
  await rightClick('.viewer .doc p');
  await expect.poll(shownMenus, { timeout: 15_000 }).toEqual([['Copy']]);
  await closeMenus();
  await host.execute(`document.querySelector('#modeToggle [data-mode="edit"]').click();`);
});
