// Start-up in the stored theme: the page tells the host its theme, and at the next start the
// window shows that theme's background in every frame until the page is drawn over it.
import { test, expect } from '@playwright/test';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { descendantPids, shippedBinary, sleep, startHost } from './support/host-session';
import { findMainWindow } from './support/x-window';

test.describe.configure({ timeout: 120_000 });

const IDENTIFIER = 'app.slatewise.Slatewise';

test('the page reports its theme to the host, which keeps it in the data folder', async () => {
  const host = await startHost();
  const file = join(host.dataHome, IDENTIFIER, 'window-theme');
  const kept = async (): Promise<string | null> => {
    for (let waited = 0; waited < 10_000; waited += 100) {
      if (existsSync(file)) return readFileSync(file, 'utf8');
      await sleep(100);
    }
    return null;
  };
  try {
    await host.waitForPage();
    expect(await kept()).toBe('dark');
    await host.execute('localStorage.setItem("slatewise-theme", "light"); location.reload()');
    await host.waitForPage();
    for (let waited = 0; waited < 10_000 && readFileSync(file, 'utf8') !== 'light'; waited += 100) await sleep(100);
    expect(readFileSync(file, 'utf8')).toBe('light');
    // A theme change while running is reported too.
    await host.execute('document.documentElement.classList.remove("light")');
    for (let waited = 0; waited < 10_000 && readFileSync(file, 'utf8') !== 'dark'; waited += 100) await sleep(100);
    expect(readFileSync(file, 'utf8')).toBe('dark');
  } finally {
    await host.close();
  }
});

/** The colour of one window pixel as #rrggbb, or null while the window cannot be read. */
function pixel(windowId: string, x: number, y: number): string | null {
  try {
    const text = execFileSync('import', ['-window', windowId, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-'], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    return /#([0-9A-F]{6})/i.exec(text)?.[0].toLowerCase() ?? null;
  } catch {
    return null;
  }
}

for (const [theme, background] of [
  ['light', '#f6f8fb'],
  ['dark', '#0b0f17'],
] as const) {
  test(`with the ${theme} theme chosen, every frame of the next start shows the ${theme} background`, async () => {
    const root = mkdtempSync(join(tmpdir(), 'slatewise-frames-'));
    const dataHome = join(root, 'data');
    mkdirSync(dataHome, { recursive: true });
    if (theme === 'light') {
      // Chosen in the page as a user would; the host keeps it for the next start.
      const host = await startHost({ dataHome });
      try {
        await host.waitForPage();
        await host.execute('localStorage.setItem("slatewise-theme", "light"); location.reload()');
        await host.waitForPage();
        const file = join(dataHome, IDENTIFIER, 'window-theme');
        for (let waited = 0; waited < 10_000 && !(existsSync(file) && readFileSync(file, 'utf8') === 'light'); waited += 100) await sleep(100);
      } finally {
        await host.close();
      }
    }
    const child = spawn(shippedBinary, [], {
      env: { ...process.env, HOME: join(root, 'home'), XDG_DATA_HOME: dataHome, XDG_CACHE_HOME: join(root, 'cache'), XDG_CONFIG_HOME: join(root, 'config') },
      stdio: 'ignore',
    });
    try {
      let window = null;
      for (let i = 0; i < 200 && !window; i++) {
        window = findMainWindow(child.pid!);
        if (!window) await sleep(25);
      }
      expect(window).not.toBeNull();
      const seen: string[] = [];
      const end = Date.now() + 2500;
      while (Date.now() < end) {
        // Read again each time: the window may still be growing to its start size.
        window = findMainWindow(child.pid!) ?? window;
        const { width, height } = window!.geometry;
        const colour = width > 100 ? pixel(window!.id, width - 24, height - 24) : null;
        if (colour) seen.push(colour);
      }
      expect(seen.length).toBeGreaterThan(0);
      expect(new Set(seen)).toEqual(new Set([background]));
    } finally {
      // The web and network processes go too: left running, they write into the folder being removed.
      const processes = [child.pid!, ...descendantPids(child.pid!)];
      for (const pid of processes) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }
      for (let i = 0; i < 100 && processes.some((pid) => existsSync(`/proc/${pid}/cmdline`) && readFileSync(`/proc/${pid}/cmdline`).length > 0); i++) await sleep(20);
      rmSync(root, { recursive: true, force: true, maxRetries: 5 });
    }
  });
}
