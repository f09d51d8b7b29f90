// Sign-in, the Session, the account dialog and the password change on the built page, against
// the real reference account server started on a free port of 127.0.0.1.
import type { Page } from '@playwright/test';
import { expect as baseExpect, test } from '../../tests/support/fixtures';
import {
  everythingStored,
  installTestBridge,
  openApp,
  signInThroughDialog,
  startCraftedServer,
  storedSessionRecord,
} from '../../tests/support/account';
import { addUser, runCli, startServer, uniqueEmail, type RunningServer } from '../../tests/server/support/account-server';

// Argon2id makes each sign-in and password check take a while on a loaded machine.
test.describe.configure({ timeout: 180_000 });
const expect = baseExpect.configure({ timeout: 60_000 });

let server: RunningServer;
test.beforeAll(async ({ pageServer }) => {
  server = await startServer({ args: ['--allow-origin', pageServer.origin] });
});
test.afterAll(async () => {
  await server?.stop();
});

async function newAccount(password = 'first-password'): Promise<string> {
  const email = uniqueEmail();
  await addUser(server.database, email, password);
  return email;
}

async function removeAccount(email: string): Promise<void> {
  const result = await runCli(['user', 'remove', email, '--database', server.database]);
  expect(result.status, result.stderr).toBe(0);
}

/** Records every label the account button shows from the first paint on. */
async function recordAccountLabels(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const seen: string[] = [];
    (globalThis as { accountLabels?: string[] }).accountLabels = seen;
    new MutationObserver(() => {
      const button = document.getElementById('btnAccount');
      if (button && !button.hidden && seen.at(-1) !== button.textContent) seen.push(button.textContent ?? '');
    }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  });
}

