// Harness entry: one BlockEditor on #app, with globalThis.initialDoc if a test set it.
import { renderBlockHtml, type Document } from '../../core';
import { BlockEditor } from '../../editor';

interface HarnessGlobals {
  initialDoc?: Document;
  editor?: ReturnType<typeof BlockEditor>;
  notifications?: { at: number; count: number }[];
}

const globals = globalThis as unknown as HarnessGlobals;
const notifications: { at: number; count: number }[] = [];
const editor = BlockEditor(document.getElementById('app')!, { initialDoc: globals.initialDoc });
editor.onChange((blocks) => notifications.push({ at: performance.now(), count: blocks.length }));
globals.editor = editor;
globals.notifications = notifications;
// For tests that compare the view with a plain render of the blocks.
(globalThis as unknown as { renderBlockHtml: typeof renderBlockHtml }).renderBlockHtml = renderBlockHtml;
