import { DEFAULT_TITLE, parseStoredBlock, sameEnds, serializeStoredBlock, type Block, type Document } from '../core';
import type { BlockEditorHandle, ChangeDetails } from '../editor';
import { openDocumentDb, writeRecords, type RecordChanges, type StoredRecords } from './document-db';
import { FIRST_PART_BLOCKS, readStore, takeEarlyRead } from './early-read';
import { clearStoreFailure, showStoreFailure } from './store-notice';

// The autosave keeps one store record per block record. It remembers each block's text as
// the store holds it, so a save writes only blocks whose text differs, and the order only
// when blocks were added, removed or moved.

// The editor whose document is saved, from startAutosave on.
let current: BlockEditorHandle | null = null;

let keyOf = new WeakMap<Block, number>();
let nextKey = 1;
const savedTexts = new Map<number, string>();
let savedOrder: number[] = [];
// The records savedOrder lists, position by position, once a save has written an order.
let savedList: readonly Block[] | null = null;
let savedTitle: string | null = null;
let savedFrontMatter: string | undefined;
// Records in the store that no longer belong to the document (left by an interrupted run).
let strayKeys: number[] = [];

const dirty = new Set<Block>();
let structureChanged = false;
let everything = false;

// A long document is serialised in slices so the page keeps answering input.
const SLICE_MS = 8;
const pause = (): Promise<void> => new Promise((done) => setTimeout(done, 0));

// A long stored document is read in two parts: the blocks of its first screen, then the rest.
const READ_IN_PARTS_OVER = 1000;

/** The stored document, or its first blocks and the promise of the rest. */
export interface StoredDocument {
  doc: Document;
  /** The blocks after the document's, when they are still being read. */
  rest: Promise<Block[]> | null;
}

/** Parses the blocks of `keys` into `blocks`, in slices when `sliceMs` is finite. */
async function parseBlocks(keys: readonly number[], texts: ReadonlyMap<number, string>, used: Set<number>, blocks: Block[], sliceMs: number): Promise<void> {
  let started = performance.now();
  for (let i = 0; i < keys.length; i++) {
    const key = keys[i];
    const block = parseStoredBlock(texts.get(key));
    if (!block) structureChanged = true;
    else {
      // A key listed twice gives two records; the second gets its own key at the next save.
      if (used.has(key)) structureChanged = true;
      else keyOf.set(block, key);
      used.add(key);
      blocks.push(block);
    }
    if ((i & 255) === 255 && performance.now() - started > sliceMs) {
      await pause();
      started = performance.now();
    }
  }
}

/** Takes what the store holds as what the autosave last wrote, in slices when `sliceMs` is finite. */
async function adoptRecords(records: StoredRecords, used: ReadonlySet<number>, sliceMs: number): Promise<void> {
  let started = performance.now();
  let i = 0;
  for (const [key, text] of records.texts) {
    nextKey = Math.max(nextKey, key + 1);
    if (used.has(key)) savedTexts.set(key, text);
    else strayKeys.push(key);
    if ((++i & 1023) === 0 && performance.now() - started > sliceMs) {
      await pause();
      started = performance.now();
    }
  }
  savedOrder = records.order.filter((key) => savedTexts.has(key));
  savedTitle = records.title;
  savedFrontMatter = records.frontMatter;
}

function documentOf(records: StoredRecords, blocks: Block[]): Document {
  const title = records.title !== '' ? records.title : DEFAULT_TITLE;
  return records.frontMatter === undefined ? { title, blocks } : { title, blocks, frontMatter: records.frontMatter };
}

/**
 * Reads the document of the store; null when it holds none with at least one block. A long
 * one comes with its first blocks only and the rest to follow; the autosave knows what the
 * store holds once the rest is in.
 */
export async function loadStoredDocument(): Promise<StoredDocument | null> {
  const read = takeEarlyRead() ?? readStore(FIRST_PART_BLOCKS);
  const first = await read.first;
  if (!first) return null;
  const wholeRead = read.whole;
  const used = new Set<number>();
  const blocks: Block[] = [];
  if (first.order.length > READ_IN_PARTS_OVER) {
    const firstKeys = first.order.slice(0, FIRST_PART_BLOCKS);
    await parseBlocks(firstKeys, first.texts, used, blocks, Infinity);
    if (blocks.length > 0) {
      const rest = wholeRead.then(async (records) => {
        if (!records) throw new Error('the stored document is gone');
        const more: Block[] = [];
        await parseBlocks(records.order.slice(firstKeys.length), records.texts, used, more, SLICE_MS);
        await adoptRecords(records, used, SLICE_MS);
        return more;
      });
      return { doc: documentOf(first, blocks), rest };
    }
  }
  const records = await wholeRead;
  if (!records) return null;
  await parseBlocks(records.order, records.texts, used, blocks, Infinity);
  await adoptRecords(records, used, Infinity);
  return blocks.length === 0 ? null : { doc: documentOf(records, blocks), rest: null };
}

