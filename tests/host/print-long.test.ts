// PDF of a long document in the real host: the view shows only the blocks near the
// screen, yet the printed file holds every block.
import { test, expect } from '@playwright/test';
import { execFileSync, spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Document } from '../../core';
import { descendantPids, shippedBinary, sleep, startHost, type HostSession } from './support/host-session';
import { storedDocumentScript } from './support/stored-document';

test.describe.configure({ timeout: 180_000 });

const BLOCKS = 600;

const xdotool = (...args: string[]): string => spawnSync('xdotool', args, { encoding: 'utf8' }).stdout.trim();
const visibleWindow = (name: string): string | null => xdotool('search', '--onlyvisible', '--name', name).split('\n')[0] || null;

let host: HostSession | null = null;
let shipped: ChildProcess | null = null;
const folders: string[] = [];

test.afterEach(async () => {
  await host?.close();
  if (shipped?.pid) for (const pid of [...descendantPids(shipped.pid), shipped.pid]) spawnSync('kill', ['-KILL', String(pid)]);
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
});

// The print dialog needs the shipped program: under automation the page's print() shows none.
test('PDF of a long document holds every block, the far ones included', async () => {
  const dataHome = mkdtempSync(join(tmpdir(), 'print-data-'));
  const root = mkdtempSync(join(tmpdir(), 'print-root-'));
  folders.push(dataHome, root);
  host = await startHost({ dataHome });
  await host.waitForPage();
  // Opened once through the file picker; the document store keeps it for the next start.
  const file = join(root, 'long.md');
  writeFileSync(file, Array.from({ length: BLOCKS }, (_, i) => `Printed paragraph ${i + 1}.\n`).join('\n'));
  await host.typeInto('#openPicker', file);
  await expect.poll(async () => (await host!.executeAsync<Document | null>(storedDocumentScript))?.blocks.length ?? 0, { timeout: 30_000 }).toBe(BLOCKS);
  await host.close();
  host = null;

  for (const dir of ['home', 'cache', 'config', 'runtime']) mkdirSync(join(root, dir), { mode: 0o700 });
  const home = join(root, 'home');
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: dataHome, XDG_CACHE_HOME: join(root, 'cache'), XDG_CONFIG_HOME: join(root, 'config'), XDG_RUNTIME_DIR: join(root, 'runtime'), NO_AT_BRIDGE: '1' };
  // "Print to File" writes output.pdf into the working folder.
  shipped = spawn(shippedBinary, [], { env, cwd: home, stdio: 'ignore' });
  let window: string | null = null;
  for (let waited = 0; !window && waited < 30_000; waited += 250, await sleep(250)) window = visibleWindow('^Slatewise$');
  expect(window, 'the window').not.toBeNull();
  // Press PDF until the print dialog shows (the page may still be starting).
  let dialog: string | null = null;
  for (let tries = 0; !dialog && tries < 30; tries++) {
    xdotool('mousemove', '--window', window!, '1154', '64', 'click', '1');
    for (let waited = 0; !dialog && waited < 2000; waited += 250, await sleep(250)) dialog = visibleWindow('^Print$');
  }
  expect(dialog, 'the print dialog').not.toBeNull();
  // The dialog's only printer, "Print to File", then its Print button.
  xdotool('mousemove', '--window', dialog!, '82', '86', 'click', '1');
  await sleep(500);
  xdotool('mousemove', '--window', dialog!, '579', '485', 'click', '1');
  const pdf = join(home, 'output.pdf');
  // Written once the dialog is gone; read once its size holds.
  let size = -1;
  for (let waited = 0; waited < 60_000; waited += 500, await sleep(500)) {
    const now = existsSync(pdf) ? statSync(pdf).size : -1;
    if (now > 0 && now === size && !visibleWindow('^Print$')) break;
    size = now;
  }
  const text = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' });
  const printed = text.match(/Printed paragraph \d+\./g) ?? [];
  expect(printed.length).toBe(BLOCKS);
  expect(printed.at(-1)).toBe(`Printed paragraph ${BLOCKS}.`);
});
