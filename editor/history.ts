// Document history for undo and redo. Each entry holds the title and every block
// as its JSON text; a block that did not change keeps the very string of the entry
// before, so an entry costs only the blocks that changed. A change is read only
// between the runs of records that kept their places at both ends of the document.
// Not kept across restarts.
import { sameEnds, type Block } from '../core';
import type { Caret } from './caret';

export interface HistoryLimits {
  /** Undo steps kept at most. */
  steps: number;
  /** Bytes of snapshot text kept at most (the oldest steps go first). */
  bytes: number;
}

export const DEFAULT_HISTORY_LIMITS: HistoryLimits = { steps: 200, bytes: 50 * 1024 * 1024 };

interface Entry {
  title: string;
  texts: string[];
  /** Characters of the whole entry. */
  size: number;
  /** Characters this entry holds that the entry before does not share. */
  added: number;
  /** The caret just before the change that led here, and just after it. */
  before: Caret | null;
  after: Caret | null;
  titleOnly: boolean;
  /** Records that held blocks of this entry when the document left it, for a step back to reuse. */
  kept: Block[];
  /** Characters of the kept records' texts. */
  keptSize: number;
}

/** A state to load: its blocks, the title and where the caret goes. */
export interface HistoryState {
  title: string;
  /** Blocks unchanged since the state left keep their live records; the others are read anew. */
  blocks: Block[];
  caret: Caret | null;
  /** Position of the first block that differs from the state left, or -1. */
  changedAt: number;
}

export interface History {
  /** The user changed this block in place (typing, a button); checked at the next record. */
  touch(block: Block | undefined): void;
  /** A change is about to happen: keeps the caret it starts from. */
  noteChange(): void;
  /**
   * Records the document if it changed. `full` allows for blocks added, removed or
   * moved; either way only the touched records and those new to the history are read.
   */
  record(full: boolean): void;
  /** Records a title change; title changes in a row make one step. */
  recordTitle(): void;
  canUndo(): boolean;
  canRedo(): boolean;
  /** Steps back (recording any pending change first); the state to load, or null. */
  undo(): HistoryState | null;
  redo(): HistoryState | null;
  /** The editor loaded these records for a state from `undo` or `redo`. */
  adopt(blocks: readonly Block[]): void;
}

export interface HistorySource {
  title(): string;
  blocks(): readonly Block[];
  caret(): Caret | null;
}

export const HISTORY_BYTES_PER_CHAR = 2;
// Each step holds a list of every block's text: on a long document the lists, not
// the texts they share, are most of what the steps hold.
const BYTES_PER_LIST_ITEM = 8;
// Records kept per entry at most: enough for any edit by hand, not a second copy of a replaced document.
const KEPT_LIMIT = 256;

/** Positions in `list` of the records in `wanted`. */
function positionsOf(list: readonly Block[], wanted: ReadonlySet<Block>): number[] {
  const found: number[] = [];
  if (wanted.size <= 8) {
    for (const block of wanted) for (let at = list.indexOf(block); at >= 0; at = list.indexOf(block, at + 1)) found.push(at);
  } else {
    for (let i = 0; i < list.length; i++) if (wanted.has(list[i])) found.push(i);
  }
  return found;
}

function textOf(block: Block): string {
  try {
    return JSON.stringify(block) ?? 'null';
  } catch {
    // A record the editor cannot write out (a cycle from a caller) is kept as null.
    return 'null';
  }
}

const inert: History = {
  touch() {},
  noteChange() {},
  record() {},
  recordTitle() {},
  canUndo: () => false,
  canRedo: () => false,
  undo: () => null,
  redo: () => null,
  adopt() {},
};

