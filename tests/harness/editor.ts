// Harness entry: one BlockEditor on #app, with globalThis.initialDoc and
// globalThis.historyLimits if a test set them.
import { renderBlockHtml, type Document } from '../../core';
import { BlockEditor } from '../../editor';

interface HarnessGlobals {
  initialDoc?: Document;
  historyLimits?: { steps?: number; bytes?: number };
  editor?: ReturnType<typeof BlockEditor>;
  notifications?: { at: number; count: number }[];
}

const globals = globalThis as unknown as HarnessGlobals;
const notifications: { at: number; count: number }[] = [];
const editor = BlockEditor(document.getElementById('app')!, { initialDoc: globals.initialDoc, history: globals.historyLimits });
editor.onChange((blocks) => notifications.push({ at: performance.now(), count: blocks.length }));
globals.editor = editor;
globals.notifications = notifications;
// For tests that compare the view with a plain render of the blocks.
(globalThis as unknown as { renderBlockHtml: typeof renderBlockHtml }).renderBlockHtml = renderBlockHtml;
