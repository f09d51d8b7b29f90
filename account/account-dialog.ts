import { applyTheme, showToast } from '../shell';
import { writeSession } from './controls';
import { passwordChangeMessage, passwordChangeProblem } from './password-change';
import { sendAuthorized, SESSION_EXPIRED, stillCurrent } from './post-authorized';
import { closeModal, hideLine, showLine, showModal, whileBusy } from './modal';
import { CHANGE_PASSWORD_PATH, changePasswordRequest, ME_PATH, replyText } from './requests';
import { normalizeServer } from './server-origin';
import { readSession, serverPreference, storeServerPreference } from './session';

export interface AccountDialog {
  modal: HTMLElement;
  close: HTMLButtonElement;
  email: HTMLElement;
  current: HTMLInputElement;
  next: HTMLInputElement;
  confirmation: HTMLInputElement;
  error: HTMLElement;
  ok: HTMLElement;
  submit: HTMLButtonElement;
  server: HTMLInputElement;
  signOut: HTMLButtonElement;
  done: HTMLButtonElement;
}

function passwordFields(dialog: AccountDialog): HTMLInputElement[] {
  return [dialog.current, dialog.next, dialog.confirmation];
}

function sessionExpired(dialog: AccountDialog): void {
  closeModal(dialog.modal);
  showToast(SESSION_EXPIRED);
}

export function fillAccountDialog(dialog: AccountDialog): void {
  const session = readSession();
  if (!session) return closeModal(dialog.modal);
  dialog.email.textContent = session.email;
  // A reply arriving while the user edits the field leaves the typing alone.
  if (document.activeElement !== dialog.server) dialog.server.value = serverPreference() ?? session.api;
  applyTheme(document.documentElement.classList.contains('light'));
}

/** Revalidates the Session and takes the server's email; silent on every failure but 401. */
export async function refreshAccount(dialog: AccountDialog): Promise<void> {
  const session = readSession();
  if (!session) return;
  const { outcome, expired } = await sendAuthorized(session, ME_PATH, undefined);
  if (expired) return sessionExpired(dialog);
  if (!outcome.reached || !outcome.ok || outcome.body === null || !stillCurrent(session)) return;
  writeSession({ ...session, email: replyText(outcome.body, 'email') ?? session.email });
  fillAccountDialog(dialog);
}

export function openAccountDialog(dialog: AccountDialog, signIn: HTMLElement): void {
  hideLine(dialog.error);
  hideLine(dialog.ok);
  for (const field of passwordFields(dialog)) field.value = '';
  fillAccountDialog(dialog);
  closeModal(signIn);
  showModal(dialog.modal);
  void refreshAccount(dialog);
}

async function changePassword(dialog: AccountDialog): Promise<void> {
  const session = readSession();
  if (!session) return;
  const [current, next, confirmation] = passwordFields(dialog).map((field) => field.value);
  hideLine(dialog.error);
  hideLine(dialog.ok);
  const problem = passwordChangeProblem(current, next, confirmation);
  if (problem) return showLine(dialog.error, problem);
  await whileBusy(dialog.submit, 'Changing…', async () => {
    const { outcome, expired } = await sendAuthorized(session, CHANGE_PASSWORD_PATH, changePasswordRequest(current, next));
    if (!outcome.reached) return showLine(dialog.error, 'Could not reach the server.');
    if (expired) return sessionExpired(dialog);
    // A 401 for a Session since replaced concerns nobody any more.
    if (outcome.status === 401) return;
    if (outcome.ok && outcome.body?.ok === true) {
      showLine(dialog.ok, 'Password changed.');
      for (const field of passwordFields(dialog)) field.value = '';
      return;
    }
    showLine(dialog.error, passwordChangeMessage(outcome.body?.error));
  });
}

export function wireAccountDialog(dialog: AccountDialog): void {
  dialog.submit.addEventListener('click', () => void changePassword(dialog));
  dialog.server.addEventListener('change', () => {
    const server = normalizeServer(dialog.server.value);
    if (server) storeServerPreference(server);
  });
  dialog.signOut.addEventListener('click', () => {
    writeSession(null);
    closeModal(dialog.modal);
    showToast('Signed out.');
  });
  for (const button of [dialog.done, dialog.close]) button.addEventListener('click', () => closeModal(dialog.modal));
}
