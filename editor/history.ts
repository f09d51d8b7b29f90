// Document history for undo and redo. Each entry holds the title and every block
// as its JSON text; a block that did not change keeps the very string of the entry
// before, so an entry costs only the blocks that changed. Not kept across restarts.
import type { Block } from '../core';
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

const BYTES_PER_CHAR = 2;
// Each step holds a list of every block's text: on a long document the lists, not
// the texts they share, are most of what the steps hold.
const BYTES_PER_LIST_ITEM = 8;

function firstDifference(a: readonly string[], b: readonly string[]): number {
  const shorter = Math.min(a.length, b.length);
  for (let i = 0; i < shorter; i++) if (a[i] !== b[i]) return i;
  return a.length === b.length ? -1 : shorter;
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

  const sameRecords = (blocks: readonly Block[]): boolean => {
    if (blocks.length !== recorded.length) return false;
    for (let i = 0; i < blocks.length; i++) if (blocks[i] !== recorded[i]) return false;
    return true;
  };

  /** The current document as texts, sharing every unchanged text with `base`; null when equal. */
  const compare = (full: boolean, base: Entry | undefined): { texts: string[]; size: number; added: number } | null => {
    const blocks = source.blocks();
    if (base && !full && sameRecords(blocks)) {
      let texts: string[] | null = null;
      let size = base.size;
      let added = 0;
      for (const block of touched) {
        const at = blocks.indexOf(block);
        if (at < 0) continue;
        const text = textOf(block);
        if (text === base.texts[at]) continue;
        texts ??= base.texts.slice();
        size += text.length - base.texts[at].length;
        added += text.length;
        texts[at] = text;
      }
      return texts ? { texts, size, added } : null;
    }
    const texts = new Array<string>(blocks.length);
    let size = 0;
    let added = 0;
    let changed = !base || blocks.length !== base.texts.length;
    for (let i = 0; i < blocks.length; i++) {
      const block = blocks[i];
      const known = lastText.get(block);
      // A record nobody touched still reads as it did; the others are read anew.
      let text = known !== undefined && !touched.has(block) ? known : textOf(block);
      if (text === known) text = known;
      else if (base && text === base.texts[i]) text = base.texts[i];
      else added += text.length;
      if (!changed && text !== base!.texts[i]) changed = true;
      texts[i] = text;
      size += text.length;
    }
    return changed ? { texts, size, added } : null;
  };

  // Each record's text, for sharing and for reusing live records on undo, so it must
  // stay exact: every change to a record in place is touched first.
  const remember = (blocks: readonly Block[], texts: readonly string[], full: boolean): void => {
    if (!full && sameRecords(blocks)) {
      // The same records in the same order: only touched ones can have new texts.
      for (const block of touched) {
        const at = blocks.indexOf(block);
        if (at >= 0) lastText.set(block, texts[at]);
      }
    } else {
      recorded = blocks.slice();
      for (let i = 0; i < blocks.length; i++) lastText.set(blocks[i], texts[i]);
    }
    touched.clear();
  };

  const bytesHeld = (): number => {
    let chars = entries.length > 0 ? entries[0].size : 0;
    let items = 0;
    for (let i = 0; i < entries.length; i++) {
      if (i > 0) chars += entries[i].added;
      items += entries[i].texts.length;
    }
    return chars * BYTES_PER_CHAR + items * BYTES_PER_LIST_ITEM;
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
    for (const block of touched) {
      const at = recorded.indexOf(block);
      if (at < 0 || at >= base.texts.length) continue;
      const text = textOf(block);
      if (text === base.texts[at]) continue;
      texts ??= base.texts.slice();
      size += text.length - base.texts[at].length;
      added += text.length;
      texts[at] = text;
    }
    if (!texts) return;
    const caret = source.caret();
    push({ title: base.title, texts, size, added, before: pendingBefore ?? null, after: caret, titleOnly: false });
    pendingBefore = caret;
  };

  const record = (full: boolean, title = source.title()): void => {
    if (full && touched.size > 0 && entries[index]) recordTyping(entries[index]);
    const base = entries[index];
    const found = compare(full, base);
    const blocks = source.blocks();
    if (!found) {
      if (base && title !== base.title) {
        push({ ...base, title, size: base.size - base.title.length + title.length, added: title.length, before: pendingBefore ?? null, after: null, titleOnly: true });
        titleStreak = false;
      }
      remember(blocks, base ? base.texts : [], full);
      pendingBefore = undefined;
      return;
    }
    const before = pendingBefore !== undefined ? pendingBefore : full ? source.caret() : null;
    pendingBefore = undefined;
    titleStreak = false;
    push({ title, texts: found.texts, size: found.size + title.length, added: found.added + title.length, before, after: full ? null : source.caret(), titleOnly: false });
    remember(blocks, found.texts, full);
  };

  const pendingChange = (): boolean => {
    const base = entries[index];
    return !!base && (source.title() !== base.title || compare(false, base) !== null);
  };

  const stateAt = (at: number, caret: Caret | null, from: Entry): HistoryState => {
    const live = new Map<string, Block>();
    for (const block of recorded) {
      const text = lastText.get(block);
      if (text !== undefined) live.set(text, block);
    }
    return {
      title: entries[at].title,
      blocks: entries[at].texts.map((text) => live.get(text) ?? (JSON.parse(text) as Block)),
      caret,
      changedAt: firstDifference(entries[at].texts, from.texts),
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
      remember(blocks, entries[index].texts, true);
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