/** What one save must write, read from the live document. */
async function collectChanges(doc: Document, blocks: Set<Block>, structure: boolean, all: boolean): Promise<{ changes: RecordChanges; order: number[]; list: readonly Block[] | null }> {
  const put = new Map<number, string>();
  let started = performance.now();
  const due = (i: number): boolean => (i & 255) === 255 && performance.now() - started > SLICE_MS;
  const breathe = async (): Promise<void> => {
    await pause();
    started = performance.now();
  };
  const consider = async (block: Block, key: number): Promise<void> => {
    const text = serializeStoredBlock(block);
    if (savedTexts.get(key) !== text) put.set(key, text);
    if (performance.now() - started > SLICE_MS) await breathe();
  };

  let order = savedOrder;
  let remove: number[] = [];
  // The records in the order this save writes, when it writes an order.
  let list: readonly Block[] | null = null;
  const toWrite: [Block, number][] = [];
  if ((structure || all) && savedList && !all) {
    // Only the run between the records that kept their places at both ends is read.
    list = doc.blocks.slice();
    const [head, tail] = sameEnds(list, savedList);
    const left = savedOrder.slice(head, savedOrder.length - tail);
    const wasBetween = new Set(left);
    const between: number[] = [];
    const seen = new Set<number>();
    for (let i = head; i < list.length - tail; i++) {
      const block = list[i];
      let key = keyOf.get(block);
      // A key held by a record at either end means the record is listed twice.
      if (key === undefined || seen.has(key) || (savedTexts.has(key) && !wasBetween.has(key))) {
        key = nextKey++;
        keyOf.set(block, key);
        toWrite.push([block, key]);
      } else if (blocks.has(block) || !savedTexts.has(key)) {
        // A record back in the document after its key left the store is written again.
        toWrite.push([block, key]);
      }
      seen.add(key);
      between.push(key);
      if (due(i)) await breathe();
    }
    // Changed records at either end keep their keys and places.
    for (const block of blocks) {
      const key = keyOf.get(block);
      if (key !== undefined && savedTexts.has(key) && !wasBetween.has(key)) toWrite.push([block, key]);
    }
    remove = left.filter((key) => !seen.has(key)).concat(strayKeys);
    const moved = between.length !== left.length || between.some((key, i) => key !== left[i]);
    if (moved) order = head + tail === 0 ? between : savedOrder.slice(0, head).concat(between, savedOrder.slice(savedOrder.length - tail));
  } else if (structure || all) {
    list = doc.blocks.slice();
    order = [];
    const seen = new Set<number>();
    for (let i = 0; i < list.length; i++) {
      const block = list[i];
      let key = keyOf.get(block);
      if (key === undefined || seen.has(key)) {
        key = nextKey++;
        keyOf.set(block, key);
        toWrite.push([block, key]);
      } else if (all || blocks.has(block) || !savedTexts.has(key)) {
        toWrite.push([block, key]);
      }
      seen.add(key);
      order.push(key);
      if (due(i)) await breathe();
    }
    remove = savedOrder.filter((key) => !seen.has(key)).concat(strayKeys);
  } else {
    for (const block of blocks) {
      const key = keyOf.get(block);
      if (key !== undefined && savedTexts.has(key)) toWrite.push([block, key]);
    }
  }
  for (const [block, key] of toWrite) await consider(block, key);
  const orderChanged = order !== savedOrder && (order.length !== savedOrder.length || order.some((key, i) => key !== savedOrder[i]));
  const frontMatter = typeof doc.frontMatter === 'string' && doc.frontMatter !== '' ? doc.frontMatter : undefined;
  const headChanged = orderChanged || savedTitle !== doc.title || savedTitle === null || savedFrontMatter !== frontMatter;
  const head = headChanged ? (frontMatter === undefined ? { title: doc.title, order } : { title: doc.title, order, frontMatter }) : null;
  return { changes: { head, put, remove }, order, list };
}

