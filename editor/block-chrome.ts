import { headingLevelOf, type Block } from '../core';
import { reportFault } from './report-fault';
import type { BodyWidget, WidgetContext } from './widget-context';

/** "H" + level for headings, otherwise the type in capitals. */
export function tagText(block: Block): string {
  if (block.type === 'heading') return `H${headingLevelOf(block.level)}`;
  if (typeof block.type !== 'string' || block.type === '') return 'BLOCK';
  return block.type.toUpperCase();
}

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string, title?: string): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  if (title !== undefined) node.title = title;
  return node;
}

// A failing widget must not take the editor down: the block keeps its chrome.
function buildBody(block: Block, widget: BodyWidget | undefined, ctx: WidgetContext): HTMLElement {
  if (widget) {
    try {
      const body: unknown = widget(block, ctx);
      if (body instanceof HTMLElement) return body;
    } catch (error) {
      reportFault(error);
    }
  }
  return element('div', 'body-empty');
}

// Cloned for every widget: one clone is much cheaper than building the chrome anew.
let chromePrototype: HTMLElement | null = null;

function chrome(): HTMLElement {
  if (!chromePrototype) {
    chromePrototype = element('div', 'block');
    const del = element('button', 'del', '\u00d7', 'Delete block');
    del.type = 'button';
    chromePrototype.append(element('div', 'handle', '\u283f', 'Drag to reorder'), element('div', 'tag'), del);
  }
  return chromePrototype.cloneNode(true) as HTMLElement;
}

/** One block widget: handle, type tag, delete button and the type's body. */
export function buildBlockWidget(block: Block, widget: BodyWidget | undefined, ctx: WidgetContext): HTMLElement {
  const root = chrome();
  root.dataset.id = block.id;
  root.dataset.type = typeof block.type === 'string' ? block.type : '';
  root.children[1].textContent = tagText(block);
  root.append(buildBody(block, widget, ctx));
  return root;
}
