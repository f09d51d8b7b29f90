// A static server on 127.0.0.1 that serves the built page with the host's policy,
// and test harness pages that bundle a module for use from page.evaluate.
import * as esbuild from 'esbuild';
import { createServer, type Server } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { AddressInfo } from 'node:net';
// @ts-expect-error plain ES module shared with the build script
import { bundleOptions, root } from '../../scripts/page-build-options.mjs';

export interface PageServer {
  origin: string;
  close(): Promise<void>;
}

const harnessCache = new Map<string, Promise<string>>();

/**
 * Bundles `entry` (a path from the repository root) as a classic script.
 * Whatever the entry assigns to globalThis is reachable from page.evaluate.
 */
export function harnessScript(entry: string): Promise<string> {
  let script = harnessCache.get(entry);
  if (!script) {
    script = esbuild
      .build({ ...bundleOptions, entryPoints: [join(root, entry)] })
      .then((result) => result.outputFiles![0].text);
    harnessCache.set(entry, script);
  }
  return script;
}

export function builtPage(): { html: string; policy: string } {
  return {
    html: readFileSync(join(root, 'build/page/index.html'), 'utf8'),
    policy: readFileSync(join(root, 'build/page/policy.txt'), 'utf8'),
  };
}

// Test account servers listen on free ports of 127.0.0.1; a page that should reach one is
// served with it added to connect-src, as the host adds the user's own account servers.
function withConnectOrigins(policy: string, origins: string[]): string {
  const admitted = origins.filter((origin) => /^http:\/\/127\.0\.0\.1:\d{1,5}$/.test(origin));
  if (admitted.length !== origins.length) throw new Error(`not a test server origin: ${origins.join(' ')}`);
  return admitted.length ? policy.replace(/(connect-src [^;]*)/, `$1 ${admitted.join(' ')}`) : policy;
}

/**
 * Routes:
 *   /index.html          the built page with the host's policy header
 *   /index.html?connect=http://127.0.0.1:PORT   the same, that origin added to connect-src
 *   /harness?entry=PATH  an empty page running the bundle of PATH (no policy)
 */
export async function startPageServer(): Promise<PageServer> {
  const page = builtPage();
  const server: Server = createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    try {
      if (url.pathname === '/index.html') {
        const policy = withConnectOrigins(page.policy, url.searchParams.getAll('connect'));
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Content-Security-Policy': policy });
        res.end(page.html);
        return;
      }
      if (url.pathname === '/harness' && url.searchParams.get('entry')) {
        const script = await harnessScript(url.searchParams.get('entry')!);
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
        res.end(`<!DOCTYPE html><html><head><meta charset="UTF-8"></head><body><div id="app"></div><script>${script}</script></body></html>`);
        return;
      }
      res.writeHead(404).end();
    } catch (error) {
      res.writeHead(500, { 'Content-Type': 'text/plain' }).end(String(error));
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
