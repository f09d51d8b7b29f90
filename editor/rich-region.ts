// Editable regions of the block widgets: a rich-text region (text, callout, quote,
// column text cells) and a plain-text region (heading, checklist item, code).
//
// Line breaks: Enter and Shift+Enter both insert a `br`, so the regions never make
// `div` or `p` paragraphs of their own. A `br` survives the Markdown writer as a
// line break, where paragraph elements would run their lines together.
//
// Anything that changes a region's content outside the user's typing (formatting
// commands, pasted markup) dispatches an "input" event on the region to have it
// written back like an ordinary edit.
import { alignOr, asText, sanitizeRichText } from '../core';
import { focusRegion } from './editable-region';

export interface RegionOptions {
  /** Style classes of the region, e.g. "ed-text". */
  className: string;
  placeholder: string;
  /** "left", "center" or "right"; anything else shows as left. */
  align?: unknown;
  /** The region received the input focus. */
  onFocus(): void;
  /** The content changed; the region is passed for reading. */
  onEdit(region: HTMLElement): void;
  /** Runs before the region's own key handling; call preventDefault to take the key. */
  onKeyDown?(event: KeyboardEvent, region: HTMLElement): void;
  /** Leave Enter to the platform (a list region makes new items with it). */
  nativeEnter?: boolean;
}


/**
 * True while a region holds nothing visible: no text and no element but a lone line break.
 * Runs on every key, so it stops at the first text or second element instead of
 * reading the whole region.
 */
function regionIsEmpty(region: HTMLElement): boolean {
  const walker = region.ownerDocument.createTreeWalker(region, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
  let sawBreak = false;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeType === Node.TEXT_NODE) {
      if ((node as Text).data !== '') return false;
    } else if (sawBreak || (node as Element).tagName !== 'BR') {
      return false;
    } else {
      sawBreak = true;
    }
  }
  return true;
}

/** Shows the placeholder (data-placeholder, drawn by the style sheet) only while the region is empty. */
function syncPlaceholder(region: HTMLElement): void {
  region.toggleAttribute('data-empty', regionIsEmpty(region));
}

function baseRegion(options: RegionOptions, editable: string): HTMLElement {
  const region = document.createElement('div');
  region.className = options.className;
  region.contentEditable = editable;
  region.spellcheck = true;
  if (options.placeholder) region.dataset.placeholder = options.placeholder;
  region.style.textAlign = alignOr(options.align, 'left');
  region.addEventListener('focus', () => options.onFocus());
  region.addEventListener('input', () => {
    syncPlaceholder(region);
    options.onEdit(region);
  });
  if (options.onKeyDown) {
    const onKeyDown = options.onKeyDown;
    region.addEventListener('keydown', (event) => onKeyDown(event, region));
  }
  return region;
}

/**
 * A rich-text region showing `html`. The caller decides what the markup is:
 * markup from outside the editor must be sanitised before it gets here.
 */
export function createRichRegion(html: string, options: RegionOptions): HTMLElement {
  const region = baseRegion(options, 'true');
  region.innerHTML = html;
  if (!options.nativeEnter) region.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    document.execCommand('insertLineBreak');
  });
  syncPlaceholder(region);
  return region;
}

/**
 * The region of a record's rich text (a text, callout or quote block, or a column
 * text cell): shows its `html` and writes every edit back into it. Markup from a
 * file may hold anything, and here it would be live, so it is sanitised first; the
 * record itself changes only when the user edits.
 */
export function htmlRegion(
  record: { html?: unknown; align?: unknown },
  options: Pick<RegionOptions, 'className' | 'placeholder' | 'onFocus' | 'onKeyDown'> & { onEdited(): void },
): HTMLElement {
  const { onEdited, ...regionOptions } = options;
  const html = sanitizeRichText(asText(record.html));
  const region = createRichRegion(html, {
    ...regionOptions,
    align: record.align,
    onEdit: (edited) => {
      const edit = edited.innerHTML;
      record.html = edit;
      checkSpellingUpTo(edited, edit.length);
      onEdited();
    },
  });
  checkSpellingUpTo(region, html.length);
  return region;
}

/**
 * Rich text longer than this is not spell-checked: the web views' checking after
 * each key grows with the paragraph the caret is in, and in one of hundreds of
 * kilobytes it costs a large part of a second per key.
 */
const SPELL_CHECK_LIMIT = 100_000;

function checkSpellingUpTo(region: HTMLElement, length: number): void {
  const wanted = length <= SPELL_CHECK_LIMIT;
  if (region.spellcheck !== wanted) region.spellcheck = wanted;
}

/**
 * A plain-text region: typing and the platform's paste put in text only, white
 * space is kept as typed (no no-break spaces), and markup characters stay literal.
 */
export function createPlainRegion(text: string, options: RegionOptions): HTMLElement {
  const region = baseRegion(options, 'plaintext-only');
  region.style.whiteSpace = 'pre-wrap';
  region.textContent = text;
  syncPlaceholder(region);
  return region;
}

/**
 * The text of a one-line plain region (heading, checklist item). Pasted line
 * breaks become spaces, in the region as well, since a break would split the
 * line when written as Markdown.
 */
export function readSingleLine(region: HTMLElement): string {
  const shown = readMultilineText(region);
  const line = shown.replace(/\n/g, ' ');
  if (line !== shown) {
    region.textContent = line;
    focusAtEnd(region);
  }
  return line;
}

/**
 * The displayed text of a multi-line plain region (code), line breaks as LF.
 * A final line break never shows as a line of its own, so the engine keeps an
 * extra one after it; that last break is not part of the text.
 */
export function readMultilineText(region: HTMLElement): string {
  let text = '';
  const walk = (node: Node): void => {
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === Node.TEXT_NODE) {
        text += (child as Text).data;
      } else if (child instanceof HTMLBRElement) {
        text += '\n';
      } else if (child instanceof HTMLElement) {
        const isBlock = child.tagName === 'DIV' || child.tagName === 'P';
        if (isBlock && text !== '' && !text.endsWith('\n')) text += '\n';
        walk(child);
        if (isBlock && !text.endsWith('\n')) text += '\n';
      }
    }
  };
  walk(region);
  text = text.replace(/\r\n?/g, '\n');
  return text.endsWith('\n') ? text.slice(0, -1) : text;
}

/** Shows multi-line text so that `readMultilineText` gives it back unchanged. */
export function showMultilineText(region: HTMLElement, text: string): void {
  region.textContent = text.endsWith('\n') ? `${text}\n` : text;
  syncPlaceholder(region);
}

/** Focuses a region (if any) with the caret at the end of its content. */
export function focusAtEnd(region: HTMLElement | null | undefined): void {
  if (region) focusRegion(region);
}
