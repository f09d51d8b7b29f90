// Harness entry: the editor harness, with the autosave writing its document to the document store.
import '../../tests/harness/editor';
import { startAutosave } from '../autosave';

startAutosave(globalThis.editor);
