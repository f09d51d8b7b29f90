// The current document in the page's IndexedDB: the blocks' JSON texts and a head record
// with the title, the block order and any front matter. A save is one transaction, so the
// store holds either the whole previous document or the whole new one, never a mix; and
// typing rewrites only the few blocks stored with the block typed in. The key/value
// store's few megabytes cannot hold a long document with images; this store is bounded
// only by the disk.
//
// Blocks are stored in runs: the texts of up to RUN_KEYS neighbouring block keys in one
// record. Reading a record costs about a millisecond whatever its size, so tens of
// thousands of one-block records cost a minute at start and a hundred runs a fraction of a second. A long text (an image, a very long paragraph) has a record of its
// own, so a save of a block beside it does not write it again. Each key is in one place.

const DB_NAME = 'slatewise-document';
const DB_VERSION = 3;
const HEAD_STORE = 'head';
const BLOCK_STORE = 'blocks';
const RUN_STORE = 'runs';
const HEAD_KEY = 'current';
const RUN_KEYS = 512;
const OWN_RECORD_CHARS = 4096;
// Runs read and written in one callback of a save.
const RUNS_PER_BATCH = 4;

interface Run {
  keys: number[];
  texts: string[];
}

const runOf = (key: number): number => Math.floor(key / RUN_KEYS);

/** The head record: the title, block keys in document order, and any front matter. */
export interface StoredHead {
  title: string;
  order: number[];
  frontMatter?: string;
}

/** What the store holds: the head and each block's text. */
export interface StoredRecords extends StoredHead {
  texts: Map<number, string>;
}

/** One save: blocks written or removed, and the head when title, order or front matter changed. */
export interface RecordChanges {
  head: StoredHead | null;
  put: Map<number, string>;
  remove: number[];
}

function transactionDone(transaction: IDBTransaction): Promise<void> {
  return new Promise((done, fail) => {
    transaction.oncomplete = () => done();
    transaction.onerror = () => fail(transaction.error ?? new Error('the document store refused the save'));
    transaction.onabort = () => fail(transaction.error ?? new Error('the document store abandoned the save'));
  });
}

/**
 * Runs `use` with the request's result once it succeeds. A failure inside `use` (a put the
 * store refuses at once) abandons the whole transaction.
 */
function whenDone<T>(transaction: IDBTransaction, request: IDBRequest<T>, use: (result: T) => void): void {
  request.onsuccess = () => {
    try {
      use(request.result);
    } catch {
      try {
        transaction.abort();
      } catch {
        // already finished
      }
    }
  };
}

function isRun(value: unknown): value is Run {
  if (!value || typeof value !== 'object') return false;
  const run = value as { keys?: unknown; texts?: unknown };
  return Array.isArray(run.keys) && Array.isArray(run.texts) && run.keys.length === run.texts.length;
}

/** Where one save's texts go: per run the texts it gets (null: the key leaves it), and the own records. */
interface Placement {
  byRun: Map<number, Map<number, string | null>>;
  ownPut: Map<number, string>;
}

const emptyPlacement = (): Placement => ({ byRun: new Map(), ownPut: new Map() });

/** A short text goes into its run, a long one into a record of its own, and its other place is cleared; null removes the key. */
function place(placement: Placement, key: number, text: string | null): void {
  const run = runOf(key);
  let changes = placement.byRun.get(run);
  if (!changes) placement.byRun.set(run, (changes = new Map()));
  if (text !== null && text.length > OWN_RECORD_CHARS) {
    placement.ownPut.set(key, text);
    changes.set(key, null);
  } else {
    placement.ownPut.delete(key);
    changes.set(key, text);
  }
}

// Sorting a long document's save takes longer than the page may be held, and a transaction
// ends when the page waits, so it is sorted in slices before the transaction begins.
const PLACE_SLICE_MS = 8;

async function placementOf(put: ReadonlyMap<number, string>, remove: Iterable<number>, pause: () => Promise<void>): Promise<Placement> {
  const placement = emptyPlacement();
  let started = performance.now();
  let count = 0;
  const due = (): boolean => (++count & 255) === 0 && performance.now() - started >= PLACE_SLICE_MS;
  const breathe = async (): Promise<void> => {
    await pause();
    started = performance.now();
  };
  for (const key of remove) {
    place(placement, key, null);
    if (due()) await breathe();
  }
  for (const [key, text] of put) {
    place(placement, key, text);
    if (due()) await breathe();
  }
  return placement;
}

