// Bounded load on the account server over loopback: requests per second, p50 and p99
// latency and errors for /api/desktop/me and /api/ai/grammar, on SQLite and, when
// SLATEWISE_TEST_DATABASE names one, on PostgreSQL in the same run.
// Run after scripts/build.sh:
//   node bench/server-load.mjs                                  # SQLite only
//   bash scripts/with-postgres.sh node bench/server-load.mjs    # SQLite and PostgreSQL side by side
// BENCH_REQUESTS (default 3000 per route) and BENCH_CONCURRENCY (default 16) bound the run.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { request, Agent } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const binary = join(root, 'build/slatewise-server');
const REQUESTS = Number(process.env.BENCH_REQUESTS ?? 3000);
const CONCURRENCY = Number(process.env.BENCH_CONCURRENCY ?? 16);
const WARMUP = 200;

const grammarBody = JSON.stringify({
  blocks: [
    { id: 'h1', text: 'Weekly planing notes' },
    { id: 'b1', text: 'We saw the the results on monday. i think a update is needed before the release .' },
    { id: 'b2', text: 'The team reviewed the design, agreed on the API and wrote down the next steps.' },
    { id: 'b3', text: 'Performance was better then expected, but the cache could of been warmed earlier.' },
    { id: 'b4', text: 'Send questions to ops@example.com or read https://example.org/docs before Friday.' },
  ],
});

function startServer(database) {
  const child = spawn(binary, ['serve', '--listen', '127.0.0.1:0', '--database', database], {
    stdio: ['ignore', 'pipe', 'ignore'], // the request log is not read, so it is not kept
  });
  return new Promise((done, fail) => {
    let out = '';
    child.stdout.setEncoding('utf8').on('data', (c) => {
      out += c;
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
      if (m) done({ child, port: Number(m[1]) });
    });
    child.on('exit', (code) => fail(new Error(`server exited with ${code}`)));
  });
}

function post(agent, port, path, body, token) {
  return new Promise((done) => {
    const started = process.hrtime.bigint();
    const req = request(
      { agent, host: '127.0.0.1', port, path, method: 'POST',
        headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) } },
      (res) => {
        let text = '';
        res.setEncoding('utf8').on('data', (c) => (text += c));
        res.on('end', () => done({ status: res.statusCode, text, ms: Number(process.hrtime.bigint() - started) / 1e6 }));
      },
    );
    req.on('error', () => done({ status: 0, text: '', ms: Number(process.hrtime.bigint() - started) / 1e6 }));
    req.end(body ?? '');
  });
}

async function load(port, token, path, body, count) {
  const agent = new Agent({ keepAlive: true, maxSockets: CONCURRENCY });
  const latencies = [];
  let errors = 0;
  let next = 0;
  const started = process.hrtime.bigint();
  await Promise.all(
    Array.from({ length: CONCURRENCY }, async () => {
      while (next < count) {
        next++;
        const r = await post(agent, port, path, body, token);
        latencies.push(r.ms);
        if (r.status !== 200) errors++;
      }
    }),
  );
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  agent.destroy();
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  return { rps: count / seconds, p50: at(0.5), p99: at(0.99), errors };
}

const backends = [['SQLite', null]];
if (process.env.SLATEWISE_TEST_DATABASE) backends.push(['PostgreSQL', process.env.SLATEWISE_TEST_DATABASE]);

console.log(`${REQUESTS} requests per route, ${CONCURRENCY} concurrent keep-alive connections, 127.0.0.1`);
const rows = [];
for (const [name, url] of backends) {
  const dir = mkdtempSync(join(tmpdir(), 'slatewise-bench-'));
  const database = url ?? join(dir, 'accounts.db');
  const email = `bench-${process.pid}-${Date.now()}@example.com`;
  const add = spawnSync(binary, ['user', 'add', email, '--database', database], { input: 'bench-password\n' });
  if (add.status !== 0) throw new Error(`user add failed: ${add.stderr}`);
  const { child, port } = await startServer(database);
  try {
    const agent = new Agent({ keepAlive: true });
    const login = await post(agent, port, '/api/desktop/login', JSON.stringify({ email, password: 'bench-password' }));
    agent.destroy();
    const token = JSON.parse(login.text).access_token;
    for (const [path, body] of [['/api/desktop/me', null], ['/api/ai/grammar', grammarBody]]) {
      await load(port, token, path, body, WARMUP);
      const r = await load(port, token, path, body, REQUESTS);
      rows.push({ backend: name, route: path, 'req/s': Math.round(r.rps), 'p50 ms': r.p50.toFixed(2), 'p99 ms': r.p99.toFixed(2), errors: r.errors });
    }
  } finally {
    child.kill('SIGTERM');
    await new Promise((r) => child.on('exit', r));
    rmSync(dir, { recursive: true, force: true });
  }
}
console.table(rows);
if (rows.some((r) => r.errors)) process.exitCode = 1;