/** A history of at most `limits`; with no steps allowed it keeps nothing and costs nothing. */
export function createHistory(source: HistorySource, limits: HistoryLimits = DEFAULT_HISTORY_LIMITS): History {
  if (!(limits.steps >= 1)) return inert;
  const entries: Entry[] = [];
  let index = -1;
  // The records the current entry was taken from, in order, and each record's last text.
  let recorded: readonly Block[] = [];
  let lastText = new WeakMap<Block, string>();
  const touched = new Set<Block>();
  let pendingBefore: Caret | null | undefined;
  let titleStreak = false;

  /** The document as it is now, against `base` (the entry `recorded` was taken for). */
  interface Reading {
    blocks: readonly Block[];
    /** Blocks at both ends that are the records `base` was taken from, in their places. */
    head: number;
    tail: number;
    /** The texts of the blocks between those runs. */
    between: string[];
    /** Blocks at either end changed in place: position and new text. */
    edited: [number, string][];
    changed: boolean;
    /** Characters of all the texts, and of the texts no entry held before. */
    size: number;
    added: number;
  }

  // Pure: `remember` takes what it learnt once the reading is kept.
  const read = (base: Entry | undefined): Reading => {
    const blocks = source.blocks();
    const aligned = !!base && recorded.length === base.texts.length;
    const [head, tail] = aligned ? sameEnds(blocks, recorded) : [0, 0];
    const before = aligned ? base.texts : [];
    const between: string[] = [];
    let size = aligned ? base.size - base.title.length : 0;
    let added = 0;
    for (let i = head; i < before.length - tail; i++) size -= before[i].length;
    for (let i = head; i < blocks.length - tail; i++) {
      const block = blocks[i];
      const known = lastText.get(block);
      // A record nobody touched still reads as it did; the others are read anew.
      let text = known !== undefined && !touched.has(block) ? known : textOf(block);
      if (text === known) text = known;
      else added += text.length;
      between.push(text);
      size += text.length;
    }
    let changed = !base || blocks.length !== before.length;
    for (let k = 0; !changed && k < between.length; k++) if (between[k] !== before[head + k]) changed = true;
    const edited: [number, string][] = [];
    if (aligned && touched.size > 0) {
      for (const at of positionsOf(recorded, touched)) {
        // Between the runs, the loop above read it.
        const i = at < head ? at : at >= recorded.length - tail ? at + blocks.length - recorded.length : -1;
        if (i < 0) continue;
        const text = textOf(blocks[i]);
        if (text === before[at]) continue;
        edited.push([i, text]);
        size += text.length - before[at].length;
        added += text.length;
        changed = true;
      }
    }
    return { blocks, head, tail, between, edited, changed, size, added };
  };

  const textsOf = (reading: Reading, base: Entry | undefined): string[] => {
    const before = base ? base.texts : [];
    const texts = reading.head + reading.tail === 0 ? reading.between : before.slice(0, reading.head).concat(reading.between, before.slice(before.length - reading.tail));
    for (const [i, text] of reading.edited) texts[i] = text;
    return texts;
  };

  // Records that leave the document with a step are kept on the entry they leave, so a
  // step back can bring the same records back (the edit list knows their heights).
  const keep = (entry: Entry | undefined, from: readonly Block[], head: number, tail: number, staying: ReadonlySet<Block>): void => {
    if (!entry) return;
    for (let i = head; i < from.length - tail && entry.kept.length < KEPT_LIMIT; i++) {
      const block = from[i];
      if (staying.has(block) || entry.kept.includes(block)) continue;
      entry.kept.push(block);
      entry.keptSize += lastText.get(block)?.length ?? 0;
    }
  };

  // Each record's text, for sharing and for reusing live records on undo, so it must
  // stay exact: every change to a record in place is touched first.
  const remember = (reading: Reading): void => {
    const { blocks, head, between, edited } = reading;
    for (let k = 0; k < between.length; k++) lastText.set(blocks[head + k], between[k]);
    for (const [i, text] of edited) lastText.set(blocks[i], text);
    if (head !== blocks.length || blocks.length !== recorded.length) recorded = blocks.slice();
    touched.clear();
  };

  const bytesHeld = (): number => {
    let chars = entries.length > 0 ? entries[0].size : 0;
    let items = 0;
    for (let i = 0; i < entries.length; i++) {
      if (i > 0) chars += entries[i].added;
      chars += entries[i].keptSize;
      items += entries[i].texts.length;
    }
    return chars * HISTORY_BYTES_PER_CHAR + items * BYTES_PER_LIST_ITEM;
  };

  const trim = (): void => {
    const steps = Math.max(0, Math.floor(limits.steps));
    while (entries.length > 1 && (entries.length - 1 > steps || bytesHeld() > limits.bytes)) {
      entries.shift();
      index--;
    }
  };

  const push = (entry: Entry): void => {
    entries.length = index + 1;
    entries.push(entry);
    index = entries.length - 1;
    trim();
  };

  // Typing just before a structural change is a step of its own: the touched
  // records, written into the order they were recorded in.
  const recordTyping = (base: Entry): void => {
    let texts: string[] | null = null;
    let size = base.size;
    let added = 0;
    for (const at of positionsOf(recorded, touched)) {
      if (at >= base.texts.length) continue;
      const text = textOf(recorded[at]);
      if (text === base.texts[at]) continue;
      texts ??= base.texts.slice();
      size += text.length - base.texts[at].length;
      added += text.length;
      texts[at] = text;
    }
    if (!texts) return;
    const caret = source.caret();
    push({ title: base.title, texts, size, added, before: pendingBefore ?? null, after: caret, titleOnly: false, kept: [], keptSize: 0 });
    pendingBefore = caret;
  };

  const record = (full: boolean, title = source.title()): void => {
    if (full && touched.size > 0 && entries[index]) recordTyping(entries[index]);
    const base = entries[index];
    const reading = read(base);
    if (!reading.changed) {
      if (base && title !== base.title) {
        push({ ...base, title, size: base.size - base.title.length + title.length, added: title.length, before: pendingBefore ?? null, after: null, titleOnly: true, kept: [], keptSize: 0 });
        titleStreak = false;
      }
      remember(reading);
      pendingBefore = undefined;
      return;
    }
    const before = pendingBefore !== undefined ? pendingBefore : full ? source.caret() : null;
    pendingBefore = undefined;
    titleStreak = false;
    const { blocks, head, tail } = reading;
    if (recorded.length - tail > head) keep(base, recorded, head, tail, new Set(blocks.slice(head, blocks.length - tail)));
    push({ title, texts: textsOf(reading, base), size: reading.size + title.length, added: reading.added + title.length, before, after: full ? null : source.caret(), titleOnly: false, kept: [], keptSize: 0 });
    remember(reading);
  };

  const pendingChange = (): boolean => {
    const base = entries[index];
    return !!base && (source.title() !== base.title || read(base).changed);
  };

  // The blocks of entry `at`, reached from `from` (the entry `recorded` holds): the runs at both
  // ends with the same texts keep their live records; between them a block takes a record
  // that holds its text exactly, live or kept, else a new one read from the text.
  const stateAt = (at: number, caret: Caret | null, from: Entry): HistoryState => {
    const target = entries[at].texts;
    const [head, tail] = sameEnds(target, from.texts);
    const live = new Map<string, Block>();
    for (let i = head; i < recorded.length - tail; i++) if (!live.has(from.texts[i])) live.set(from.texts[i], recorded[i]);
    let kept: Map<string, Block> | null = null;
    const keptFor = (text: string): Block | undefined => {
      if (!kept) {
        kept = new Map();
        // Read anew: a record out of the document may have been changed by whoever held it.
        for (const block of entries[at].kept) kept.set(textOf(block), block);
      }
      const block = kept.get(text);
      kept.delete(text);
      return block;
    };
    const between: Block[] = [];
    for (let i = head; i < target.length - tail; i++) {
      let block = live.get(target[i]);
      if (block) live.delete(target[i]);
      else block = keptFor(target[i]) ?? (JSON.parse(target[i]) as Block);
      between.push(block);
    }
    keep(from, recorded, head, tail, new Set(between));
    const blocks = head + tail === 0 ? between : recorded.slice(0, head).concat(between, recorded.slice(recorded.length - tail));
    return {
      title: entries[at].title,
      blocks,
      caret,
      changedAt: head === target.length && target.length === from.texts.length ? -1 : head,
    };
  };

  // The first entry: the document as the editor starts with it.
  record(true);

  return {
    touch(block) {
      if (block) touched.add(block);
    },
    noteChange() {
      if (pendingBefore !== undefined) return;
      pendingBefore = source.caret();
      // The step just done ends where this one begins, unless it knows better.
      const current = entries[index];
      if (current && current.after === null && index > 0) current.after = pendingBefore;
    },
    record(full) {
      record(full);
    },
    recordTitle() {
      const title = source.title();
      if (!entries[index] || title === entries[index].title) return;
      // Block edits still pending are a step of their own, under the old title.
      record(false, entries[index].title);
      const current = entries[index];
      if (titleStreak && current.titleOnly && index === entries.length - 1 && index > 0) {
        current.size += title.length - current.title.length;
        current.added += title.length - current.title.length;
        current.title = title;
        return;
      }
      record(false);
      titleStreak = true;
    },
    canUndo: () => index > 0 || pendingChange(),
    canRedo: () => index < entries.length - 1 && !pendingChange(),
    undo() {
      record(false);
      if (index <= 0) return null;
      const from = entries[index];
      from.after ??= source.caret();
      index--;
      titleStreak = false;
      return stateAt(index, from.before, from);
    },
    redo() {
      record(false);
      if (index >= entries.length - 1) return null;
      const from = entries[index];
      index++;
      titleStreak = false;
      return stateAt(index, entries[index].after, from);
    },
    adopt(blocks) {
      touched.clear();
      const texts = entries[index].texts;
      const [head, tail] = recorded.length === texts.length ? sameEnds(blocks, recorded) : [0, 0];
      remember({ blocks, head, tail, between: texts.slice(head, texts.length - tail), edited: [], changed: false, size: 0, added: 0 });
      pendingBefore = undefined;
    },
  };
}

