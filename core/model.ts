// The block document model: plain records in exactly the project-file shape.
// Fields may be missing or of the wrong type in loaded documents; readers of a
// block apply the defaults, never assume the declared type.
import { DEFAULT_CALLOUT_COLOR } from './fields';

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
  /** A numbered list's first number when it is not 1. */
  start?: number;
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
  /** The front matter of the Markdown file the document came from, kept verbatim. */
  frontMatter?: string;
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

/** An `align` value as shown: "left", "center" or "right", else the fallback. */
export function alignOr(value: unknown, fallback: Align): Align {
  return value === 'left' || value === 'center' || value === 'right' ? value : fallback;
}

/** A field is unset when it is absent, null, false, 0 or "". */
export function isSet(value: unknown): boolean {
  return value !== undefined && value !== null && value !== false && value !== 0 && value !== '';
}

/** Text of a value that may be unset or of the wrong type; unset gives "". */
export function asText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (!isSet(value)) return '';
  try {
    return String(value);
  } catch {
    // Objects without a usable toString (null prototype, symbols) read as empty.
    return '';
  }
}

const calloutVariantColors: ReadonlyMap<string, string> = new Map([
  ['note', '#f59e0b'],
  ['good', '#7ee787'],
  ['warn', '#f78166'],
]);

/** The effective colour of a callout: its own colour, else its variant's, else amber. */
export function calloutColor(block: Partial<Block> | null | undefined): string {
  const color = block?.color;
  if (typeof color === 'string' && color !== '') return color;
  const variant = block?.variant;
  if (typeof variant === 'string' && variant !== '') {
    const fromVariant = calloutVariantColors.get(variant);
    if (fromVariant) return fromVariant;
  }
  return DEFAULT_CALLOUT_COLOR;
}

// The reader's counter belongs to the running program and is never reset, so ids
// from different reads, pastes and opens never meet.
let importedIdCounter = 0;
// 36^4 values make the four characters; 2557 * 36^4 is the largest multiple of it
// that fits 32 bits, and rejecting draws above it keeps the characters uniform.
const ID_SUFFIX_VALUES = 36 ** 4;
const ID_DRAW_LIMIT = Math.floor(2 ** 32 / ID_SUFFIX_VALUES) * ID_SUFFIX_VALUES;

// One call to the random source per 1,024 draws rather than one per id: a read of a
// large file asks for tens of thousands of ids.
const idDraws = new Uint32Array(1024);
let idDrawsUsed = idDraws.length;

function nextIdDraw(): number {
  if (idDrawsUsed === idDraws.length) {
    const crypto = (globalThis as { crypto?: { getRandomValues?: (a: Uint32Array) => Uint32Array } }).crypto;
    if (crypto?.getRandomValues) crypto.getRandomValues(idDraws);
    else for (let i = 0; i < idDraws.length; i++) idDraws[i] = Math.floor(Math.random() * 2 ** 32);
    idDrawsUsed = 0;
  }
  return idDraws[idDrawsUsed++];
}

// Every pair of base-36 digits, so that four characters take two lookups.
const DIGIT_PAIRS: readonly string[] = Array.from({ length: 36 * 36 }, (_, value) => value.toString(36).padStart(2, '0'));

function randomIdSuffix(): string {
  let value = nextIdDraw();
  while (value >= ID_DRAW_LIMIT) value = nextIdDraw();
  // The digits 0-9a-z of base 36 are the id alphabet.
  const suffix = value % ID_SUFFIX_VALUES;
  return DIGIT_PAIRS[Math.floor(suffix / 1296)] + DIGIT_PAIRS[suffix % 1296];
}

// "m" and the counter's base-36 digits but the last two, renewed every 1,296 ids.
let idHead = 'm';
let idHeadValue = 0;

function counterText(counter: number): string {
  const high = Math.floor(counter / 1296);
  const low = counter % 1296;
  if (high === 0) return `m${low.toString(36)}`;
  if (high !== idHeadValue) {
    idHeadValue = high;
    idHead = `m${high.toString(36)}`;
  }
  return idHead + DIGIT_PAIRS[low];
}

/** The Markdown reader's block id: "m", a base-36 counter, four random characters. */
export function newImportedBlockId(): string {
  importedIdCounter += 1;
  return counterText(importedIdCounter) + randomIdSuffix();
}

/**
 * The number an id contributes to the editor's counter: the id as text without its
 * first "b", read as a decimal integer; an empty rest reads 0, anything else 0.
 */
export function idCounterValue(id: unknown): number {
  const rest = asText(id).replace('b', '');
  if (rest === '') return 0;
  if (!/^[0-9]+$/.test(rest)) return 0;
  const value = Number(rest);
  // Beyond the safe range the next id could not be told apart from this one.
  return Number.isSafeInteger(value + 1) ? value : 0;
}

/** The editor's id counter after loading `blocks`: the largest id number plus 1. */
export function nextIdCounter(blocks: readonly unknown[] | null | undefined): number {
  let largest = 0;
  if (Array.isArray(blocks)) {
    for (const block of blocks) {
      const id = block !== null && typeof block === 'object' ? (block as { id?: unknown }).id : undefined;
      largest = Math.max(largest, idCounterValue(id));
    }
  }
  return largest + 1;
}
