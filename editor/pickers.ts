// The editor's hidden pickers: the shared colour chooser and two image file pickers.

export interface Pickers {
  color: HTMLInputElement;
  columnImage: HTMLInputElement;
  imageKey: HTMLInputElement;
}

function hiddenInput(type: string, className: string): HTMLInputElement {
  const input = document.createElement('input');
  input.type = type;
  input.className = `picker ${className}`;
  input.tabIndex = -1;
  input.setAttribute('aria-hidden', 'true');
  if (type === 'file') input.accept = 'image/*';
  return input;
}

export function createPickers(): Pickers {
  return {
    color: hiddenInput('color', 'color-picker'),
    columnImage: hiddenInput('file', 'column-image-picker'),
    imageKey: hiddenInput('file', 'image-key-picker'),
  };
}

/** Reads an image file as a data URL; anything that is not an image, or is empty, gives null. */
export function readImageFile(file: File): Promise<string | null> {
  if (!file.type.startsWith('image/') || file.size === 0) return Promise.resolve(null);
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === 'string' ? reader.result : null);
    reader.onerror = () => resolve(null);
    reader.readAsDataURL(file);
  });
}

/** Opens a picker (the platform ignores this without a user gesture). */
export function openPicker(input: HTMLInputElement): void {
  input.click();
}

/**
 * Reads each image chosen in a file picker and hands it to `take`; the picker is
 * emptied first, so choosing the same file again is a new choice.
 */
export function onImageChosen(input: HTMLInputElement, take: (src: string) => void): void {
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    input.value = '';
    if (file) void readImageFile(file).then((src) => (src === null ? undefined : take(src)));
  });
}
