import { DEFAULT_TITLE, nextIdCounter, sanitizeRichText, type Block, type CatalogueEntry, type Document } from '../core';
import { buildBlockWidget } from './block-chrome';
import { reportFault } from './report-fault';
import { focusRegionNear, installBlockNavigation } from './block-navigation';
import { readCaret, restoreCaret, revealRestored, type Caret } from './caret';
import { applyAlign } from './align';
import { admitBlocks, admitLoadedBlocks, admitLoadedInParts, allocateId, takeAdmittedAhead, type IdCounter, type LoadingAdmission } from './block-ids';
import { installDragReorder } from './drag-reorder';
import { handleDrop } from './drop';
import type { EditorAccess } from './editor-access';
import { firstRegion, focusRegion, regionOf } from './editable-region';
import { installEditorKeys } from './editor-keys';
import { installHoverChrome } from './hover-chrome';
import { createHistory, DEFAULT_HISTORY_LIMITS, HISTORY_BYTES_PER_CHAR, trackEdits, type History, type HistoryState } from './history';
import { isEmptyTextBlock } from './empty-text-block';
import { applyInline, createColorCommand } from './formatting';
import { insertImage } from './insert-image';
import { newBlockFields, type AddBlockOptions } from './new-block';
import { handlePaste } from './paste';
import { createPickers, onImageChosen, openPicker } from './pickers';
import { readSelection } from './selection-record';
import { createViewRenderer } from './view-render';
import { createWindowedList } from './windowed-list';
import type { WidgetContext } from './widget-context';
import type { BlockEditorHandle, BlockEditorOptions, ChangeDetails, ChangeListener, EditorMode } from './editor-handle';
import { bodyWidgets } from './widgets';
import { columnImagePicker } from './widgets/column-image';

/** The class under which every editor style is scoped. */
export const EDITOR_ROOT_CLASS = 'sw-editor';
const QUIET_PERIOD_MS = 120;
// A longer initial document shows its first screen before all its records are cleaned:
// the rest are cleaned in slices this long, and at once when anything needs them.
const ADMIT_IN_PARTS_OVER = 1000;
const ADMIT_SLICE_MS = 12;

function titleOf(doc: Partial<Document> | null | undefined): string {
  return doc && typeof doc.title === 'string' && doc.title !== '' ? doc.title : DEFAULT_TITLE;
}

function blocksOf(doc: Partial<Document> | null | undefined): unknown[] {
  return doc && Array.isArray(doc.blocks) ? doc.blocks : [];
}

// Without spreading: a pasted or generated document may hold more blocks than a
// call can take arguments.
function spliceBlocks(list: Block[], at: number, remove: number, items: readonly Block[]): void {
  const tail = list.splice(at);
  tail.splice(0, remove);
  for (const item of items) list.push(item);
  for (const item of tail) list.push(item);
}

// What the editor records while the rest of its initial document is still being read: nothing.
const NO_HISTORY: History = {
  touch: () => undefined,
  noteChange: () => undefined,
  record: () => undefined,
  recordTitle: () => undefined,
  canUndo: () => false,
  canRedo: () => false,
  undo: () => null,
  redo: () => null,
  adopt: () => undefined,
};

function element(tag: string, className: string): HTMLElement {
  const node = document.createElement(tag);
  node.className = className;
  return node;
}

