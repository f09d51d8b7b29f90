import { defineConfig } from '@playwright/test';
import { availableParallelism } from 'node:os';

// Page suites run in Debian's Chromium; the host suite drives the real executable
// under Xvfb and runs on its own (see scripts/test.sh).
export default defineConfig({
  testMatch: '**/*.test.ts',
  testIgnore: ['**/node_modules/**', '**/build/**'],
  timeout: 30_000,
  // The quiet period runs on the page clock, so the suites keep their timing under load;
  // two workers at least, also on a two-core machine.
  workers: Math.max(2, Math.floor(availableParallelism() / 2)),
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
    // One server suite at a time: the hashing wants the cores.
    { name: 'server', testMatch: 'tests/server/**/*.test.ts', timeout: 300_000, workers: 1 },
  ],
});
