// Runs the real account server binary for a test file.
//
//   const server = await startServer({ env: { SLATEWISE_LLM_URL: model.url } });
//   await addUser(server.database, email, password);
//   const { status, body } = await post(server, '/api/desktop/login', { email, password });
//   await server.stop();   // SIGTERM, waits for the exit; server.exitCode, server.log
//
// The database is a fresh SQLite file, or the PostgreSQL URL in SLATEWISE_TEST_DATABASE
// (scripts/test.sh runs the suite once on each). Emails from uniqueEmail() keep files
// apart when they share one PostgreSQL database.
import { spawn, type ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
export const serverBinary = join(repoRoot, 'build/slatewise-server');
export const pageOrigin = 'slatewise://app';

export interface RunningServer {
  url: string;
  database: string;
  process: ChildProcess;
  /** Everything the server wrote to standard error so far (its request log). */
  log(): string;
  /** SIGTERM, then the exit status (null when a signal ended it). */
  stop(): Promise<number | null>;
}

export interface ServerOptions {
  env?: Record<string, string>;
  args?: string[];
  database?: string;
}

const tempDirs: string[] = [];
process.on('exit', () => {
  for (const dir of tempDirs) rmSync(dir, { recursive: true, force: true });
});

export function freshDatabase(): string {
  const shared = process.env.SLATEWISE_TEST_DATABASE;
  if (shared) return shared;
  const dir = mkdtempSync(join(tmpdir(), 'slatewise-server-'));
  tempDirs.push(dir);
  return join(dir, 'accounts.db');
}

export function uniqueEmail(name = 'user'): string {
  return `${name}-${randomBytes(6).toString('hex')}@example.com`;
}

export async function startServer(options: ServerOptions = {}): Promise<RunningServer> {
  if (!existsSync(serverBinary)) throw new Error(`${serverBinary} is missing: run scripts/build.sh`);
  const database = options.database ?? freshDatabase();
  const env: Record<string, string> = { ...(process.env as Record<string, string>), ...options.env };
  for (const key of ['SLATEWISE_LLM_URL', 'SLATEWISE_LLM_MODEL', 'SLATEWISE_LLM_KEY', 'SLATEWISE_LLM_TIMEOUT'])
    if (!options.env?.[key]) delete env[key];
  const child = spawn(
    serverBinary,
    ['serve', '--listen', '127.0.0.1:0', '--database', database, ...(options.args ?? [])],
    { env, stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let stderr = '';
  child.stderr!.setEncoding('utf8').on('data', (chunk: string) => (stderr += chunk));
  const exited = new Promise<number | null>((done) => child.on('exit', (code) => done(code)));

  const url = await new Promise<string>((done, fail) => {
    let stdout = '';
    const timer = setTimeout(() => fail(new Error(`no listening line within 20 s; log:\n${stderr}`)), 20_000);
    child.stdout!.setEncoding('utf8').on('data', (chunk: string) => {
      stdout += chunk;
      const match = /^listening on (http:\/\/127\.0\.0\.1:\d+)\n/.exec(stdout);
      if (match) {
        clearTimeout(timer);
        done(match[1]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`server exited with ${code} before listening; log:\n${stderr}`));
    });
  });

  return {
    url,
    database,
    process: child,
    log: () => stderr,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return exited;
    },
  };
}

export interface CliResult {
  status: number | null;
  stdout: string;
  stderr: string;
}

export function runCli(args: string[], input = ''): Promise<CliResult> {
  return new Promise((done) => {
    const child = spawn(serverBinary, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.setEncoding('utf8').on('data', (c: string) => (stdout += c));
    child.stderr.setEncoding('utf8').on('data', (c: string) => (stderr += c));
    child.on('close', (status) => done({ status, stdout, stderr }));
    child.stdin.end(input);
  });
}

export async function addUser(database: string, email: string, password: string): Promise<void> {
  const result = await runCli(['user', 'add', email, '--database', database], `${password}\n`);
  if (result.status !== 0) throw new Error(`user add failed: ${result.stderr}`);
}

export interface Reply {
  status: number;
  headers: Headers;
  text: string;
  /** The body read as JSON, or undefined when it is not JSON. */
  body: any;
}

export async function post(
  server: { url: string },
  path: string,
  body?: unknown,
  headers: Record<string, string> = {},
): Promise<Reply> {
  const response = await fetch(server.url + path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...headers },
    body: body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body),
  });
  const text = await response.text();
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  return { status: response.status, headers: response.headers, text, body: parsed };
}

export const bearer = (token: string) => ({ Authorization: `Bearer ${token}` });

/** Adds an account and signs in; the token and the email. */
export async function signedIn(server: RunningServer, password = 'first-password'): Promise<{ email: string; token: string }> {
  const email = uniqueEmail();
  await addUser(server.database, email, password);
  const reply = await post(server, '/api/desktop/login', { email, password });
  if (reply.status !== 200) throw new Error(`sign-in failed: ${reply.status} ${reply.text}`);
  return { email, token: reply.body.access_token };
}
