import { colorSwatches } from '../core';
import type { BlockEditorHandle } from '../editor';
import { keepFocusOnPress } from './press';

function swatch(color: string, name: string): HTMLButtonElement {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'swatch';
  button.title = name;
  button.dataset.color = color;
  button.style.background = color;
  return button;
}

/** The top bar's colour controls: swatches and the custom colour field. */
export function wireColorControls(editor: BlockEditorHandle, swatches: HTMLElement, custom: HTMLInputElement): void {
  for (const { color, name } of colorSwatches) {
    const button = swatch(color, name);
    keepFocusOnPress(button);
    button.addEventListener('click', () => editor.applyColor(color));
    swatches.append(button);
  }
  keepFocusOnPress(custom);
  // Every colour the chooser reports, the intermediate ones included.
  custom.addEventListener('input', () => editor.applyColor(custom.value));
}

const ALIGNMENTS = ['left', 'center', 'right'] as const;

/** B, I, </> and the three alignment buttons; their presses leave the focus and selection alone. */
export function wireFormatButtons(editor: BlockEditorHandle, bar: HTMLElement): void {
  for (const button of Array.from(bar.querySelectorAll<HTMLElement>('button[data-inline]'))) {
    keepFocusOnPress(button);
    button.addEventListener('click', () => editor.applyInline(button.dataset.inline ?? 'code'));
  }
  for (const button of Array.from(bar.querySelectorAll<HTMLElement>('button[data-align]'))) {
    const align = ALIGNMENTS.find((value) => value === button.dataset.align);
    if (!align) continue;
    keepFocusOnPress(button);
    button.addEventListener('click', () => editor.applyAlign(align));
  }
}
