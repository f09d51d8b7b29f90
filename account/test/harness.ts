// Harness entry: the account surface on globalThis.account, for page.evaluate, with the
// grammar check's request and reply rules and the counting forms of the edit functions.
import * as account from '../index';
import * as suggestions from '../grammar-suggestions';
import { placeEditsInRichText, placeEditsInText } from '../grammar-edits';

Object.assign(globalThis, { account: { ...account, ...suggestions, placeEditsInRichText, placeEditsInText } });
