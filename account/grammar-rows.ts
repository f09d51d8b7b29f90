// One suggestion row: a tick box, the category badge, the change line and the
// reason. Every text of the reply goes in as plain text.
import type { GrammarEdit } from './grammar-edits';

export interface SuggestionRow {
  element: HTMLElement;
  tick: HTMLInputElement;
  resultIndex: number;
  editIndex: number;
}

// Categories with a badge colour of their own (the style sheet holds the colours).
const COLORED_CATEGORIES: ReadonlySet<string> = new Set(['spelling', 'grammar', 'punctuation', 'clarity', 'style']);

const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

function span(className: string, text: string): HTMLSpanElement {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  return element;
}

export function suggestionRow(edit: GrammarEdit, resultIndex: number, editIndex: number): SuggestionRow {
  const category = textOf(edit.category);
  const reason = textOf(edit.reason);
  const row = document.createElement('label');
  row.className = 'gr-row';
  const tick = document.createElement('input');
  tick.type = 'checkbox';
  tick.checked = true;
  tick.addEventListener('change', () => row.classList.toggle('unticked', !tick.checked));
  const body = document.createElement('span');
  body.className = 'gr-body';
  const badge = span('gr-badge', category.toUpperCase());
  if (COLORED_CATEGORIES.has(category)) badge.dataset.category = category;
  const change = document.createElement('span');
  change.className = 'gr-change';
  change.append(span('gr-find', textOf(edit.find)), ' → ', span('gr-replace', textOf(edit.replace)));
  body.append(badge, change);
  if (reason !== '') body.append(span('gr-reason', reason));
  row.append(tick, body);
  return { element: row, tick, resultIndex, editIndex };
}
