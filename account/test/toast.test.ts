// The toast: plain text, 3500 ms, and a newer message replaces the older one at once.
import { expect, test } from '../../tests/support/fixtures';

test('a second toast replaces the first and stays 3500 ms from its own start', async ({ openHarness, page }) => {
  await openHarness('account/test/harness.ts');
  await page.waitForFunction(() => 'account' in globalThis);
  // Paused: time moves only when the test moves it, however loaded the machine.
  await page.clock.install({ time: 1_000_000 });
  await page.clock.pauseAt(2_000_000);
  await page.evaluate(() => {
    const toast = document.createElement('div');
    toast.id = 'toast';
    toast.hidden = true;
    document.body.append(toast);
  });
  const toast = page.locator('#toast');

  await page.evaluate(() => account.showToast('Signed in as <b>a@example.com</b>. AI is ready.'));
  await expect(toast).toBeVisible();
  // Plain text: markup in a message is shown, never built.
  expect(await toast.evaluate((t) => [t.textContent, t.children.length])).toEqual(['Signed in as <b>a@example.com</b>. AI is ready.', 0]);

  await page.clock.runFor(2000);
  await page.evaluate(() => account.showToast('Signed out.'));
  await expect(toast).toHaveText('Signed out.');
  // 3400 ms after the second (5400 ms after the first) it still shows.
  await page.clock.runFor(3400);
  await expect(toast).toBeVisible();
  await page.clock.runFor(100);
  await expect(toast).toBeHidden();
});