/** Account refreshes whose replies have arrived. */
const refreshesDone = (page: Page) =>
  page.evaluate(() => performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/api/desktop/me')).length);

const shown = (page: Page, ids: string[]) => page.evaluate((ids) => ids.map((id) => !document.getElementById(id)!.hidden), ids);

test('sign-in, the Session across a reload, the account dialog and sign-out', async ({ page, pageServer }) => {
  const email = await newAccount();
  const bridge = await installTestBridge(page);
  await openApp(page, pageServer, [server.url]);
  await expect(page.locator('#btnAccount')).toHaveText('Sign in');
  await expect(page.locator('#btnAccount')).toHaveAttribute('title', 'Sign in to use AI features');
  expect(await shown(page, ['btnAi', 'btnGrammar'])).toEqual([false, false]);

  await page.locator('#btnAccount').click();
  await expect(page.locator('#loginModal')).toBeVisible();
  await expect(page.locator('#loginModal h2')).toHaveText('Sign in');
  await expect(page.locator('#loginEmail')).toBeFocused();
  await expect(page.locator('#loginServer')).toHaveValue('https://api.slatewise.app');
  await expect(page.locator('#loginServer')).toBeHidden(); // the "Server" disclosure starts collapsed
  await expect(page.locator('#loginError')).toBeHidden();
  // The top bar behind the dialog takes no clicks.
  expect(await page.evaluate(() => document.getElementById('topbar')!.inert)).toBe(true);

  // Enter in the email field does nothing; an email of blanks is no email.
  await page.locator('#loginEmail').fill('   ');
  await page.locator('#loginPassword').fill('first-password');
  await page.locator('#loginEmail').press('Enter');
  await expect(page.locator('#loginError')).toBeHidden();
  await page.locator('#loginPassword').press('Enter');
  await expect(page.locator('#loginError')).toHaveText('Enter your email and password.');

  // Typed in capitals with blanks around it; the server reports the address it keeps.
  await page.locator('#loginEmail').fill(`  ${email.toUpperCase()} `);
  await page.locator('#loginModal summary').click();
  await page.locator('#loginServer').fill(`  ${server.url}/// `);
  await page.locator('#loginPassword').press('Enter');
  await expect(page.locator('#loginModal')).toBeHidden();
  await expect(page.locator('#toast')).toHaveText(`Signed in as ${email.toUpperCase()}. AI is ready.`);
  await expect(page.locator('#btnAccount')).toHaveText(`${email} · Account`);
  await expect(page.locator('#btnAccount')).toHaveAttribute('title', 'Account & settings');
  expect(await shown(page, ['btnAi', 'btnGrammar'])).toEqual([true, true]);
  await expect(page.locator('#loginPassword')).toHaveValue('');
  // An email field drops the blanks around its value itself.
  await expect(page.locator('#loginEmail')).toHaveValue(email.toUpperCase());
  expect(await page.evaluate(() => localStorage.getItem('slatewise-api'))).toBe(server.url);
  const record = (await storedSessionRecord(page))!;
  expect(record).toMatchObject({ email, api: server.url });
  const token = bridge.token()!;
  expect(token.length).toBeGreaterThan(16);
  expect(await everythingStored(page)).not.toContain(token);

  // A new start shows the Session from its first label on.
  await recordAccountLabels(page);
  await page.reload();
  await page.locator('#app.mode-edit').waitFor({ state: 'attached' });
  await expect(page.locator('#btnAccount')).toHaveText(`${email} · Account`);
  expect(await page.evaluate(() => (globalThis as { accountLabels?: string[] }).accountLabels)).toEqual([`${email} · Account`]);
  expect(bridge.calls).toEqual(['credential-set', 'credential-get']);

  await page.locator('#themeToggle [data-theme="light"]').click();
  await page.locator('#btnAccount').click();
  await expect(page.locator('#accountModal')).toBeVisible();
  await expect(page.locator('#accountModal h2')).toHaveText('Account & settings');
  await expect(page.locator('#acctEmail')).toHaveText(email);
  await expect(page.locator('#acctServer')).toHaveValue(server.url);
  await expect(page.locator('#acctTheme .on')).toHaveText('Light');
  await page.locator('#acctTheme [data-theme="dark"]').click();
  await expect(page.locator('#themeToggle .on')).toHaveText('Dark');
  expect(await page.evaluate(() => localStorage.getItem('slatewise-theme'))).toBe('dark');
  // The refresh that the opening started has been answered, and changed nothing.
  await expect.poll(() => server.log()).toContain('POST /api/desktop/me ');
  await expect(page.locator('#accountModal')).toBeVisible();

  // The server preference: an emptied field keeps the stored one; a new one applies to the next sign-in only.
  await page.locator('#acctServer').fill('');
  await page.locator('#acctServer').blur();
  expect(await page.evaluate(() => localStorage.getItem('slatewise-api'))).toBe(server.url);
  await page.locator('#acctServer').fill(' http://127.0.0.1:9/ ');
  await page.locator('#acctServer').blur();
  expect(await page.evaluate(() => localStorage.getItem('slatewise-api'))).toBe('http://127.0.0.1:9');
  expect((await storedSessionRecord(page))!.api).toBe(server.url);

  await page.locator('#acctSignout').click();
  await expect(page.locator('#accountModal')).toBeHidden();
  await expect(page.locator('#toast')).toHaveText('Signed out.');
  await expect(page.locator('#btnAccount')).toHaveText('Sign in');
  expect(await shown(page, ['btnAi', 'btnGrammar'])).toEqual([false, false]);
  expect(await storedSessionRecord(page)).toBeNull();
  await expect.poll(() => bridge.token()).toBeUndefined();
  await page.locator('#btnAccount').click();
  await expect(page.locator('#loginServer')).toHaveValue('http://127.0.0.1:9');
});

test('sign-in failures: the server\'s refusal, a stopped server, an origin outside the policy', async ({ page, pageServer }) => {
  const email = await newAccount();
  const stopped = await startServer({ args: ['--allow-origin', pageServer.origin] });
  await stopped.stop();
  const outside = await startCraftedServer(() => ({ status: 200, body: '{"access_token":"never"}' }));
  try {
    await openApp(page, pageServer, [server.url, stopped.url]);
    const cases: [string, string, string][] = [
      [server.url, 'wrong-password', 'Incorrect email or password.'],
      [stopped.url, 'first-password', 'Could not reach the server.'],
      [outside.origin, 'first-password', 'Could not reach the server.'],
      [`${server.url.replace('http:', 'ftp:')}`, 'first-password', 'Could not reach the server.'],
      [`${server.url.replace('127.0.0.1', '127.0.0.1 ')}`, 'first-password', 'Could not reach the server.'],
    ];
    for (const [origin, password, message] of cases) {
      await signInThroughDialog(page, email, password, origin);
      await expect(page.locator('#loginSubmit')).toBeEnabled();
      await expect(page.locator('#loginError'), origin).toHaveText(message);
      await expect(page.locator('#loginSubmit')).toHaveText('Sign in');
      await page.locator('#loginCancel').click();
    }
    // The policy refused the request before it left.
    expect(outside.requests).toEqual([]);
    await expect(page.locator('#btnAccount')).toHaveText('Sign in');
    expect(await storedSessionRecord(page)).toBeNull();
    expect(await page.evaluate(() => localStorage.getItem('slatewise-api'))).toBeNull();
  } finally {
    await outside.close();
  }
});

test('the account refresh takes the server\'s email; a 401 ends the Session', async ({ page, pageServer }) => {
  const email = await newAccount();
  await openApp(page, pageServer, [server.url]);
  await signInThroughDialog(page, email, 'first-password', server.url);
  await expect(page.locator('#btnAccount')).toHaveText(`${email} · Account`);
  // A record written when the server knew the account by another address.
  await page.evaluate(() => {
    const record = JSON.parse(localStorage.getItem('slatewise-session')!);
    localStorage.setItem('slatewise-session', JSON.stringify({ ...record, email: 'earlier@example.com' }));
  });
  await page.locator('#btnAccount').click();
  await expect(page.locator('#acctEmail')).toHaveText(email);
  await expect(page.locator('#btnAccount')).toHaveText(`${email} · Account`);
  expect((await storedSessionRecord(page))!.email).toBe(email);
  await page.locator('#acctDone').click();
  await expect(page.locator('#accountModal')).toBeHidden();

  await removeAccount(email);
  await page.locator('#btnAccount').click();
  await expect(page.locator('#toast')).toHaveText('Session expired — sign in again.');
  await expect(page.locator('#accountModal')).toBeHidden();
  await expect(page.locator('#btnAccount')).toHaveText('Sign in');
  expect(await shown(page, ['btnAi', 'btnGrammar'])).toEqual([false, false]);
  expect(await storedSessionRecord(page)).toBeNull();
});

test('password change: local checks, the server\'s refusals, success, and a 401', async ({ page, pageServer }) => {
  const email = await newAccount();
  await openApp(page, pageServer, [server.url]);
  await signInThroughDialog(page, email, 'first-password', server.url);
  await expect(page.locator('#btnAccount')).toHaveText(`${email} · Account`);
  await page.locator('#btnAccount').click();
  await expect(page.locator('#accountModal')).toBeVisible();
  await page.evaluate(() => {
    const labels: string[] = [];
    (globalThis as { changeLabels?: string[] }).changeLabels = labels;
    const button = document.getElementById('cpSubmit')!;
    new MutationObserver(() => labels.push(`${button.textContent}${(button as HTMLButtonElement).disabled ? ' (disabled)' : ''}`)).observe(button, {
      childList: true,
      attributes: true,
    });
  });

  const change = async (current: string, next: string, confirmation: string) => {
    await page.locator('#cpCurrent').fill(current);
    await page.locator('#cpNew').fill(next);
    await page.locator('#cpConfirm').fill(confirmation);
    await page.locator('#cpSubmit').click();
    await expect(page.locator('#cpSubmit')).toBeEnabled();
    await expect(page.locator('#cpSubmit')).toHaveText('Change password');
  };
  const cases: [string, string, string, 'cpError' | 'cpOk', string][] = [
    ['first-password', 'short', 'other', 'cpError', 'New password must be at least 8 characters.'],
    ['first-password', 'second-password', 'second-passw0rd', 'cpError', 'New passwords do not match.'],
    ['first-password', 'first-password', 'first-password', 'cpError', 'New password must be different from your current one.'],
    ['', 'second-password', 'second-password', 'cpError', 'Please fill in every field.'],
    ['not-my-password', 'second-password', 'second-password', 'cpError', 'Your current password is incorrect.'],
    ['first-password', 'second-password', 'second-password', 'cpOk', 'Password changed.'],
  ];
  const sentBefore = (server.log().match(/POST \/api\/desktop\/change-password /g) ?? []).length;
  for (const [current, next, confirmation, line, message] of cases) {
    await change(current, next, confirmation);
    await expect(page.locator(`#${line}`), message).toHaveText(message);
    await expect(page.locator(`#${line === 'cpOk' ? 'cpError' : 'cpOk'}`)).toBeHidden();
  }
  // The three local checks sent nothing; the other three went to the server, each with a busy button.
  await expect.poll(() => (server.log().match(/POST \/api\/desktop\/change-password /g) ?? []).length - sentBefore).toBe(3);
  expect(await page.evaluate(() => (globalThis as { changeLabels?: string[] }).changeLabels!.filter((l) => l.startsWith('Changing')))).toEqual([
    'Changing… (disabled)',
    'Changing… (disabled)',
    'Changing… (disabled)',
  ]);
  for (const field of ['#cpCurrent', '#cpNew', '#cpConfirm']) await expect(page.locator(field)).toHaveValue('');
  // Still signed in; the next opening starts with empty fields and hidden lines.
  await expect(page.locator('#btnAccount')).toHaveText(`${email} · Account`);
  await page.locator('#acctClose').click();
  await page.locator('#btnAccount').click();
  await expect(page.locator('#cpOk')).toBeHidden();

  // The new password is the one the server now takes.
  await page.locator('#acctSignout').click();
  await signInThroughDialog(page, email, 'second-password', server.url);
  await expect(page.locator('#btnAccount')).toHaveText(`${email} · Account`);

  const refreshes = await refreshesDone(page);
  await page.locator('#btnAccount').click();
  await expect(page.locator('#accountModal')).toBeVisible();
  // The refresh of this opening is answered before the account goes.
  await expect.poll(() => refreshesDone(page)).toBe(refreshes + 1);
  await removeAccount(email);
  await change('second-password', 'third-password', 'third-password');
  await expect(page.locator('#toast')).toHaveText('Session expired — sign in again.');
  await expect(page.locator('#accountModal')).toBeHidden();
  await expect(page.locator('#btnAccount')).toHaveText('Sign in');
});
