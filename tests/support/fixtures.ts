// Playwright fixtures shared by the page suites.
//   appPage      the built page as the host serves it, with a fresh document store
//   harnessPage  open(entry) loads an empty page running the bundle of `entry`
import { test as base, type Page } from '@playwright/test';
import { startPageServer, type PageServer } from './server';

interface WorkerFixtures {
  pageServer: PageServer;
}

interface TestFixtures {
  appPage: Page;
  openHarness: (entry: string) => Promise<Page>;
}

export const test = base.extend<TestFixtures, WorkerFixtures>({
  pageServer: [
    async ({}, use) => {
      const server = await startPageServer();
      await use(server);
      await server.close();
    },
    { scope: 'worker' },
  ],
  appPage: async ({ page, pageServer }, use) => {
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${pageServer.origin}/index.html`);
    // Start-up reads the document store asynchronously; the editor marks its container when it is up.
    await page.locator('#app.mode-edit').waitFor({ state: 'attached' });
    await use(page);
    if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`);
  },
  openHarness: async ({ page, pageServer }, use) => {
    await use(async (entry: string) => {
      await page.goto(`${pageServer.origin}/harness?entry=${encodeURIComponent(entry)}`);
      return page;
    });
  },
});

export { expect } from '@playwright/test';
