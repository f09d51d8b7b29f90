// The account server's five requests: paths, bodies (members in the order the server documents)
// and the one way they are sent. A transport failure is told apart from every status; nothing is retried.

export const LOGIN_PATH = '/api/desktop/login';
export const ME_PATH = '/api/desktop/me';
export const CHANGE_PASSWORD_PATH = '/api/desktop/change-password';
export const AI_GENERATE_PATH = '/api/ai/generate';
export const GRAMMAR_PATH = '/api/ai/grammar';

export interface LoginRequest {
  email: string;
  password: string;
}

export interface ChangePasswordRequest {
  currentPassword: string;
  newPassword: string;
}

export type AiGenerateRequest =
  | { op: 'generate'; prompt: string }
  | { op: 'continue' | 'summarize'; context: string }
  | { op: 'improve'; selection: string };

export interface GrammarRequest {
  blocks: { id: string; text: string }[];
}

export function loginRequest(email: string, password: string): LoginRequest {
  return { email, password };
}

export function changePasswordRequest(currentPassword: string, newPassword: string): ChangePasswordRequest {
  return { currentPassword, newPassword };
}

export function aiGenerateRequest(op: AiGenerateRequest['op'], text: string): AiGenerateRequest {
  switch (op) {
    case 'generate':
      return { op, prompt: text };
    case 'improve':
      return { op, selection: text };
    default:
      return { op, context: text };
  }
}

export function grammarRequest(blocks: { id: string; text: string }[]): GrammarRequest {
  return { blocks: blocks.map(({ id, text }) => ({ id, text })) };
}

export type ReplyBody = Record<string, unknown>;

/** What became of a request: an HTTP reply with its status, or none at all. */
export type RequestOutcome =
  | { reached: true; status: number; ok: boolean; body: ReplyBody | null }
  | { reached: false; message: string };

// Far above any real reply; a larger one is not read into memory and counts as unreadable.
export const MAX_REPLY_BYTES = 16 * 1024 * 1024;

/** The reply text as a JSON object, or null when it is not JSON or not an object. */
export function parseReplyBody(text: string | null): ReplyBody | null {
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as ReplyBody) : null;
  } catch {
    return null;
  }
}

/** A non-empty string member of a reply, or null. */
export function replyText(body: ReplyBody | null, member: string): string | null {
  const value = body?.[member];
  return typeof value === 'string' && value !== '' ? value : null;
}

async function readLimited(response: Response, limit: number): Promise<string | null> {
  if (!response.body) return '';
  if (Number(response.headers.get('content-length')) > limit) {
    await response.body.cancel().catch(() => undefined);
    return null;
  }
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let text = '';
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return text + decoder.decode();
    size += value.byteLength;
    if (size > limit) {
      await reader.cancel().catch(() => undefined);
      return null;
    }
    text += decoder.decode(value, { stream: true });
  }
}

/**
 * POSTs `body` as JSON to `origin` + `path`, with the bearer token when one is given. Only http
 * and https are sent; a relative or malformed address never falls back to the page's own
 * origin. Redirects are refused, so the password and the token go nowhere but the chosen server.
 */
export async function sendRequest(origin: string, path: string, body: object | undefined, token?: string): Promise<RequestOutcome> {
  let url: URL;
  try {
    url = new URL(origin + path);
  } catch {
    return { reached: false, message: 'The server address is not valid.' };
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return { reached: false, message: 'The server address is not valid.' };
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (token !== undefined) headers.Authorization = `Bearer ${token}`;
  let response: Response;
  try {
    response = await fetch(url, {
      method: 'POST',
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      credentials: 'omit',
      cache: 'no-store',
      redirect: 'error',
      referrerPolicy: 'no-referrer',
    });
  } catch (error) {
    return { reached: false, message: error instanceof Error && error.message ? error.message : String(error) };
  }
  let text: string | null;
  try {
    text = await readLimited(response, MAX_REPLY_BYTES);
  } catch {
    text = null; // the connection broke while the body arrived
  }
  return { reached: true, status: response.status, ok: response.status >= 200 && response.status <= 299, body: parseReplyBody(text) };
}
