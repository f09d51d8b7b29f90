// Helpers for the account suites on the built page:
//   openApp(page, pageServer, [origin])   the page, with test server origins admitted by its policy
//   installTestBridge(page)               a stand-in for the host's credential storage, kept by
//                                         the test across reloads (the host suite uses the real one)
//   startCraftedServer(answer)            an HTTP server on 127.0.0.1 answering each POST as told
//   signInThroughDialog(page, ...)        fills and submits the sign-in dialog
import type { Page } from '@playwright/test';
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { expect } from './fixtures';
import type { PageServer } from './server';

export async function openApp(page: Page, pageServer: PageServer, connect: string[] = []): Promise<void> {
  const query = connect.map((origin) => `connect=${encodeURIComponent(origin)}`).join('&');
  await page.goto(`${pageServer.origin}/index.html${query ? `?${query}` : ''}`);
  await page.locator('#app.mode-edit').waitFor({ state: 'attached' });
  await expect(page.locator('#btnAccount')).toBeVisible();
}

export interface TestBridge {
  /** What the credential storage holds: the token, or undefined. */
  token(): string | undefined;
  /** Every credential operation the page asked for, in order. */
  calls: string[];
}

/** `token`: what the storage holds at first; `answerGet`: credential-get answers once it resolves. */
export async function installTestBridge(page: Page, token?: string, answerGet?: Promise<void>): Promise<TestBridge> {
  let held = token;
  const calls: string[] = [];
  await page.exposeFunction('slatewiseTestBridge', async (message: { op: string; args?: { token?: unknown } }) => {
    if (message.op.startsWith('credential-')) calls.push(message.op);
    switch (message.op) {
      case 'credential-get':
        await answerGet;
        return held ?? null;
      case 'credential-set':
        if (typeof message.args?.token !== 'string') throw new Error('argument "token" must be a string');
        held = message.args.token;
        return null;
      case 'credential-delete':
        held = undefined;
        return null;
      case 'theme-set':
        return null;
      default:
        throw new Error(`unknown operation: ${message.op}`);
    }
  });
  await page.addInitScript(() => {
    const call = (message: unknown) => (globalThis as unknown as { slatewiseTestBridge(m: unknown): Promise<unknown> }).slatewiseTestBridge(message);
    Object.assign(globalThis, { webkit: { messageHandlers: { slatewise: { postMessage: call } } } });
  });
  return { token: () => held, calls };
}

export interface CraftedRequest {
  path: string;
  headers: IncomingHttpHeaders;
  body: string;
}

export interface CraftedAnswer {
  status: number;
  body?: string | Buffer;
  headers?: Record<string, string>;
  /** Large bodies are sent in chunks of this text, `repeat` times, without a length. */
  repeat?: number;
}

export interface CraftedServer {
  origin: string;
  requests: CraftedRequest[];
  close(): Promise<void>;
}

function drained(res: NodeJS.WritableStream): Promise<void> {
  return new Promise((done) => {
    const finish = () => {
      res.off('drain', finish);
      res.off('close', finish);
      done();
    };
    res.on('drain', finish).on('close', finish);
  });
}

/** A real HTTP server that answers every POST with what `answer` returns (after it resolves). */
export async function startCraftedServer(answer: (request: CraftedRequest) => CraftedAnswer | Promise<CraftedAnswer>): Promise<CraftedServer> {
  const requests: CraftedRequest[] = [];
  const server: Server = createServer((req, res) => {
    res.setHeader('Access-Control-Allow-Origin', '*');
    res.setHeader('Access-Control-Allow-Headers', 'Authorization, Content-Type');
    res.setHeader('Access-Control-Allow-Methods', 'POST');
    if (req.method === 'OPTIONS') return void res.writeHead(204).end();
    let body = '';
    req.setEncoding('utf8').on('data', (chunk: string) => (body += chunk));
    req.on('end', async () => {
      const request = { path: req.url ?? '', headers: req.headers, body };
      requests.push(request);
      const reply = await answer(request);
      if (res.destroyed) return;
      res.writeHead(reply.status, { 'Content-Type': 'application/json', ...reply.headers });
      if (reply.repeat) {
        for (let i = 0; i < reply.repeat && !res.destroyed; i++) {
          if (!res.write(reply.body ?? '')) await drained(res);
        }
        res.end();
      } else {
        res.end(reply.body ?? '');
      }
    });
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  return {
    origin: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    requests,
    close: () =>
      new Promise((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}

/** Opens the sign-in dialog (signed out) and signs in with what is given. */
export async function signInThroughDialog(page: Page, email: string, password: string, server: string): Promise<void> {
  await page.locator('#btnAccount').click();
  await expect(page.locator('#loginModal')).toBeVisible();
  await page.locator('#loginEmail').fill(email);
  await page.locator('#loginPassword').fill(password);
  const disclosure = page.locator('#loginModal details');
  if (!(await disclosure.evaluate((d) => (d as HTMLDetailsElement).open))) await disclosure.locator('summary').click();
  await page.locator('#loginServer').fill(server);
  await page.locator('#loginSubmit').click();
}

/** The Session record as the document store holds it, parsed, or null. */
export function storedSessionRecord(page: Page): Promise<Record<string, unknown> | null> {
  return page.evaluate(() => JSON.parse(localStorage.getItem('slatewise-session') ?? 'null'));
}

/** Every text the page's own stores hold (key/value store and the document database), to search for a token. */
export function everythingStored(page: Page): Promise<string> {
  return page.evaluate(async () => {
    const texts: string[] = [];
    for (let i = 0; i < localStorage.length; i++) texts.push(localStorage.key(i)!, localStorage.getItem(localStorage.key(i)!)!);
    for (let i = 0; i < sessionStorage.length; i++) texts.push(sessionStorage.key(i)!, sessionStorage.getItem(sessionStorage.key(i)!)!);
    for (const info of await indexedDB.databases()) {
      const db = await new Promise<IDBDatabase>((done, fail) => {
        const request = indexedDB.open(info.name!);
        request.onsuccess = () => done(request.result);
        request.onerror = () => fail(request.error);
      });
      for (const name of Array.from(db.objectStoreNames)) {
        const values = await new Promise<unknown[]>((done) => {
          const request = db.transaction(name).objectStore(name).getAll();
          request.onsuccess = () => done(request.result);
        });
        texts.push(JSON.stringify(values));
      }
      db.close();
    }
    return texts.join('\n') + '\n' + document.cookie;
  });
}
