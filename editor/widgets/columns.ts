import { columnCountOf, DEFAULT_COLUMN_COUNT, type Block, type ColumnCell } from '../../core';
import { focusAtEnd, htmlRegion } from '../rich-region';
import type { BodyWidget, WidgetContext } from '../widget-context';
import { pictureControls, toolbar, toolbarButton } from './media-toolbar';

// A count from a file is shown as given, up to this many cells: enough for any
// real layout, and a huge count cannot make the editor build millions of cells.
export const MAX_SHOWN_COLUMNS = 12;

const countButtons: readonly (readonly [string, number])[] = [['1 column', 1], ['2 columns', 2]];
const imageSizes: readonly (readonly [string, number])[] = [['S', 50], ['M', 75], ['L', 100]];

function emptyTextCell(): ColumnCell {
  return { kind: 'text', html: '' };
}

function isCell(value: unknown): value is ColumnCell {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Writes the defaults a columns block needs to be shown (silently) and returns its count. */
function settle(block: Block): number {
  if (!Array.isArray(block.cells)) block.cells = [emptyTextCell(), emptyTextCell()];
  if (columnCountOf(block.count) !== block.count) block.count = DEFAULT_COLUMN_COUNT;
  const shown = Math.min(columnCountOf(block.count), MAX_SHOWN_COLUMNS);
  const cells = block.cells;
  for (let i = 0; i < shown; i++) if (!isCell(cells[i])) cells[i] = emptyTextCell();
  return shown;
}

function textCell(block: Block, cell: ColumnCell, index: number, ctx: WidgetContext): HTMLElement[] {
  // No onKeyDown: Markdown shortcuts belong to text blocks, not to column cells.
  const region = htmlRegion(cell, {
    className: 'ed-text',
    placeholder: 'Column text\u2026',
    onFocus: () => ctx.setFocused(block.id),
    onEdited: () => ctx.quietRefresh(),
  });

  const bar = toolbar();
  bar.appendChild(toolbarButton('\u{1f5bc} image', 'put an image in this column', () => ctx.pickColumnImage(block, index)));
  return [region, bar];
}

/** After a rebuild the caret goes to the end of the text cell `index` (null: the first text cell). */
function focusCellText(block: Block, index: number | null, ctx: WidgetContext): void {
  const cell = index === null ? '.cols-cell' : `.cols-cell[data-cell="${index}"]`;
  focusAtEnd(ctx.widgetOf(block.id)?.querySelector<HTMLElement>(`${cell} .ed-text`));
}

function imageCell(block: Block, cell: ColumnCell, index: number, ctx: WidgetContext): HTMLElement[] {
  const { frame, bar } = pictureControls(cell, { sizes: imageSizes, defaultWidth: 100, defaultAlign: 'center', labelled: false }, ctx);
  bar.appendChild(
    toolbarButton('\u2715', 'remove image', () => {
      (block.cells as ColumnCell[])[index] = emptyTextCell();
      ctx.commit();
      focusCellText(block, index, ctx);
    }),
  );
  return [frame, bar];
}

export const columnsWidget: BodyWidget = (block, ctx) => {
  const shown = settle(block);
  const root = document.createElement('div');
  root.className = 'ed-columns';

  const buttons = document.createElement('div');
  buttons.className = 'colbtns';
  for (const [label, value] of countButtons) {
    const button = toolbarButton(label, null, () => {
      block.count = value;
      ctx.commit();
      focusCellText(block, null, ctx);
    });
    if (block.count === value) button.classList.add('on');
    buttons.appendChild(button);
  }
  root.appendChild(buttons);

  const row = document.createElement('div');
  row.className = 'cols-row';
  row.style.gridTemplateColumns = `repeat(${shown}, minmax(0, 1fr))`;
  const cells = block.cells as ColumnCell[];
  for (let i = 0; i < shown; i++) {
    const cell = cells[i];
    const box = document.createElement('div');
    box.className = 'cols-cell';
    box.dataset.cell = String(i);
    const build = cell.kind === 'image' ? imageCell : textCell;
    box.append(...build(block, cell, i, ctx));
    row.appendChild(box);
  }
  root.appendChild(row);
  return root;
};
