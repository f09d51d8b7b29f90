// Sign-in, account refresh and password change against the real server.
import { expect, test } from '@playwright/test';
import { addUser, bearer, post, signedIn, startServer, uniqueEmail, type RunningServer } from './support/account-server';

let server: RunningServer;
test.beforeAll(async () => {
  server = await startServer();
});
test.afterAll(async () => {
  await server.stop();
});

test('sign-in answers a token, its lifetime and the stored email', async () => {
  const email = uniqueEmail('Mixed');
  await addUser(server.database, `  ${email.toUpperCase()} `, 'first-password');
  const reply = await post(server, '/api/desktop/login', { email: email.toUpperCase(), password: 'first-password' });
  expect(reply.status).toBe(200);
  expect(reply.body).toEqual({
    access_token: expect.stringMatching(/^[A-Za-z0-9_-]{43}$/),
    token_type: 'Bearer',
    expires_in: 30 * 24 * 3600,
    email: email.toLowerCase(),
  });
  const me = await post(server, '/api/desktop/me', undefined, bearer(reply.body.access_token));
  expect(me.status).toBe(200);
  expect(me.body).toEqual({ email: email.toLowerCase() });
});

test('wrong password and unknown email are refused alike', async () => {
  const { email } = await signedIn(server);
  const wrong = await post(server, '/api/desktop/login', { email, password: 'not-the-password' });
  const unknown = await post(server, '/api/desktop/login', { email: uniqueEmail(), password: 'first-password' });
  expect(wrong.status).toBe(401);
  expect(wrong.body).toEqual({ error: 'Incorrect email or password.' });
  expect(unknown.status).toBe(wrong.status);
  expect(unknown.body).toEqual(wrong.body);
});

test('sign-in bodies of the wrong shape', async () => {
  const cases: [unknown, number, string][] = [
    ['{"email":', 400, 'bad_json'],
    ['not json', 400, 'bad_json'],
    [{ email: 'a@b.c' }, 400, 'Enter your email and password.'],
    [{ email: ['a@b.c'], password: 'x' }, 400, 'Enter your email and password.'],
    [{ email: '   ', password: 'first-password' }, 400, 'Enter your email and password.'],
    [[1, 2], 400, 'Enter your email and password.'],
  ];
  for (const [body, status, error] of cases) {
    const reply = await post(server, '/api/desktop/login', body);
    expect(reply.status, JSON.stringify(body)).toBe(status);
    expect(reply.body, JSON.stringify(body)).toEqual({ error });
  }
});

test('every authenticated route answers 401 to a missing, malformed or unknown token', async () => {
  const { token } = await signedIn(server);
  const unknown = token.slice(0, -1) + (token.endsWith('A') ? 'B' : 'A');
  const headers: Record<string, string>[] = [
    {},
    { Authorization: '' },
    { Authorization: token },
    { Authorization: `Basic ${token}` },
    { Authorization: 'Bearer ' },
    { Authorization: `Bearer ${token}x` },
    { Authorization: `Bearer ${unknown}` },
  ];
  for (const path of ['/api/desktop/me', '/api/desktop/change-password', '/api/ai/generate', '/api/ai/grammar']) {
    for (const h of headers) {
      const reply = await post(server, path, { op: 'summarize', context: 'x', blocks: [] }, h);
      expect(reply.status, `${path} ${JSON.stringify(h)}`).toBe(401);
      expect(typeof reply.body.error).toBe('string');
    }
    // The token is checked before the body is read.
    expect((await post(server, path, 'not json', {})).status).toBe(401);
  }
});

test('password change codes', async () => {
  const { token } = await signedIn(server);
  const cases: [unknown, number, string][] = [
    ['{bad', 400, 'bad_json'],
    [{}, 400, 'all_fields_required'],
    [{ currentPassword: '', newPassword: 'second-password' }, 400, 'all_fields_required'],
    [{ currentPassword: 'first-password', newPassword: null }, 400, 'all_fields_required'],
    [{ currentPassword: 'first-password', newPassword: 'seven77' }, 400, 'password_min_8_chars'],
    [{ currentPassword: 'first-password', newPassword: 'first-password' }, 400, 'same_as_current'],
    [{ currentPassword: 'wrong-password', newPassword: 'second-password' }, 403, 'wrong_current_password'],
  ];
  for (const [body, status, error] of cases) {
    const reply = await post(server, '/api/desktop/change-password', body, bearer(token));
    expect(reply.status, JSON.stringify(body)).toBe(status);
    expect(reply.body, JSON.stringify(body)).toEqual({ error });
  }
});

