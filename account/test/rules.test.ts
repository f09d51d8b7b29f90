// The account's pure rules, run in Chromium: validity, expiry, server values, password checks
// and messages, request bodies.
import type { Page } from '@playwright/test';
import { expect, test } from '../../tests/support/fixtures';

let page: Page;
test.beforeEach(async ({ openHarness }) => {
  page = await openHarness('account/test/harness.ts');
  await page.waitForFunction(() => 'account' in globalThis);
});

test('sessionExpiry: 60 s before the stated lifetime, at least 60 s, 3600 s when unset or unusable', async () => {
  const now = 1_700_000_000_000;
  const seconds = await page.evaluate((now) => {
    const cases: [string, unknown][] = [
      ['absent', undefined],
      ['null', null],
      ['0', 0],
      ['3600', 3600],
      ['100', 100],
      ['30', 30],
      ['7200', 7200],
      ['61', 61],
      ['-5', -5],
      ['"7200"', '7200'],
      ['true', true],
      ['{}', {}],
      ['NaN', NaN],
      ['Infinity', Infinity],
      ['1e400 read from JSON', JSON.parse('1e400')],
      ['1e300', 1e300],
    ];
    return cases.map(([name, value]) => [name, (account.sessionExpiry(value, now) - now) / 1000]);
  }, now);
  const tenYears = 10 * 365 * 24 * 3600 - 60;
  expect(seconds).toEqual([
    ['absent', 3540],
    ['null', 3540],
    ['0', 3540],
    ['3600', 3540],
    ['100', 60],
    ['30', 60],
    ['7200', 7140],
    ['61', 60],
    ['-5', 60],
    ['"7200"', 3540],
    ['true', 3540],
    ['{}', 3540],
    ['NaN', 3540],
    ['Infinity', 3540],
    ['1e400 read from JSON', 3540],
    ['1e300', tenYears],
  ]);
});

test('sessionFromRecord: a JSON object, a non-empty token and now strictly before exp', async () => {
  const exp = 1_700_000_000_000;
  const record = JSON.stringify({ exp, email: 'a@example.com', api: 'http://127.0.0.1:3000' });
  const cases: { name: string; record: string | null; token: string; now: number; valid: boolean }[] = [
    { name: 'valid', record, token: 't', now: exp - 1, valid: true },
    { name: 'at the very millisecond of exp', record, token: 't', now: exp, valid: false },
    { name: 'after exp', record, token: 't', now: exp + 1, valid: false },
    { name: 'no token', record, token: '', now: exp - 1, valid: false },
    { name: 'nothing stored', record: null, token: 't', now: exp - 1, valid: false },
    { name: 'not JSON', record: '{exp:', token: 't', now: exp - 1, valid: false },
    { name: 'a JSON array', record: JSON.stringify([exp]), token: 't', now: exp - 1, valid: false },
    { name: 'JSON null', record: 'null', token: 't', now: exp - 1, valid: false },
    { name: 'exp as text', record: JSON.stringify({ exp: String(exp), email: 'a', api: 'x' }), token: 't', now: exp - 1, valid: false },
    { name: 'no exp', record: JSON.stringify({ email: 'a', api: 'x' }), token: 't', now: exp - 1, valid: false },
    { name: 'no api', record: JSON.stringify({ exp, email: 'a' }), token: 't', now: exp - 1, valid: false },
    { name: 'api not text', record: JSON.stringify({ exp, email: 'a', api: 7 }), token: 't', now: exp - 1, valid: false },
  ];
  const results = await page.evaluate(
    (cases) => cases.map((c) => [c.name, account.sessionFromRecord(c.record, c.token, c.now)]),
    cases,
  );
  for (const [i, [name, session]] of results.entries()) {
    expect(session !== null, name as string).toBe(cases[i].valid);
  }
  expect(results[0][1]).toEqual({ token: 't', exp, email: 'a@example.com', api: 'http://127.0.0.1:3000' });
  // An email of the wrong type does not void the Session; it shows as nothing.
  expect(
    await page.evaluate((exp) => account.sessionFromRecord(JSON.stringify({ exp, email: 5, api: 'https://x' }), 't', exp - 1), exp),
  ).toEqual({ token: 't', exp, email: '', api: 'https://x' });
});

