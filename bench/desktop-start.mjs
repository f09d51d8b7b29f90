// Start-up of the shipped host beside two desktop Markdown editors from Debian (ghostwriter and
// apostrophe), all started on the same Markdown file under one Xvfb, interleaved, measured the
// same way: bench/window-watch.c starts the program and samples its top-level window from the
// X server every 40 ms (time to window mapped, to the first frame of more than one colour, and
// to content painted: the first frame from which the window looks as it does at the end, 15 s by default),
// and this script sums PSS over the process and every process under it 5 s after the start and
// again at the end.
// The host opens the file once through its file picker (automation build); every measured start
// then restores it from the document store, as a user's next start would. Each contender keeps
// its own HOME across its runs, and one unmeasured start warms each up.
//
// Setup: bash scripts/setup.sh bench (installs the two editors), bash scripts/build.sh
// Run:   node bench/desktop-start.mjs [--kb 30] [--runs 5] [--watch SECONDS] [--host LABEL=PATH ...] [--no-peers]
// --host adds another build of the shipped host (e.g. one with a web-view setting changed) to
// the same run; ratios are each host / the peer with the faster median content paint.
import * as esbuild from 'esbuild';
import { spawn, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { corpus } from './markdown-corpus.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const RUNS = Number(arg('--runs', 5));
const KB = Number(arg('--kb', 30));
const WATCH_SECONDS = Number(arg('--watch', 15));
const MEMORY_AT_MS = 5000;

if (!process.env.DISPLAY) {
  const run = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1920x1080x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)], {
    stdio: 'inherit',
  });
  process.exit(run.status ?? 1);
}

const outDir = join(root, 'build/bench');
mkdirSync(outDir, { recursive: true });
const watcher = join(outDir, 'window-watch');
const compiled = spawnSync('cc', ['-O2', '-o', watcher, join(root, 'bench/window-watch.c'), '-lX11'], { stdio: 'inherit' });
if (compiled.status !== 0) throw new Error('cannot build bench/window-watch.c (needs cc and the X11 headers)');
await esbuild.build({
  stdin: {
    contents: "export * from './tests/host/support/host-session'; export * from './tests/host/support/stored-document';",
    resolveDir: root,
    loader: 'ts',
  },
  bundle: true,
  platform: 'node',
  format: 'esm',
  outfile: join(outDir, 'desktop-start-support.mjs'),
  logLevel: 'error',
});
const { startHost, descendantPids, sleep, storedDocumentScript } = await import(
  pathToFileURL(join(outDir, 'desktop-start-support.mjs')).href
);

const work = mkdtempSync(join(tmpdir(), 'slatewise-desktop-start-'));
const file = join(work, 'Start.md');
writeFileSync(file, corpus(KB * 1024));

// The host's data folder with the file opened and stored, copied into each host's HOME.
const seeded = join(work, 'seeded-data');
{
  const host = await startHost({ dataHome: seeded });
  try {
    await host.waitForPage();
    await host.typeInto('#openPicker', file);
    const shown = async () => host.execute('return document.getElementById("docTitle").value');
    for (let waited = 0; (await shown()) !== 'Start'; waited += 100) {
      if (waited > 60_000) throw new Error('the host did not open the file');
      await sleep(100);
    }
    for (let waited = 0; ; waited += 100) {
      const stored = await host.executeAsync(storedDocumentScript);
      if (stored?.title === 'Start' && stored.blocks.length > 10) {
        console.log(`host store seeded with ${stored.blocks.length} blocks from ${KB} KB of Markdown`);
        break;
      }
      if (waited > 60_000) throw new Error('the opened file was not stored');
      await sleep(100);
    }
  } finally {
    await host.close();
  }
}

const contenders = [{ label: 'host', command: [join(root, 'build/slatewise')], host: true }];
for (let at = process.argv.indexOf('--host'); at > 0; at = process.argv.indexOf('--host', at + 1)) {
  const [label, path] = process.argv[at + 1].split('=');
  contenders.push({ label, command: [path], host: true });
}
if (!process.argv.includes('--no-peers')) {
  for (const peer of ['ghostwriter', 'apostrophe']) {
    if (spawnSync('sh', ['-c', `command -v ${peer}`]).status === 0) contenders.push({ label: peer, command: [peer, file] });
    else console.log(`${peer} is not installed (bash scripts/setup.sh bench): left out`);
  }
}
for (const c of contenders) {
  c.home = join(work, c.label.replace(/[^\w.-]/g, '_'));
  for (const sub of ['home', 'data', 'cache', 'config', 'runtime']) mkdirSync(join(c.home, sub), { recursive: true, mode: 0o700 });
  if (c.host) cpSync(seeded, join(c.home, 'data'), { recursive: true });
  c.runs = [];
}

function pss(pid) {
  try {
    return Number(/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
  } catch {
    return 0;
  }
}
const name = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
};
const alive = (pid) => existsSync(`/proc/${pid}`) && !/\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));

