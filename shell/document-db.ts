// The current document in the page's IndexedDB: one record per block (its JSON text) and
// a head record with the title, the block order and any front matter. A save is one transaction, so the
// store holds either the whole previous document or the whole new one, never a mix; and
// typing rewrites only the block typed in. The key/value store's few megabytes cannot
// hold a long document with images; this store is bounded only by the disk.

const DB_NAME = 'slatewise-document';
const DB_VERSION = 1;
const HEAD_STORE = 'head';
const BLOCK_STORE = 'blocks';
const HEAD_KEY = 'current';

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

function requestDone<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((done, fail) => {
    request.onsuccess = () => done(request.result);
    request.onerror = () => fail(request.error ?? new Error('the document store refused a request'));
  });
}

function transactionDone(transaction: IDBTransaction): Promise<void> {
  return new Promise((done, fail) => {
    transaction.oncomplete = () => done();
    transaction.onerror = () => fail(transaction.error ?? new Error('the document store refused the save'));
    transaction.onabort = () => fail(transaction.error ?? new Error('the document store abandoned the save'));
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
        if (!db.objectStoreNames.contains(BLOCK_STORE)) db.createObjectStore(BLOCK_STORE);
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

/** The stored records, or null when the store holds no document yet. */
export async function readRecords(db: IDBDatabase): Promise<StoredRecords | null> {
  const transaction = db.transaction([HEAD_STORE, BLOCK_STORE], 'readonly');
  const blocks = transaction.objectStore(BLOCK_STORE);
  const [head, keys, values] = await Promise.all([
    requestDone(transaction.objectStore(HEAD_STORE).get(HEAD_KEY)),
    requestDone(blocks.getAllKeys()),
    requestDone(blocks.getAll()),
  ]);
  if (!isHead(head)) return null;
  const texts = new Map<number, string>();
  keys.forEach((key, i) => {
    if (typeof key === 'number' && typeof values[i] === 'string') texts.set(key, values[i]);
  });
  const frontMatter = (head as { frontMatter?: unknown }).frontMatter;
  return typeof frontMatter === 'string' && frontMatter !== ''
    ? { title: head.title, order: head.order, frontMatter, texts }
    : { title: head.title, order: head.order, texts };
}

/** Applies one save in a single transaction; resolves once it is committed. */
export function writeRecords(db: IDBDatabase, changes: RecordChanges): Promise<void> {
  const transaction = db.transaction([HEAD_STORE, BLOCK_STORE], 'readwrite');
  const done = transactionDone(transaction);
  try {
    const blocks = transaction.objectStore(BLOCK_STORE);
    for (const key of changes.remove) blocks.delete(key);
    for (const [key, text] of changes.put) blocks.put(text, key);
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
