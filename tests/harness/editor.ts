// Harness entry: one BlockEditor on #app, with globalThis.initialDoc and
// globalThis.remainingBlocks and globalThis.historyLimits if a test set them (see globals.ts).
import * as core from '../../core';
import { BlockEditor } from '../../editor';
import type { HeardNotification } from './globals';

const notifications: HeardNotification[] = [];
const editor = BlockEditor(document.getElementById('app')!, {
  initialDoc: globalThis.initialDoc,
  remainingBlocks: globalThis.remainingBlocks,
  history: globalThis.historyLimits,
});
editor.onChange((blocks) => notifications.push({ at: performance.now(), count: blocks.length }));
globalThis.editor = editor;
globalThis.notifications = notifications;
// For tests that compare the view with a plain render of the blocks.
globalThis.core = core;
