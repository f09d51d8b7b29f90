// Markdown markers typed into an empty text block and confirmed with Space.
// The rows are tried in order and the first match wins.
import { DEFAULT_HEADING_COLOR, type Block } from '../core';

/** Fields of a block to be created; the id is given when it is inserted. */
export type NewBlock = Omit<Block, 'id'>;

export interface ShortcutResult {
  /** The blocks replacing the text block, in order; each takes a new id. */
  blocks: NewBlock[];
  /** Which of `blocks` receives the focus. */
  focus: number;
}

interface MarkerRow {
  name: string;
  pattern: RegExp;
  build(match: RegExpMatchArray): ShortcutResult;
}

export const MAX_MARKER_LENGTH = 24;

const rows: MarkerRow[] = [
  {
    name: 'heading',
    pattern: /^(#{1,3})$/,
    build: (m) => ({ blocks: [{ type: 'heading', level: m[1].length, color: DEFAULT_HEADING_COLOR, text: '' }], focus: 0 }),
  },
  {
    name: 'bulleted list',
    pattern: /^[-*]$/,
    build: () => ({ blocks: [{ type: 'list', ordered: false, items: [''] }], focus: 0 }),
  },
  {
    name: 'numbered list',
    pattern: /^[0-9]{1,3}\.$/,
    build: () => ({ blocks: [{ type: 'list', ordered: true, items: [''] }], focus: 0 }),
  },
  {
    name: 'checklist',
    pattern: /^\[ ?\]$/,
    build: () => ({ blocks: [{ type: 'todo', items: [{ text: '', done: false }] }], focus: 0 }),
  },
  {
    name: 'quote',
    pattern: /^>$/,
    build: () => ({ blocks: [{ type: 'quote', html: '' }], focus: 0 }),
  },
  {
    name: 'code',
    pattern: /^```([A-Za-z0-9+#-]{0,20})$/,
    build: (m) => ({ blocks: [{ type: 'code', lang: m[1], code: '' }], focus: 0 }),
  },
  {
    name: 'divider',
    pattern: /^(?:-{3,}|\*{3,}|_{3,})$/,
    build: () => ({ blocks: [{ type: 'divider' }, { type: 'text', html: '' }], focus: 1 }),
  },
];

export const markerTable: readonly MarkerRow[] = Object.freeze(rows);

/**
 * The blocks a text block's plain text turns into when Space is pressed, or null
 * when the Space should simply be typed.
 */
export function matchShortcut(plainText: string): ShortcutResult | null {
  const marker = plainText.trim();
  if (marker === '' || marker.length > MAX_MARKER_LENGTH) return null;
  for (const row of markerTable) {
    const match = marker.match(row.pattern);
    if (match) return row.build(match);
  }
  return null;
}

/** Space without Ctrl, Cmd or Alt (Shift allowed) starts the check. */
export function isShortcutTrigger(event: KeyboardEvent): boolean {
  return event.key === ' ' && !event.ctrlKey && !event.metaKey && !event.altKey && !event.isComposing;
}
