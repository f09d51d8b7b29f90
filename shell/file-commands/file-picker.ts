export interface FilePicker {
  open(): void;
  input: HTMLInputElement;
}

/**
 * A hidden file picker for one file. The picker is reset as soon as a choice is
 * reported, so choosing the same file again is reported again; cancelling reports nothing.
 */
export function makeFilePicker(accept: string, onFile: (file: File) => void): FilePicker {
  const input = document.createElement('input');
  input.type = 'file';
  input.accept = accept;
  input.hidden = true;
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    input.value = '';
    if (file) onFile(file);
  });
  document.body.append(input);
  return { input, open: () => input.click() };
}
