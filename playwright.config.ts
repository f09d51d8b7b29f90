import { defineConfig } from '@playwright/test';

// Page suites run in Debian's Chromium; the host suite drives the real executable
// under Xvfb and runs on its own (see scripts/test.sh).
export default defineConfig({
  testMatch: '**/*.test.ts',
  testIgnore: ['**/node_modules/**', '**/build/**'],
  timeout: 30_000,
  // One worker under CI: the quiet-period timing checks want a core for the browser.
  workers: process.env.CI ? 1 : undefined,
  reporter: [['list'], ['json', { outputFile: process.env.PW_JSON_OUTPUT ?? 'build/test-results/page.json' }]],
  use: {
    browserName: 'chromium',
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
  projects: [
    { name: 'page', testIgnore: ['tests/host/**', 'tests/server/**', '**/node_modules/**', '**/build/**'] },
    { name: 'host', testMatch: 'tests/host/**/*.test.ts' },
    // The account server binary over HTTP; scripts/test.sh runs it on SQLite and on PostgreSQL.
    // Argon2 hashing is slow by design, and slower still on a busy machine.
    { name: 'server', testMatch: 'tests/server/**/*.test.ts', timeout: 300_000 },
  ],
});
