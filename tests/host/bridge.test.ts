// The host bridge and the external-open facility, with a stand-in system handler that records
// what it was asked to open.
import { test, expect } from '@playwright/test';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep, startHost, type HostSession } from './support/host-session';

// Each case starts real processes; on a loaded machine that takes seconds.
test.describe.configure({ timeout: 120_000 });

let root: string;
let host: HostSession;
const openedFile = () => join(root, 'opened.txt');

async function opened(count: number): Promise<string[]> {
  for (let i = 0; i < 100; i++) {
    const lines = existsSync(openedFile()) ? readFileSync(openedFile(), 'utf8').trim().split('\n') : [];
    if (lines.length >= count) return lines;
    await sleep(50);
  }
  return existsSync(openedFile()) ? readFileSync(openedFile(), 'utf8').trim().split('\n') : [];
}

test.beforeAll(async () => {
  root = mkdtempSync(join(tmpdir(), 'slatewise-bridge-'));
  const opener = join(root, 'opener.sh');
  writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedFile()}'\n`);
  chmodSync(opener, 0o755);
  mkdirSync(join(root, 'data/applications'), { recursive: true });
  mkdirSync(join(root, 'config'), { recursive: true });
  const kinds = ['x-scheme-handler/http', 'x-scheme-handler/https', 'x-scheme-handler/mailto', 'x-scheme-handler/tel', 'inode/directory'];
  writeFileSync(
    join(root, 'data/applications/test-opener.desktop'),
    `[Desktop Entry]\nType=Application\nName=Test opener\nExec=${opener} %u\nMimeType=${kinds.join(';')};\nNoDisplay=true\n`,
  );
  writeFileSync(join(root, 'config/mimeapps.list'), `[Default Applications]\n${kinds.map((k) => `${k}=test-opener.desktop`).join('\n')}\n`);
  host = await startHost({
    dataHome: join(root, 'data'),
    // No session bus: the credential store and the file manager interface are unavailable.
    env: { XDG_CONFIG_HOME: join(root, 'config'), DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/bus' },
  });
  await host.waitForPage();
});
test.afterAll(async () => {
  await host?.close();
  rmSync(root, { recursive: true, force: true });
});
test.beforeEach(() => rmSync(openedFile(), { force: true }));

const post = `
  const done = arguments[arguments.length - 1];
  window.webkit.messageHandlers.slatewise.postMessage(arguments[0]).then(
    (value) => done({ value }), (error) => done({ error: String(error && error.message || error) }));`;

test('open-url hands web, mail and phone URLs to the system handler', async () => {
  const urls = ['https://example.com/a?b=1', 'http://127.0.0.1:3000/', 'mailto:someone@example.com', 'tel:+15551234'];
  for (const url of urls) {
    expect(await host.executeAsync(post, { op: 'open-url', args: { url } })).toEqual({ value: null });
  }
  expect(await opened(urls.length)).toEqual(urls);
});

test('reveal-item without a file manager interface opens the folder that holds the item', async () => {
  writeFileSync(join(root, 'notes.md'), '# notes');
  expect(await host.executeAsync(post, { op: 'reveal-item', args: { path: join(root, 'notes.md') } })).toEqual({ value: null });
  expect(await opened(1)).toEqual([root]);
  expect(await host.executeAsync(post, { op: 'reveal-item', args: { path: join(root, 'missing.md') } })).toEqual({
    error: 'reveal-item: no such file or folder',
  });
});

