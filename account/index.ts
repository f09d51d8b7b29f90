// Account: the Session, the server client and the sign-in and account dialogs.
export { prepareAccountControls } from './wiring';
export { readSession, sessionExpiry, sessionFromRecord, SESSION_KEY, SERVER_PREFERENCE_KEY, type Session } from './session';
export { writeSession, updateAccountControls } from './controls';
export { postAuthorized, SESSION_EXPIRED } from './post-authorized';
export { showToast } from '../shell';
export { normalizeServer, signInServer, DEFAULT_SERVER } from './server-origin';
export { passwordChangeMessages, passwordChangeMessage, passwordChangeProblem } from './password-change';
export {
  AI_GENERATE_PATH,
  GRAMMAR_PATH,
  aiGenerateRequest,
  grammarRequest,
  loginRequest,
  changePasswordRequest,
  parseReplyBody,
  type AiGenerateRequest,
  type GrammarRequest,
  type ReplyBody,
} from './requests';