async function startOnce(c) {
  const env = {
    ...process.env,
    HOME: join(c.home, 'home'),
    XDG_DATA_HOME: join(c.home, 'data'),
    XDG_CACHE_HOME: join(c.home, 'cache'),
    XDG_CONFIG_HOME: join(c.home, 'config'),
    XDG_RUNTIME_DIR: join(c.home, 'runtime'),
    NO_AT_BRIDGE: '1',
    // ghostwriter's web view (QtWebEngine) refuses to run as root with its sandbox on.
    QTWEBENGINE_DISABLE_SANDBOX: '1',
  };
  const child = spawn(watcher, [String(WATCH_SECONDS), ...c.command], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (chunk) => (out += chunk));
  child.stderr.on('data', (chunk) => (err += chunk));
  const started = Date.now();
  while (!/pid (\d+)/.test(out)) {
    if (Date.now() - started > 10_000) throw new Error(`${c.label} did not start: ${err}`);
    await sleep(5);
  }
  const pid = Number(/pid (\d+)/.exec(out)[1]);
  await sleep(MEMORY_AT_MS - (Date.now() - started));
  const tree = [pid, ...descendantPids(pid)];
  const memory = tree.map((p) => ({ name: name(p), pss: pss(p) }));
  // 'exit', not 'close': the program inherits the watcher's output pipes and keeps them open.
  await sleep(WATCH_SECONDS * 1000 - 300 - (Date.now() - started));
  const endPssKiB = [pid, ...descendantPids(pid)].reduce((sum, p) => sum + pss(p), 0);
  await new Promise((done) => (child.exitCode !== null ? done() : child.once('exit', done)));
  await sleep(50);
  const result = JSON.parse(out.split('\n').find((line) => line.startsWith('{')) ?? '{}');
  const everything = [pid, ...descendantPids(pid)];
  try {
    process.kill(-pid, 'SIGTERM');
  } catch {}
  for (let i = 0; i < 100 && everything.some(alive); i++) await sleep(30);
  for (const p of everything) if (alive(p)) process.kill(p, 'SIGKILL');
  const exitedEarly = result.frames === undefined;
  if (exitedEarly || result.mapped < 0) console.log(`${c.label}: no window (${err.trim().split('\n').slice(-3).join(' | ')})`);
  return { ...result, pssKiB: memory.reduce((a, m) => a + m.pss, 0), endPssKiB, memory };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
// A start that fails (a busy X server, a program that exits) is reported and counted as no window.
const attempt = (c) =>
  startOnce(c).catch((error) => {
    console.log(`${c.label}: ${error.message}`);
    return { mapped: -1, firstColours: -1, settled: -1, pssKiB: 0, endPssKiB: 0, memory: [] };
  });
for (const c of contenders) await attempt(c); // warm-up, not counted
for (let run = 0; run < RUNS; run++) {
  for (const c of contenders) {
    const r = await attempt(c);
    c.runs.push(r);
    console.log(
      `${c.label}, run ${run + 1}: mapped ${r.mapped} ms, first colours ${r.firstColours} ms, content painted ${r.settled} ms ` +
        `(${r.width}x${r.height}, ${r.frames} frames), PSS at the end ${(r.endPssKiB / 1024).toFixed(0)} MiB, at 5 s ${(r.pssKiB / 1024).toFixed(0)} MiB over ` +
        r.memory.map((m) => `${m.name} ${(m.pss / 1024).toFixed(0)}`).join(', '),
    );
  }
}
const summary = {};
for (const c of contenders) {
  // A start that painted nothing within the watch is left out, and counted.
  const runs = c.runs.filter((r) => r.settled >= 0);
  if (runs.length === 0) {
    console.log(`desktop-start, ${c.label}: no start painted content within ${WATCH_SECONDS} s`);
    continue;
  }
  summary[c.label] = {
    mapped: median(runs.map((r) => r.mapped)),
    firstColours: median(runs.map((r) => r.firstColours)),
    painted: median(runs.map((r) => r.settled)),
    pss: median(runs.map((r) => r.pssKiB)) / 1024,
    endPss: median(runs.map((r) => r.endPssKiB)) / 1024,
  };
  const s = summary[c.label];
  console.log(
    `desktop-start, ${c.label}: median mapped ${s.mapped} ms, first colours ${s.firstColours} ms, content painted ${s.painted} ms, ` +
      `PSS at 5 s ${s.pss.toFixed(0)} MiB, at the end ${s.endPss.toFixed(0)} MiB (${runs.length} of ${c.runs.length} runs painted)`,
  );
}
const peers = contenders.filter((c) => !c.host && summary[c.label]).map((c) => c.label);
if (peers.length > 0) {
  const faster = peers.reduce((a, b) => (summary[a].painted <= summary[b].painted ? a : b));
  const p = summary[faster];
  for (const c of contenders.filter((c) => c.host && summary[c.label])) {
    const s = summary[c.label];
    console.log(
      `${c.label} / ${faster} (faster peer): mapped ${(s.mapped / p.mapped).toFixed(2)}x, content painted ` +
        `${(s.painted / p.painted).toFixed(2)}x (goal 0.6x), PSS at 5 s ${(s.pss / p.pss).toFixed(2)}x (goal 0.8x), ` +
        `at the end ${(s.endPss / p.endPss).toFixed(2)}x`,
    );
  }
}
const base = summary.host;
for (const c of contenders.filter((c) => c.host && c.label !== 'host' && summary[c.label])) {
  const s = summary[c.label];
  console.log(
    `${c.label} / host: mapped ${(s.mapped / base.mapped).toFixed(2)}x, content painted ${(s.painted / base.painted).toFixed(2)}x, ` +
      `PSS at 5 s ${(s.pss / base.pss).toFixed(2)}x, at the end ${(s.endPss / base.endPss).toFixed(2)}x`,
  );
}
rmSync(work, { recursive: true, force: true });
