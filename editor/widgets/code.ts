import { asText, type Block } from '../../core';
import { textOffset } from '../caret';
import { createPlainRegion, readMultilineText, showMultilineText } from '../rich-region';
import type { BodyWidget } from '../widget-context';

/** Two spaces a level, four for Python. */
function indentWidth(block: Block): number {
  return /^(python|py)$/i.test(asText(block.lang).trim()) ? 4 : 2;
}

/**
 * The text after Tab (indent) or Shift+Tab (outdent) with the selection [start, end]:
 * a caret takes spaces where it stands, Shift+Tab outdents its line, a selection
 * indents or outdents every line it touches. Returns the new text and selection.
 */
export function indentCode(text: string, start: number, end: number, width: number, outdent: boolean): [string, number, number] {
  const pad = ' '.repeat(width);
  if (start === end && !outdent) return [text.slice(0, start) + pad + text.slice(end), start + width, start + width];
  // A selection ending at the very start of a line leaves that line alone.
  const last = end > start && text[end - 1] === '\n' ? end - 1 : end;
  const edits: [number, number][] = [];
  for (let at = text.lastIndexOf('\n', start - 1) + 1; ; ) {
    const spaces = /^ */.exec(text.slice(at, at + width))![0].length;
    edits.push([at, outdent ? -spaces : width]);
    const next = text.indexOf('\n', at);
    if (next < 0 || next >= last) break;
    at = next + 1;
  }
  let result = '';
  let from = 0;
  for (const [at, change] of edits) {
    result += text.slice(from, at) + (change > 0 ? pad : '');
    from = at - Math.min(change, 0);
  }
  result += text.slice(from);
  const moved = (position: number): number => {
    let shift = 0;
    for (const [at, change] of edits) if (position >= at) shift += change > 0 ? change : -Math.min(-change, position - at);
    return position + shift;
  };
  return [result, moved(start), moved(end)];
}

function indentKeys(event: KeyboardEvent, region: HTMLElement, block: Block): void {
  if (event.key !== 'Tab' || event.isComposing || event.ctrlKey || event.metaKey || event.altKey) return;
  const selection = region.ownerDocument.getSelection();
  if (!selection || selection.rangeCount === 0 || !region.contains(selection.anchorNode) || !region.contains(selection.focusNode)) return;
  // The key stays in the code block instead of moving the focus on.
  event.preventDefault();
  const range = selection.getRangeAt(0);
  const start = textOffset(region, range.startContainer, range.startOffset);
  const end = textOffset(region, range.endContainer, range.endOffset);
  const [text, from, to] = indentCode(readMultilineText(region), start, end, indentWidth(block), event.shiftKey);
  region.dispatchEvent(new InputEvent('beforeinput', { bubbles: true, inputType: 'insertText' }));
  showMultilineText(region, text);
  const node = region.firstChild;
  if (node) selection.setBaseAndExtent(node, from, node, to);
  region.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText' }));
}

export const codeWidget: BodyWidget = (block, ctx) => {
  const body = document.createElement('div');
  const lang = document.createElement('input');
  lang.type = 'text';
  lang.className = 'langinput';
  lang.placeholder = 'language (e.g. python)';
  lang.spellcheck = false;
  lang.value = asText(block.lang);
  lang.addEventListener('focus', () => ctx.setFocused(block.id));
  lang.addEventListener('input', () => {
    block.lang = lang.value.trim();
    ctx.quietRefresh();
  });
  // Shown as typed, never highlighted: highlighting belongs to the view.
  const region = createPlainRegion('', {
    className: 'ed-code',
    placeholder: 'code\u2026',
    onFocus: () => ctx.setFocused(block.id),
    onEdit: (r) => {
      block.code = readMultilineText(r);
      ctx.quietRefresh();
    },
    onKeyDown: (event, r) => indentKeys(event, r, block),
  });
  region.spellcheck = false;
  showMultilineText(region, asText(block.code));
  body.append(lang, region);
  return body;
};
