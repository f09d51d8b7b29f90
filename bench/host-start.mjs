// Start-up of the real host under Xvfb: process start to the page's load event and to the editor
// drawn (median of 5), and peak memory summed over the host and every process under it (web,
// network). The automation build is measured, since WebKitWebDriver is how the page is read.
// Side by side: --baseline PATH runs another automation build (e.g. main's, copied aside) in the
// same run, interleaved, and reports this build / baseline ratios.
// Run after scripts/build.sh: node bench/host-start.mjs [--baseline /tmp/before/slatewise-automation]
// (BENCH_DETAIL=1 adds each run's navigation timing)
import * as esbuild from 'esbuild';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const RUNS = 5;

if (!process.env.DISPLAY) {
  const run = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1920x1080x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)], {
    stdio: 'inherit',
  });
  process.exit(run.status ?? 1);
}

// The WebDriver helper of the host suite, bundled for plain Node.
const outDir = join(root, 'build/bench');
mkdirSync(outDir, { recursive: true });
await esbuild.build({
  entryPoints: [join(root, 'tests/host/support/host-session.ts')],
  bundle: true,
  platform: 'node',
  format: 'esm',
  outfile: join(outDir, 'host-session.mjs'),
  logLevel: 'error',
});
const { startHost, descendantPids, sleep } = await import(pathToFileURL(join(outDir, 'host-session.mjs')).href);

const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout.trim()) || 100;
const bootEpochMs = Number(/btime (\d+)/.exec(readFileSync('/proc/stat', 'utf8'))[1]) * 1000;

function processStartEpochMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return bootEpochMs + (Number(fields[19]) / ticksPerSecond) * 1000;
}

function memoryKiB(pid) {
  try {
    const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
    const pss = Number(/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    return { rss, pss };
  } catch {
    return { rss: 0, pss: 0 };
  }
}

function processName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const baselineAt = process.argv.indexOf('--baseline');
const contenders = [['this build', undefined]];
if (baselineAt > 0) contenders.push(['baseline', process.argv[baselineAt + 1]]);
const resultsOf = Object.fromEntries(contenders.map(([label]) => [label, []]));
for (let round = 0; round < RUNS * contenders.length; round++) {
  const [label, binary] = contenders[round % contenders.length];
  const results = resultsOf[label];
  const run = Math.floor(round / contenders.length);
  const host = await startHost(binary ? { binary } : {});
  try {
    const pids = () => [host.pid, ...descendantPids(host.pid)];
    let peak = { rss: 0, pss: 0 };
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        const sum = pids().map(memoryKiB).reduce((a, b) => ({ rss: a.rss + b.rss, pss: a.pss + b.pss }), { rss: 0, pss: 0 });
        peak = { rss: Math.max(peak.rss, sum.rss), pss: Math.max(peak.pss, sum.pss) };
        await sleep(25);
      }
    })();
    // The page's load event; the editor may come up after it (the document store is read asynchronously).
    await host.waitForPage(60_000);
    const drawnMs = Date.now() - processStartEpochMs(host.pid);
    const loadEpochMs = await host.execute(
      'const n = performance.getEntriesByType("navigation")[0]; return performance.timeOrigin + n.loadEventStart',
    );
    const startMs = loadEpochMs - processStartEpochMs(host.pid);
    if (process.env.BENCH_DETAIL) {
      const timing = await host.execute(
        `const n = performance.getEntriesByType('navigation')[0];
         return { navigationStart: performance.timeOrigin - arguments[0], responseEnd: n.responseEnd,
                  domInteractive: n.domInteractive, loadEventStart: n.loadEventStart };`,
        processStartEpochMs(host.pid),
      );
      console.log(JSON.stringify(timing));
    }
    await sleep(2000); // the page settles: editor built, first paint done
    sampling = false;
    await sampler;
    const names = pids().map(processName);
    results.push({ startMs, drawnMs, peak, names });
    console.log(
      `${label}, run ${run + 1}: start to load ${startMs.toFixed(0)} ms, to editor drawn ${drawnMs.toFixed(0)} ms, peak RSS ${(peak.rss / 1024).toFixed(0)} MiB, ` +
        `peak PSS ${(peak.pss / 1024).toFixed(0)} MiB over ${names.join(', ')}`,
    );
  } finally {
    await host.close();
  }
}
const summary = {};
for (const [label] of contenders) {
  const results = resultsOf[label];
  summary[label] = {
    load: median(results.map((r) => r.startMs)),
    drawn: median(results.map((r) => r.drawnMs)),
    rss: median(results.map((r) => r.peak.rss)) / 1024,
    pss: median(results.map((r) => r.peak.pss)) / 1024,
  };
  console.log(
    `host-start, ${label}: median start to load event ${summary[label].load.toFixed(0)} ms, to editor drawn ` +
      `${summary[label].drawn.toFixed(0)} ms (process start has ${(1000 / ticksPerSecond).toFixed(0)} ms resolution); ` +
      `peak memory summed over the process tree: RSS ${summary[label].rss.toFixed(0)} MiB, PSS ${summary[label].pss.toFixed(0)} MiB (medians of ${RUNS})`,
  );
}
if (summary.baseline) {
  const ratio = (key) => (summary['this build'][key] / summary.baseline[key]).toFixed(2);
  console.log(`this build / baseline: load ${ratio('load')}x, editor drawn ${ratio('drawn')}x, RSS ${ratio('rss')}x, PSS ${ratio('pss')}x`);
}
