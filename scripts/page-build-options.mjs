// esbuild options shared by the page build and the test harness bundles.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..');
export const appConfig = JSON.parse(readFileSync(join(root, 'config/app.json'), 'utf8'));

export const bundleOptions = {
  bundle: true,
  write: false,
  format: 'iife',
  target: 'es2022',
  platform: 'browser',
  charset: 'utf8',
  legalComments: 'none',
  define: { __APP_CONFIG__: JSON.stringify(appConfig) },
};