// True when the store holds the document as it was when this save read it.
async function writeOnce(): Promise<boolean> {
  const editor = current;
  if (!editor) return true;
  const blocks = new Set(dirty);
  const structure = structureChanged;
  // Until the store holds this document at all, a save writes all of it.
  const all = everything || savedTitle === null;
  dirty.clear();
  structureChanged = false;
  everything = false;
  try {
    const doc = editor.getDoc();
    const { changes, order, list } = await collectChanges(doc, blocks, structure, all);
    if (changes.head || changes.put.size || changes.remove.length) {
      await writeRecords(await openDocumentDb(), changes, pause);
      // Any save after this one waits for it, so what the store holds is learnt a slice at a time.
      let started = performance.now();
      const due = (): boolean => performance.now() - started > SLICE_MS;
      for (const key of changes.remove) {
        savedTexts.delete(key);
        if (due()) {
          await pause();
          started = performance.now();
        }
      }
      for (const [key, text] of changes.put) {
        savedTexts.set(key, text);
        if (due()) {
          await pause();
          started = performance.now();
        }
      }
      if (changes.head) {
        savedTitle = changes.head.title;
        savedFrontMatter = changes.head.frontMatter;
      }
      savedOrder = order;
      strayKeys = [];
    }
    if (list) savedList = list;
    clearStoreFailure();
    scheduleSweep();
    return true;
  } catch {
    // Nothing of this save reached the store; the next one tries the same changes again.
    for (const block of blocks) dirty.add(block);
    structureChanged ||= structure;
    everything ||= all;
    showStoreFailure();
    return false;
  }
}

let running: Promise<boolean> | null = null;
let rerun: Promise<boolean> | null = null;

// One save at a time; changes arriving meanwhile go into one more save after it.
function flush(): Promise<boolean> {
  if (!running) {
    running = writeOnce().finally(() => {
      running = null;
    });
    return running;
  }
  if (!rerun) {
    rerun = running.then(() => {
      rerun = null;
      return flush();
    });
  }
  return rerun;
}

/** Saves the editor's document to the document store at every change it reports, from now on. */
export function startAutosave(editor: BlockEditorHandle): void {
  current = editor;
  editor.onChange(saveChanges);
  document.addEventListener('keydown', putOffSweep, true);
  document.addEventListener('pointerdown', putOffSweep, true);
}

/** The change listener: saves the blocks the editor reports changed. */
function saveChanges(_blocks: Block[], change?: ChangeDetails): void {
  if (change) {
    for (const block of change.blocks) dirty.add(block);
    structureChanged ||= change.structure;
  } else {
    everything = true;
  }
  void flush();
}

/**
 * Writes the editor's whole document to the store (after the document was replaced
 * without a notification). Resolves to whether the store now holds it; a failure is
 * told to the user once and the store keeps the last whole document it accepted.
 */
export function saveStoredDocument(): Promise<boolean> {
  everything = true;
  return flush();
}

// A change that reached a record without being reported (a caller writing into the live
// list) is found by comparing every block with its stored text, a short slice at a time,
// once the saves have settled and the user has paused: a key or a press puts it off.
const SWEEP_DELAY_MS = 2000;
// Short, so input that arrives during a slice waits little.
const SWEEP_SLICE_MS = 3;
let sweepTimer: ReturnType<typeof setTimeout> | null = null;
let sweepRound = 0;
let sweeping = false;

function scheduleSweep(): void {
  if (sweepTimer !== null) clearTimeout(sweepTimer);
  const round = ++sweepRound;
  sweepTimer = setTimeout(() => {
    sweepTimer = null;
    void sweep(round);
  }, SWEEP_DELAY_MS);
}

function putOffSweep(): void {
  if (sweepTimer !== null || sweeping) scheduleSweep();
}

async function sweep(round: number): Promise<void> {
  sweeping = true;
  try {
    const blocks = current?.getBlocks() ?? [];
    let found = false;
    if (savedList) {
      // Records added, removed or moved by a caller: the order is saved again.
      const [head] = sameEnds(blocks, savedList);
      if (head !== blocks.length || blocks.length !== savedList.length) found = structureChanged = true;
    }
    let started = performance.now();
    for (let i = 0; i < blocks.length; i++) {
      if (round !== sweepRound) return;
      const block = blocks[i];
      if (!block) break; // the list shrank meanwhile; that change is being saved
      const key = keyOf.get(block);
      if (key === undefined || !savedTexts.has(key)) found = structureChanged = true;
      else if (savedTexts.get(key) !== serializeStoredBlock(block)) {
        dirty.add(block);
        found = true;
      }
      if (performance.now() - started > SWEEP_SLICE_MS) {
        await pause();
        started = performance.now();
      }
    }
    if (found && round === sweepRound) void flush();
  } finally {
    sweeping = false;
  }
}
