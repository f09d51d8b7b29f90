// Harness entry: the account surface on globalThis.account, for page.evaluate.
import * as account from '../index';

Object.assign(globalThis, { account });
