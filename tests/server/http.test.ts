// The HTTP edge: CORS, unknown paths, body limits, the request log, the command line
// and a graceful stop.
import { expect, test } from '@playwright/test';
import {
  bearer,
  freshDatabase,
  pageOrigin,
  post,
  runCli,
  signedIn,
  startServer,
  uniqueEmail,
  type RunningServer,
} from './support/account-server';

let server: RunningServer;
test.beforeAll(async () => {
  server = await startServer();
});
test.afterAll(async () => {
  await server.stop();
});

const preflight = (path: string, origin: string) =>
  fetch(server.url + path, {
    method: 'OPTIONS',
    headers: {
      Origin: origin,
      'Access-Control-Request-Method': 'POST',
      'Access-Control-Request-Headers': 'authorization,content-type',
    },
  });

test('the preflight lets the default origins send Authorization and Content-Type', async () => {
  for (const origin of [pageOrigin, 'http://localhost:3000', 'http://127.0.0.1:3000']) {
    const response = await preflight('/api/desktop/login', origin);
    expect(response.status, origin).toBe(204);
    expect(response.headers.get('access-control-allow-origin')).toBe(origin);
    expect(response.headers.get('access-control-allow-methods')).toContain('POST');
    expect(response.headers.get('access-control-allow-headers')?.toLowerCase()).toBe('authorization, content-type');
  }
  const { token } = await signedIn(server);
  const reply = await post(server, '/api/desktop/me', undefined, { ...bearer(token), Origin: pageOrigin });
  expect(reply.status).toBe(200);
  expect(reply.headers.get('access-control-allow-origin')).toBe(pageOrigin);
  // Errors carry the header too, so the page can read their text.
  const refused = await post(server, '/api/desktop/me', undefined, { Origin: pageOrigin });
  expect(refused.status).toBe(401);
  expect(refused.headers.get('access-control-allow-origin')).toBe(pageOrigin);
});

test('another origin gets no CORS grant and no answer', async () => {
  for (const origin of ['https://evil.example', 'http://127.0.0.1:3001', 'null']) {
    const response = await preflight('/api/desktop/login', origin);
    expect(response.status, origin).toBe(403);
    expect(response.headers.get('access-control-allow-origin')).toBeNull();
    const reply = await post(server, '/api/desktop/login', { email: 'a@b.c', password: 'x' }, { Origin: origin });
    expect(reply.status).toBe(403);
    expect(reply.body).toEqual({ error: 'This origin is not allowed.' });
  }
});

test('--allow-origin replaces the default origins', async () => {
  const own = await startServer({ args: ['--allow-origin', 'http://localhost:5173', '--allow-origin', pageOrigin] });
  try {
    const allowed = await fetch(own.url + '/api/desktop/me', { method: 'OPTIONS', headers: { Origin: 'http://localhost:5173' } });
    expect(allowed.headers.get('access-control-allow-origin')).toBe('http://localhost:5173');
    const dropped = await fetch(own.url + '/api/desktop/me', { method: 'OPTIONS', headers: { Origin: 'http://localhost:3000' } });
    expect(dropped.status).toBe(403);
  } finally {
    await own.stop();
  }
});

test('unknown paths and methods are 404 in the JSON error form', async () => {
  const requests: [string, string][] = [
    ['POST', '/api/desktop/logout'],
    ['POST', '/'],
    ['GET', '/api/desktop/login'],
    ['OPTIONS', '/api/nothing'],
    ['POST', '/api/desktop/login/extra'],
  ];
  for (const [method, path] of requests) {
    const response = await fetch(server.url + path, { method });
    expect(response.status, `${method} ${path}`).toBe(404);
    expect(await response.json()).toEqual({ error: 'Not found.' });
  }
});

test('oversized and deeply nested bodies are refused cleanly', async () => {
  const big = JSON.stringify({ email: 'a@b.c', password: 'x'.repeat(2 * 1024 * 1024) });
  const tooBig = await post(server, '/api/desktop/login', big);
  expect(tooBig.status).toBe(413);
  expect(tooBig.body).toEqual({ error: 'The request is too large.' });
  const deep = '['.repeat(100_000) + ']'.repeat(100_000);
  const nested = await post(server, '/api/desktop/login', deep);
  expect(nested.status).toBe(400);
  expect(nested.body).toEqual({ error: 'bad_json' });
  // The server is still there.
  expect((await post(server, '/api/desktop/login', { email: 'a@b.c', password: 'secret-password' })).status).toBe(401);
});

test('the log has one line per request and never a password, token or document text', async () => {
  const { email, token } = await signedIn(server, 'log-secret-password');
  await post(server, '/api/desktop/me', undefined, bearer(token));
  await post(server, '/api/ai/grammar', { blocks: [{ id: 'b1', text: 'A secret-document sentence.' }] }, bearer(token));
  await post(server, '/api/desktop/change-password', { currentPassword: 'log-secret-password', newPassword: 'log-other-password' }, bearer(token));
  const log = server.log();
  for (const secret of ['log-secret-password', 'log-other-password', token, 'secret-document', email])
    expect(log, secret).not.toContain(secret);
  expect(log).toMatch(/^\S+ POST \/api\/desktop\/me 200 \d+ms$/m);
  expect(log).toMatch(/^\S+ POST \/api\/ai\/grammar 200 \d+ms$/m);
});

test('user add, list and remove', async () => {
  const database = freshDatabase();
  const email = uniqueEmail('Cli');
  expect(await runCli(['user', 'add', `  ${email.toUpperCase()}`, '--database', database], 'long-enough\n')).toMatchObject({ status: 0 });
  const duplicate = await runCli(['user', 'add', email, '--database', database], 'long-enough\n');
  expect(duplicate.status).toBe(1);
  expect(duplicate.stderr.trim().split('\n')).toHaveLength(1);
  const short = await runCli(['user', 'add', uniqueEmail(), '--database', database], 'seven77\n');
  expect(short.status).toBe(1);
  expect(short.stderr).toContain('at least 8 characters');
  const list = await runCli(['user', 'list', '--database', database]);
  expect(list.status).toBe(0);
  expect(list.stdout.split('\n')).toContain(email.toLowerCase());
  expect((await runCli(['user', 'remove', email.toUpperCase(), '--database', database])).status).toBe(0);
  expect((await runCli(['user', 'list', '--database', database])).stdout.split('\n')).not.toContain(email.toLowerCase());
  expect((await runCli(['user', 'remove', email, '--database', database])).status).toBe(1);
  expect((await runCli(['user', 'frobnicate', '--database', database])).status).toBe(2);
});
