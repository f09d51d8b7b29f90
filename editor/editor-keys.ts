import { blockTypeCatalogue, type CatalogueEntry } from '../core';

export interface EditorKeyHooks {
  container: HTMLElement;
  getMode(): string;
  setMode(mode: 'edit' | 'view'): void;
  insertFromCatalogue(entry: CatalogueEntry): void;
  undo(): void;
  redo(): void;
}

// Text fields keep the platform's own undo.
function isPlainField(node: Element | null): boolean {
  if (node instanceof HTMLTextAreaElement) return true;
  return node instanceof HTMLInputElement && !['checkbox', 'radio', 'button', 'submit', 'reset', 'file', 'color', 'range', 'image'].includes(node.type);
}

/** "undo", "redo" or null for a key press. */
function historyCommand(event: KeyboardEvent): 'undo' | 'redo' | null {
  if (event.altKey || !(event.ctrlKey || event.metaKey)) return null;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y' && event.ctrlKey && !event.shiftKey) return 'redo';
  return null;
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
    const history = hooks.getMode() === 'edit' && !event.isComposing ? historyCommand(event) : null;
    if (history && !isPlainField(doc.activeElement)) {
      event.preventDefault();
      if (history === 'undo') hooks.undo();
      else hooks.redo();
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
