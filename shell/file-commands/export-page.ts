// The standalone page is opened later by a browser without the editor's policy, so a
// crafted project file must not turn into a page that runs scripts: rich text goes
// through the sanitiser and images keep only data:, http(s) and relative sources.
import { exportHtmlPage, sanitizeRichText, type Block, type Document } from '../../core';

type Fields = Record<string, unknown>;

const isRecord = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value);

const SAFE_IMAGE_PROTOCOLS: ReadonlySet<string> = new Set(['data:', 'http:', 'https:']);
// Resolving against a base gives a relative source that base's https: scheme.
const RELATIVE_BASE = 'https://relative.invalid/';

/** The source when an exported page may load it, else "" (the image is then left out). */
export function safeImageSource(src: unknown): string {
  if (typeof src !== 'string' || src === '') return '';
  try {
    return SAFE_IMAGE_PROTOCOLS.has(new URL(src, RELATIVE_BASE).protocol) ? src : '';
  } catch {
    return '';
  }
}

const richText = (value: unknown): unknown => (typeof value === 'string' ? sanitizeRichText(value) : value);

function safeCell(cell: unknown): unknown {
  if (!isRecord(cell)) return cell;
  return cell.kind === 'image' ? { ...cell, src: safeImageSource(cell.src) } : { ...cell, html: richText(cell.html) };
}

function safeBlock(block: unknown): unknown {
  if (!isRecord(block)) return block;
  const copy: Fields = { ...block };
  if ('html' in copy) copy.html = richText(copy.html);
  if (block.type === 'list' && Array.isArray(block.items)) copy.items = Array.from(block.items, richText);
  if (block.type === 'image') copy.src = safeImageSource(block.src);
  if (block.type === 'columns' && Array.isArray(block.cells)) copy.cells = Array.from(block.cells, safeCell);
  return copy;
}

/** `exportHtmlPage` of a copy of the document whose rich text and image sources are safe. */
export function exportSafeHtmlPage(doc: Document): string {
  const blocks: unknown[] = Array.isArray(doc.blocks) ? doc.blocks : [];
  return exportHtmlPage({ title: doc.title, blocks: blocks.map(safeBlock) as Block[] });
}
