// Account: the Session, the server client, the sign-in and account dialogs, the AI writer
// and the spelling-and-grammar check.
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
export { wireAiWriter, runAiOperation, type AiOperation } from './ai-writer';
export { cleanGeneratedBlocks } from './generated-blocks';
export { wireGrammarCheck, runGrammarCheck, applyGrammarFixes } from './grammar-check';
export { locateEdits, applyEditsToText, applyEditsToRichText, flattenTextNodes } from './grammar-edits';
export type { GrammarEdit, LocatedEdit, TextPosition } from './grammar-edits';
export type { PostAuthorized } from './side-panels';
