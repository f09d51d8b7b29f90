import { readStoredDocument as parseStored, type Document } from '../core';

/** The key/value store key under which earlier versions kept the whole document. */
export const DOCUMENT_KEY = 'quillory';

// The store may be missing or refuse any call; such failures are never shown.
function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readStoreItem(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeStoreItem(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // Refused (full or unavailable): the store keeps the last value it accepted.
  }
}

/** The document an earlier version left under "quillory" when it is acceptable, else null. */
export function readLegacyDocument(): Document | null {
  return parseStored(readStoreItem(DOCUMENT_KEY));
}

/** Frees the key/value store once the document store holds the migrated document. */
export function removeLegacyDocument(): void {
  try {
    storage()?.removeItem(DOCUMENT_KEY);
  } catch {
    // It stays; the document store is read first from now on.
  }
}
