// The block document model: plain records in exactly the project-file shape.
// Fields may be missing or of the wrong type in loaded documents; readers of a
// block apply the defaults, never assume the declared type.

export type Align = 'left' | 'center' | 'right';

export interface TodoItem {
  text?: string;
  done?: boolean;
  [member: string]: unknown;
}

export interface ColumnCell {
  kind?: 'text' | 'image' | string;
  html?: string;
  align?: Align | string;
  src?: string;
  alt?: string;
  width?: number;
  [member: string]: unknown;
}

export interface Block {
  id: string;
  type: string;
  level?: number;
  text?: string;
  html?: string;
  color?: string;
  variant?: string;
  align?: Align | string;
  items?: unknown[];
  ordered?: boolean;
  header?: boolean;
  rows?: string[][];
  colWidths?: number[] | null;
  src?: string;
  alt?: string;
  width?: number;
  count?: number;
  cells?: (ColumnCell | null)[];
  lang?: string;
  code?: string;
  [member: string]: unknown;
}

export interface Document {
  title: string;
  blocks: Block[];
}

export const DEFAULT_TITLE = 'Untitled document';

export interface CatalogueEntry {
  type: string;
  level?: number;
  ordered?: boolean;
  ic: string;
  label: string;
  key: string;
  md?: string;
}

/** The kinds of block a user can insert, in palette order. */
export const blockTypeCatalogue: readonly CatalogueEntry[] = Object.freeze([
  { type: 'heading', level: 1, ic: 'H1', label: 'Heading 1', key: '1', md: '#' },
  { type: 'heading', level: 2, ic: 'H2', label: 'Heading 2', key: '2', md: '##' },
  { type: 'heading', level: 3, ic: 'H3', label: 'Heading 3', key: '3', md: '###' },
  { type: 'text', ic: '\u00b6', label: 'Text', key: 't' },
  { type: 'callout', ic: '\u275d', label: 'Callout', key: 'o' },
  { type: 'quote', ic: '\u275b', label: 'Quote', key: 'q', md: '>' },
  { type: 'list', ic: '\u2022', label: 'List', key: 'l', md: '-' },
  { type: 'list', ordered: true, ic: '1.', label: 'Numbered list', key: 'n', md: '1.' },
  { type: 'todo', ic: '\u2611', label: 'Checklist', key: 'k', md: '[]' },
  { type: 'table', ic: '\u25a6', label: 'Table', key: 'g' },
  { type: 'image', ic: '\u{1f5bc}', label: 'Image', key: 'j' },
  { type: 'columns', ic: '\u25a5', label: 'Columns', key: 'm' },
  { type: 'code', ic: '{ }', label: 'Code', key: 'e', md: '```' },
  { type: 'divider', ic: '\u2014', label: 'Divider', key: 'd', md: '---' },
].map((entry) => Object.freeze(entry)));

/** The fixed swatches for text, heading and callout colour; the name is the tooltip. */
export const colorSwatches: readonly { color: string; name: string }[] = Object.freeze([
  { color: '#6366f1', name: 'indigo' },
  { color: '#0ea5e9', name: 'sky' },
  { color: '#10b981', name: 'emerald' },
  { color: '#f59e0b', name: 'amber' },
  { color: '#f43f5e', name: 'rose' },
  { color: '#64748b', name: 'slate' },
].map((swatch) => Object.freeze(swatch)));

/** A field is unset when it is absent, null, false, 0 or "". */
export function isSet(value: unknown): boolean {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== '';
}
