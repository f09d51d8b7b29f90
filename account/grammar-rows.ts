// One suggestion row: a tick box, the category badge, the change line and the
// reason. Every text of the reply goes in as plain text.
import type { GrammarEdit } from './grammar-edits';

/** A row of the list. Rows are drawn as the list scrolls to them; `ticked` holds the tick either way. */
export interface SuggestionRow {
  edit: GrammarEdit;
  resultIndex: number;
  editIndex: number;
  ticked: boolean;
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

function rowElement(row: SuggestionRow): HTMLElement {
  const { edit } = row;
  const category = textOf(edit.category);
  const reason = textOf(edit.reason);
  const element = document.createElement('label');
  element.className = 'gr-row';
  element.classList.toggle('unticked', !row.ticked);
  const tick = document.createElement('input');
  tick.type = 'checkbox';
  tick.checked = row.ticked;
  tick.addEventListener('change', () => {
    row.ticked = tick.checked;
    element.classList.toggle('unticked', !tick.checked);
  });
  const body = document.createElement('span');
  body.className = 'gr-body';
  const badge = span('gr-badge', category.toUpperCase());
  if (COLORED_CATEGORIES.has(category)) badge.dataset.category = category;
  const change = document.createElement('span');
  change.className = 'gr-change';
  change.append(span('gr-find', textOf(edit.find)), ' → ', span('gr-replace', textOf(edit.replace)));
  body.append(badge, change);
  if (reason !== '') body.append(span('gr-reason', reason));
  element.append(tick, body);
  return element;
}

// Rows drawn at a time: far more than the list shows, few enough to draw at once.
const ROWS_PER_DRAW = 200;

// The scroll listener drawing the rows now shown in a list.
const drawing = new WeakMap<HTMLElement, () => void>();

/** Empties `list` and stops drawing the rows it showed. */
export function clearRows(list: HTMLElement): void {
  const listener = drawing.get(list);
  if (listener) list.removeEventListener('scroll', listener);
  drawing.delete(list);
  list.replaceChildren();
}

/**
 * Shows `rows` in `list`, drawing more as the list is scrolled near its end, so that a
 * reply with a hundred thousand edits shows at once and the page keeps answering.
 */
export function showRows(list: HTMLElement, rows: readonly SuggestionRow[]): void {
  clearRows(list);
  let drawn = 0;
  const drawMore = (): void => {
    const end = Math.min(rows.length, drawn + ROWS_PER_DRAW);
    const fragment = document.createDocumentFragment();
    for (; drawn < end; drawn++) fragment.append(rowElement(rows[drawn]));
    list.append(fragment);
    if (drawn >= rows.length) clearListener();
  };
  const onScroll = (): void => {
    // Within two heights of the end: the next rows are there before they are reached.
    if (list.scrollTop + 3 * list.clientHeight >= list.scrollHeight) drawMore();
  };
  const clearListener = (): void => {
    list.removeEventListener('scroll', onScroll);
    drawing.delete(list);
  };
  list.addEventListener('scroll', onScroll);
  drawing.set(list, onScroll);
  drawMore();
}
