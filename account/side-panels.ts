// The AI writer and grammar panels share the right edge: at most one shows.

export const AI_PANEL_ID = 'aiPanel';
export const GRAMMAR_PANEL_ID = 'grPanel';

function panel(id: string): HTMLElement | null {
  return document.getElementById(id);
}

export function hidePanel(id: string): void {
  const element = panel(id);
  if (element) element.hidden = true;
}

/** Shows the panel when hidden (hiding the other one) and hides it when shown; whether it now shows. */
export function togglePanel(id: string, otherId: string): boolean {
  const element = panel(id);
  if (!element) return false;
  if (!element.hidden) {
    element.hidden = true;
    return false;
  }
  element.hidden = false;
  hidePanel(otherId);
  return true;
}

/** The press leaves the focus and the editor's selection where they are; the click still arrives. */
export function keepSelectionOnPress(element: HTMLElement): void {
  element.addEventListener('mousedown', (event) => event.preventDefault());
}

/** The user-facing text of a failed request ("" when it carries none). */
export function failureText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return '';
}

/** An authenticated POST: the reply object, or a rejection whose message is meant for the user. */
export type PostAuthorized = (path: string, body: object) => Promise<unknown>;
