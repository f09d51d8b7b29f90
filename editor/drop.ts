// Drop of files on the edit list. Every other drop is not the editor's, so the
// platform (and the host's navigation guard) deal with it.
import { readImageFile } from './pickers';

/** Drop: only a first file that is an image is the editor's; it goes to insertImage. */
export function handleDrop(event: DragEvent, insertImage: (src: string) => void): void {
  const file = event.dataTransfer?.files?.[0];
  if (!file || !file.type.startsWith('image')) return;
  event.preventDefault();
  void readImageFile(file).then((src) => (src === null ? undefined : insertImage(src)));
}
