// Column resizing of a table as plain arithmetic on percentages of the table width.

/** Neither neighbour of a dragged border gets narrower than this (percent). */
export const MIN_COLUMN_PERCENT = 6;

/**
 * The widths a resize starts from: a copy of `colWidths` when it has one finite
 * entry per column, otherwise equal widths.
 */
export function workingWidths(colWidths: unknown, columnCount: number): number[] {
  const count = Math.max(1, Math.floor(columnCount) || 1);
  if (
    Array.isArray(colWidths) &&
    colWidths.length === count &&
    colWidths.every((w) => typeof w === 'number' && Number.isFinite(w))
  ) {
    return colWidths.slice() as number[];
  }
  return new Array<number>(count).fill(100 / count);
}

/**
 * The shift (percent) actually applied to the border between columns of widths
 * a and b when the pointer asks for `wanted`. When the two limits cross (both
 * columns already narrower than the floor together) the lower limit wins.
 */
export function limitShift(a: number, b: number, wanted: number): number {
  const lower = -(a - MIN_COLUMN_PERCENT);
  const upper = b - MIN_COLUMN_PERCENT;
  return Math.max(lower, Math.min(upper, wanted));
}

/**
 * The widths after moving the border to the right of column k by `dx` pixels on a
 * table `tableWidth` pixels wide, starting from `start`. Only columns k and k+1
 * change; their sum stays the same. Nothing is rounded.
 */
export function resizedWidths(start: readonly number[], k: number, dx: number, tableWidth: number): number[] {
  const widths = start.slice();
  if (!(k >= 0 && k + 1 < widths.length)) return widths;
  const width = tableWidth > 0 ? tableWidth : 1;
  const a = widths[k];
  const b = widths[k + 1];
  const d = limitShift(a, b, (dx / width) * 100);
  widths[k] = a + d;
  widths[k + 1] = b - d;
  return widths;
}
