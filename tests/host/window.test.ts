// The window "main" of the real executable under Xvfb (1920 x 1080 screen, no window manager).
import { test, expect } from '@playwright/test';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startHost, shippedBinary, sleep, type HostSession } from './support/host-session';
import { findMainWindow } from './support/x-window';

// Each case starts real processes; on a loaded machine that takes seconds.
test.describe.configure({ timeout: 120_000 });

test.describe('window main', () => {
  let host: HostSession;
  test.beforeAll(async () => {
    host = await startHost();
    await host.waitForPage();
  });
  test.afterAll(async () => host?.close());

  test('opens centred at 1280 x 832 with its title, role and class', async () => {
    expect(await host.execute('return [innerWidth, innerHeight]')).toEqual([1280, 832]);
    expect(await host.execute('return [document.visibilityState, document.hasFocus()]')).toEqual(['visible', true]);
    const screen = await host.execute<number[]>('return [screen.width, screen.height]');
    const rect = await host.windowRect();
    expect(rect).toEqual({ x: (screen[0] - 1280) / 2, y: (screen[1] - 832) / 2, width: 1280, height: 832 });

    const window = findMainWindow(host.pid)!;
    expect(window).not.toBeNull();
    expect(window.prop('_NET_WM_NAME')).toContain('= "Slatewise"');
    expect(window.prop('WM_CLASS')).toContain('"app.slatewise.Slatewise"');
    // The page's own title never reaches the window.
    expect(await host.title()).toBe('Slatewise — block markdown editor');
  });

  test('publishes the 900 x 600 minimum and keeps to it when asked to shrink', async () => {
    const window = findMainWindow(host.pid)!;
    expect(window.prop('WM_NORMAL_HINTS')).toContain('program specified minimum size: 900 by 600');

    const small = await host.setWindowRect({ width: 500, height: 300 });
    expect([small.width, small.height]).toEqual([900, 600]);
    expect(await host.execute('return [innerWidth, innerHeight]')).toEqual([900, 600]);
    const large = await host.setWindowRect({ width: 1500, height: 1000 });
    expect([large.width, large.height]).toEqual([1500, 1000]);
    await host.setWindowRect({ width: 1280, height: 832 });
  });

  test('carries the icon in six sizes', async () => {
    const icons = findMainWindow(host.pid)!.prop('_NET_WM_ICON');
    const sizes = [...icons.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`);
    expect(sizes).toEqual(['16x16', '24x24', '32x32', '48x48', '64x64', '256x256']);
  });

  test('keyboard zoom is off', async () => {
    await host.click('#docTitle');
    for (const key of ['=', '+', '-', '0']) {
      const ctrl = '\uE009';
      await host.perform([
        { type: 'key', id: 'kb', actions: [{ type: 'keyDown', value: ctrl }, { type: 'keyDown', value: key }, { type: 'keyUp', value: key }, { type: 'keyUp', value: ctrl }] },
      ]);
    }
    // The same keyboard path reaches the page: plain keys type.
    await host.execute('document.getElementById("docTitle").value = ""');
    await host.typeInto('#docTitle', 'a=b');
    await sleep(200);
    expect(await host.execute('return [innerWidth, devicePixelRatio, document.getElementById("docTitle").value]')).toEqual([
      1280,
      1,
      'a=b',
    ]);
  });
});

test('a failure to open the window is one line on stderr and a failure status', async () => {
  const notADirectory = join(mkdtempSync(join(tmpdir(), 'slatewise-fail-')), 'file');
  writeFileSync(notADirectory, '');
  const cases = [
    { env: { DISPLAY: '' }, reason: /^error while running the Slatewise application: cannot open display/ },
    { env: { XDG_DATA_HOME: notADirectory }, reason: /^error while running the Slatewise application: cannot create the data folder/ },
  ];
  for (const { env, reason } of cases) {
    const run = spawnSync(shippedBinary, [], { env: { ...process.env, ...env }, encoding: 'utf8', timeout: 20_000 });
    expect(run.status, JSON.stringify(env)).toBe(1);
    expect(run.stderr.trim().split('\n')).toHaveLength(1);
    expect(run.stderr).toMatch(reason);
  }
});
