export { start } from './startup';
export { saveStoredDocument, currentEditor } from './autosave';
export { sampleDocument } from './sample-document';
export { DOCUMENT_KEY, readStoreItem, writeStoreItem } from './document-store';
export { serializeDocument, downloadFile, makeFilePicker } from './file-commands';
export { showToast } from './toast';
export { STORE_FAILURE_MESSAGE } from './store-notice';
export { applyTheme, THEME_KEY } from './theme';
export { followEditorMode } from './editor-mode';
