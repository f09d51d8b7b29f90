// What outlives the process: the document store, the Secret Service token; and a second instance.
import { test, expect } from '@playwright/test';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { descendantPids, sleep, startHost, type HostSession } from './support/host-session';
import { startSecretService } from './support/secret-service';
import { findMainWindow } from './support/x-window';

// Each case starts real processes; on a loaded machine that takes seconds.
test.describe.configure({ timeout: 120_000 });

test('the document store survives a restart and a kill right after a write', async () => {
  const host = await startHost();
  try {
    await host.waitForPage();
    await host.execute('localStorage.setItem("restart-probe", "kept ✓")');
    await host.restart();
    await host.waitForPage();
    expect(await host.execute('return localStorage.getItem("restart-probe")')).toBe('kept ✓');

    await host.execute('localStorage.setItem("kill-probe", String(Date.now()))');
    const written = await host.execute('return localStorage.getItem("kill-probe")');
    await host.kill();
    await host.restart();
    await host.waitForPage();
    expect(await host.execute('return localStorage.getItem("kill-probe")')).toBe(written);

    // The store lives in the data folder named by the identifier.
    expect(existsSync(join(host.dataHome, 'app.slatewise.Slatewise'))).toBe(true);
    expect(readdirSync(join(host.dataHome, 'app.slatewise.Slatewise')).length).toBeGreaterThan(0);
  } finally {
    await host.close();
  }
});

function filesUnder(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? filesUnder(join(dir, entry.name)) : [join(dir, entry.name)],
  );
}

// The store's journal files come and go while it writes.
function readIfPresent(file: string): Buffer | null {
  try {
    return readFileSync(file);
  } catch {
    return null;
  }
}

/** Waits until a file below `dir` holds `text` (as UTF-8 or UTF-16), at most 15 s. */
async function waitForFileContent(dir: string, text: string): Promise<void> {
  const forms = [Buffer.from(text, 'utf8'), Buffer.from(text, 'utf16le')];
  for (let waited = 0; waited < 15_000; waited += 100) {
    const found = existsSync(dir) && filesUnder(dir).some((file) => {
      const bytes = readIfPresent(file);
      return bytes !== null && forms.some((form) => bytes.includes(form));
    });
    if (found) return;
    await sleep(100);
  }
  throw new Error(`no file below ${dir} holds "${text}"`);
}

test('a second instance opens its own window on the same store', async () => {
  const first = await startHost();
  let second: HostSession | undefined;
  try {
    await first.waitForPage();
    await first.execute('localStorage.setItem("shared-probe", "from the first")');
    // The first instance writes its store to disk a moment later; only then can another process read it.
    await waitForFileContent(join(first.dataHome, 'app.slatewise.Slatewise'), 'from the first');
    second = await startHost({ dataHome: first.dataHome });
    await second.waitForPage();
    expect(await second.execute('return localStorage.getItem("shared-probe")')).toBe('from the first');
    expect(second.pid).not.toBe(first.pid);
    expect(findMainWindow(first.pid)).not.toBeNull();
    expect(findMainWindow(second.pid)).not.toBeNull();
    expect(await first.execute('return document.readyState')).toBe('complete');
  } finally {
    await second?.close();
    await first.close();
  }
});

test('the session token round-trips through the Secret Service and survives a restart', async () => {
  const secrets = await startSecretService();
  const host = await startHost({ env: { DBUS_SESSION_BUS_ADDRESS: secrets.busAddress } });
  const call = (message: unknown) =>
    host.executeAsync<any>(
      `const done = arguments[arguments.length - 1];
       window.webkit.messageHandlers.slatewise.postMessage(arguments[0]).then((value) => done({ value }), (e) => done({ error: e.message }));`,
      message,
    );
  try {
    await host.waitForPage();
    expect(await call({ op: 'credential-get' })).toEqual({ value: null });
    expect(await call({ op: 'credential-set', args: { token: 'eyJ.tok\u00e9n"\\' } })).toEqual({ value: null });
    expect(await call({ op: 'credential-get' })).toEqual({ value: 'eyJ.tok\u00e9n"\\' });
    await host.restart();
    await host.waitForPage();
    expect(await call({ op: 'credential-get' })).toEqual({ value: 'eyJ.tok\u00e9n"\\' });
    expect(await call({ op: 'credential-set', args: { token: 'second' } })).toEqual({ value: null });
    expect(await call({ op: 'credential-get' })).toEqual({ value: 'second' });
    expect(await call({ op: 'credential-delete' })).toEqual({ value: null });
    expect(await call({ op: 'credential-get' })).toEqual({ value: null });
  } finally {
    await host.close();
    await secrets.stop();
  }
});

// WebDriver drops its session when the page's process dies, so the new page is seen from outside:
// without the reload nothing would start a new web process.
test('a killed web process is replaced by a fresh page load', async () => {
  const host = await startHost();
  const webProcesses = () =>
    descendantPids(host.pid).filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces');
      } catch {
        return false;
      }
    });
  try {
    await host.waitForPage();
    const [first] = webProcesses();
    expect(first).toBeDefined();
    process.kill(first, 'SIGKILL');
    let replacement: number | undefined;
    for (let i = 0; i < 200 && !replacement; i++) {
      await sleep(100);
      replacement = webProcesses().find((pid) => pid !== first);
    }
    expect(replacement).toBeDefined();
    expect(findMainWindow(host.pid)).not.toBeNull();
  } finally {
    await host.close();
  }
});
