import { readSession, storeSession, type Session } from './session';

function byId(id: string): HTMLElement | null {
  return document.getElementById(id);
}

/** The top bar follows the Session: tool buttons shown with one, the account button's label and tooltip. */
export function updateAccountControls(): void {
  const session = readSession();
  for (const id of ['btnAi', 'btnGrammar']) {
    const button = byId(id);
    if (button) button.hidden = !session;
  }
  const account = byId('btnAccount');
  if (account) {
    account.textContent = session ? `${session.email} · Account` : 'Sign in';
    account.title = session ? 'Account & settings' : 'Sign in to use AI features';
    account.hidden = false;
  }
  if (!session) {
    for (const id of ['aiPanel', 'grPanel']) {
      const panel = byId(id);
      if (panel) panel.hidden = true;
    }
  }
}

/** Stores the Session (or clears it, given null) and brings the controls in step. */
export function writeSession(session: Session | null): void {
  storeSession(session);
  updateAccountControls();
}