test('server values: trimmed, every trailing "/" removed, empty means the default server', async () => {
  const cases: [string, string, string][] = [
    // field value, normalised (account dialog), sign-in server
    ['http://127.0.0.1:3000', 'http://127.0.0.1:3000', 'http://127.0.0.1:3000'],
    ['  http://127.0.0.1:3000/  ', 'http://127.0.0.1:3000', 'http://127.0.0.1:3000'],
    ['https://example.org///', 'https://example.org', 'https://example.org'],
    ['https://example.org/base/', 'https://example.org/base', 'https://example.org/base'],
    ['https://example.org//base', 'https://example.org//base', 'https://example.org//base'],
    ['', '', 'https://api.slatewise.app'],
    ['   \t ', '', 'https://api.slatewise.app'],
    ['///', '', 'https://api.slatewise.app'],
  ];
  const results = await page.evaluate(
    (cases) => cases.map(([value]) => [value, account.normalizeServer(value), account.signInServer(value)]),
    cases,
  );
  expect(results).toEqual(cases);
  expect(await page.evaluate(() => account.DEFAULT_SERVER)).toBe('https://api.slatewise.app');
});

test('password change: local checks in their order, and the message for each server code', async () => {
  const checks: [string, string, string, string | null][] = [
    ['old-password', 'short', 'short', 'New password must be at least 8 characters.'],
    // Too short and not matching: only the length is told.
    ['old-password', 'seven77', 'other', 'New password must be at least 8 characters.'],
    ['old-password', 'new-password', 'new-passw0rd', 'New passwords do not match.'],
    ['same-password', 'same-password', 'same-password', 'New password must be different from your current one.'],
    ['old-password', 'new-password', 'new-password', null],
    // An empty current password passes; the server answers it.
    ['', 'new-password', 'new-password', null],
    // UTF-16 code units: four astral characters are eight units.
    ['old-password', '😀😀😀😀', '😀😀😀😀', null],
    ['old-password', '😀😀😀', '😀😀😀', 'New password must be at least 8 characters.'],
    // Nothing is trimmed: blanks count.
    ['old-password', '  pass  ', '  pass  ', null],
  ];
  expect(await page.evaluate((checks) => checks.map(([c, n, f]) => account.passwordChangeProblem(c, n, f)), checks)).toEqual(
    checks.map((c) => c[3]),
  );

  const codes: [unknown, string][] = [
    ['wrong_current_password', 'Your current password is incorrect.'],
    ['password_min_8_chars', 'New password must be at least 8 characters.'],
    ['same_as_current', 'New password must be different from your current one.'],
    ['all_fields_required', 'Please fill in every field.'],
    ['too_many_attempts', 'Too many attempts. Wait a few minutes and try again.'],
    ['backend_not_configured', 'Password changes are temporarily unavailable.'],
    ['bad_json', 'Something went wrong. Please try again.'],
    ['update_failed', 'Could not update your password. Try a different one.'],
    ['something_else', 'Could not change your password.'],
    ['toString', 'Could not change your password.'],
    ['__proto__', 'Could not change your password.'],
    ['', 'Could not change your password.'],
    [null, 'Could not change your password.'],
    [undefined, 'Could not change your password.'],
    [42, 'Could not change your password.'],
    [['wrong_current_password'], 'Could not change your password.'],
  ];
  expect(await page.evaluate((codes) => codes.map(([code]) => account.passwordChangeMessage(code)), codes)).toEqual(codes.map((c) => c[1]));
});

test('request bodies carry their members in the documented order', async () => {
  const bodies = await page.evaluate(() => [
    JSON.stringify(account.loginRequest('a@example.com', ' pw ')),
    JSON.stringify(account.changePasswordRequest('old', 'new')),
    JSON.stringify(account.aiGenerateRequest('generate', 'a plan')),
    JSON.stringify(account.aiGenerateRequest('continue', 'so far')),
    JSON.stringify(account.aiGenerateRequest('summarize', 'all of it')),
    JSON.stringify(account.aiGenerateRequest('improve', 'this bit')),
    JSON.stringify(account.grammarRequest([{ id: 'b1', text: 'Teh cat', extra: 1 } as { id: string; text: string }])),
  ]);
  expect(bodies).toEqual([
    '{"email":"a@example.com","password":" pw "}',
    '{"currentPassword":"old","newPassword":"new"}',
    '{"op":"generate","prompt":"a plan"}',
    '{"op":"continue","context":"so far"}',
    '{"op":"summarize","context":"all of it"}',
    '{"op":"improve","selection":"this bit"}',
    '{"blocks":[{"id":"b1","text":"Teh cat"}]}',
  ]);
});

test('reply bodies: a JSON object, or nothing usable', async () => {
  const cases: [string | null, unknown][] = [
    ['{"a":1}', { a: 1 }],
    ['  {"error":"x"}\n', { error: 'x' }],
    ['[1,2]', null],
    ['"text"', null],
    ['null', null],
    ['12', null],
    ['<html>oops</html>', null],
    ['', null],
    [null, null],
  ];
  expect(await page.evaluate((cases) => cases.map(([text]) => account.parseReplyBody(text)), cases)).toEqual(cases.map((c) => c[1]));
});
