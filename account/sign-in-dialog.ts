import { showToast } from '../shell';
import { writeSession } from './controls';
import { hideLine, showLine, showModal, closeModal, whileBusy } from './modal';
import { LOGIN_PATH, loginRequest, replyText, sendRequest } from './requests';
import { DEFAULT_SERVER, signInServer } from './server-origin';
import { serverPreference, sessionExpiry, storeServerPreference } from './session';

export interface SignInDialog {
  modal: HTMLElement;
  email: HTMLInputElement;
  password: HTMLInputElement;
  server: HTMLInputElement;
  error: HTMLElement;
  cancel: HTMLButtonElement;
  submit: HTMLButtonElement;
}

export function openSignInDialog(dialog: SignInDialog): void {
  dialog.server.value = serverPreference() ?? DEFAULT_SERVER;
  hideLine(dialog.error);
  showModal(dialog.modal);
  dialog.email.focus();
}

async function signIn(dialog: SignInDialog): Promise<void> {
  const email = dialog.email.value.trim();
  const password = dialog.password.value;
  const server = signInServer(dialog.server.value);
  hideLine(dialog.error);
  if (!email || !password) return showLine(dialog.error, 'Enter your email and password.');
  await whileBusy(dialog.submit, 'Signing in…', async () => {
    const outcome = await sendRequest(server, LOGIN_PATH, loginRequest(email, password));
    if (!outcome.reached) return showLine(dialog.error, 'Could not reach the server.');
    const token = replyText(outcome.body, 'access_token');
    if (!outcome.ok || token === null) return showLine(dialog.error, replyText(outcome.body, 'error') ?? 'Sign-in failed.');
    storeServerPreference(server);
    writeSession({
      token,
      exp: sessionExpiry(outcome.body?.expires_in, Date.now()),
      email: replyText(outcome.body, 'email') ?? email,
      api: server,
    });
    closeModal(dialog.modal);
    dialog.password.value = '';
    showToast(`Signed in as ${email}. AI is ready.`);
  });
}

export function wireSignInDialog(dialog: SignInDialog): void {
  dialog.submit.addEventListener('click', () => void signIn(dialog));
  dialog.password.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing || dialog.submit.disabled) return;
    event.preventDefault();
    void signIn(dialog);
  });
  dialog.cancel.addEventListener('click', () => closeModal(dialog.modal));
}
