// The reference GFM reader (cmark-gfm from Debian) as a test oracle: the block tree
// it reads from Markdown text, one line per node, indented by depth.
import { execFileSync } from 'node:child_process';

const BLOCK_NODES = new Set([
  'document', 'block_quote', 'list', 'item', 'code_block', 'html_block', 'paragraph', 'heading',
  'thematic_break', 'table', 'table_header', 'table_row', 'table_cell',
]);

/**
 * Block nodes as "type" plus a heading's level or a list's kind, indented two spaces
 * per level. Whether a list is tight is left out: the writer writes every list tight.
 */
export function referenceBlocks(markdown: string): string[] {
  const xml = execFileSync('cmark-gfm', ['-t', 'xml', '-e', 'table'], { input: markdown }).toString('utf8');
  const out: string[] = [];
  let depth = 0;
  for (const match of xml.matchAll(/<(\/?)([a-z_]+)([^>]*?)(\/?)>/g)) {
    const [, closing, name, attributes, selfClosing] = match;
    if (!BLOCK_NODES.has(name)) continue;
    if (closing) {
      depth--;
      continue;
    }
    const detail = /(?:level|type)="([^"]*)"/.exec(attributes)?.[1];
    out.push(`${'  '.repeat(depth)}${name}${detail ? ` ${detail}` : ''}`);
    if (!selfClosing) depth++;
  }
  return out;
}
