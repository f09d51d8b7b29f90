// Drives the real host executable (its automation build) through WebKitWebDriver.
//
//   const host = await startHost({ env: { ... } });  // fresh XDG folders and HOME in a temp dir
//   await host.waitForPage();                         // the page has loaded and its editor is up
//   await host.execute<string>('return document.title');
//   await host.executeAsync<number>('const done = arguments[arguments.length - 1]; done(1)');
//   await host.navigate(url); await host.url(); await host.title();
//   await host.windowRect(); await host.setWindowRect({ width: 500 });
//   await host.screenshot();                          // PNG bytes
//   await host.perform([{ type: 'key', id: 'kb', actions: [...] }]);  // WebDriver input actions
//   await host.click('#app .ed-text');                // real pointer click on the first match
//   await host.typeInto('#app .ed-text', 'x');        // real key presses into the first match
//                                                     // (a file input: chooses the file at that path)
//   await host.alertText(); await host.acceptAlert(); await host.dismissAlert();  // the page's open dialog
//   await host.kill();                                // SIGKILL of the host process, no goodbye
//   await host.restart();                             // same folders and environment, new process
//   await host.close();                               // ends everything, removes the temp folders
//
// Options: `dataHome` (XDG_DATA_HOME, kept when given), `env` (added to the host's environment,
// e.g. DBUS_SESSION_BUS_ADDRESS), `binary` (default build/slatewise-automation).
// `host.pid` is the current host process, `host.root` the temp folder holding
// data/, cache/, config/ and home/ (HOME), so tests can seed or inspect them.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

// The nearest folder above this file holding config/app.json (this file may also run bundled).
function findRepoRoot(from: string): string {
  for (let dir = from; ; dir = dirname(dir)) {
    if (existsSync(join(dir, 'config/app.json'))) return dir;
    if (dirname(dir) === dir) return resolve(from, '../../..');
  }
}
export const repoRoot = findRepoRoot(dirname(fileURLToPath(import.meta.url)));
export const automationBinary = join(repoRoot, 'build/slatewise-automation');
export const shippedBinary = join(repoRoot, 'build/slatewise');
export const pageUrl = 'slatewise://app/index.html';

export interface HostOptions {
  dataHome?: string;
  env?: Record<string, string>;
  binary?: string;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface HostSession {
  readonly root: string;
  readonly dataHome: string;
  readonly pid: number;
  execute<T = unknown>(script: string, ...args: unknown[]): Promise<T>;
  executeAsync<T = unknown>(script: string, ...args: unknown[]): Promise<T>;
  waitForPage(timeoutMs?: number): Promise<void>;
  navigate(url: string): Promise<void>;
  url(): Promise<string>;
  title(): Promise<string>;
  windowRect(): Promise<Rect>;
  setWindowRect(rect: Partial<Rect>): Promise<Rect>;
  screenshot(): Promise<Buffer>;
  perform(actions: unknown[]): Promise<void>;
  click(selector: string): Promise<void>;
  typeInto(selector: string, text: string): Promise<void>;
  alertText(): Promise<string>;
  acceptAlert(text?: string): Promise<void>;
  dismissAlert(): Promise<void>;
  kill(): Promise<void>;
  restart(): Promise<void>;
  close(): Promise<void>;
}

export class WebDriverError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(`${code}: ${message}`);
  }
}

export async function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? done(address.port) : fail(new Error('no port'))));
    });
  });
}

export const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

// Children of pid, read from every thread's children list.
export function childPids(pid: number): number[] {
  const found: number[] = [];
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      const text = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
      if (text) found.push(...text.split(/\s+/).map(Number));
    }
  } catch {
    // the process is gone
  }
  return found;
}

export function descendantPids(pid: number): number[] {
  const all: number[] = [];
  for (const child of childPids(pid)) all.push(child, ...descendantPids(child));
  return all;
}

// Running, and not merely a zombie waiting for its parent.
function alive(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat[stat.lastIndexOf(')') + 2] !== 'Z';
  } catch {
    return false;
  }
}

interface Driver {
  process: ChildProcess;
  base: string;
  session: string;
  hostPid: number;
  log: string[];
}

async function request(base: string, method: string, path: string, body?: unknown): Promise<any> {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? undefined : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  const reply = text ? JSON.parse(text) : {};
  const value = reply.value;
  if (!response.ok || (value && typeof value === 'object' && 'error' in value && response.status >= 400)) {
    throw new WebDriverError(value?.error ?? String(response.status), value?.message ?? text);
  }
  return value;
}

async function startDriver(binary: string, env: NodeJS.ProcessEnv): Promise<Driver> {
  const port = await freePort();
  const log: string[] = [];
  const child = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const keep = (chunk: Buffer) => {
    log.push(chunk.toString());
    if (log.length > 200) log.shift();
  };
  child.stdout!.on('data', keep);
  child.stderr!.on('data', keep);
  const base = `http://127.0.0.1:${port}`;

  for (let tries = 0; ; tries++) {
    try {
      await request(base, 'GET', '/status');
      break;
    } catch (error) {
      if (tries > 100 || child.exitCode !== null) {
        child.kill('SIGKILL');
        throw new Error(`WebKitWebDriver did not start: ${error}\n${log.join('')}`);
      }
      await sleep(50);
    }
  }

  try {
    const created = await request(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } },
    });
    const hostPid = childPids(child.pid!).find((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0] === binary;
      } catch {
        return false;
      }
    });
    if (!hostPid) throw new Error('the host process was not found under WebKitWebDriver');
    return { process: child, base, session: created.sessionId, hostPid, log };
  } catch (error) {
    child.kill('SIGKILL');
    throw new Error(`cannot start a session: ${error}\n${log.join('')}`);
  }
}