test('the bridge refuses what the page may not do, and malformed messages', async () => {
  const cases: [unknown, string][] = [
    ['open-url', 'expected an object'],
    [42, 'expected an object'],
    [null, 'expected an object'],
    [[{ op: 'open-url' }], 'expected an object'],
    [{}, '"op" must be a string'],
    [{ op: 'open-path', args: { path: '/bin/sh' } }, 'operation not permitted: open-path'],
    [{ op: 'run-command', args: { cmd: 'ls' } }, 'unknown operation: run-command'],
    [{ op: 'open-url', args: { url: 7 } }, 'argument "url" must be a string'],
    [{ op: 'open-url', args: { url: 'file:///etc/passwd' } }, 'cannot be opened'],
    [{ op: 'open-url', args: { url: 'javascript:alert(1)' } }, 'cannot be opened'],
    [{ op: 'open-url', args: { url: 'smb://server/share' } }, 'cannot be opened'],
    [{ op: 'open-url', args: { url: 'https://example.com/\u0007' } }, 'control characters'],
    [{ op: 'open-url', args: { url: 'https://exa mple.com/' } }, 'spaces'],
    [{ op: 'credential-set', args: { token: 5 } }, 'must be a string'],
  ];
  for (const [message, reason] of cases) {
    const answer = await host.executeAsync<any>(post, message);
    expect({ message, error: answer.error?.includes(reason) ? reason : answer }).toEqual({ message, error: reason });
  }
  // Values JSON cannot carry arrive as nothing and are refused too.
  expect(await host.executeAsync(`const done = arguments[0];
    window.webkit.messageHandlers.slatewise.postMessage(undefined).then(() => done('resolved'), () => done('refused'))`)).toBe('refused');
  expect(await opened(0)).toEqual([]);
  expect(await host.execute('return document.readyState')).toBe('complete');
});

test('without a Secret Service the credential operations fail with an error', async () => {
  for (const message of [{ op: 'credential-get' }, { op: 'credential-set', args: { token: 't' } }, { op: 'credential-delete' }]) {
    const answer = await host.executeAsync<any>(post, message);
    expect(answer.error).toMatch(/^credential storage unavailable: ./);
  }
});

test('links asking for a new window go to the system handler; other clicks stay in the page', async () => {
  const cases = [
    { href: 'https://example.com/blank', target: '_blank', init: {}, routed: true },
    { href: 'https://example.com/ctrl', target: '', init: { ctrlKey: true }, routed: true },
    { href: 'mailto:a@example.com', target: '', init: { shiftKey: true }, routed: true },
    { href: 'https://example.com/plain', target: '', init: {}, routed: false },
    { href: 'https://example.com/alt', target: '_blank', init: { altKey: true }, routed: false },
    { href: 'https://example.com/meta', target: '_blank', init: { metaKey: true }, routed: false },
    { href: 'https://example.com/middle', target: '_blank', init: { button: 1 }, routed: false },
    { href: 'ftp://example.com/file', target: '_blank', init: {}, routed: false },
    { href: 'https://example.com/handled', target: '_blank', init: {}, handled: true, routed: false },
  ];
  for (const c of cases) {
    const prevented = await host.execute<boolean>(
      `const [c] = arguments;
       const a = document.createElement('a');
       a.href = c.href; a.target = c.target; a.textContent = 'link';
       if (c.handled) a.addEventListener('click', (e) => e.preventDefault());
       document.body.append(a);
       const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...c.init });
       a.dispatchEvent(event);
       a.remove();
       return event.defaultPrevented && !c.handled;`,
      c,
    );
    expect({ href: c.href, prevented }).toEqual({ href: c.href, prevented: c.routed });
  }
  await sleep(300);
  expect(await opened(3)).toEqual(['https://example.com/blank', 'https://example.com/ctrl', 'mailto:a@example.com']);
  expect(await host.url()).toBe('slatewise://app/index.html');
});

test('downloads land in the download folder without replacing a file', async () => {
  const download = `
    const [name, text] = arguments;
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([text], { type: 'text/markdown' }));
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();`;
  await host.execute(download, 'notes.md', '# first');
  await sleep(500);
  await host.execute(download, 'notes.md', '# second');
  const folder = join(host.root, 'home/Downloads');
  for (let i = 0; i < 100 && !existsSync(join(folder, 'notes (1).md')); i++) await sleep(50);
  await sleep(200);
  expect(readFileSync(join(folder, 'notes.md'), 'utf8')).toBe('# first');
  expect(readFileSync(join(folder, 'notes (1).md'), 'utf8')).toBe('# second');
  expect(await host.url()).toBe('slatewise://app/index.html');
});
