import { blockTypeCatalogue, type CatalogueEntry } from '../core';
import { readImageFile, type BlockEditorHandle } from '../editor';
import { makeFilePicker } from './file-commands';
import { keepFocusOnPress } from './press';

function span(className: string, text: string, title?: string): HTMLSpanElement {
  const element = document.createElement('span');
  element.className = className;
  element.textContent = text;
  if (title) element.title = title;
  return element;
}

function chip(entry: CatalogueEntry): HTMLButtonElement {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'chip';
  button.dataset.type = entry.type;
  button.append(span('ic', entry.ic), span('label', entry.label));
  if (entry.md) button.append(span('badge md', entry.md, `Type ${entry.md} then space in a text block`));
  if (entry.key) {
    const key = entry.key.toUpperCase();
    button.append(span('badge key', `\u2303${key}`, `Ctrl+${key}`));
  }
  return button;
}

/** One chip per catalogue row; a click adds the block, the image chip asks for a picture first. */
export function buildPalette(editor: BlockEditorHandle, list: HTMLElement): void {
  // An image that cannot be read inserts nothing and says nothing.
  const picker = makeFilePicker('image/*', (file) => {
    void readImageFile(file).then((src) => {
      if (src) editor.insertImage(src);
    });
  });
  for (const entry of blockTypeCatalogue) {
    const button = chip(entry);
    keepFocusOnPress(button);
    button.addEventListener('click', () => {
      if (entry.type === 'image') picker.open();
      else editor.addBlock(entry.type, { level: entry.level, ordered: entry.ordered });
    });
    list.append(button);
  }
}
