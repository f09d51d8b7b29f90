import { appConfig } from '../shell';

/** The built-in account server, used when the sign-in dialog's server field is left empty. */
export const DEFAULT_SERVER = appConfig.accountServerOrigin;

/** Surrounding white space and every trailing "/" removed; slashes elsewhere stay. */
export function normalizeServer(value: string): string {
  return value.trim().replace(/\/+$/, '');
}

/**
 * The server a sign-in goes to. A value that is empty, or nothing but slashes, would make the
 * request relative to the page's own origin, so it means the default server too.
 */
export function signInServer(fieldValue: string): string {
  return normalizeServer(fieldValue) || DEFAULT_SERVER;
}
