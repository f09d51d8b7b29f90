import { asText, type Block, type TodoItem } from '../../core';
import { focusRegion } from '../editable-region';
import { createPlainRegion, readMultilineText, readSingleLine } from '../rich-region';
import type { BodyWidget, WidgetContext } from '../widget-context';

// Entries that are not records (a bare string from a hand-written file) read as their text.
function itemRecord(items: unknown[], index: number): TodoItem {
  const entry = items[index];
  if (entry !== null && typeof entry === 'object' && !Array.isArray(entry)) return entry as TodoItem;
  const record: TodoItem = { text: typeof entry === 'string' ? entry : '', done: false };
  items[index] = record;
  return record;
}

function shownText(entry: unknown): string {
  if (typeof entry === 'string') return entry;
  return entry !== null && typeof entry === 'object' ? asText((entry as TodoItem).text) : '';
}

function shownDone(entry: unknown): boolean {
  return entry !== null && typeof entry === 'object' && (entry as TodoItem).done === true;
}

function focusItem(block: Block, index: number, ctx: WidgetContext): void {
  const regions = ctx.widgetOf(block.id)?.querySelectorAll<HTMLElement>('.ed-todo-tx');
  const region = regions?.[Math.max(0, Math.min(index, regions.length - 1))];
  if (region) focusRegion(region);
}

function itemKeys(event: KeyboardEvent, region: HTMLElement, block: Block, entry: unknown, ctx: WidgetContext): void {
  if (event.isComposing) return;
  const items = block.items as unknown[];
  const index = items.indexOf(entry);
  if (index < 0) return;
  if (event.key === 'Enter') {
    event.preventDefault();
    items.splice(index + 1, 0, { text: '', done: false });
    ctx.commit();
    focusItem(block, index + 1, ctx);
  } else if (event.key === 'Backspace' && readMultilineText(region) === '' && items.length > 1) {
    event.preventDefault();
    items.splice(index, 1);
    ctx.commit();
    focusItem(block, index - 1, ctx);
  }
}

export const todoWidget: BodyWidget = (block, ctx) => {
  if (!Array.isArray(block.items) || block.items.length === 0) block.items = [{ text: '', done: false }];
  const items = block.items;
  const body = document.createElement('div');
  items.forEach((entry) => {
    const row = document.createElement('div');
    row.className = 'ed-todo-row';
    row.classList.toggle('done', shownDone(entry));
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.className = 'ed-todo-cb';
    box.checked = shownDone(entry);
    box.addEventListener('change', () => {
      const index = items.indexOf(entry);
      if (index < 0) return;
      itemRecord(items, index).done = box.checked;
      entry = items[index];
      row.classList.toggle('done', box.checked);
      ctx.notify();
      ctx.quietRefresh();
    });
    const region = createPlainRegion(shownText(entry), {
      className: 'ed-todo-tx',
      placeholder: 'To-do\u2026',
      onFocus: () => ctx.setFocused(block.id),
      onEdit: (r) => {
        const index = items.indexOf(entry);
        if (index < 0) return;
        itemRecord(items, index).text = readSingleLine(r);
        entry = items[index];
        ctx.quietRefresh();
      },
      onKeyDown: (event, r) => itemKeys(event, r, block, entry, ctx),
    });
    row.append(box, region);
    body.append(row);
  });
  return body;
};
