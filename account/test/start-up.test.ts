// The Session at start: the token is asked of the host once, and only when a record that has not
// run out is stored; a host slow to answer does not hold the controls back, and its late answer
// still brings the Session back.
import { expect, test } from '../../tests/support/fixtures';
import { installTestBridge, openApp } from '../../tests/support/account';

const record = (exp: number) => JSON.stringify({ exp, email: 'kept@example.com', api: 'http://127.0.0.1:9' });

test('nothing stored, or a record run out: the keyring is not asked', async ({ page, pageServer }) => {
  const bridge = await installTestBridge(page, 'tok-kept');
  await openApp(page, pageServer);
  await expect(page.locator('#btnAccount')).toHaveText('Sign in');
  await page.evaluate((text) => localStorage.setItem('slatewise-session', text), record(Date.now() - 1));
  await page.reload();
  await expect(page.locator('#btnAccount')).toHaveText('Sign in');
  expect(bridge.calls).toEqual([]);
  // Reading never deletes: the record run out stays until a sign-in or sign-out replaces it.
  expect(await page.evaluate(() => localStorage.getItem('slatewise-session'))).not.toBeNull();
});

test('a host that answers late: the controls come signed out after 5 s, then follow the token', async ({ page, pageServer }) => {
  let answer: () => void = () => {};
  const bridge = await installTestBridge(page, 'tok-kept', new Promise<void>((done) => (answer = done)));
  await page.clock.install({ time: 1_000_000 });
  await page.clock.pauseAt(2_000_000);
  await page.goto(`${pageServer.origin}/index.html`);
  await page.evaluate((text) => localStorage.setItem('slatewise-session', text), record(2_000_000 + 3_600_000));
  await page.reload();
  await page.locator('#app.mode-edit').waitFor({ state: 'attached' });
  await expect.poll(() => bridge.calls).toEqual(['credential-get']);
  await page.clock.runFor(4900);
  await expect(page.locator('#btnAccount')).toBeHidden();
  await page.clock.runFor(100);
  await expect(page.locator('#btnAccount')).toHaveText('Sign in');
  answer();
  await expect(page.locator('#btnAccount')).toHaveText('kept@example.com · Account');
  await expect(page.locator('#btnAi')).toBeVisible();
});