export function BlockEditor(container: HTMLElement, options: BlockEditorOptions = {}): BlockEditorHandle {
  let blocks: Block[] = [];
  let title = DEFAULT_TITLE;
  let frontMatter: string | undefined;
  let focusedId: string | null = null;
  let mode: EditorMode = 'edit';
  const counter: IdCounter = { next: 1 };
  let quietTimer: ReturnType<typeof setTimeout> | null = null;
  const listeners = new Set<ChangeListener>();
  let destroyed = false;
  // Widget to block record: ids may be odd text, the record is exact.
  let recordOf = new WeakMap<Element, Block>();
  // Records the user or a caller worked on since the last notification.
  let touched = new Set<Block>();
  let structural = false;
  // The view is rendered only while it is shown (or printed); until then it is stale.
  let viewStale = true;
  // Records of the initial document not cleaned yet; null once all are.
  let loading: LoadingAdmission | null = null;
  let loadingTimer: ReturnType<typeof setTimeout> | null = null;

  container.classList.add(EDITOR_ROOT_CLASS, 'mode-edit');
  const list = element('div', 'edit-list');
  list.tabIndex = -1;
  const viewer = element('div', 'viewer');
  const view = element('div', 'doc');
  viewer.append(view);
  viewer.hidden = true;
  const pickers = createPickers();
  container.append(list, viewer, pickers.color, pickers.columnImage, pickers.imageKey);
  const hover = installHoverChrome(list);

  const indexOf = (id: string): number => blocks.findIndex((block) => block.id === id);
  const blockById = (id: string | null): Block | undefined => (id === null ? undefined : blocks.find((block) => block.id === id));
  // The focused block's record, looked up by id again only once the one found last is gone.
  let focusedRecord: Block | undefined;
  const focusedBlock = (): Block | undefined => {
    if (focusedId === null) return undefined;
    if (focusedRecord?.id !== focusedId || !blocks.includes(focusedRecord)) focusedRecord = blockById(focusedId);
    return focusedRecord;
  };
  const newBlockId = (): string => {
    let id = allocateId(counter);
    while (blocks.some((block) => block.id === id)) id = allocateId(counter);
    return id;
  };

  // Only the widgets near the visible part of a long document exist; asking for a
  // block's widget brings it in.
  // The caret of a block scrolled out of the list: the list keeps the input focus, and
  // the next key brings the block back with the caret where it was.
  let parked: { block: Block; caret: Caret } | null = null;
  const windowed = createWindowedList(
    list,
    (block) => {
      loading?.admit(block);
      const body = typeof block.type === 'string' && Object.hasOwn(bodyWidgets, block.type) ? bodyWidgets[block.type] : undefined;
      const widget = buildBlockWidget(block, body, ctx);
      recordOf.set(widget, block);
      return widget;
    },
    (_widget, block) => {
      const caret = readCaret(list, () => block.id);
      parked = caret ? { block, caret } : null;
      list.focus({ preventScroll: true });
    },
  );
  list.addEventListener(
    'keydown',
    (event) => {
      if (!parked || event.target !== list || event.ctrlKey || event.metaKey || event.altKey || ['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) return;
      const { block, caret } = parked;
      parked = null;
      const widget = blocks.includes(block) ? windowed.reveal(block) : null;
      if (widget) restoreCaret(widget, caret);
    },
    true,
  );
  const widgetOf = (id: string): HTMLElement | null => {
    const block = blockById(id);
    return block ? windowed.reveal(block) : null;
  };
  const shownWidgetOf = (id: string): HTMLElement | null => {
    const block = blockById(id);
    return block ? windowed.shown(block) : null;
  };
  const blockOfNode = (node: Node | null): Block | undefined => {
    const widget = node instanceof Element ? node.closest('.block') : node?.parentElement?.closest('.block');
    return widget && widget.parentElement === list ? recordOf.get(widget) : undefined;
  };

  // The history reads only the records touched since it last recorded, so every
  // change to a record in place goes through here.
  const touch = (block: Block | undefined): void => {
    if (!block) return;
    touched.add(block);
    history.touch(block);
  };
  const notify = (): void => {
    if (destroyed) return;
    // The block being worked in: edits by the top bar and the handle reach it without an event in the list.
    touch(blockOfNode(document.activeElement));
    touch(focusedBlock());
    const change: ChangeDetails = { blocks: touched, structure: structural };
    touched = new Set();
    structural = false;
    for (const listener of Array.from(listeners)) {
      try {
        listener(blocks, change);
      } catch (error) {
        reportFault(error);
      }
    }
  };
  const viewRenderer = createViewRenderer(view, viewer);
  // A long document's view shows only what is near the screen, except for printing.
  let viewWhole = false;
  const refreshView = (): void => {
    if (mode !== 'view' && !printing()) {
      viewStale = true;
      return;
    }
    viewStale = false;
    finishLoading();
    viewWhole = printing();
    viewRenderer.refresh(blocks, viewWhole);
  };
  const printMedia = typeof matchMedia === 'function' ? matchMedia('print') : null;
  const printing = (): boolean => !!printMedia?.matches;
  // Printing shows the whole view whatever the mode, so it is brought up to date first.
  // It stays whole until the next refresh: the platform may lay the pages out after
  // telling the page that printing is over.
  const beforePrint = (): void => {
    if (!destroyed && (viewStale || !viewWhole)) {
      viewStale = false;
      viewWhole = true;
      finishLoading();
      viewRenderer.refresh(blocks, true);
    }
  };
  const onPrintMedia = (): void => {
    if (printing()) beforePrint();
  };
  window.addEventListener('beforeprint', beforePrint);
  printMedia?.addEventListener('change', onPrintMedia);
  const rebuild = (): void => {
    const hadFocus = list.contains(document.activeElement);
    recordOf = new WeakMap();
    parked = null;
    windowed.render(blocks);
    // The caret is gone with the old widgets, but the editor keeps the input focus,
    // so the Ctrl keys go on adding blocks.
    if (hadFocus) list.focus({ preventScroll: true });
    hover.refresh();
  };
  /** Writes the rich text of a text, callout or quote block, or a heading's text; whether it did. */
  const writeBlockHTML = (block: Block | undefined, html: unknown): boolean => {
    if (!block) return false;
    const text = typeof html === 'string' ? html : String(html ?? '');
    if (block.type === 'text' || block.type === 'callout' || block.type === 'quote') block.html = sanitizeRichText(text);
    else if (block.type === 'heading') block.text = text;
    else return false;
    touch(block);
    return true;
  };
  const commit = (): void => {
    if (destroyed) return;
    structural = true;
    // The block being worked in may have been changed by a command without an event in it.
    touch(blockOfNode(document.activeElement));
    touch(focusedBlock());
    history.record(true);
    rebuild();
    refreshView();
    notify();
  };
  const quietRefresh = (): void => {
    if (destroyed) return;
    if (quietTimer !== null) clearTimeout(quietTimer);
    quietTimer = setTimeout(() => {
      quietTimer = null;
      if (destroyed) return;
      touch(focusedBlock());
      history.record(false);
      refreshView();
      notify();
    }, QUIET_PERIOD_MS);
  };

  const focusFirstRegion = (id: string): boolean => {
    const widget = widgetOf(id);
    const region = widget && firstRegion(widget);
    if (!region) return false;
    focusedId = id;
    focusRegion(region);
    return true;
  };

  // Whether the document loaded last is beyond what the history may hold.
  let beyondHistory = false;
  const load = (doc: Partial<Document> | null | undefined): void => {
    const given = blocksOf(doc);
    const ahead = takeAdmittedAhead(given);
    if (ahead) {
      blocks = ahead.blocks;
      counter.next = ahead.next;
    } else blocks = admitLoadedBlocks(given, counter);
    // Its blocks' text is about as long as the file it was read from, mostly longer: a history
    // whose byte budget cannot hold one copy would keep no step of it, so it is not read at all.
    beyondHistory = !!ahead && ahead.sourceChars * HISTORY_BYTES_PER_CHAR > historyLimits.bytes;
    title = titleOf(doc);
    // Kept for Save .md, which writes it back.
    frontMatter = typeof doc?.frontMatter === 'string' && doc.frontMatter !== '' ? doc.frontMatter : undefined;
  };

  const ctx: WidgetContext = {
    blocks: () => blocks,
    newBlockId,
    setFocused: (id) => {
      focusedId = id;
    },
    quietRefresh,
    notify,
    commit,
    widgetOf,
    openColorPicker: () => openPicker(pickers.color),
    pickColumnImage: columnImagePicker(pickers.columnImage, {
      blocks: () => blocks,
      touch,
      commit,
      isDestroyed: () => destroyed,
    }),
  };

  const addBlock = (type: string, addOptions?: AddBlockOptions): string | null => {
    finishLoading();
    const fields = newBlockFields(type, addOptions);
    if (!fields) return null;
    const id = newBlockId();
    blocks.push({ id, type, ...fields });
    commit();
    focusFirstRegion(id);
    return id;
  };

  const access: EditorAccess = {
    list,
    blocks: () => blocks,
    focusedId: () => focusedId,
    isEditMode: () => mode === 'edit' && !destroyed,
    blockOfNode,
    widgetOf: shownWidgetOf,
    newBlockId,
    admitBlocks: (incoming) => admitBlocks(incoming, new Set(blocks.map((block) => block.id)), counter),
    focusFirstRegion,
    notify,
    quietRefresh,
    commit,
  };
  const applyColor = createColorCommand(access);
  // Every colour the chooser reports, the intermediate ones included.
  pickers.color.addEventListener('input', () => applyColor(pickers.color.value));
  const insertImageSource = (src: string): void => {
    finishLoading();
    if (!destroyed && typeof src === 'string') insertImage(access, src);
  };
  onImageChosen(pickers.imageKey, insertImageSource);
  list.addEventListener('paste', (event) => handlePaste(access, event, insertImageSource));
  list.addEventListener('drop', (event) => handleDrop(event, insertImageSource));

  const insertFromCatalogue = (entry: CatalogueEntry): void => {
    if (entry.type === 'image') {
      openPicker(pickers.imageKey);
      return;
    }
    addBlock(entry.type, { level: entry.level, ordered: entry.ordered });
  };

  // Focus tracking for every region and input field, whatever widget holds it.
  list.addEventListener('focusin', (event) => {
    const target = event.target;
    if (!(target instanceof HTMLElement)) return;
    const isField = target.matches('.langinput, .altinput');
    if (!isField && !regionOf(target, list)) return;
    const block = blockOfNode(target);
    if (block) focusedId = block.id;
    parked = null;
  });
  // Every event that can change a block marks its record, so a notification can tell
  // which blocks the autosave must write.
  for (const type of ['input', 'change', 'click', 'mousedown', 'keydown', 'paste', 'cut', 'drop']) {
    list.addEventListener(type, (event) => touch(blockOfNode(event.target as Node | null)), true);
  }

  // A click in an image block focuses it; a click on a delete button removes its block.
  list.addEventListener('click', (event) => {
    const clicked = blockOfNode(event.target as Node | null);
    if (clicked && clicked.type === 'image') focusedId = clicked.id;
    const del = event.target instanceof Element ? event.target.closest('.del') : null;
    const block = del && del.parentElement?.parentElement === list ? recordOf.get(del.parentElement) : undefined;
    if (!block) return;
    const at = blocks.indexOf(block);
    if (at >= 0) blocks.splice(at, 1);
    commit();
    // The caret goes on in the block that took the deleted one's place, else the one before.
    if (at < 0 || mode !== 'edit') return;
    const widgetAt = (i: number): HTMLElement | null => widgetOf(blocks[i].id);
    if (!focusRegionNear(blocks.length, widgetAt, at, 'down')) focusRegionNear(blocks.length, widgetAt, at - 1, 'up');
  });

  // A press below the last block continues the document with an empty text block.
  list.addEventListener('mousedown', (event) => {
    if (event.target !== list || mode !== 'edit' || event.button !== 0) return;
    // Below the widgets of a long document lie the blocks not built yet, not the end.
    if (!windowed.reachesEnd()) return;
    const last = list.lastElementChild;
    if (last && event.clientY < last.getBoundingClientRect().bottom) return;
    event.preventDefault();
    const lastBlock = blocks[blocks.length - 1];
    if (isEmptyTextBlock(lastBlock) && focusFirstRegion(lastBlock.id)) return;
    addBlock('text');
  });

  const neighbourRecord = (widget: Element, side: 'next' | 'previous'): Block | undefined => {
    for (let node = side === 'next' ? widget.nextElementSibling : widget.previousElementSibling; node; node = side === 'next' ? node.nextElementSibling : node.previousElementSibling) {
      const block = recordOf.get(node);
      if (block) return block;
    }
    return undefined;
  };
  const removeDrag = installDragReorder(list, {
    isActive: () => mode === 'edit' && !destroyed,
    start: (widget) => {
      const block = recordOf.get(widget);
      if (block) windowed.hold(widget, block);
    },
    // The dragged block goes where its widget is shown: before the block of the next
    // widget, else after that of the one before.
    finish: (widget) => {
      windowed.hold(null);
      const moved = recordOf.get(widget);
      const from = moved ? blocks.indexOf(moved) : -1;
      if (moved && from >= 0) {
        const next = neighbourRecord(widget, 'next');
        const previous = next ? undefined : neighbourRecord(widget, 'previous');
        if (next || previous) {
          blocks.splice(from, 1);
          const at = next ? blocks.indexOf(next) : blocks.indexOf(previous!) + 1;
          blocks.splice(at < 0 ? from : at, 0, moved);
        }
      }
      commit();
    },
  });

  const setMode = (next: EditorMode): void => {
    if (destroyed) return;
    mode = next === 'view' ? 'view' : 'edit';
    container.classList.toggle('mode-view', mode === 'view');
    list.hidden = mode === 'view';
    viewer.hidden = mode !== 'view';
    if (mode === 'view') refreshView();
    else {
      if (viewRenderer.release()) viewStale = true;
      windowed.refresh();
    }
  };

  // Undo and redo load a recorded state. Its records were admitted when they were
  // recorded, so they are taken as they are; only the id counter must stay ahead of
  // them (a state from before an Open may hold higher ids than the document opened).
  const restore = (state: HistoryState | null): void => {
    if (!state || destroyed) return;
    blocks = state.blocks;
    counter.next = Math.max(counter.next, nextIdCounter(blocks));
    title = state.title;
    history.adopt(blocks);
    rebuild();
    refreshView();
    // Blocks may have come, gone or moved: the listeners hear a structural change.
    structural = true;
    notify();
    if (mode === 'edit') revealRestored(state, blocks, widgetOf);
  };
  const undo = (): void => restore(destroyed ? null : history.undo());
  const redo = (): void => restore(destroyed ? null : history.redo());

  const installKeys = (): (() => void) => installEditorKeys({ container, getMode: () => mode, setMode, insertFromCatalogue, undo, redo });

  // While the rest of a long initial document is still being read, nothing is recorded and
  // the user's input is held: no change can be made to half a document.
  const remaining = options?.remainingBlocks;
  let awaitingRest = !!remaining && typeof remaining.then === 'function';
  let removeKeys = awaitingRest ? () => undefined : installKeys();
  container.classList.toggle('reading', awaitingRest);
  const stopAwaiting = (): void => {
    if (!awaitingRest) return;
    awaitingRest = false;
    container.classList.remove('reading');
    removeKeys = installKeys();
  };

  // The history's first entry is the document as admitted, so while records of a long
  // initial document still wait, it is not taken; anything that changes or reads the
  // document first cleans the rest.
  let startedHistory: History | null = null;
  const historyLimits = { ...DEFAULT_HISTORY_LIMITS, ...options?.history };
  function finishLoading(): History {
    if (awaitingRest) return NO_HISTORY;
    if (loadingTimer !== null) clearTimeout(loadingTimer);
    loadingTimer = null;
    loading?.admitAll();
    loading = null;
    startedHistory ??= createHistory(
      { title: () => title, blocks: () => blocks, caret: () => readCaret(list, (node) => blockOfNode(node)?.id) },
      beyondHistory ? { steps: 0, bytes: 0 } : historyLimits,
    );
    return startedHistory;
  }
  const history: History = {
    touch: (block) => finishLoading().touch(block),
    noteChange: () => finishLoading().noteChange(),
    record: (full) => finishLoading().record(full),
    recordTitle: () => finishLoading().recordTitle(),
    canUndo: () => startedHistory?.canUndo() ?? false,
    canRedo: () => startedHistory?.canRedo() ?? false,
    undo: () => finishLoading().undo(),
    redo: () => finishLoading().redo(),
    adopt: (adopted) => finishLoading().adopt(adopted),
  };
  const admitInBackground = (): void => {
    loadingTimer = setTimeout(() => {
      loadingTimer = null;
      if (destroyed || !loading) return;
      if (loading.admitSome(ADMIT_SLICE_MS)) finishLoading();
      else admitInBackground();
    }, 0);
  };
  // Every user action in the editor may change a record: the first one finds them all admitted.
  for (const type of ['keydown', 'beforeinput', 'input', 'change', 'mousedown', 'pointerdown', 'click', 'dragstart', 'paste', 'cut', 'drop']) {
    container.addEventListener(
      type,
      (event) => {
        if (!awaitingRest) {
          finishLoading();
          return;
        }
        event.preventDefault();
        event.stopImmediatePropagation();
      },
      true,
    );
  }

  const initial = options?.initialDoc;
  if (initial && (awaitingRest || blocksOf(initial).length > ADMIT_IN_PARTS_OVER)) {
    const parts = admitLoadedInParts(blocksOf(initial), counter);
    blocks = parts.blocks;
    loading = parts.admission;
    title = titleOf(initial);
    frontMatter = typeof initial.frontMatter === 'string' && initial.frontMatter !== '' ? initial.frontMatter : undefined;
  } else {
    if (initial) load(initial);
    finishLoading();
  }
  const removeTracking = trackEdits(list, history, blockOfNode, { undo, redo });
  const removeNavigation = installBlockNavigation(list, (widget, direction) => {
    const block = recordOf.get(widget);
    const at = block ? blocks.indexOf(block) : -1;
    const next = at >= 0 ? blocks[direction === 'up' ? at - 1 : at + 1] : undefined;
    return next ? windowed.reveal(next) : null;
  });
  rebuild();
  refreshView();
  if (loading) admitInBackground();

  const takeRest = (rest: readonly unknown[]): void => {
    if (destroyed || !awaitingRest) return;
    stopAwaiting();
    const whole = blocks as unknown[];
    for (const block of Array.isArray(rest) ? rest : []) whole.push(block);
    if (loadingTimer !== null) clearTimeout(loadingTimer);
    const parts = admitLoadedInParts(whole, counter);
    blocks = parts.blocks;
    loading = parts.admission;
    rebuild();
    refreshView();
    admitInBackground();
  };
  if (awaitingRest) remaining?.then(takeRest, () => undefined);

  const replaceRun = (from: number, to: number, incoming: readonly Block[], keepId?: string): void => {
    finishLoading();
    const removed = blocks.slice(from, to + 1);
    const taken = new Set(blocks.filter((block) => !removed.includes(block)).map((block) => block.id));
    const prepared = keepId === undefined ? incoming : incoming.map((block) => (block && typeof block === 'object' && !block.id ? { ...block, id: keepId } : block));
    const admitted = admitBlocks(prepared, taken, counter);
    spliceBlocks(blocks, from, to - from + 1, admitted);
    commit();
  };

  return {
    getDoc: () => {
      finishLoading();
      return frontMatter === undefined ? { title, blocks } : { title, blocks, frontMatter };
    },
    setDoc: (doc) => {
      if (destroyed) return;
      // A document given now replaces the one still being read.
      stopAwaiting();
      finishLoading();
      const wasBeyond = beyondHistory;
      load(doc);
      // Leaving or entering a document beyond the history leaves no step to go back to either way.
      if (wasBeyond || beyondHistory) startedHistory = null;
      history.record(true);
      rebuild();
      refreshView();
    },
    getBlocks: () => {
      finishLoading();
      return blocks;
    },
    onChange: (listener) => {
      if (typeof listener === 'function' && !destroyed) listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    getFocusedBlockId: () => focusedId,
    getSelection: () =>
      readSelection(
        list,
        (region) => blockOfNode(region)?.id ?? null,
        focusedId,
      ),
    insertBlocksAfter: (anchorId, incoming) => {
      if (destroyed) return;
      finishLoading();
      const anchor = typeof anchorId === 'string' ? indexOf(anchorId) : -1;
      const at = anchor >= 0 ? anchor + 1 : blocks.length;
      const admitted = admitBlocks(Array.isArray(incoming) ? incoming : [], new Set(blocks.map((block) => block.id)), counter);
      spliceBlocks(blocks, at, 0, admitted);
      commit();
    },
    replaceBlock: (id, block) => {
      const at = indexOf(id);
      if (destroyed || at < 0 || !block || typeof block !== 'object') return;
      replaceRun(at, at, [block], id);
    },
    replaceBlocks: (firstId, lastId, incoming) => {
      const first = indexOf(firstId);
      const last = indexOf(lastId);
      if (destroyed || first < 0 || last < 0) return;
      replaceRun(Math.min(first, last), Math.max(first, last), Array.isArray(incoming) ? incoming : []);
    },
    setBlockHTML: (id, html) => {
      finishLoading();
      if (!destroyed && writeBlockHTML(blockById(id), html)) commit();
    },
    setBlocksHTML: (changes) => {
      if (destroyed || !Array.isArray(changes)) return;
      finishLoading();
      const byId = new Map<string, Block>();
      for (const block of blocks) if (!byId.has(block.id)) byId.set(block.id, block);
      let changed = false;
      for (const change of changes) {
        if (change && typeof change === 'object' && writeBlockHTML(byId.get(change.id), change.html)) changed = true;
      }
      if (changed) commit();
    },
    applyInline: (kind) => {
      finishLoading();
      applyInline(access, kind);
    },
    applyColor: (color) => {
      finishLoading();
      applyColor(color);
    },
    applyAlign: (align) => {
      finishLoading();
      if (!destroyed) applyAlign(access, align);
    },
    addBlock: (type, addOptions) => (destroyed ? null : addBlock(type, addOptions)),
    insertImage: insertImageSource,
    getTitle: () => title,
    setTitle: (text) => {
      if (destroyed) return;
      finishLoading();
      title = typeof text === 'string' ? text : String(text ?? '');
      history.recordTitle();
      notify();
    },
    setMode,
    getMode: () => mode,
    focusBlock: (id) => {
      if (!destroyed && blockById(id)) focusFirstRegion(id);
    },
    undo,
    redo,
    canUndo: () => !destroyed && history.canUndo(),
    canRedo: () => !destroyed && history.canRedo(),
    destroy: () => {
      if (destroyed) return;
      destroyed = true;
      if (loadingTimer !== null) clearTimeout(loadingTimer);
      removeKeys();
      removeDrag();
      removeTracking();
      removeNavigation();
      hover.destroy();
      window.removeEventListener('beforeprint', beforePrint);
      printMedia?.removeEventListener('change', onPrintMedia);
      windowed.destroy();
      viewRenderer.destroy();
      listeners.clear();
      if (quietTimer !== null) clearTimeout(quietTimer);
      quietTimer = null;
      container.replaceChildren();
      container.classList.remove(EDITOR_ROOT_CLASS, 'mode-edit', 'mode-view', 'reading');
    },
  };
}