/** Writes a placement inside `transaction`. */
function applyPlacement(transaction: IDBTransaction, { byRun, ownPut }: Placement): void {
  const own = transaction.objectStore(BLOCK_STORE);
  const runs = transaction.objectStore(RUN_STORE);
  whenDone(transaction, own.getAllKeys(), (ownKeys) => {
    // A key placed in its run, or removed, leaves its own record.
    for (const key of ownKeys) if (typeof key === 'number' && !ownPut.has(key) && byRun.get(runOf(key))?.has(key)) own.delete(key);
    for (const [key, text] of ownPut) own.put(text, key);
    // Runs are read and written a batch per callback, the next batch asked for by the last
    // read of this one: the transaction stays open and the page answers between batches.
    const batches = [...byRun];
    const merge = (run: number, changes: Map<number, string | null>, value: unknown): void => {
      const texts = new Map<number, string>();
      if (isRun(value)) value.keys.forEach((key, i) => texts.set(key, value.texts[i]));
      let changed = false;
      for (const [key, text] of changes) {
        if (text === null) changed = texts.delete(key) || changed;
        else if (texts.get(key) !== text) {
          texts.set(key, text);
          changed = true;
        }
      }
      if (!changed) return;
      if (texts.size === 0) runs.delete(run);
      else runs.put({ keys: [...texts.keys()], texts: [...texts.values()] }, run);
    };
    const readBatch = (from: number): void => {
      const batch = batches.slice(from, from + RUNS_PER_BATCH);
      const values: unknown[] = [];
      batch.forEach(([run], i) => {
        whenDone(transaction, runs.get(run), (value) => {
          values[i] = value;
          // Requests of one transaction complete in order: the last one's comes last.
          if (i < batch.length - 1) return;
          batch.forEach(([run, changes], k) => merge(run, changes, values[k]));
          if (from + RUNS_PER_BATCH < batches.length) readBatch(from + RUNS_PER_BATCH);
        });
      });
    };
    if (batches.length > 0) readBatch(0);
  });
}

/** Writes `put` inside `transaction` in one go (an upgrade, which cannot wait for the page). */
function placeAll(transaction: IDBTransaction, put: ReadonlyMap<number, string>): void {
  const placement = emptyPlacement();
  for (const [key, text] of put) place(placement, key, text);
  applyPlacement(transaction, placement);
}

// Earlier versions kept one record per block, then runs of 64 keys; the short texts move
// into the runs of this version once, in the upgrade itself, so a failure leaves the store
// as it was.
function regroupRuns(transaction: IDBTransaction): void {
  const runs = transaction.objectStore(RUN_STORE);
  whenDone(transaction, runs.getAll(), (values) => {
    const put = new Map<number, string>();
    for (const run of values) {
      if (!isRun(run)) continue;
      run.keys.forEach((key, i) => {
        if (typeof key === 'number' && typeof run.texts[i] === 'string') put.set(key, run.texts[i]);
      });
    }
    runs.clear();
    placeAll(transaction, put);
  });
}

function moveIntoRuns(transaction: IDBTransaction): void {
  const own = transaction.objectStore(BLOCK_STORE);
  const keys = own.getAllKeys();
  whenDone(transaction, own.getAll(), (values) => {
    const put = new Map<number, string>();
    keys.result.forEach((key, i) => {
      const text = values[i];
      if (typeof key === 'number' && typeof text === 'string' && text.length <= OWN_RECORD_CHARS) put.set(key, text);
    });
    placeAll(transaction, put);
  });
}

let opened: Promise<IDBDatabase> | null = null;

export function openDocumentDb(): Promise<IDBDatabase> {
  if (!opened) {
    opened = new Promise<IDBDatabase>((done, fail) => {
      const request = indexedDB.open(DB_NAME, DB_VERSION);
      request.onupgradeneeded = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains(HEAD_STORE)) db.createObjectStore(HEAD_STORE);
        const earlier = db.objectStoreNames.contains(BLOCK_STORE);
        if (!earlier) db.createObjectStore(BLOCK_STORE);
        if (!db.objectStoreNames.contains(RUN_STORE)) {
          db.createObjectStore(RUN_STORE);
          if (earlier && request.transaction) moveIntoRuns(request.transaction);
        } else if (request.transaction) regroupRuns(request.transaction);
      };
      request.onsuccess = () => done(request.result);
      request.onerror = () => fail(request.error ?? new Error('the document store cannot be opened'));
      request.onblocked = () => fail(new Error('the document store is held by an older page'));
    }).catch((error: unknown) => {
      opened = null; // a later call may try again
      throw error;
    });
  }
  return opened;
}

function isHead(value: unknown): value is { title: string; order: number[] } {
  if (!value || typeof value !== 'object') return false;
  const head = value as { title?: unknown; order?: unknown };
  return typeof head.title === 'string' && Array.isArray(head.order) && head.order.every((key) => typeof key === 'number');
}

