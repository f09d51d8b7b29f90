// A failure inside a widget, a listener or a view refresh is caught at its edge and
// reported here, so the editor keeps working.

/** Reports `error` as the page's own uncaught errors are reported, without throwing. */
export function reportFault(error: unknown): void {
  if (typeof globalThis.reportError === 'function') globalThis.reportError(error);
  else console.error(error);
}
