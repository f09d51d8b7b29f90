import { readStoredDocument as parseStored, writeStoredDocument as serializeStored, type Document } from '../core';

/** The document store key of the current document. */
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

/** The stored document when it is acceptable, else null. */
export function readStoredDocument(): Document | null {
  return parseStored(readStoreItem(DOCUMENT_KEY));
}

/** Writes the document under "quillory"; a failure leaves the previous value. */
export function writeStoredDocument(doc: Document): void {
  let text: string;
  try {
    text = serializeStored(doc);
  } catch {
    return;
  }
  writeStoreItem(DOCUMENT_KEY, text);
}