function recordsOf(head: { title: string; order: number[] }, texts: Map<number, string>): StoredRecords {
  const frontMatter = (head as { frontMatter?: unknown }).frontMatter;
  return typeof frontMatter === 'string' && frontMatter !== ''
    ? { title: head.title, order: head.order, frontMatter, texts }
    : { title: head.title, order: head.order, texts };
}

function addRun(texts: Map<number, string>, at: IDBValidKey, run: unknown): void {
  if (!isRun(run)) return;
  run.keys.forEach((key, k) => {
    // A key outside its run is not where a save would look for it.
    if (typeof key === 'number' && runOf(key) === at && typeof run.texts[k] === 'string') texts.set(key, run.texts[k]);
  });
}

// Runs read per request: each result is decoded on the page's thread in one go, so a
// long document comes back in several short steps instead of one long one.
const RUNS_PER_READ = 8;

interface DocumentRead {
  transaction: IDBTransaction;
  head: IDBRequest;
  own: IDBObjectStore;
  runs: IDBObjectStore;
  /** Block texts by key, filled by the read's requests. */
  texts: Map<number, string>;
}

/** The records `read` asks for, in one transaction, or null when the store holds no document yet. */
function readDocument(db: IDBDatabase, read: (stores: DocumentRead) => void): Promise<StoredRecords | null> {
  const transaction = db.transaction([HEAD_STORE, BLOCK_STORE, RUN_STORE], 'readonly');
  const done = transactionDone(transaction);
  const texts = new Map<number, string>();
  const head = transaction.objectStore(HEAD_STORE).get(HEAD_KEY);
  read({ transaction, head, own: transaction.objectStore(BLOCK_STORE), runs: transaction.objectStore(RUN_STORE), texts });
  return done.then(() => (isHead(head.result) ? recordsOf(head.result, texts) : null));
}

/** The stored records, or null when the store holds no document yet. */
export function readRecords(db: IDBDatabase): Promise<StoredRecords | null> {
  return readDocument(db, ({ transaction, own, runs, texts }) => {
    whenDone(transaction, runs.getAllKeys(), (runKeys) => {
      for (let i = 0; i < runKeys.length; i += RUNS_PER_READ) {
        const keys = runKeys.slice(i, i + RUNS_PER_READ);
        const range = IDBKeyRange.bound(keys[0], keys[keys.length - 1]);
        whenDone(transaction, runs.getAll(range), (values) => values.forEach((run, k) => addRun(texts, keys[k], run)));
      }
      // After the runs, so a text in a record of its own wins.
      const ownKeys = own.getAllKeys();
      whenDone(transaction, own.getAll(), (values) => {
        ownKeys.result.forEach((key, i) => {
          if (typeof key === 'number' && typeof values[i] === 'string') texts.set(key, values[i]);
        });
      });
    });
  });
}

/**
 * The head and the texts of the first `count` blocks of its order (with any others stored
 * beside them), or null when the store holds no document yet: enough for a first screen.
 */
export function readFirstRecords(db: IDBDatabase, count: number): Promise<StoredRecords | null> {
  return readDocument(db, ({ transaction, head, own, runs, texts }) => {
    whenDone(transaction, own.getAllKeys(), (ownKeys) => {
      if (!isHead(head.result)) return;
      const hasOwn = new Set(ownKeys);
      const first = head.result.order.slice(0, count);
      for (const run of new Set(first.map(runOf))) whenDone(transaction, runs.get(run), (value) => addRun(texts, run, value));
      // After the runs, as in a whole read.
      for (const key of first) {
        if (!hasOwn.has(key)) continue;
        whenDone(transaction, own.get(key), (text) => {
          if (typeof text === 'string') texts.set(key, text);
        });
      }
    });
  });
}

/** Applies one save in a single transaction, sorted with `pause` between slices; resolves once it is committed. */
export async function writeRecords(db: IDBDatabase, changes: RecordChanges, pause: () => Promise<void> = async () => undefined): Promise<void> {
  const placement = await placementOf(changes.put, changes.remove, pause);
  const transaction = db.transaction([HEAD_STORE, BLOCK_STORE, RUN_STORE], 'readwrite');
  const done = transactionDone(transaction);
  try {
    applyPlacement(transaction, placement);
    if (changes.head) transaction.objectStore(HEAD_STORE).put(changes.head, HEAD_KEY);
  } catch (error) {
    // A put refused at once (full store, unclonable value): nothing of this save stays.
    try {
      transaction.abort();
    } catch {
      // already finished
    }
    done.catch(() => undefined);
    return Promise.reject(error);
  }
  return done;
}
