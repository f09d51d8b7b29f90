import type { BlockEditorHandle } from '../editor';

/**
 * Shows the editor's title and writes every change of the field back at once; a
 * title changed by the editor itself (undo, redo) is shown again.
 */
export function connectTitleField(field: HTMLInputElement, editor: BlockEditorHandle): void {
  field.value = editor.getTitle();
  field.addEventListener('input', () => editor.setTitle(field.value));
  editor.onChange(() => {
    if (field.value !== editor.getTitle()) field.value = editor.getTitle();
  });
}
