import type { Block } from '../../core';
import { resizedWidths, workingWidths } from '../table-resize';
import { createPlainRegion, focusAtEnd, readMultilineText } from '../rich-region';
import type { BodyWidget, WidgetContext } from '../widget-context';
import { toolbar, toolbarButton } from './media-toolbar';

// A table without any cell is shown as one empty cell; the record gets that cell
// only when the user edits it or presses a row or column button.
const EMPTY_TABLE: readonly (readonly unknown[])[] = [['']];

function cellsOf(row: unknown): readonly unknown[] {
  return Array.isArray(row) ? row : [];
}

function shownRows(block: Block): readonly unknown[] {
  const rows = block.rows;
  if (!Array.isArray(rows) || rows.length === 0 || cellsOf(rows[0]).length === 0) return EMPTY_TABLE;
  return rows;
}

function cellText(cell: unknown): string {
  if (typeof cell === 'string') return cell;
  return typeof cell === 'number' ? String(cell) : '';
}

/** The block's rows as real lists of lists, with at least the one cell the widget shows. */
function ownRows(block: Block): string[][] {
  if (!Array.isArray(block.rows) || block.rows.length === 0) block.rows = [['']];
  const rows = block.rows as unknown[];
  rows.forEach((row, i) => {
    if (!Array.isArray(row)) rows[i] = [];
  });
  if (block.rows[0].length === 0) block.rows[0].push('');
  return block.rows;
}

/** A row or column button: its label, its change (true when `colWidths` goes) and the cell that takes the caret. */
type RowChange = readonly [string, (rows: string[][]) => boolean, (rows: string[][]) => readonly [number, number]];

const rowChanges: readonly RowChange[] = [
  ['+ Row', (rows) => {
    rows.push(new Array<string>(rows[0].length).fill(''));
    return false;
  }, (rows) => [rows.length - 1, 0]],
  ['+ Col', (rows) => {
    rows.forEach((row, i) => row.push(i === 0 ? 'Col' : ''));
    return true;
  }, (rows) => [0, rows[0].length - 1]],
  ['\u2212 Row', (rows) => {
    if (rows.length > 1) rows.pop();
    return false;
  }, (rows) => [rows.length - 1, 0]],
  ['\u2212 Col', (rows) => {
    const count = rows[0].length;
    if (count <= 1) return false;
    // A row shorter than the first has no cell in the removed column: it keeps its cells.
    for (const row of rows) if (row.length >= count) row.pop();
    return true;
  }, (rows) => [0, rows[0].length - 1]],
];

function focusCell(widget: HTMLElement | null, [row, column]: readonly [number, number]): void {
  const tr = widget?.querySelectorAll<HTMLTableRowElement>('.ed-table tr')[row];
  focusAtEnd(tr?.cells[column]?.querySelector<HTMLElement>('.cell-text'));
}

function showWidths(cols: readonly HTMLTableColElement[], widths: readonly number[]): void {
  cols.forEach((col, i) => {
    col.style.width = `${widths[i]}%`;
  });
}

function startResize(
  event: MouseEvent,
  block: Block,
  column: number,
  grid: HTMLTableElement,
  cols: readonly HTMLTableColElement[],
  ctx: WidgetContext,
): void {
  const start = workingWidths(block.colWidths, cols.length);
  const tableWidth = grid.getBoundingClientRect().width;
  const x0 = event.clientX;
  grid.classList.add('resizing');

  const move = (e: MouseEvent) => {
    // A release outside the window may never reach us; the first move without the button ends the resize.
    if ((e.buttons & 1) === 0) {
      finish();
      return;
    }
    const widths = resizedWidths(start, column, e.clientX - x0, tableWidth);
    block.colWidths = widths;
    showWidths(cols, widths);
  };
  const finish = () => {
    window.removeEventListener('mousemove', move, true);
    window.removeEventListener('mouseup', finish, true);
    grid.classList.remove('resizing');
    ctx.notify();
    ctx.quietRefresh();
  };
  window.addEventListener('mousemove', move, true);
  window.addEventListener('mouseup', finish, true);
}

/**
 * A cell is one line of plain text (a line break would split the row when written
 * as Markdown): Enter moves to the cell below, and pasted line breaks become spaces.
 */
function cellRegion(text: string, ctx: WidgetContext, blockId: string, onEdit: (text: string) => void): HTMLElement {
  const region = createPlainRegion(text, {
    className: 'cell-text',
    placeholder: '',
    onFocus: () => ctx.setFocused(blockId),
    onEdit: (edited) => {
      const shown = readMultilineText(edited);
      const line = shown.replace(/\n/g, ' ');
      if (line !== shown) {
        edited.textContent = line;
        focusAtEnd(edited);
      }
      onEdit(line);
    },
    onKeyDown: (event, edited) => {
      if (event.key !== 'Enter' || event.isComposing) return;
      event.preventDefault();
      focusAtEnd(cellBelow(edited));
    },
  });
  return region;
}

function cellBelow(region: HTMLElement): HTMLElement | null {
  const cell = region.closest('td, th') as HTMLTableCellElement | null;
  const row = cell?.parentElement as HTMLTableRowElement | null;
  const next = row?.nextElementSibling as HTMLTableRowElement | null;
  if (!cell || !next) return null;
  return next.cells[cell.cellIndex]?.querySelector<HTMLElement>('.cell-text') ?? null;
}

export const tableWidget: BodyWidget = (block, ctx) => {
  const root = document.createElement('div');
  root.className = 'table-widget';

  const rows = shownRows(block);
  const columnCount = Math.max(1, cellsOf(rows[0]).length);
  const grid = document.createElement('table');
  grid.className = 'ed-table';
  const colgroup = document.createElement('colgroup');
  const cols = Array.from({ length: columnCount }, () => colgroup.appendChild(document.createElement('col')));
  showWidths(cols, workingWidths(block.colWidths, columnCount));
  grid.appendChild(colgroup);

  const body = document.createElement('tbody');
  rows.forEach((row, r) => {
    const tr = document.createElement('tr');
    const cells = cellsOf(row);
    cells.forEach((cell, c) => {
      const td = document.createElement(r === 0 ? 'th' : 'td');
      const region = cellRegion(cellText(cell), ctx, block.id, (text) => {
        ownRows(block)[r][c] = text;
        ctx.quietRefresh();
      });
      td.appendChild(region);
      // A press in the cell around the text still puts the caret in the cell.
      td.addEventListener('mousedown', (event) => {
        if (event.target !== td) return;
        event.preventDefault();
        focusAtEnd(region);
      });
      if (r === 0 && c < columnCount - 1) {
        const resizer = document.createElement('div');
        resizer.className = 'col-resizer';
        resizer.contentEditable = 'false';
        resizer.addEventListener('mousedown', (event) => {
          if (event.button !== 0) return;
          event.preventDefault();
          event.stopPropagation();
          startResize(event, block, c, grid, cols, ctx);
        });
        td.appendChild(resizer);
      }
      tr.appendChild(td);
    });
    body.appendChild(tr);
  });
  grid.appendChild(body);
  root.appendChild(grid);

  const bar = toolbar();
  for (const [label, change, caret] of rowChanges) {
    bar.appendChild(
      toolbarButton(label, null, () => {
        if (change(ownRows(block))) delete block.colWidths;
        ctx.commit();
        focusCell(ctx.widgetOf(block.id), caret(ownRows(block)));
      }),
    );
  }
  root.appendChild(bar);
  return root;
};
