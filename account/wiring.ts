import { openAccountDialog, wireAccountDialog, type AccountDialog } from './account-dialog';
import { updateAccountControls } from './controls';
import { loadSessionToken, readSession } from './session';
import { openSignInDialog, wireSignInDialog, type SignInDialog } from './sign-in-dialog';

// A keyring that asks to be unlocked may keep its answer a while; the controls do not wait for it.
const TOKEN_WAIT_MS = 5000;

function find<T extends HTMLElement>(id: string, kind: { new (): T }): T | null {
  const element = document.getElementById(id);
  return element instanceof kind ? element : null;
}

function signInDialog(): SignInDialog | null {
  const dialog = {
    modal: find('loginModal', HTMLElement),
    email: find('loginEmail', HTMLInputElement),
    password: find('loginPassword', HTMLInputElement),
    server: find('loginServer', HTMLInputElement),
    error: find('loginError', HTMLElement),
    cancel: find('loginCancel', HTMLButtonElement),
    submit: find('loginSubmit', HTMLButtonElement),
  };
  return Object.values(dialog).every(Boolean) ? (dialog as SignInDialog) : null;
}

function accountDialog(): AccountDialog | null {
  const dialog = {
    modal: find('accountModal', HTMLElement),
    close: find('acctClose', HTMLButtonElement),
    email: find('acctEmail', HTMLElement),
    current: find('cpCurrent', HTMLInputElement),
    next: find('cpNew', HTMLInputElement),
    confirmation: find('cpConfirm', HTMLInputElement),
    error: find('cpError', HTMLElement),
    ok: find('cpOk', HTMLElement),
    submit: find('cpSubmit', HTMLButtonElement),
    server: find('acctServer', HTMLInputElement),
    signOut: find('acctSignout', HTMLButtonElement),
    done: find('acctDone', HTMLButtonElement),
  };
  return Object.values(dialog).every(Boolean) ? (dialog as AccountDialog) : null;
}

function wireAccountControls(): void {
  const signIn = signInDialog();
  const account = accountDialog();
  if (signIn) wireSignInDialog(signIn);
  if (account) wireAccountDialog(account);
  document.getElementById('btnAccount')?.addEventListener('click', () => {
    if (readSession()) {
      if (account && signIn) openAccountDialog(account, signIn.modal);
    } else if (signIn) {
      openSignInDialog(signIn);
    }
  });
  updateAccountControls();
}

/**
 * Asks the host for the Session's token at once; the function returned wires the account
 * controls when the token is known, ending with `updateAccountControls`, so a Session that
 * survives a restart shows without the signed-out state first.
 */
export function prepareAccountControls(): () => Promise<void> {
  const tokenRead = loadSessionToken();
  return async () => {
    await Promise.race([tokenRead, new Promise((done) => setTimeout(done, TOKEN_WAIT_MS))]);
    wireAccountControls();
    void tokenRead.then(updateAccountControls);
  };
}
