// Signing in from the real host to a self-hosted account server named in the user's settings
// file; the token kept in the Secret Service across restarts and nowhere in the data folder.
import { test, expect } from '@playwright/test';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { shippedBinary, sleep, startHost, type HostSession } from './support/host-session';
import { startSecretService, type SecretService } from './support/secret-service';
import { addUser, startServer, uniqueEmail, type RunningServer } from '../server/support/account-server';

// Real processes, Argon2id and a keyring on a loaded machine.
test.describe.configure({ timeout: 180_000, mode: 'serial' });

let secrets: SecretService;
let server: RunningServer;
let host: HostSession;
let config: string;

test.beforeAll(async () => {
  secrets = await startSecretService();
  server = await startServer();
  config = mkdtempSync(join(tmpdir(), 'slatewise-account-config-'));
  mkdirSync(join(config, 'app.slatewise.Slatewise'));
  writeFileSync(
    join(config, 'app.slatewise.Slatewise/account-servers'),
    `# the test's server\n${server.url}/\nhttp://192.0.2.1:3000\nhttps://example.org/path\n`,
  );
  host = await startHost({ env: { DBUS_SESSION_BUS_ADDRESS: secrets.busAddress, XDG_CONFIG_HOME: config } });
  await host.waitForPage();
});
test.afterAll(async () => {
  await host?.close();
  await server?.stop();
  await secrets?.stop();
  rmSync(config, { recursive: true, force: true });
});

const bridge = (message: unknown) =>
  host.executeAsync<{ value?: unknown; error?: string }>(
    `const done = arguments[arguments.length - 1];
     window.webkit.messageHandlers.slatewise.postMessage(arguments[0]).then((value) => done({ value }), (e) => done({ error: e.message }));`,
    message,
  );

const text = (selector: string) => host.execute<string>('return document.querySelector(arguments[0]).textContent', selector);

async function waitFor(check: () => Promise<boolean>, what: string): Promise<void> {
  for (let i = 0; i < 600; i++) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** Every file under `dir` that holds `needle`, as UTF-8 or as UTF-16 (the web view's stores use both). */
function filesHolding(dir: string, needle: string): string[] {
  const forms = [Buffer.from(needle, 'utf8'), Buffer.from(needle, 'utf16le')];
  const found: string[] = [];
  const walk = (path: string) => {
    for (const name of readdirSync(path)) {
      const child = join(path, name);
      const info = statSync(child, { throwIfNoEntry: false });
      if (!info) continue;
      if (info.isDirectory()) walk(child);
      else if (info.isFile() && forms.some((form) => readFileSync(child).includes(form))) found.push(child);
    }
  };
  walk(dir);
  return found;
}

test('the settings file admits its origins to connect-src and nothing else', async () => {
  const policy = await host.executeAsync<string>(
    `const done = arguments[arguments.length - 1];
     fetch('/index.html').then((r) => done(r.headers.get('content-security-policy')));`,
  );
  const connect = policy.split('; ').find((d) => d.startsWith('connect-src '));
  expect(connect).toBe(`connect-src 'self' https://api.slatewise.app http://localhost:3000 http://127.0.0.1:3000 ${server.url}`);
});

test('each refused line of the settings file is named in one line on standard error', async () => {
  const home = mkdtempSync(join(tmpdir(), 'slatewise-account-home-'));
  const child = spawn(shippedBinary, [], {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: config, DBUS_SESSION_BUS_ADDRESS: secrets.busAddress },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr!.setEncoding('utf8').on('data', (chunk: string) => (stderr += chunk));
  // The platform may write its own warnings too; the host's lines start with its name.
  const ours = () => stderr.split('\n').filter((line) => line.startsWith('Slatewise: '));
  try {
    for (let i = 0; i < 200 && ours().length < 2; i++) await sleep(100);
  } finally {
    child.kill('SIGKILL');
    rmSync(home, { recursive: true, force: true });
  }
  const file = join(config, 'app.slatewise.Slatewise/account-servers');
  expect(ours()).toEqual([
    `Slatewise: ignoring ${file} line 3: plain http is only for a loopback address; use https`,
    `Slatewise: ignoring ${file} line 4: an origin has no path, query or fragment`,
  ]);
});

test('sign in, restart, still signed in; the token lives in the Secret Service only; sign out', async () => {
  const email = uniqueEmail();
  await addUser(server.database, email, 'host-password');

  await host.click('#btnAccount');
  await waitFor(async () => !(await host.execute<boolean>('return document.getElementById("loginModal").hidden')), 'the sign-in dialog');
  await host.typeInto('#loginEmail', email);
  await host.typeInto('#loginPassword', 'host-password');
  await host.click('#loginModal summary');
  await host.execute('document.getElementById("loginServer").value = arguments[0]', server.url);
  await host.click('#loginSubmit');
  await waitFor(async () => (await text('#btnAccount')) === `${email} · Account`, 'the signed-in account button');
  expect(await text('#toast')).toBe(`Signed in as ${email}. AI is ready.`);

  const token = await (async () => {
    for (let i = 0; i < 100; i++) {
      const stored = await bridge({ op: 'credential-get' });
      if (typeof stored.value === 'string') return stored.value;
      await sleep(100);
    }
    throw new Error('the token never reached the Secret Service');
  })();
  expect(token.length).toBeGreaterThan(16);

  await host.restart();
  await host.waitForPage();
  await waitFor(async () => (await text('#btnAccount')) === `${email} · Account`, 'the Session after the restart');
  expect(await host.execute('return [document.getElementById("btnAi").hidden, document.getElementById("btnGrammar").hidden]')).toEqual([false, false]);
  // The account dialog's refresh reaches the server with the kept token.
  await host.click('#btnAccount');
  await waitFor(async () => (await text('#acctEmail')) === email, 'the account dialog');
  await waitFor(async () => server.log().includes('POST /api/desktop/me 200'), 'the account refresh');

  for (const dir of [host.dataHome, join(host.root, 'cache'), config]) expect(filesHolding(dir, token), dir).toEqual([]);
  const screenshot = await host.screenshot();
  writeFileSync(test.info().outputPath('account-dialog.png'), screenshot);

  await host.click('#acctSignout');
  await waitFor(async () => (await text('#btnAccount')) === 'Sign in', 'the signed-out account button');
  await waitFor(async () => (await bridge({ op: 'credential-get' })).value === null, 'the token to leave the Secret Service');
  await host.restart();
  await host.waitForPage();
  expect(await text('#btnAccount')).toBe('Sign in');
});
