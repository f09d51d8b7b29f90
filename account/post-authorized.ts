import { writeSession } from './controls';
import { sendRequest, replyText, type ReplyBody, type RequestOutcome } from './requests';
import { currentToken, readSession, type Session } from './session';

export const SESSION_EXPIRED = 'Session expired — sign in again.';

/** Whether `session` is still the running Session. */
export function stillCurrent(session: Session): boolean {
  return currentToken() === session.token;
}

/**
 * Sends an authenticated request of `session`. A 401 clears the Session, but only while it is
 * still the running one (`expired` then says so): a reply to a Session since signed out or
 * replaced changes nothing.
 */
export async function sendAuthorized(
  session: Session,
  path: string,
  body: object | undefined,
): Promise<{ outcome: RequestOutcome; expired: boolean }> {
  const outcome = await sendRequest(session.api, path, body, session.token);
  const expired = outcome.reached && outcome.status === 401 && stillCurrent(session);
  if (expired) writeSession(null);
  return { outcome, expired };
}

/**
 * POSTs `body` to the Session's server at `path` and yields the reply object; fails with an
 * Error whose message is meant for the user.
 */
export async function postAuthorized(path: string, body: object): Promise<ReplyBody> {
  const session = readSession();
  if (!session) throw new Error('Sign in first.');
  const { outcome } = await sendAuthorized(session, path, body);
  if (!outcome.reached) throw new Error(outcome.message);
  if (outcome.status === 401) throw new Error(SESSION_EXPIRED);
  const reply = outcome.body ?? {};
  if (!outcome.ok) throw new Error(replyText(reply, 'error') ?? 'Request failed.');
  return reply;
}
