// The block editor's public surface.
export { BlockEditor, EDITOR_ROOT_CLASS } from './block-editor';
export type { BlockEditorHandle, BlockEditorOptions, ChangeDetails, ChangeListener, EditorMode } from './editor-handle';
export type { AddBlockOptions } from './new-block';
export type { SelectionRecord } from './selection-record';
export { isEmptyTextBlock } from './empty-text-block';
export { readImageFile } from './pickers';
export { admitAhead } from './block-ids';
