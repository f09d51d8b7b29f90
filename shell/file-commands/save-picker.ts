// The platform's save picker: the host's native dialog inside the desktop host, the
// browser's own where it offers one. Either way the format is chosen by the name.
import { hostBridge, type HostBridge } from '../host-bridge';
import type { SerializedDocument } from './serialize-document';

export const SAVE_FILE_TYPES = [
  { description: 'Markdown document', type: 'text/markdown', extension: '.md' },
  { description: 'Slatewise project (full fidelity)', type: 'application/json', extension: '.json' },
  { description: 'Standalone web page', type: 'text/html', extension: '.html' },
] as const;

/**
 * saved: written; cancelled: the user backed out; unavailable: no picker or it failed
 * (the caller falls back); failed: the chosen file could not be written (the reason in one line).
 */
export type SaveOutcome =
  | { kind: 'saved'; name: string }
  | { kind: 'cancelled' }
  | { kind: 'unavailable' }
  | { kind: 'failed'; name: string; reason: string };

/** What to write for a chosen file name, asked only once the name is known. */
export type ContentFor = (chosenName: string) => SerializedDocument;

const reasonOf = (error: unknown): string =>
  (error instanceof Error ? error.message : String(error)).split('\n')[0] || 'unknown error';

async function saveThroughHost(bridge: HostBridge, suggestedName: string, contentFor: ContentFor): Promise<SaveOutcome> {
  let answer: unknown;
  try {
    answer = await bridge('save-dialog', { suggestedName });
  } catch {
    return { kind: 'unavailable' };
  }
  const chosen = answer as { name?: unknown; cancelled?: unknown } | null;
  if (chosen?.cancelled === true) return { kind: 'cancelled' };
  if (typeof chosen?.name !== 'string') return { kind: 'unavailable' };
  const name = chosen.name;
  try {
    await bridge('save-write', { text: contentFor(name).content });
    return { kind: 'saved', name };
  } catch (error) {
    return { kind: 'failed', name, reason: reasonOf(error) };
  }
}

interface WritableFile {
  write(data: Blob): Promise<void>;
  close(): Promise<void>;
}
interface SaveFileHandle {
  name: string;
  createWritable(): Promise<WritableFile>;
}
type ShowSaveFilePicker = (options: unknown) => Promise<SaveFileHandle>;

async function saveThroughBrowser(show: ShowSaveFilePicker, suggestedName: string, contentFor: ContentFor): Promise<SaveOutcome> {
  let handle: SaveFileHandle;
  try {
    handle = await show({
      suggestedName,
      types: SAVE_FILE_TYPES.map((t) => ({ description: t.description, accept: { [t.type]: [t.extension] } })),
    });
  } catch (error) {
    return error instanceof DOMException && error.name === 'AbortError' ? { kind: 'cancelled' } : { kind: 'unavailable' };
  }
  try {
    const { content, type } = contentFor(handle.name);
    const writable = await handle.createWritable();
    await writable.write(new Blob([content], { type }));
    await writable.close();
    return { kind: 'saved', name: handle.name };
  } catch (error) {
    return { kind: 'failed', name: handle.name, reason: reasonOf(error) };
  }
}

/** Lets the user choose where to save, then writes `contentFor` of the chosen name there. */
export function saveWithPicker(suggestedName: string, contentFor: ContentFor): Promise<SaveOutcome> {
  const bridge = hostBridge();
  if (bridge) return saveThroughHost(bridge, suggestedName, contentFor);
  const show = (globalThis as { showSaveFilePicker?: ShowSaveFilePicker }).showSaveFilePicker;
  if (typeof show === 'function') return saveThroughBrowser(show.bind(globalThis), suggestedName, contentFor);
  return Promise.resolve({ kind: 'unavailable' });
}
