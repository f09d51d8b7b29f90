import { blockTypeCatalogue, type CatalogueEntry } from '../core';

export interface EditorKeyHooks {
  container: HTMLElement;
  getMode(): string;
  setMode(mode: 'edit' | 'view'): void;
  insertFromCatalogue(entry: CatalogueEntry): void;
}

function catalogueEntry(key: string): CatalogueEntry | undefined {
  const lower = key.toLowerCase();
  return blockTypeCatalogue.find((entry) => entry.key === lower);
}

/** The page-wide key handling; returns its removal. */
export function installEditorKeys(hooks: EditorKeyHooks): () => void {
  const doc = hooks.container.ownerDocument;
  const onKeyDown = (event: KeyboardEvent): void => {
    const command = event.ctrlKey || event.metaKey;
    if (command && event.shiftKey && event.key.toLowerCase() === 'e') {
      event.preventDefault();
      hooks.setMode(hooks.getMode() === 'edit' ? 'view' : 'edit');
      return;
    }
    if (event.key === 'Escape' && hooks.getMode() === 'view') {
      hooks.setMode('edit');
      return;
    }
    if (!command || event.altKey || event.shiftKey || hooks.getMode() !== 'edit') return;
    if (!hooks.container.contains(doc.activeElement)) return;
    const entry = catalogueEntry(event.key);
    if (!entry) return;
    event.preventDefault();
    hooks.insertFromCatalogue(entry);
  };
  // Capture, so a widget that stops a key cannot hide the editor's commands.
  doc.addEventListener('keydown', onKeyDown, true);
  return () => doc.removeEventListener('keydown', onKeyDown, true);
}
