// One reader per shown field of a block record. Loaded documents may hold any value in
// any field; the renderer, the Markdown writer and the editor read a field through the
// same function, so the view, the file and the editor never disagree about a record.

/** A heading without its own colour is this green. */
export const DEFAULT_HEADING_COLOR = '#16a34a';
/** A callout without its own colour or a known variant is this amber. */
export const DEFAULT_CALLOUT_COLOR = '#f59e0b';
/** A columns block without a usable count shows this many columns. */
export const DEFAULT_COLUMN_COUNT = 2;

export const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

/** A set string, else the fallback. */
export const textOr = (value: unknown, fallback: string): string => (typeof value === 'string' && value !== '' ? value : fallback);

/** A string, else "". */
export const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

/** A copy of an array, holes read as unset entries; anything else gives []. */
export const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? Array.from(value) : []);

/** A set finite number in its shortest round-trip decimal form, else the fallback. */
export const numberOr = (value: unknown, fallback: number): string =>
  String(typeof value === 'number' && Number.isFinite(value) && value !== 0 ? value : fallback);

/**
 * A heading's level as shown and written: numbers and numeric text are cut to a whole
 * number and brought into 1 to 3; anything else is level 1. Markup built from the level
 * can therefore only ever say h1, h2 or h3.
 */
export function headingLevelOf(value: unknown): 1 | 2 | 3 {
  const level = typeof value === 'number' || typeof value === 'string' ? Math.trunc(Number(value)) : NaN;
  return level >= 3 ? 3 : level === 2 ? 2 : 1;
}

/** A columns block's count as shown and written: a positive whole number, else the default two. */
export function columnCountOf(value: unknown): number {
  return typeof value === 'number' && Number.isInteger(value) && value > 0 ? value : DEFAULT_COLUMN_COUNT;
}

/** A heading's colour as shown: its own, else the default green. */
export function headingColorOf(value: unknown): string {
  return textOr(value, DEFAULT_HEADING_COLOR);
}
