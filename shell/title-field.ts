import type { BlockEditorHandle } from '../editor';

/** Shows the editor's title and writes every change of the field back at once. */
export function connectTitleField(field: HTMLInputElement, editor: BlockEditorHandle): void {
  field.value = editor.getTitle();
  field.addEventListener('input', () => editor.setTitle(field.value));
}
