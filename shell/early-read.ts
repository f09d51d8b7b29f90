import { openDocumentDb, readFirstRecords, readRecords, type StoredRecords } from './document-db';

// The page's head script starts reading the document store, so the read runs while the
// page's own script is still being loaded; start-up takes it over. The two scripts share
// nothing but the page's global object.
const EARLY_READ = 'slatewiseEarlyRead';
// The blocks of a long document's first part: enough to fill a tall screen.
export const FIRST_PART_BLOCKS = 100;

/** A read of the store: a long document's first part, and the whole document. */
export interface StoreRead {
  first: Promise<StoredRecords | null>;
  whole: Promise<StoredRecords | null>;
}

/** Reads the first `count` blocks, then the whole document (neither rejects unhandled). */
export function readStore(count: number): StoreRead {
  const db = openDocumentDb();
  // One after the other: read at once, the whole would hold up the first part.
  const first = db.then((opened) => readFirstRecords(opened, count));
  const whole = first.then(() => db).then((opened) => readRecords(opened));
  first.catch(() => undefined);
  whole.catch(() => undefined);
  return { first, whole };
}

export function startEarlyRead(): void {
  try {
    (globalThis as Record<string, unknown>)[EARLY_READ] = readStore(FIRST_PART_BLOCKS);
  } catch {
    // Start-up reads the store itself.
  }
}

/** The read the head script started, once; null when it started none. */
export function takeEarlyRead(): StoreRead | null {
  const global = globalThis as Record<string, unknown>;
  const read = global[EARLY_READ] as StoreRead | undefined;
  delete global[EARLY_READ];
  return read && read.first instanceof Promise && read.whole instanceof Promise ? read : null;
}
