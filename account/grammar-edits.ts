// Suggested edits placed back into text by matching their `find` text, never by
// position: they still land, or are skipped, after the user has typed meanwhile.
// Offsets count UTF-16 code units, as the strings themselves do.

export interface GrammarEdit {
  find?: unknown;
  replace?: unknown;
  category?: unknown;
  reason?: unknown;
  [member: string]: unknown;
}

export interface LocatedEdit {
  offset: number;
  length: number;
  replacement: string;
}

export interface TextPosition {
  node: Text;
  local: number;
}

export interface FlatText {
  flat: string;
  positions: TextPosition[];
}

/** The replacement text of an edit: "" for none, null when `replace` is of another type. */
function replacementOf(edit: GrammarEdit): string | null {
  const replace = edit.replace;
  if (replace === undefined || replace === null) return '';
  return typeof replace === 'string' ? replace : null;
}

/** Whether an entry of a reply's `edits` can be placed at all. */
export function isUsableEdit(edit: unknown): edit is GrammarEdit {
  if (typeof edit !== 'object' || edit === null) return false;
  const { find } = edit as GrammarEdit;
  return typeof find === 'string' && find !== '' && replacementOf(edit as GrammarEdit) !== null;
}

/**
 * Claimed characters of a string, counted in a Fenwick tree, so that testing a
 * range against every accepted one stays logarithmic with many edits.
 */
class ClaimedRanges {
  private readonly tree: Int32Array;

  constructor(length: number) {
    this.tree = new Int32Array(length + 1);
  }

  private claimedBefore(end: number): number {
    let sum = 0;
    for (let i = end; i > 0; i -= i & -i) sum += this.tree[i];
    return sum;
  }

  overlaps(start: number, end: number): boolean {
    return this.claimedBefore(end) - this.claimedBefore(start) > 0;
  }

  claim(start: number, end: number): void {
    for (let at = start; at < end; at++) for (let i = at + 1; i < this.tree.length; i += i & -i) this.tree[i]++;
  }
}

/**
 * Each edit takes the first occurrence of its `find` that overlaps no range an
 * earlier edit took; edits without one are dropped. Highest offset first.
 */
export function locateEdits(text: string, edits: readonly unknown[]): LocatedEdit[] {
  const source = typeof text === 'string' ? text : '';
  const list = Array.isArray(edits) ? edits : [];
  const located: LocatedEdit[] = [];
  const claimed = new ClaimedRanges(source.length);
  // Ranges are only ever added, so an occurrence once passed over stays so: a
  // later edit with the same `find` goes on from where the last one stopped.
  const resumeAt = new Map<string, number>();
  for (const edit of list) {
    if (!isUsableEdit(edit)) continue;
    const find = edit.find as string;
    let at = source.indexOf(find, resumeAt.get(find) ?? 0);
    while (at >= 0 && claimed.overlaps(at, at + find.length)) at = source.indexOf(find, at + 1);
    if (at < 0) {
      resumeAt.set(find, source.length + 1);
      continue;
    }
    resumeAt.set(find, at + 1);
    claimed.claim(at, at + find.length);
    located.push({ offset: at, length: find.length, replacement: replacementOf(edit) ?? '' });
  }
  return located.sort((a, b) => b.offset - a.offset);
}

/** The edited text, and how many of the edits were placed. */
export function placeEditsInText(text: string, edits: readonly unknown[]): { text: string; placed: number } {
  const source = typeof text === 'string' ? text : '';
  const located = locateEdits(source, edits);
  if (located.length === 0) return { text: source, placed: 0 };
  // Pieces from the end backwards: every offset still refers to the unchanged text.
  const pieces: string[] = [];
  let end = source.length;
  for (const edit of located) {
    pieces.push(source.slice(edit.offset + edit.length, end), edit.replacement);
    end = edit.offset;
  }
  pieces.push(source.slice(0, end));
  return { text: pieces.reverse().join(''), placed: located.length };
}

export function applyEditsToText(text: string, edits: readonly unknown[]): string {
  return placeEditsInText(text, edits).text;
}

/** Every character of the text nodes under `root`, in document order, with where it lives. */
export function flattenTextNodes(root: Node): FlatText {
  const owner = root.ownerDocument ?? (root as globalThis.Document);
  const walker = owner.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const chunks: string[] = [];
  const positions: TextPosition[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node as Text;
    const data = text.data;
    chunks.push(data);
    for (let local = 0; local < data.length; local++) positions.push({ node: text, local });
  }
  return { flat: chunks.join(''), positions };
}

// Parsed in a document without a browsing context: nothing in it runs or loads.
let inertDocument: globalThis.Document | null = null;

function parseInDiv(html: string): HTMLDivElement {
  inertDocument ??= document.implementation.createHTMLDocument('');
  const container = inertDocument.createElement('div');
  container.innerHTML = html;
  return container;
}

/** Applies one located edit to the text nodes that hold its characters. */
function replaceInNodes(positions: readonly TextPosition[], edit: LocatedEdit): void {
  const first = positions[edit.offset];
  const last = positions[edit.offset + edit.length - 1];
  if (first.node === last.node) {
    first.node.replaceData(first.local, last.local - first.local + 1, edit.replacement);
    return;
  }
  // The edit runs on past the first node, so its characters from first.local on are covered.
  first.node.replaceData(first.local, first.node.length - first.local, edit.replacement);
  let index = edit.offset + 1;
  while (index < edit.offset + edit.length && positions[index].node === first.node) index++;
  while (index < edit.offset + edit.length) {
    const { node, local: from } = positions[index];
    let to = from;
    while (index < edit.offset + edit.length && positions[index].node === node) to = positions[index++].local;
    node.deleteData(from, to - from + 1);
  }
}

/** The edited rich text, and how many of the edits were placed. Markup is never added, removed or moved. */
export function placeEditsInRichText(html: string, edits: readonly unknown[]): { html: string; placed: number } {
  const source = typeof html === 'string' ? html : '';
  const root = parseInDiv(source);
  const { flat, positions } = flattenTextNodes(root);
  const located = locateEdits(flat, edits);
  // Highest offset first: an edit touches nothing before its own offset.
  for (const edit of located) replaceInNodes(positions, edit);
  return { html: root.innerHTML, placed: located.length };
}

export function applyEditsToRichText(html: string, edits: readonly unknown[]): string {
  return placeEditsInRichText(html, edits).html;
}