async function stopDriver(driver: Driver, graceful: boolean): Promise<void> {
  // The host's web and network processes follow it out; wait for them so nothing writes later.
  const helpers = descendantPids(driver.hostPid);
  if (graceful) {
    await request(driver.base, 'DELETE', `/session/${driver.session}`).catch(() => {});
  }
  if (alive(driver.hostPid)) process.kill(driver.hostPid, 'SIGKILL');
  const exited = new Promise((done) => (driver.process.exitCode !== null ? done(null) : driver.process.once('exit', done)));
  driver.process.kill('SIGTERM');
  await Promise.race([exited, sleep(3000)]);
  if (driver.process.exitCode === null) driver.process.kill('SIGKILL');
  for (let i = 0; i < 150 && [driver.hostPid, ...helpers].some(alive); i++) await sleep(20);
  for (const pid of helpers) if (alive(pid)) process.kill(pid, 'SIGKILL');
}

export async function startHost(options: HostOptions = {}): Promise<HostSession> {
  const root = mkdtempSync(join(tmpdir(), 'slatewise-host-'));
  const dataHome = options.dataHome ?? join(root, 'data');
  for (const dir of [dataHome, join(root, 'cache'), join(root, 'config'), join(root, 'home')])
    mkdirSync(dir, { recursive: true });
  const binary = options.binary ?? automationBinary;
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    HOME: join(root, 'home'),
    XDG_DATA_HOME: dataHome,
    XDG_CACHE_HOME: join(root, 'cache'),
    XDG_CONFIG_HOME: join(root, 'config'),
    ...options.env,
  };

  let driver: Driver | null;
  try {
    driver = await startDriver(binary, env);
  } catch (error) {
    rmSync(root, { recursive: true, force: true });
    throw error;
  }
  const live = () => {
    if (!driver) throw new Error('the host is not running');
    return driver;
  };
  const call = (method: string, path: string, body?: unknown) =>
    request(live().base, method, `/session/${live().session}${path}`, body);

  const findElement = async (selector: string): Promise<string> => {
    const found = await call('POST', '/element', { using: 'css selector', value: selector });
    // The element reference is the object's one member (its key differs between drivers).
    return Object.values(found as Record<string, string>)[0];
  };

  // Blocks skip layout and paint until a frame finds them in view (content-visibility),
  // and a rebuilt list starts over. Before that frame a hit test at an element's centre
  // meets its block, and the driver calls the element not interactable: a user could not
  // click there either, since nothing is drawn yet. So wait for the frame that draws it.
  const untilHittable = (selector: string) =>
    session.executeAsync(
      `const [selector, done] = arguments;
       const until = Date.now() + 10000;
       const check = () => {
         const node = document.querySelector(selector);
         if (!node) return done(false);
         node.scrollIntoView({ block: 'nearest', inline: 'nearest' });
         const box = node.getBoundingClientRect();
         // Nothing to hit (a hidden file input): the driver decides.
         if (box.width === 0 && box.height === 0) return done(true);
         const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
         if ((hit && node.contains(hit)) || Date.now() > until) return done(true);
         requestAnimationFrame(check);
       };
       check();`,
      selector,
    );

  const session: HostSession = {
    root,
    dataHome,
    get pid() {
      return live().hostPid;
    },
    execute: (script, ...args) => call('POST', '/execute/sync', { script, args }),
    executeAsync: (script, ...args) => call('POST', '/execute/async', { script, args }),
    async waitForPage(timeoutMs = 60_000) {
      const end = Date.now() + timeoutMs;
      for (;;) {
        try {
          const state = await session.execute<string>(
            // Start-up reads the document store asynchronously; the editor marks its container when it is up.
            'return location.href === arguments[0] && document.readyState === "complete" && document.querySelector("#app.mode-edit") ? "ready" : document.readyState',
            pageUrl,
          );
          if (state === 'ready') {
            // The editor is drawn in the next frames; clicks before that meet nothing. A machine too
            // busy to draw within 3 s gets no longer wait here.
            await session.executeAsync(
              'const done = arguments[0]; setTimeout(done, 3000); requestAnimationFrame(() => requestAnimationFrame(() => done()))',
            );
            return;
          }
        } catch (error) {
          if (Date.now() > end) throw error;
        }
        if (Date.now() > end) throw new Error('the page did not finish loading');
        await sleep(50);
      }
    },
    navigate: async (url) => {
      await call('POST', '/url', { url });
    },
    url: () => call('GET', '/url'),
    title: () => call('GET', '/title'),
    windowRect: () => call('GET', '/window/rect'),
    setWindowRect: (rect) => call('POST', '/window/rect', rect),
    screenshot: async () => Buffer.from(await call('GET', '/screenshot'), 'base64'),
    click: async (selector) => {
      const element = await findElement(selector);
      await untilHittable(selector);
      await call('POST', `/element/${element}/click`, {});
    },
    typeInto: async (selector, text) => {
      const element = await findElement(selector);
      await untilHittable(selector);
      await call('POST', `/element/${element}/value`, { text });
    },
    alertText: () => call('GET', '/alert/text'),
    acceptAlert: async (text) => {
      if (text !== undefined) await call('POST', '/alert/text', { text });
      await call('POST', '/alert/accept', {});
    },
    dismissAlert: async () => {
      await call('POST', '/alert/dismiss', {});
    },
    perform: async (actions) => {
      await call('POST', '/actions', { actions });
      await call('DELETE', '/actions');
    },
    async kill() {
      const current = live();
      driver = null;
      await stopDriver(current, false);
    },
    async restart() {
      if (driver) await session.kill();
      driver = await startDriver(binary, env);
    },
    async close() {
      const current = driver;
      driver = null;
      if (current) await stopDriver(current, true);
      rmSync(root, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
    },
  };
  return session;
}
