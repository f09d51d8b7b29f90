// Blocks admitted into the editor from outside (the stored document, a project
// file, pasted or generated blocks): every rich-text field sanitised, colours and
// alignments kept only when valid. Clean blocks come back as the same records;
// a block that needs a change is copied, so the caller's record never changes.
import { admittedColor } from './css-color';
import type { Align, Block, ColumnCell } from './model';
import { sanitizeRichText } from './sanitize';

type Fields = Record<string, unknown>;

const isRecord = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value);

/** One of the three alignments, else null. */
export function admittedAlign(value: unknown): Align | null {
  return value === 'left' || value === 'center' || value === 'right' ? value : null;
}

const RICH_HTML: ReadonlySet<string> = new Set(['text', 'callout', 'quote']);
const COLORED: ReadonlySet<string> = new Set(['heading', 'callout']);
const ALIGNED: ReadonlySet<string> = new Set(['heading', 'text', 'callout', 'quote', 'image']);

// Unset values (absent, null, false, 0, "") stay as they are: they already mean the default.
const isUnset = (value: unknown): boolean => value === undefined || value === null || value === false || value === 0 || value === '';

/** Collects the changes of one record and applies them to a copy, if there are any. */
class Edits<T extends Fields> {
  private readonly set = new Map<string, unknown>();
  private readonly unset = new Set<string>();

  constructor(private readonly record: T) {}

  richText(name: string): void {
    const value = this.record[name];
    if (typeof value !== 'string') return;
    const clean = sanitizeRichText(value);
    if (clean !== value) this.set.set(name, clean);
  }

  color(name: string): void {
    const value = this.record[name];
    if (isUnset(value)) return;
    const clean = admittedColor(value);
    if (clean === null) this.unset.add(name);
    else if (clean !== value) this.set.set(name, clean);
  }

  align(name: string): void {
    const value = this.record[name];
    if (!isUnset(value) && admittedAlign(value) === null) this.unset.add(name);
  }

  replace(name: string, value: unknown): void {
    this.set.set(name, value);
  }

  result(): T {
    if (this.set.size === 0 && this.unset.size === 0) return this.record;
    const copy: Fields = { ...this.record };
    for (const [name, value] of this.set) copy[name] = value;
    for (const name of this.unset) delete copy[name];
    return copy as T;
  }
}

function admittedCell(cell: unknown): unknown {
  if (!isRecord(cell)) return cell;
  const edits = new Edits(cell as ColumnCell);
  if (cell.kind !== 'image') edits.richText('html');
  edits.align('align');
  return edits.result();
}

/** Changed entries of `list` by `admit`, as a new list; null when none changed. */
function changedList(list: readonly unknown[], admit: (entry: unknown) => unknown): unknown[] | null {
  let out: unknown[] | null = null;
  for (let i = 0; i < list.length; i++) {
    const entry = list[i];
    const admitted = admit(entry);
    if (admitted !== entry) {
      out ??= list.slice();
      out[i] = admitted;
    }
  }
  return out;
}

const admittedItem = (item: unknown): unknown => (typeof item === 'string' ? sanitizeRichText(item) : item);

/**
 * A block as the editor may hold it: its rich text inside the subset, its colour a
 * real colour and its alignment one of the three, else unset. Idempotent; a clean
 * block is returned as it is.
 */
export function sanitizeBlock(block: Block): Block {
  if (!isRecord(block)) return block;
  const type = block.type;
  if (typeof type !== 'string') return block;
  const edits = new Edits(block);
  if (RICH_HTML.has(type)) edits.richText('html');
  if (COLORED.has(type)) edits.color('color');
  if (ALIGNED.has(type)) edits.align('align');
  if (type === 'list' && Array.isArray(block.items)) {
    const items = changedList(block.items, admittedItem);
    if (items) edits.replace('items', items);
  }
  if (type === 'columns' && Array.isArray(block.cells)) {
    const cells = changedList(block.cells, admittedCell);
    if (cells) edits.replace('cells', cells);
  }
  return edits.result();
}

/** `sanitizeBlock` over a list; entries that are not blocks pass unchanged. */
export function sanitizeBlocks(blocks: readonly Block[]): Block[] {
  return blocks.map(sanitizeBlock);
}
