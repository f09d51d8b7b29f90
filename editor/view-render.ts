import { renderBlockHtml, type Block } from '../core';
import { reportFault } from './report-fault';

/**
 * The view's content: every block's display HTML, one line feed apart. The view
 * remembers which nodes came from which block, so a refresh parses only the run
 * of blocks whose markup changed; the content is the same as a full render.
 */
export interface ViewRenderer {
  refresh(blocks: readonly Block[]): void;
}

function blockHtml(block: Block): string {
  try {
    return renderBlockHtml(block);
  } catch (error) {
    // One unrenderable block must not blank the whole view.
    reportFault(error);
    return '';
  }
}

/** One block in the view: the line feed before it (none for the first) and its nodes. */
interface Shown {
  html: string;
  separator: Text | null;
  nodes: Node[];
}

export function createViewRenderer(view: HTMLElement): ViewRenderer {
  const doc = view.ownerDocument;
  let shown: Shown[] = [];

  // Inert parsing: nothing in the markup runs or loads while it is parsed.
  const parse = (html: string): Node[] => {
    const parser = doc.createElement('template');
    parser.innerHTML = html;
    return Array.from(parser.content.childNodes);
  };
  const unitNodes = (unit: Shown): Node[] => (unit.separator ? [unit.separator, ...unit.nodes] : unit.nodes);
  const make = (html: string, first: boolean): Shown => ({ html, separator: first ? null : doc.createTextNode('\n'), nodes: parse(html) });

  const renderAll = (htmls: string[]): void => {
    shown = htmls.map((html, i) => make(html, i === 0));
    const fragment = doc.createDocumentFragment();
    for (const node of shown.flatMap(unitNodes)) fragment.appendChild(node);
    view.replaceChildren(fragment);
  };

  // Replaces the run between the unchanged head and tail; false when the view was
  // changed from outside and must be rendered afresh.
  const patch = (htmls: string[]): boolean => {
    let start = 0;
    while (start < shown.length && start < htmls.length && shown[start].html === htmls[start]) start++;
    let endOld = shown.length;
    let endNew = htmls.length;
    while (endOld > start && endNew > start && shown[endOld - 1].html === htmls[endNew - 1]) {
      endOld--;
      endNew--;
    }
    const all = shown.flatMap(unitNodes);
    if (all.length !== view.childNodes.length || all.some((node) => node.parentNode !== view)) return false;
    if (start === endOld && start === endNew) return true;
    const removed = shown.slice(start, endOld).flatMap(unitNodes);
    const tail = shown.slice(endOld);
    const tailNodes = tail.flatMap(unitNodes);
    const added = htmls.slice(start, endNew).map((html, i) => make(html, start + i === 0));
    const anchor = tailNodes[0] ?? null;
    for (const node of removed) view.removeChild(node);
    for (const node of added.flatMap(unitNodes)) view.insertBefore(node, anchor);
    // The first block of the tail gains or loses its line feed when it moves from or to the front.
    const next = tail[0];
    if (next && start === 0) {
      const nowFirst = endNew === 0;
      if (nowFirst && next.separator) {
        view.removeChild(next.separator);
        next.separator = null;
      } else if (!nowFirst && !next.separator) {
        next.separator = doc.createTextNode('\n');
        view.insertBefore(next.separator, tailNodes[0] ?? null);
      }
    }
    shown = shown.slice(0, start).concat(added, tail);
    return true;
  };

  return {
    refresh(blocks) {
      const htmls = blocks.map(blockHtml);
      if (!patch(htmls)) renderAll(htmls);
    },
  };
}
