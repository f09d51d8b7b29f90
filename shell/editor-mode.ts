import type { BlockEditorHandle } from '../editor';

function modeButtons(): HTMLElement[] {
  return Array.from(document.querySelectorAll<HTMLElement>('#modeToggle button[data-mode]'));
}

/** Marks the page and the mode toggle with the editor's mode, read from its container. */
export function followEditorMode(): void {
  const view = document.getElementById('app')?.classList.contains('mode-view') ?? false;
  document.body.classList.toggle('view-mode', view);
  const mode = view ? 'view' : 'edit';
  for (const button of modeButtons()) {
    const on = button.dataset.mode === mode;
    button.classList.toggle('on', on);
    button.setAttribute('aria-pressed', String(on));
  }
}

/**
 * The toggle only asks the editor; its marks follow the container's classes, so
 * they follow every mode change (keys, PDF command) and not only the toggle's.
 */
export function wireModeToggle(editor: BlockEditorHandle, container: HTMLElement): void {
  for (const button of modeButtons()) {
    button.addEventListener('click', () => editor.setMode(button.dataset.mode === 'view' ? 'view' : 'edit'));
  }
  new MutationObserver(followEditorMode).observe(container, { attributes: true, attributeFilter: ['class'] });
  followEditorMode();
}