test('a password change keeps the current token, revokes the others and takes effect', async () => {
  const { email, token } = await signedIn(server);
  const other = (await post(server, '/api/desktop/login', { email, password: 'first-password' })).body.access_token;
  const reply = await post(
    server,
    '/api/desktop/change-password',
    { currentPassword: 'first-password', newPassword: 'second-password' },
    bearer(token),
  );
  expect(reply.status).toBe(200);
  expect(reply.body).toEqual({ ok: true });
  expect((await post(server, '/api/desktop/me', undefined, bearer(token))).status).toBe(200);
  expect((await post(server, '/api/desktop/me', undefined, bearer(other))).status).toBe(401);
  expect((await post(server, '/api/desktop/login', { email, password: 'first-password' })).status).toBe(401);
  expect((await post(server, '/api/desktop/login', { email, password: 'second-password' })).status).toBe(200);
});

test('repeated wrong passwords for one account are answered too_many_attempts', async () => {
  const { email, token } = await signedIn(server);
  for (let i = 0; i < 5; i++)
    expect((await post(server, '/api/desktop/login', { email, password: `wrong-${i}` })).status).toBe(401);
  const limited = await post(server, '/api/desktop/login', { email, password: 'first-password' });
  expect(limited.status).toBe(429);
  expect(limited.body).toEqual({ error: 'Too many attempts. Wait a few minutes and try again.' });
  // Password changes have their own count.
  for (let i = 0; i < 5; i++) {
    const reply = await post(
      server,
      '/api/desktop/change-password',
      { currentPassword: `wrong-${i}`, newPassword: 'second-password' },
      bearer(token),
    );
    expect(reply.body.error).toBe('wrong_current_password');
  }
  const change = await post(
    server,
    '/api/desktop/change-password',
    { currentPassword: 'first-password', newPassword: 'second-password' },
    bearer(token),
  );
  expect(change.status).toBe(429);
  expect(change.body).toEqual({ error: 'too_many_attempts' });
});

test('simultaneous sign-ins and password changes lose no token and no update', async () => {
  const { email, token } = await signedIn(server);
  const logins = await Promise.all(
    Array.from({ length: 8 }, () => post(server, '/api/desktop/login', { email, password: 'first-password' })),
  );
  const tokens = logins.map((r) => r.body.access_token as string);
  expect(logins.map((r) => r.status)).toEqual(Array(8).fill(200));
  expect(new Set(tokens).size).toBe(8);
  for (const t of tokens) expect((await post(server, '/api/desktop/me', undefined, bearer(t))).status).toBe(200);

  // Four changes from the same current password at once: exactly one wins.
  const changes = await Promise.all(
    [0, 1, 2, 3].map((i) =>
      post(
        server,
        '/api/desktop/change-password',
        { currentPassword: 'first-password', newPassword: `new-password-${i}` },
        bearer(tokens[i]),
      ),
    ),
  );
  const winners = changes.map((r, i) => (r.status === 200 ? i : -1)).filter((i) => i >= 0);
  expect(winners).toHaveLength(1);
  // A loser either lost the race to update (409), or came after the winner had already
  // changed the password (403) or revoked its token (401).
  for (const r of changes) if (r.status !== 200) expect([401, 403, 409]).toContain(r.status);
  const winner = winners[0];
  const signIn = await post(server, '/api/desktop/login', { email, password: `new-password-${winner}` });
  expect(signIn.status).toBe(200);
  // Only the winner's token survives among those signed in before.
  for (const [i, t] of [token, ...tokens].entries()) {
    const expected = t === tokens[winner] ? 200 : 401;
    expect((await post(server, '/api/desktop/me', undefined, bearer(t))).status, `token ${i}`).toBe(expected);
  }
});
