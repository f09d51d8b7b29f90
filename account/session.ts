// The Session: its record in the document store, its token in the host's credential storage
// (and in memory while the page runs), and the rules that say whether it is valid.
import { hostBridge, readStoreItem, removeStoreItem, writeStoreItem } from '../shell';

export interface Session {
  token: string;
  /** End of validity, in milliseconds since the Unix epoch. */
  exp: number;
  email: string;
  /** The server origin the Session came from, without a trailing "/". */
  api: string;
}

export const SESSION_KEY = 'slatewise-session';
export const SERVER_PREFERENCE_KEY = 'slatewise-api';

const DEFAULT_LIFETIME_S = 3600;
// A lifetime this long is already beyond any sensible token; longer ones would overflow the clock.
const MAX_LIFETIME_S = 10 * 365 * 24 * 3600;

/**
 * The end of a Session signed in at `now`: 60 s before the lifetime the server states, at least
 * 60 s. A missing, null or 0 lifetime is 3600 s; one that is not a finite number counts as missing.
 */
export function sessionExpiry(expiresIn: unknown, now: number): number {
  const stated = typeof expiresIn === 'number' && Number.isFinite(expiresIn) && expiresIn !== 0 ? expiresIn : DEFAULT_LIFETIME_S;
  return now + Math.max(60, Math.min(stated, MAX_LIFETIME_S) - 60) * 1000;
}

/** The Session that `record` (the stored text) and `token` make at `now`, or null. */
export function sessionFromRecord(record: string | null, token: string, now: number): Session | null {
  if (!token || record === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(record);
  } catch {
    return null;
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const { exp, email, api } = value as Record<string, unknown>;
  if (typeof exp !== 'number' || !(now < exp)) return null;
  if (typeof api !== 'string' || api === '') return null;
  return { token, exp, email: typeof email === 'string' ? email : '', api };
}

// The token as the host last gave it or sign-in set it; never written to the document store.
let token = '';
// The token the credential storage holds (or is about to), so an unchanged one is not written again.
let storedToken: string | null = null;
// Credential writes go to the host one after the other, so a sign-out never overtakes a sign-in.
let credentialWrites: Promise<unknown> = Promise.resolve();

export function readSession(): Session | null {
  return sessionFromRecord(readStoreItem(SESSION_KEY), token, Date.now());
}

/** The token of the running Session, to tell whether a reply still belongs to it. */
export function currentToken(): string {
  return token;
}

function writeCredential(op: 'credential-set' | 'credential-delete', args?: { token: string }): void {
  const bridge = hostBridge();
  if (!bridge) return;
  // A failing store keeps the Session for this run only; the next start begins signed out.
  credentialWrites = credentialWrites.then(() => bridge(op, args)).catch(() => undefined);
}

/** Stores `session` (the record and the token) or, given null, removes both. */
export function storeSession(session: Session | null): void {
  if (session) {
    token = session.token;
    writeStoreItem(SESSION_KEY, JSON.stringify({ exp: session.exp, email: session.email, api: session.api }));
    if (storedToken !== session.token) writeCredential('credential-set', { token: session.token });
    storedToken = session.token;
  } else {
    token = '';
    removeStoreItem(SESSION_KEY);
    if (storedToken !== '') writeCredential('credential-delete');
    storedToken = '';
  }
}

/**
 * Reads the token from the host once. It is asked for only while a record that has not run out
 * is stored, so someone who never signed in never wakes the keyring. Without the host bridge (a
 * plain browser) the token lives in memory only, and nothing is read.
 */
export async function loadSessionToken(): Promise<void> {
  const bridge = hostBridge();
  if (!bridge || !sessionFromRecord(readStoreItem(SESSION_KEY), 'pending', Date.now())) return;
  try {
    const value = await bridge('credential-get');
    // A sign-in while the host was slow to answer wins over what it answers.
    if (storedToken === null && typeof value === 'string') {
      token = value;
      storedToken = value;
    }
  } catch {
    // No credential storage: no Session.
  }
}

/** The stored server preference, or null when none (or an empty one) is stored. */
export function serverPreference(): string | null {
  return readStoreItem(SERVER_PREFERENCE_KEY) || null;
}

export function storeServerPreference(server: string): void {
  writeStoreItem(SERVER_PREFERENCE_KEY, server);
}
