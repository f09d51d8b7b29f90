// The page against servers that answer badly, on real HTTP servers of 127.0.0.1: replies that are
// not JSON, members of the wrong type, huge replies, redirects, 401s arriving late.
import type { Page } from '@playwright/test';
import { expect, test } from '../../tests/support/fixtures';
import {
  everythingStored,
  installTestBridge,
  openApp,
  signInThroughDialog,
  startCraftedServer,
  storedSessionRecord,
  type CraftedAnswer,
  type CraftedServer,
} from '../../tests/support/account';

const json = (status: number, value: unknown): CraftedAnswer => ({ status, body: JSON.stringify(value) });
const MB = 1024 * 1024;

async function signOut(page: Page): Promise<void> {
  await page.locator('#btnAccount').click();
  await page.locator('#acctSignout').click();
  await expect(page.locator('#btnAccount')).toHaveText('Sign in');
}

test('sign-in: each kind of reply gives the Session or the one line the user should see', async ({ page, pageServer }) => {
  test.setTimeout(120_000);
  const cases: { name: string; answer: CraftedAnswer; error?: string; email?: string; lifetime?: number }[] = [
    { name: 'a full reply', answer: json(200, { access_token: 'tok-1', expires_in: 7200, email: 'Server@Example.com' }), email: 'Server@Example.com', lifetime: 7140 },
    { name: 'a negative lifetime', answer: json(200, { access_token: 'tok-2', expires_in: -5 }), email: 'typed@example.com', lifetime: 60 },
    { name: 'a lifetime as text', answer: json(200, { access_token: 'tok-3', expires_in: '7200' }), email: 'typed@example.com', lifetime: 3540 },
    { name: 'a lifetime beyond any number', answer: { status: 200, body: '{"access_token":"tok-4","expires_in":1e400}' }, email: 'typed@example.com', lifetime: 3540 },
    { name: 'an email of the wrong type', answer: json(200, { access_token: 'tok-5', email: 7 }), email: 'typed@example.com', lifetime: 3540 },
    { name: 'success without a token', answer: json(200, { email: 'x@example.com' }), error: 'Sign-in failed.' },
    { name: 'an empty token with an error', answer: json(200, { access_token: '', error: 'Account locked.' }), error: 'Account locked.' },
    { name: 'a token that is a number', answer: json(200, { access_token: 12345 }), error: 'Sign-in failed.' },
    { name: 'success that is not JSON', answer: { status: 200, body: 'access_token=tok' }, error: 'Sign-in failed.' },
    { name: 'a JSON array', answer: { status: 200, body: '[{"access_token":"tok"}]' }, error: 'Sign-in failed.' },
    { name: 'a refusal with its error', answer: json(403, { error: 'This account is disabled.' }), error: 'This account is disabled.' },
    { name: 'a refusal whose error is not text', answer: json(401, { error: { text: 'no' } }), error: 'Sign-in failed.' },
    { name: 'a failure page that is not JSON', answer: { status: 502, body: '<html><body>Bad gateway</body></html>', headers: { 'Content-Type': 'text/html' } }, error: 'Sign-in failed.' },
    { name: 'a token in a reply larger than any real one', answer: { status: 200, body: `{"access_token":"tok-huge","pad":"${'x'.repeat(17 * MB)}"}` }, error: 'Sign-in failed.' },
    { name: 'a reply that never ends its size', answer: { status: 200, body: ' '.repeat(MB), repeat: 17 }, error: 'Sign-in failed.' },
    { name: 'a redirect, which the password does not follow', answer: { status: 307, headers: { Location: '/elsewhere/api/desktop/login' } }, error: 'Could not reach the server.' },
  ];
  const server = await startCraftedServer(({ path }) => {
    const match = /^\/c(\d+)\/api\/desktop\/(login|me)$/.exec(path);
    if (!match) return json(404, { error: 'Not found.' });
    return match[2] === 'me' ? json(200, {}) : cases[Number(match[1])].answer;
  });
  try {
    const bridge = await installTestBridge(page);
    await openApp(page, pageServer, [server.origin]);
    for (const [i, c] of cases.entries()) {
      const before = await page.evaluate(() => Date.now());
      await signInThroughDialog(page, '  typed@example.com ', ' pass word ', `${server.origin}/c${i}/`);
      await expect(page.locator('#loginSubmit')).toBeEnabled();
      if (c.error) await expect(page.locator('#loginError'), c.name).toHaveText(c.error);
      else await expect(page.locator('#loginModal'), c.name).toBeHidden();
      const sent = server.requests.filter((r) => r.path.endsWith('/login')).at(-1)!;
      expect(sent.path, c.name).toBe(`/c${i}/api/desktop/login`);
      expect(sent.body, c.name).toBe('{"email":"typed@example.com","password":" pass word "}');
      expect(sent.headers['content-type'], c.name).toBe('application/json');
      expect(sent.headers.authorization, c.name).toBeUndefined();
      if (c.error) {
        await expect(page.locator('#loginSubmit')).toHaveText('Sign in');
        await expect(page.locator('#loginSubmit')).toBeEnabled();
        expect(await storedSessionRecord(page), c.name).toBeNull();
        await page.locator('#loginCancel').click();
        continue;
      }
      await expect(page.locator('#btnAccount')).toHaveText(`${c.email} · Account`);
      const record = (await storedSessionRecord(page))!;
      expect(Object.keys(record)).toEqual(['exp', 'email', 'api']);
      expect(record.api).toBe(`${server.origin}/c${i}`);
      expect(((record.exp as number) - before) / 1000, c.name).toBeGreaterThanOrEqual(c.lifetime!);
      expect(((record.exp as number) - before) / 1000, c.name).toBeLessThan(c.lifetime! + 30);
      expect(bridge.token()).toBe(`tok-${i + 1}`);
      await signOut(page);
      expect(bridge.token()).toBeUndefined();
    }
    expect(await everythingStored(page)).not.toMatch(/tok-/);
  } finally {
    await server.close();
  }
});

