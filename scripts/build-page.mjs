// Assembles the single self-contained page: inline style sheet, the theme
// pre-apply script and the main script, plus the SHA-256 of each inline script
// (the host lists them in script-src) and the policy the host will send.
import * as esbuild from 'esbuild';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { appConfig, bundleOptions, root } from './page-build-options.mjs';

async function bundle(entry, minify) {
  const result = await esbuild.build({ ...bundleOptions, entryPoints: [join(root, entry)], minify });
  const text = result.outputFiles[0].text.trimEnd();
  // A closing script tag inside the text would end the inline element early.
  if (/<\/script/i.test(text)) throw new Error(`${entry}: bundle contains "</script"`);
  return text;
}

function sha256Base64(text) {
  return createHash('sha256').update(text, 'utf8').digest('base64');
}

export function contentSecurityPolicy(scriptHashes) {
  const hashes = scriptHashes.map((h) => `'sha256-${h}'`);
  return [
    "default-src 'self'",
    "img-src 'self' data: blob:",
    "media-src 'self' data: blob:",
    "style-src 'self' 'unsafe-inline'",
    ["script-src 'self' 'unsafe-inline'", ...hashes].join(' '),
    "font-src 'self' data:",
    ["connect-src 'self'", appConfig.accountServerOrigin, ...appConfig.devServerOrigins].join(' '),
  ].join('; ');
}

const stylesDir = join(root, 'page/styles');
const styleSheet = readdirSync(stylesDir)
  .filter((name) => name.endsWith('.css'))
  .sort()
  .map((name) => readFileSync(join(stylesDir, name), 'utf8').trim())
  .join('\n');

const themeScript = await bundle('page/theme-preapply.ts', true);
const mainScript = await bundle('page/main.ts', process.env.SLATEWISE_DEBUG_BUILD !== '1');

const template = readFileSync(join(root, 'page/index.html'), 'utf8');
const slots = { '<!--@style-->': styleSheet, '<!--@theme-script-->': themeScript, '<!--@main-script-->': mainScript };
let html = template;
for (const [slot, text] of Object.entries(slots)) {
  if (!html.includes(slot)) throw new Error(`page/index.html lacks the slot ${slot}`);
  html = html.replace(slot, () => text);
}
if (/\son[a-z]+\s*=/i.test(template)) throw new Error('page/index.html must not use inline event-handler attributes');

const outDir = join(root, 'build/page');
mkdirSync(outDir, { recursive: true });
const hashes = [sha256Base64(themeScript), sha256Base64(mainScript)];
writeFileSync(join(outDir, 'index.html'), html);
writeFileSync(join(outDir, 'script-hashes.txt'), hashes.join('\n') + '\n');
writeFileSync(join(outDir, 'policy.txt'), contentSecurityPolicy(hashes));
console.log(`page: ${(html.length / 1024).toFixed(1)} KiB, policy and script hashes in build/page/`);
