// Harness entry for engine-dependent core tests: the whole core surface on globalThis.core.
import * as core from '../index';

Object.assign(globalThis, { core });
