// The spelling-and-grammar panel: check the document, review the suggested edits,
// apply the ticked ones in place.
import type { Block } from '../core';
import type { BlockEditorHandle } from '../editor';
import { showToast } from '../shell';
import { placeEditsInRichText, placeEditsInText, type GrammarEdit } from './grammar-edits';
import { clearRows, showRows, type SuggestionRow } from './grammar-rows';
import { appliedFixesMessage, grammarRequestBlocks, readSuggestions, suggestionsStatus, type GrammarResult } from './grammar-suggestions';
import { postAuthorized } from './post-authorized';
import { GRAMMAR_PATH, grammarRequest } from './requests';
import { AI_PANEL_ID, GRAMMAR_PANEL_ID, failureText, hidePanel, togglePanel, type PostAuthorized } from './side-panels';

export interface GrammarPanel {
  check: HTMLButtonElement;
  status: HTMLElement;
  list: HTMLElement;
  apply: HTMLButtonElement;
}

export interface GrammarCheckContext {
  editor: BlockEditorHandle;
  postAuthorized: PostAuthorized;
  showToast: (message: string) => void;
  panel: GrammarPanel;
  /** The current suggestions and their rows, from a check with edits until the next check or apply. */
  suggestions: GrammarResult[];
  rows: SuggestionRow[];
}

function forgetSuggestions(context: GrammarCheckContext): void {
  context.suggestions = [];
  context.rows = [];
  clearRows(context.panel.list);
  context.panel.apply.hidden = true;
}

export async function runGrammarCheck(context: GrammarCheckContext): Promise<void> {
  const { panel } = context;
  const blocks = grammarRequestBlocks(context.editor.getBlocks());
  forgetSuggestions(context);
  if (blocks.length === 0) {
    panel.status.textContent = 'Nothing to check yet — write something first.';
    return;
  }
  panel.check.disabled = true;
  panel.status.textContent = 'Checking…';
  try {
    const suggestions = readSuggestions(await context.postAuthorized(GRAMMAR_PATH, grammarRequest(blocks)));
    const count = suggestions.reduce((sum, result) => sum + result.edits.length, 0);
    if (count === 0) {
      panel.status.textContent = 'No issues found ✓';
      return;
    }
    panel.status.textContent = suggestionsStatus(count);
    const rows: SuggestionRow[] = [];
    suggestions.forEach((result, resultIndex) =>
      result.edits.forEach((edit, editIndex) => rows.push({ edit, resultIndex, editIndex, ticked: true })),
    );
    context.suggestions = suggestions;
    context.rows = rows;
    showRows(panel.list, rows);
    panel.apply.hidden = false;
  } catch (error) {
    panel.status.textContent = failureText(error) || 'Check failed.';
  } finally {
    panel.check.disabled = false;
  }
}

/** The ticked edits by block id, ids in the order they first occur. */
function tickedGroups(context: GrammarCheckContext): Map<unknown, GrammarEdit[]> {
  const groups = new Map<unknown, GrammarEdit[]>();
  for (const row of context.rows) {
    if (!row.ticked) continue;
    const result = context.suggestions[row.resultIndex];
    const edit = result?.edits[row.editIndex];
    if (!edit) continue;
    const group = groups.get(result.id);
    if (group) group.push(edit);
    else groups.set(result.id, [edit]);
  }
  return groups;
}

/** The block's text with the edits placed; null for a block that takes no edits. */
function editedBlock(block: Block, edits: readonly GrammarEdit[]): { text: string; placed: number } | null {
  if (block.type === 'heading') return placeEditsInText(typeof block.text === 'string' ? block.text : '', edits);
  if (block.type === 'text' || block.type === 'callout' || block.type === 'quote') {
    const { html, placed } = placeEditsInRichText(typeof block.html === 'string' ? block.html : '', edits);
    return { text: html, placed };
  }
  return null;
}

export function applyGrammarFixes(context: GrammarCheckContext): void {
  const groups = tickedGroups(context);
  const byId = new Map<unknown, Block>();
  for (const block of context.editor.getBlocks()) if (!byId.has(block.id)) byId.set(block.id, block);
  const changes: { id: string; html: string }[] = [];
  let applied = 0;
  let unplaced = 0;
  for (const [id, edits] of groups) {
    const block = byId.get(id);
    const edited = block ? editedBlock(block, edits) : null;
    if (!block || !edited) {
      unplaced += edits.length;
      continue;
    }
    // A block none of whose edits still fit is left as the user has it.
    if (edited.placed > 0) changes.push({ id: block.id, html: edited.text });
    applied += edited.placed;
    unplaced += edits.length - edited.placed;
  }
  // One commit for the whole apply: one save, and one undo step takes it back.
  context.editor.setBlocksHTML(changes);
  hidePanel(GRAMMAR_PANEL_ID);
  forgetSuggestions(context);
  context.showToast(appliedFixesMessage(applied, unplaced));
}

function element<T extends HTMLElement>(id: string, type: new () => T): T | null {
  const found = document.getElementById(id);
  return found instanceof type ? found : null;
}

/** Connects the grammar button of the top bar and the panel's controls; does nothing without them. */
export function wireGrammarCheck(
  editor: BlockEditorHandle,
  post: PostAuthorized = postAuthorized,
  toast: (message: string) => void = showToast,
): void {
  const toggle = element('btnGrammar', HTMLButtonElement);
  const close = element('grClose', HTMLButtonElement);
  const check = element('grCheck', HTMLButtonElement);
  const apply = element('grApply', HTMLButtonElement);
  const status = element('grStatus', HTMLElement);
  const list = element('grList', HTMLElement);
  if (!toggle || !close || !check || !apply || !status || !list) return;
  const context: GrammarCheckContext = { editor, postAuthorized: post, showToast: toast, panel: { check, status, list, apply }, suggestions: [], rows: [] };
  toggle.addEventListener('click', () => togglePanel(GRAMMAR_PANEL_ID, AI_PANEL_ID));
  close.addEventListener('click', () => hidePanel(GRAMMAR_PANEL_ID));
  check.addEventListener('click', () => void runGrammarCheck(context));
  apply.addEventListener('click', () => applyGrammarFixes(context));
}