/**
 * Tells the history which blocks the user changes in place, and where each change
 * starts. The platform's own undo never edits a region behind the editor's back
 * (its undo list is shared with the text fields, whose undo may reach back into
 * regions): asked for inside the list (a menu) it becomes the document's undo,
 * asked for elsewhere it is dropped.
 */
export function trackEdits(
  list: HTMLElement,
  history: History,
  blockOf: (node: Node | null) => Block | undefined,
  commands: { undo(): void; redo(): void },
): () => void {
  const touch = (event: Event): void => history.touch(blockOf(event.target as Node | null));
  const beforeInput = (event: InputEvent): void => {
    if (event.inputType === 'historyUndo' || event.inputType === 'historyRedo') {
      event.preventDefault();
      if (!list.contains(list.ownerDocument.activeElement)) return;
      if (event.inputType === 'historyUndo') commands.undo();
      else commands.redo();
      return;
    }
    history.noteChange();
  };
  list.addEventListener('beforeinput', beforeInput, true);
  list.addEventListener('input', touch, true);
  list.addEventListener('change', touch, true);
  // Buttons and resizers change their block without an input event.
  list.addEventListener('pointerdown', touch, true);
  return () => {
    list.removeEventListener('beforeinput', beforeInput, true);
    list.removeEventListener('input', touch, true);
    list.removeEventListener('change', touch, true);
    list.removeEventListener('pointerdown', touch, true);
  };
}
