// Display HTML of one block: the view mode's markup and the standalone page's body.
// Loaded documents may hold any value in any field; each reader below falls back to
// the display default when a value is unset or of the wrong type, so nothing throws
// and nothing unescaped reaches the markup.
import { escapeAttribute, escapeHtml } from './escape';
import { highlightCode } from './highlight';
import { columnCountOf, headingColorOf, headingLevelOf, isRecord, listOf, numberOr, textOf, textOr } from './fields';
import { calloutColor, isSet, type Block } from './model';

type Fields = Record<string, unknown>;

// The three alignments the editor sets, written without an escaping pass.
const alignStyles: ReadonlyMap<string, string> = new Map(['left', 'center', 'right'].map((a) => [a, `text-align:${a}`]));

const alignStyle = (value: unknown, fallback: string): string => {
  const align = textOr(value, fallback);
  return alignStyles.get(align) ?? `text-align:${escapeAttribute(align)}`;
};

function imageMarkup(src: string, alt: unknown, width: unknown, align: unknown, defaults: { width: number; align: string }): string {
  return `<div style="${alignStyle(align, defaults.align)}"><img src="${escapeAttribute(src)}" alt="${escapeAttribute(textOf(alt))}" style="max-width:${numberOr(width, defaults.width)}%"></div>`;
}

function todoItem(item: unknown): string {
  const fields = isRecord(item) ? item : {};
  const label = escapeHtml(textOf(fields.text));
  return isSet(fields.done)
    ? `<li class="done"><input type="checkbox" disabled checked> ${label}</li>`
    : `<li class=""><input type="checkbox" disabled> ${label}</li>`;
}

function todo(block: Fields): string {
  const items = listOf(block.items);
  let out = '<ul class="todo">';
  for (let i = 0; i < items.length; i++) out += todoItem(items[i]);
  return `${out}</ul>`;
}

function columnCell(cell: unknown): string {
  const fields = isRecord(cell) ? cell : {};
  if (fields.kind === 'image') {
    const src = textOf(fields.src);
    return src ? imageMarkup(src, fields.alt, fields.width, fields.align, { width: 100, align: 'center' }) : '<div></div>';
  }
  return `<div style="${alignStyle(fields.align, 'left')}">${textOf(fields.html)}</div>`;
}

// A number in a cell (hand-written project files) shows as its digits.
const tableCell = (value: unknown): string =>
  typeof value === 'number' && Number.isFinite(value) ? String(value) : textOf(value);

// Widths apply only when every column of the first row has one.
function tableWidths(colWidths: unknown, columns: number): readonly number[] {
  if (!Array.isArray(colWidths) || columns === 0 || colWidths.length !== columns) return [];
  return colWidths.every((w) => typeof w === 'number' && Number.isFinite(w)) ? (colWidths as number[]) : [];
}

function table(block: Fields): string {
  const rows = listOf(block.rows);
  const widths = tableWidths(block.colWidths, rows.length ? listOf(rows[0]).length : 0);
  const headerRow = isSet(block.header);
  let out = widths.length ? '<table style="table-layout:fixed"><colgroup>' : '<table>';
  for (const w of widths) out += `<col style="width:${String(w)}%">`;
  if (widths.length) out += '</colgroup>';
  for (let r = 0; r < rows.length; r++) {
    const cells = listOf(rows[r]);
    const [open, close] = headerRow && r === 0 ? ['<th>', '</th>'] : ['<td>', '</td>'];
    out += '<tr>';
    for (let c = 0; c < cells.length; c++) out += open + escapeHtml(tableCell(cells[c])) + close;
    out += '</tr>';
  }
  return `${out}</table>`;
}

function heading(block: Fields): string {
  const level = headingLevelOf(block.level);
  const color = escapeAttribute(headingColorOf(block.color));
  return `<h${level} style="color:${color};${alignStyle(block.align, 'left')}">${escapeHtml(textOf(block.text))}</h${level}>`;
}

function callout(block: Fields): string {
  const color = escapeAttribute(calloutColor(block as Block));
  return `<div class="callout" style="border-left-color:${color};${alignStyle(block.align, 'left')}">${textOf(block.html)}</div>`;
}

function code(block: Fields): string {
  const lang = textOf(block.lang).toLowerCase();
  const source = textOf(block.code);
  return lang
    ? `<pre class="hl" data-lang="${escapeAttribute(lang)}"><code>${highlightCode(source, lang)}</code></pre>`
    : `<pre><code>${escapeHtml(source)}</code></pre>`;
}

function image(block: Fields): string {
  const src = textOf(block.src);
  return src ? imageMarkup(src, block.alt, block.width, block.align, { width: 70, align: 'left' }) : '';
}

function columns(block: Fields): string {
  const n = columnCountOf(block.count);
  const all = listOf(block.cells);
  let cells = '';
  for (let i = 0; i < Math.min(n, all.length); i++) cells += columnCell(all[i]);
  return `<div class="cols" style="grid-template-columns:repeat(${n},minmax(0,1fr))">${cells}</div>`;
}

function bulletedOrNumbered(block: Fields): string {
  const tag = isSet(block.ordered) ? 'ol' : 'ul';
  const items = listOf(block.items);
  const start = block.start;
  // A numbered list read from a file may begin at another number.
  const first = tag === 'ol' && typeof start === 'number' && Number.isSafeInteger(start) && start > 1 ? ` start="${start}"` : '';
  let out = `<${tag}${first}>`;
  for (let i = 0; i < items.length; i++) out += `<li>${textOf(items[i])}</li>`;
  return `${out}</${tag}>`;
}

const renderers: ReadonlyMap<string, (block: Fields) => string> = new Map<string, (block: Fields) => string>([
  ['heading', heading],
  ['text', (b) => `<p style="${alignStyle(b.align, 'left')}">${textOf(b.html)}</p>`],
  ['callout', callout],
  ['quote', (b) => `<blockquote style="${alignStyle(b.align, 'left')}">${textOf(b.html)}</blockquote>`],
  ['todo', todo],
  ['code', code],
  ['divider', () => '<hr>'],
  ['image', image],
  ['columns', columns],
  ['list', bulletedOrNumbered],
  ['table', table],
]);

/** Display HTML of one block; "" for an image without `src` and for unlisted types. */
export function renderBlockHtml(block: Block): string {
  const fields: unknown = block;
  if (!isRecord(fields) || typeof fields.type !== 'string') return '';
  const render = renderers.get(fields.type);
  return render ? render(fields) : '';
}