test('account refresh: a new email is taken; failures leave all as it was; a late reply after sign-out changes nothing', async ({ page, pageServer }) => {
  test.setTimeout(90_000);
  let release: () => void = () => {};
  const me: Record<string, CraftedAnswer> = {
    renamed: json(200, { email: 'renamed@example.com' }),
    'empty-email': json(200, { email: '' }),
    'server-error': json(500, { error: 'Down.' }),
    'not-json': { status: 200, body: 'ok' },
    'refused-403': json(403, { error: 'No.' }),
  };
  const server = await startCraftedServer(async ({ path }) => {
    const [, name, route] = /^\/([\w-]+)\/api\/desktop\/(\w+)/.exec(path) ?? [];
    if (route === 'login') return json(200, { access_token: `tok-${name}`, email: 'first@example.com' });
    if (name === 'held') {
      await new Promise<void>((done) => (release = done));
      return json(200, { email: 'late@example.com' });
    }
    return me[name] ?? json(404, {});
  });
  try {
    await openApp(page, pageServer, [server.origin]);
    for (const [name, email] of [
      ['renamed', 'renamed@example.com'],
      ['empty-email', 'first@example.com'],
      ['server-error', 'first@example.com'],
      ['not-json', 'first@example.com'],
      ['refused-403', 'first@example.com'],
    ]) {
      await signInThroughDialog(page, 'first@example.com', 'pw', `${server.origin}/${name}`);
      await expect(page.locator('#btnAccount')).toHaveText('first@example.com · Account');
      await page.locator('#btnAccount').click();
      await expect(page.locator('#accountModal')).toBeVisible();
      await expect.poll(() => server.requests.filter((r) => r.path === `/${name}/api/desktop/me`).length).toBe(1);
      const refresh = server.requests.find((r) => r.path === `/${name}/api/desktop/me`)!;
      expect(refresh.body).toBe('');
      expect(refresh.headers.authorization).toBe(`Bearer tok-${name}`);
      await expect(page.locator('#acctEmail'), name).toHaveText(email);
      await expect(page.locator('#btnAccount'), name).toHaveText(`${email} · Account`);
      await expect(page.locator('#accountModal'), name).toBeVisible();
      expect((await storedSessionRecord(page))!.email, name).toBe(email);
      await page.locator('#acctSignout').click();
    }

    // Sign-out while the refresh is still under way: its reply, arriving later, is dropped.
    await signInThroughDialog(page, 'first@example.com', 'pw', `${server.origin}/held`);
    await page.locator('#btnAccount').click();
    await expect.poll(() => server.requests.some((r) => r.path === '/held/api/desktop/me')).toBe(true);
    await page.locator('#acctSignout').click();
    await expect(page.locator('#toast')).toHaveText('Signed out.');
    release();
    await expect.poll(() => page.evaluate(() => performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/held/api/desktop/me')).length)).toBe(1);
    await page.waitForTimeout(200);
    await expect(page.locator('#btnAccount')).toHaveText('Sign in');
    expect(await storedSessionRecord(page)).toBeNull();
    await expect(page.locator('#accountModal')).toBeHidden();
  } finally {
    await server.close();
  }
});

test.describe('postAuthorized', () => {
  let server: CraftedServer;
  let release: () => void = () => {};
  const answers: Record<string, CraftedAnswer> = {
    '/ok': json(200, { blocks: [{ type: 'text', html: 'hi' }] }),
    '/not-json': { status: 200, body: 'plain words' },
    '/array': { status: 200, body: '[1,2,3]' },
    '/fail-not-json': { status: 500, body: '<h1>oops</h1>' },
    '/fail-error': json(429, { error: 'Slow down.' }),
    '/fail-empty-error': json(400, { error: '' }),
    '/huge': { status: 200, body: ' '.repeat(MB), repeat: 17 },
    '/expired': json(401, { error: 'The session is no longer valid.' }),
  };
  test.beforeAll(async () => {
    server = await startCraftedServer(async ({ path }) => {
      const key = path.replace(/^\/base/, '');
      if (key === '/held-expired') {
        await new Promise<void>((done) => (release = done));
        return json(401, {});
      }
      return answers[key] ?? json(404, { error: 'Not found.' });
    });
  });
  test.afterAll(async () => server.close());

  async function harness(page: Page, openHarness: (entry: string) => Promise<Page>) {
    await openHarness('account/test/harness.ts');
    await page.waitForFunction(() => 'account' in globalThis);
    await page.evaluate(
      (api) => account.writeSession({ token: 'tok-abc', exp: Date.now() + 3_600_000, email: 'a@example.com', api }),
      `${server.origin}/base`,
    );
  }

  const call = (page: Page, path: string) =>
    page.evaluate(
      (path) =>
        account.postAuthorized(path, { op: 'generate', prompt: 'x' }).then(
          (value) => ({ value }),
          (error: Error) => ({ error: error.message }),
        ),
      path,
    );

  test('yields the reply object or fails with the line for the user', async ({ page, openHarness }) => {
    await harness(page, openHarness);
    const expected: [string, unknown][] = [
      ['/ok', { value: { blocks: [{ type: 'text', html: 'hi' }] } }],
      ['/not-json', { value: {} }],
      ['/array', { value: {} }],
      ['/fail-not-json', { error: 'Request failed.' }],
      ['/fail-error', { error: 'Slow down.' }],
      ['/fail-empty-error', { error: 'Request failed.' }],
      ['/huge', { value: {} }],
    ];
    for (const [path, outcome] of expected) expect(await call(page, path), path).toEqual(outcome);
    for (const request of server.requests) {
      expect(request.headers.authorization).toBe('Bearer tok-abc');
      expect(request.headers['content-type']).toBe('application/json');
      expect(request.body).toBe('{"op":"generate","prompt":"x"}');
      expect(request.path).not.toContain('tok-abc');
    }
    expect(await page.evaluate(() => account.readSession()?.token)).toBe('tok-abc');
  });

  test('a 401 clears the Session; without a Session nothing is sent', async ({ page, openHarness }) => {
    await harness(page, openHarness);
    const sent = server.requests.length;
    expect(await call(page, '/expired')).toEqual({ error: 'Session expired — sign in again.' });
    expect(await page.evaluate(() => [account.readSession(), localStorage.getItem('slatewise-session')])).toEqual([null, null]);
    expect(await call(page, '/ok')).toEqual({ error: 'Sign in first.' });
    expect(server.requests.length).toBe(sent + 1);
  });

  test('a server that cannot be reached fails with the platform\'s own description', async ({ page, openHarness }) => {
    await harness(page, openHarness);
    const closed = await startCraftedServer(() => json(200, {}));
    await closed.close();
    await page.evaluate((api) => account.writeSession({ token: 't', exp: Date.now() + 60_000, email: 'a', api }), closed.origin);
    const outcome = (await call(page, '/ok')) as { error?: string };
    expect(outcome.error).toBeTruthy();
    expect(outcome.error).not.toMatch(/Request failed|Sign in first|Session expired/);
    // No reply at all is not a 401: the Session stays.
    expect(await page.evaluate(() => account.readSession()?.api)).toBe(closed.origin);
  });

  test('a 401 that arrives after a new sign-in leaves the new Session alone', async ({ page, openHarness }) => {
    await harness(page, openHarness);
    const pending = call(page, '/held-expired');
    await expect.poll(() => server.requests.some((r) => r.path === '/base/held-expired')).toBe(true);
    await page.evaluate(() => account.writeSession({ token: 'tok-new', exp: Date.now() + 60_000, email: 'b@example.com', api: 'http://127.0.0.1:1' }));
    release();
    expect(await pending).toEqual({ error: 'Session expired — sign in again.' });
    expect(await page.evaluate(() => account.readSession()?.token)).toBe('tok-new');
  });
});
