// Runs a piece of work on a bundled entry in a worker thread. Synchronous work on the
// test's own thread cannot be stopped by the test's time limit; here it can, which is
// how the pathological inputs prove they finish (a quadratic pass takes minutes).
import { Worker } from 'node:worker_threads';
import { harnessScript } from '../../tests/support/server';

/**
 * `work` runs after the bundle of `entry` (a repository-relative path) and may only use
 * what that entry puts on globalThis; its result must be structured-cloneable. With
 * `limitMs`, the worker is stopped and the promise rejected when the work takes longer.
 */
export async function inWorker<T>(entry: string, work: () => T, limitMs?: number): Promise<T> {
  const script = await harnessScript(entry);
  const source = `${script}\nrequire('node:worker_threads').parentPort.postMessage((${work.toString()})());`;
  const worker = new Worker(source, { eval: true });
  let timer: ReturnType<typeof setTimeout> | undefined;
  try {
    return await new Promise<T>((resolve, reject) => {
      worker.once('message', resolve);
      worker.once('error', reject);
      if (limitMs !== undefined) timer = setTimeout(() => reject(new Error(`the work did not finish within ${limitMs / 1000} s`)), limitMs);
    });
  } finally {
    clearTimeout(timer);
    await worker.terminate();
  }
}
