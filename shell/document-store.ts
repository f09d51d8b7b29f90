import { parseStoredDocument, type Document } from '../core';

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
  return parseStoredDocument(readStoreItem(DOCUMENT_KEY));
}

export function removeStoreItem(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // It stays; readers treat what they cannot use as absent.
  }
}

/** Frees the key/value store once the document store holds the migrated document. */
export function removeLegacyDocument(): void {
  removeStoreItem(DOCUMENT_KEY);
}
