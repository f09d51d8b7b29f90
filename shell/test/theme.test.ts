// Themes on the built page: the toggles, the stored key, the first paint, failing stores.
import type { Page } from '@playwright/test';
import { expect, test } from '../../tests/support/fixtures';

const storedTheme = (page: Page) => page.evaluate(() => localStorage.getItem('slatewise-theme'));

/** The state of the theme: root class, every mark of both toggles, page colours. */
const themeState = (page: Page) =>
  page.evaluate(() => ({
    light: document.documentElement.classList.contains('light'),
    on: Array.from(document.querySelectorAll('#themeToggle button.on, #acctTheme button.on')).map((b) => `${b.parentElement!.id}:${b.textContent}`),
    background: getComputedStyle(document.body).backgroundColor,
    scheme: getComputedStyle(document.documentElement).colorScheme,
  }));

const dark = { light: false, on: ['themeToggle:Dark', 'acctTheme:Dark'], background: 'rgb(11, 15, 23)', scheme: 'dark' };
const light = { light: true, on: ['themeToggle:Light', 'acctTheme:Light'], background: 'rgb(246, 248, 251)', scheme: 'light' };

/** Opens the account dialog, clicks one of its theme buttons and closes it again. */
async function chooseInAccountDialog(page: Page, theme: 'dark' | 'light'): Promise<void> {
  await page.evaluate(() => (document.getElementById('accountModal')!.hidden = false));
  await page.locator(`#acctTheme [data-theme="${theme}"]`).click();
  await page.evaluate(() => (document.getElementById('accountModal')!.hidden = true));
}

/**
 * Before the page's scripts run, records the root's classes whenever the style
 * sheet or the body arrives: what the first paint can show.
 */
async function recordFirstPaint(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const seen: string[] = [];
    (globalThis as { firstPaint?: string[] }).firstPaint = seen;
    new MutationObserver((records) => {
      for (const record of records)
        for (const node of Array.from(record.addedNodes))
          if (node.nodeName === 'STYLE' || node.nodeName === 'BODY') seen.push(`${node.nodeName}:${document.documentElement.className}`);
    }).observe(document, { childList: true, subtree: true });
  });
}

test('choosing a theme in either toggle marks both and stores it', async ({ appPage: page }) => {
  // The account dialog's buttons start unmarked in the markup; start-up marks them.
  expect(await themeState(page)).toEqual(dark);
  await page.locator('#themeToggle [data-theme="dark"]').click();
  expect(await themeState(page)).toEqual(dark);
  await chooseInAccountDialog(page, 'light');
  expect(await themeState(page)).toEqual(light);
  expect(await storedTheme(page)).toBe('light');
  await page.locator('#themeToggle [data-theme="light"]').click();
  expect(await themeState(page)).toEqual(light);
});

test('the next start begins in the stored theme without first showing the other', async ({ appPage: page }) => {
  await page.locator('#themeToggle [data-theme="light"]').click();
  await recordFirstPaint(page);
  await page.reload();
  expect(await page.evaluate(() => (globalThis as { firstPaint?: string[] }).firstPaint)).toEqual(['STYLE:light', 'BODY:light']);
  await expect(page.locator('#themeToggle .on')).toHaveText('Light');
  expect((await themeState(page)).background).toBe(light.background);

  await page.locator('#themeToggle [data-theme="dark"]').click();
  expect(await storedTheme(page)).toBe('dark');
  await page.reload();
  expect(await page.evaluate(() => (globalThis as { firstPaint?: string[] }).firstPaint)).toEqual(['STYLE:', 'BODY:']);
  await expect(page.locator('#themeToggle .on')).toHaveText('Dark');
  expect(await themeState(page)).toMatchObject({ light: false, background: dark.background, scheme: 'dark' });
});

test.describe('stored theme values', () => {
  const cases = [
    { stored: 'light', light: true, rewritten: 'light' },
    { stored: 'dark', light: false, rewritten: 'dark' },
    { stored: 'Light', light: false, rewritten: 'dark' },
    { stored: ' light', light: false, rewritten: 'dark' },
    { stored: '', light: false, rewritten: 'dark' },
    { stored: null, light: false, rewritten: 'dark' },
  ];
  for (const c of cases) {
    test(`${JSON.stringify(c.stored)} starts ${c.light ? 'light' : 'dark'} and is rewritten ${c.rewritten}`, async ({ appPage: page }) => {
      await page.evaluate((value) => {
        if (value === null) localStorage.removeItem('slatewise-theme');
        else localStorage.setItem('slatewise-theme', value);
      }, c.stored);
      await page.reload();
      await expect(page.locator('#themeToggle .on')).toHaveText(c.light ? 'Light' : 'Dark');
      expect(await page.evaluate(() => document.documentElement.classList.contains('light'))).toBe(c.light);
      expect(await storedTheme(page)).toBe(c.rewritten);
    });
  }
});

test.describe('failing stores', () => {
  const stores = [
    {
      name: 'a store that refuses writes',
      script: () => {
        Storage.prototype.setItem = () => {
          throw new DOMException('full', 'QuotaExceededError');
        };
      },
    },
    {
      name: 'a store that refuses every call',
      script: () => {
        Storage.prototype.getItem = () => {
          throw new Error('store unavailable');
        };
        Storage.prototype.setItem = () => {
          throw new Error('store unavailable');
        };
      },
    },
    {
      name: 'no store at all',
      script: () => {
        Object.defineProperty(window, 'localStorage', {
          get() {
            throw new DOMException('denied', 'SecurityError');
          },
        });
      },
    },
  ];
  for (const store of stores) {
    test(`with ${store.name} the theme still changes both ways`, async ({ appPage: page }) => {
      await page.addInitScript(store.script);
      await page.reload();
      await page.locator('#themeToggle [data-theme="light"]').click();
      expect(await themeState(page)).toEqual(light);
      await chooseInAccountDialog(page, 'dark');
      expect(await themeState(page)).toEqual(dark);
      // appPage fails the test on any uncaught error in the page.
    });
  }
});

test('the light and dark tokens and the colour scheme reach the page and the editor', async ({ appPage: page }) => {
  const tokens = () =>
    page.evaluate(() => {
      const root = getComputedStyle(document.documentElement);
      const editor = getComputedStyle(document.getElementById('app')!);
      const names = ['--bg', '--surface', '--accent', '--ring', '--good', '--callout-bg'];
      return Object.fromEntries(names.map((n) => [n, [root.getPropertyValue(n).trim(), editor.getPropertyValue(n).trim()]]));
    });
  expect(await tokens()).toEqual({
    '--bg': ['#0b0f17', '#0b0f17'],
    '--surface': ['#131a26', '#131a26'],
    '--accent': ['#22c55e', '#22c55e'],
    '--ring': ['rgba(34, 197, 94, .45)', 'rgba(34, 197, 94, .45)'],
    '--good': ['#34d399', '#34d399'],
    '--callout-bg': ['#141d2e', '#141d2e'],
  });
  await page.locator('#themeToggle [data-theme="light"]').click();
  expect(await tokens()).toEqual({
    '--bg': ['#f6f8fb', '#f6f8fb'],
    '--surface': ['#ffffff', '#ffffff'],
    '--accent': ['#16a34a', '#16a34a'],
    '--ring': ['rgba(22, 163, 74, .35)', 'rgba(22, 163, 74, .35)'],
    '--good': ['#059669', '#059669'],
    '--callout-bg': ['#f3f5fb', '#f3f5fb'],
  });
});
