import { idCounterValue, nextIdCounter, sanitizeBlock, type Block } from '../core';

/** The editor's id counter; ids are "b" + counter. */
export interface IdCounter {
  next: number;
}

export function allocateId(counter: IdCounter): string {
  const id = `b${counter.next}`;
  counter.next += 1;
  return id;
}

function hasUsableId(block: Block): boolean {
  return typeof block.id === 'string' && block.id !== '';
}

function isRecord(value: unknown): value is Block {
  return !!value && typeof value === 'object' && !Array.isArray(value);
}

/**
 * Admits blocks from outside: each is sanitised (rich text, colour, alignment),
 * and every id of `incoming` is made unique against `taken` (ids already in the
 * document) and against each other. Blocks keep their ids where they can;
 * the counter moves past every number they carry first, so a fresh id never
 * meets a later incoming one. A block that needs a new id is copied: the
 * caller's record is never changed. Entries that are not records are dropped.
 */
export function admitBlocks(incoming: readonly unknown[], taken: Set<string>, counter: IdCounter): Block[] {
  const records = incoming.filter(isRecord);
  counter.next = Math.max(counter.next, nextIdCounter(records.filter(hasUsableId)));
  const admitted: Block[] = [];
  for (const block of records) {
    let record = sanitizeBlock(block);
    if (!hasUsableId(record) || taken.has(record.id)) {
      let id = allocateId(counter);
      while (taken.has(id)) id = allocateId(counter);
      record = { ...record, id };
    }
    taken.add(record.id);
    admitted.push(record);
  }
  return admitted;
}

/**
 * A loaded document: the counter is recomputed from its ids, then blocks that
 * needed sanitising or a new id are replaced in the list (by copies).
 */
export function admitLoadedBlocks(blocks: unknown[], counter: IdCounter): Block[] {
  counter.next = nextIdCounter(blocks);
  const list = blocks as Block[];
  const admitted = admitBlocks(list, new Set(), counter);
  if (admitted.length !== list.length || admitted.some((block, i) => block !== list[i])) {
    list.length = 0;
    for (const block of admitted) list.push(block);
  }
  return list;
}

/** A long loaded document whose records are cleaned a part at a time. */
export interface LoadingAdmission {
  /** Cleans this record now, if it is one still waiting. */
  admit(block: Block): void;
  /** Cleans waiting records for about `budgetMs`; whether none is left. */
  admitSome(budgetMs: number): boolean;
  /** Cleans every record still waiting. */
  admitAll(): void;
}

// What sanitising would change is written into the record itself, so every holder of
// the record (the list, the windowed list, the autosave) keeps holding the same one.
function cleanInPlace(block: Block): void {
  const clean = sanitizeBlock(block);
  if (clean === block) return;
  const fields = block as unknown as Record<string, unknown>;
  for (const name of Object.keys(fields)) if (!Object.hasOwn(clean, name)) delete fields[name];
  Object.assign(block, clean);
}

/**
 * A loaded document admitted a part at a time: entries that are not records are
 * dropped and every id is made unique at once (missing and repeated ids are replaced in
 * the record); the records' rich text, colours and alignments are cleaned in place later,
 * each before it is shown.
 */
export function admitLoadedInParts(blocks: unknown[], counter: IdCounter): { blocks: Block[]; admission: LoadingAdmission } {
  const list = blocks.every(isRecord) ? (blocks as Block[]) : blocks.filter(isRecord);
  counter.next = nextIdCounter(list);
  const taken = new Set<string>();
  for (const block of list) {
    if (!hasUsableId(block) || taken.has(block.id)) {
      let id = allocateId(counter);
      while (taken.has(id)) id = allocateId(counter);
      block.id = id;
    }
    taken.add(block.id);
  }
  const waiting = new Set(list);
  const order = list.slice();
  let next = 0;
  const admit = (block: Block): void => {
    if (waiting.delete(block)) cleanInPlace(block);
  };
  return {
    blocks: list,
    admission: {
      admit,
      admitSome(budgetMs) {
        const started = performance.now();
        while (next < order.length) {
          admit(order[next++]);
          if ((next & 63) === 0 && performance.now() - started > budgetMs) break;
        }
        return next >= order.length;
      },
      admitAll() {
        while (next < order.length) admit(order[next++]);
      },
    },
  };
}

/** A block list admitted ahead of loading: its length then, the id counter it needs and the length of the text it was read from. */
export interface AdmittedAhead {
  blocks: Block[];
  next: number;
  sourceChars: number;
}

const admittedAhead = new WeakMap<readonly unknown[], { length: number; next: number; sourceChars: number }>();

/**
 * Admits a document about to be loaded, in place and a slice of about `sliceMs` at a time
 * with `pause` between, as loading would: entries that are not records are dropped, ids
 * made unique, records cleaned. Loading the document afterwards takes its blocks as they
 * are, so a long file's admission never holds the page in one go. Only for a document
 * nobody else holds until it is loaded. `sourceChars`: the length of the text it was read from.
 */
export async function admitAhead(doc: { blocks: unknown[] }, sourceChars: number, sliceMs: number, pause: () => Promise<void>): Promise<void> {
  let started = performance.now();
  const due = (i: number): boolean => (i & 255) === 255 && performance.now() - started >= sliceMs;
  const breathe = async (): Promise<void> => {
    await pause();
    started = performance.now();
  };
  const given = doc.blocks;
  const list: Block[] = [];
  let largest = 0;
  for (let i = 0; i < given.length; i++) {
    const entry = given[i];
    if (isRecord(entry)) {
      list.push(entry);
      largest = Math.max(largest, idCounterValue(entry.id));
    }
    if (due(i)) await breathe();
  }
  const counter: IdCounter = { next: largest + 1 };
  const taken = new Set<string>();
  for (let i = 0; i < list.length; i++) {
    const block = list[i];
    if (!hasUsableId(block) || taken.has(block.id)) {
      let id = allocateId(counter);
      while (taken.has(id)) id = allocateId(counter);
      block.id = id;
    }
    taken.add(block.id);
    if (due(i)) await breathe();
  }
  for (let i = 0; i < list.length; i++) {
    cleanInPlace(list[i]);
    if (due(i)) await breathe();
  }
  doc.blocks = list;
  admittedAhead.set(list, { length: list.length, next: counter.next, sourceChars });
}

/** What `admitAhead` learnt of this list, or null for any other list. */
export function takeAdmittedAhead(blocks: unknown[]): AdmittedAhead | null {
  const ahead = admittedAhead.get(blocks);
  admittedAhead.delete(blocks);
  if (!ahead || ahead.length !== blocks.length) return null;
  return { blocks: blocks as Block[], next: ahead.next, sourceChars: ahead.sourceChars };
}
