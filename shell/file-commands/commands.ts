// The top bar's file group: New, Open, Save .md, Save As… and PDF.
import { DEFAULT_TITLE, type Document } from '../../core';
import { admitAhead, type BlockEditorHandle } from '../../editor';
import { saveStoredDocument } from '../autosave';
import { showToast } from '../toast';
import { downloadFile } from './download-file';
import { makeFilePicker } from './file-picker';
import { fileNameBase, formatKeyOfAnswer, formatKeyOfName } from './file-names';
import { documentFromFile, MAX_OPEN_BYTES, OPEN_FAILED, OPEN_TOO_LARGE } from './open-document';
import { readFileText } from './read-file-text';
import { saveWithPicker } from './save-picker';
import { serializeDocument, serializeFrom } from './serialize-document';

export const NEW_CONFIRMATION = 'Start a new document? (Tip: Save first to keep the current one as a .md file.)';
export const FORMAT_PROMPT = 'Save as which format? md / json / html';
export const OPEN_ACCEPT = '.md,.markdown,.json,text/markdown,application/json';
const PRINT_DELAY_MS = 60;
// Lets the page answer input and paint between slices of reading a long file.
const pause = (): Promise<void> => new Promise((done) => setTimeout(done, 0));
const OPEN_SLICE_MS = 12;
// Told by the desktop host when a download has landed (or failed) and under which name.
export const DOWNLOAD_EVENT = 'slatewise-download';

function freshDocument(): Document {
  return {
    title: DEFAULT_TITLE,
    blocks: [
      { id: 'b1', type: 'heading', level: 1, color: '#4cc9f0', text: 'Untitled' },
      { id: 'b2', type: 'text', html: '' },
    ],
  };
}

export interface FileCommands {
  newDocument(): void;
  openFile(file: File): Promise<void>;
  saveMarkdown(): void;
  saveAs(): Promise<void>;
  printPdf(): void;
}

export function fileCommands(editor: BlockEditorHandle, titleField: HTMLInputElement | null): FileCommands {
  const load = (doc: Document): void => {
    editor.setDoc(doc);
    if (titleField) titleField.value = editor.getTitle();
    void saveStoredDocument();
  };
  const nameBase = (): string => fileNameBase(editor.getTitle());

  const downloadAs = (key: string): void => {
    const { content, type } = serializeDocument(key);
    downloadFile(`${nameBase()}.${key}`, content, type);
  };

  return {
    newDocument() {
      if (window.confirm(NEW_CONFIRMATION)) load(freshDocument());
    },
    async openFile(file) {
      if (file.size > MAX_OPEN_BYTES) return window.alert(OPEN_TOO_LARGE);
      let doc: Document | null = null;
      try {
        const text = await readFileText(file, pause);
        doc = await documentFromFile(file.name, text, OPEN_SLICE_MS, pause);
        if (doc) await admitAhead(doc, text.length, OPEN_SLICE_MS, pause);
      } catch {
        doc = null;
      }
      if (doc) load(doc);
      else window.alert(OPEN_FAILED);
    },
    saveMarkdown() {
      downloadAs('md');
    },
    async saveAs() {
      const outcome = await saveWithPicker(`${nameBase()}.md`, (name) => serializeDocument(formatKeyOfName(name)));
      if (outcome.kind === 'saved' || outcome.kind === 'cancelled') return;
      if (outcome.kind === 'failed') window.alert(`Could not save "${outcome.name}": ${outcome.reason}`);
      const answer = window.prompt(FORMAT_PROMPT, 'md');
      if (answer === null || answer.trim() === '') return;
      downloadAs(formatKeyOfAnswer(answer));
    },
    printPdf() {
      editor.setMode('view');
      setTimeout(() => window.print(), PRINT_DELAY_MS);
    },
  };
}

function onClick(id: string, run: () => unknown): void {
  document.getElementById(id)?.addEventListener('click', () => void run());
}

/** Wires the file group's buttons, the Open picker and the host's download reports. */
export function wireFileCommands(editor: BlockEditorHandle, titleField: HTMLInputElement | null): FileCommands {
  const commands = fileCommands(editor, titleField);
  serializeFrom(editor);
  const picker = makeFilePicker(OPEN_ACCEPT, (file) => void commands.openFile(file));
  picker.input.id = 'openPicker';
  onClick('btnNew', commands.newDocument);
  onClick('btnOpen', picker.open);
  onClick('btnSave', commands.saveMarkdown);
  onClick('btnSaveAs', commands.saveAs);
  onClick('btnPdf', commands.printPdf);
  window.addEventListener(DOWNLOAD_EVENT, (event) => {
    const detail = (event as CustomEvent<{ name?: unknown; error?: unknown }>).detail ?? {};
    const name = typeof detail.name === 'string' ? detail.name : '';
    if (typeof detail.error === 'string') showToast(`Could not save "${name}": ${detail.error}`);
    else if (name) showToast(`Saved "${name}" in Downloads.`);
  });
  return commands;
}
