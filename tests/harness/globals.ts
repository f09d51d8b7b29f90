// What the harness entries put on globalThis, typed, so that page.evaluate callbacks
// reach them as globalThis.editor, globalThis.notifications and globalThis.core.
import type * as accountSurface from '../../account';
import type * as coreSurface from '../../core';
import type { Document } from '../../core';
import type { BlockEditorHandle } from '../../editor';

/** One notification the harness heard: when (performance.now()) and how many blocks the list held. */
export interface HeardNotification {
  at: number;
  count: number;
}

declare global {
  /** Set by a test before the editor harness loads: the document the editor starts with. */
  var initialDoc: Document | undefined;
  /** Set by a test before the editor harness loads: the blocks after initialDoc's, still to come. */
  var remainingBlocks: Promise<unknown[]> | undefined;
  /** Set by a test before the editor harness loads: bounds of the undo history. */
  var historyLimits: { steps?: number; bytes?: number } | undefined;
  /** The editor harness's one editor on #app. */
  var editor: BlockEditorHandle;
  /** Every notification of the editor harness's editor, in order. */
  var notifications: HeardNotification[];
  /** The core harness's whole core surface. */
  var core: typeof coreSurface;
  /** The account harness's whole account surface (account/test/harness.ts). */
  var account: typeof accountSurface;
}
