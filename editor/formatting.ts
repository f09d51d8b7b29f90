// applyInline and applyColor: the focused heading or callout takes a colour as a
// whole; otherwise the selection is wrapped in a format element or a colour span.
import { applyColorToFocused } from './color';
import type { EditorAccess } from './editor-access';
import { markEdited, selectedRange, wrapSelection } from './selection-wrap';

const inlineFormats: Readonly<Record<string, { tag: string; inputType: string }>> = {
  bold: { tag: 'strong', inputType: 'formatBold' },
  italic: { tag: 'em', inputType: 'formatItalic' },
};
const codeFormat = { tag: 'code', inputType: 'formatCode' };

const COLOR = /^#[0-9a-f]{6}$/i;

export function applyInline(access: EditorAccess, kind: unknown): void {
  if (!access.isEditMode()) return;
  const format = typeof kind === 'string' && Object.hasOwn(inlineFormats, kind) ? inlineFormats[kind] : codeFormat;
  const doc = access.list.ownerDocument;
  wrapSelection(access.list, () => doc.createElement(format.tag), format.inputType);
}

/**
 * The colour command of one editor. It remembers the span it made last: the colour
 * chooser reports every intermediate colour while the user drags, and re-colouring
 * that span, instead of nesting a new one each time, keeps one span per choice.
 */
export function createColorCommand(access: EditorAccess): (color: unknown) => void {
  let lastSpan: HTMLElement | null = null;

  const recolourLastSpan = (color: string): boolean => {
    const span = lastSpan;
    const found = selectedRange(access.list);
    if (!span || !span.isConnected || !found || !found.region.contains(span)) return false;
    const { range } = found;
    // Exactly the span's content: inside it and holding all of its text.
    const inside = span === range.commonAncestorContainer || span.contains(range.commonAncestorContainer);
    if (!inside || range.toString() !== span.textContent) return false;
    span.style.color = color;
    markEdited(found.region, 'formatFontColor');
    return true;
  };

  return (color) => {
    if (typeof color !== 'string' || !COLOR.test(color)) return;
    if (applyColorToFocused(access.blocks(), access.focusedId(), color, access)) {
      lastSpan = null;
      return;
    }
    if (!access.isEditMode()) return;
    if (recolourLastSpan(color)) return;
    const doc = access.list.ownerDocument;
    const wrapped = wrapSelection(
      access.list,
      () => {
        const span = doc.createElement('span');
        span.style.color = color;
        return span;
      },
      'formatFontColor',
    );
    lastSpan = wrapped && wrapped.wrappers.length === 1 ? wrapped.wrappers[0] : null;
  };
}
