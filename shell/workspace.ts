import type { BlockEditorHandle } from '../editor';
import { wireModeToggle } from './editor-mode';
import { buildPalette } from './palette';
import { wireThemeToggles } from './theme';
import { wireColorControls, wireFormatButtons } from './toolbar';

/** Wires the top bar's editor controls, the palette, the mode toggle and the theme toggles. */
export function wireWorkspace(editor: BlockEditorHandle, container: HTMLElement): void {
  const palette = document.getElementById('palette');
  if (palette) buildPalette(editor, palette);
  const bar = document.getElementById('topbar');
  if (bar) wireFormatButtons(editor, bar);
  const swatches = document.getElementById('swatches');
  const custom = document.getElementById('customColor');
  if (swatches && custom instanceof HTMLInputElement) wireColorControls(editor, swatches, custom);
  wireModeToggle(editor, container);
  wireThemeToggles();
}
