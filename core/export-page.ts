// The standalone web page written by Save As: self-contained, no scripts, and dark
// whatever theme the editor shows.
import { escapeHtml } from './escape';
import type { Document } from './model';
import { renderBlockHtml } from './render';

type Rule = readonly [selector: string, declarations: readonly string[]];

// One entry per line of the written style sheet; rules on a line follow directly.
const exportStyleLines: readonly (readonly Rule[])[] = [
  [['body', ['background:#0b0f17', 'color:#e7ecf3', "font-family:'Segoe UI',system-ui,Arial,sans-serif", 'max-width:780px', 'margin:40px auto', 'padding:0 20px', 'line-height:1.65']]],
  [['h1,h2,h3', ['color:#818cf8', 'letter-spacing:-.01em']]],
  [['img', ['max-width:100%', 'border-radius:8px']]],
  [['.callout', ['background:#141d2e', 'border-left:3px solid #818cf8', 'padding:12px 16px', 'border-radius:8px', 'margin:14px 0']]],
  [['blockquote', ['border-left:3px solid #2f3e58', 'margin:14px 0', 'padding:4px 16px', 'color:#9aa7b8', 'font-style:italic']]],
  [
    ['ul.todo', ['list-style:none', 'padding-left:2px']],
    ['ul.todo li', ['margin:5px 0']],
    ['ul.todo li.done', ['color:#66738a', 'text-decoration:line-through']],
    ['ul.todo input', ['margin-right:9px']],
  ],
  [['code', ['background:#0e1422', 'color:#34d399', 'padding:2px 6px', 'border-radius:5px', 'font-family:Consolas,monospace']]],
  [['pre', ['background:#0e1422', 'color:#e7ecf3', 'padding:14px 16px', 'border-radius:10px', 'border:1px solid #233044', 'overflow:auto']]],
  [['pre.hl[data-lang]::before', ['content:attr(data-lang)', 'display:block', 'color:#818cf8', 'font-size:11px', 'margin-bottom:8px', 'font-family:Arial,sans-serif', 'text-transform:uppercase', 'letter-spacing:.5px']]],
  [
    ['.hl-c', ['color:#66738a', 'font-style:italic']],
    ['.hl-s', ['color:#34d399']],
    ['.hl-k', ['color:#818cf8']],
    ['.hl-n', ['color:#fbbf24']],
  ],
  [
    ['table', ['border-collapse:collapse', 'width:100%', 'margin:10px 0']],
    ['th,td', ['border:1px solid #233044', 'padding:9px 12px', 'text-align:left', 'overflow-wrap:anywhere']],
    ['th', ['background:#1b2436', 'color:#818cf8']],
  ],
  [['hr', ['border:none', 'border-top:1px solid #233044', 'margin:18px 0']]],
  [
    ['.cols', ['display:grid', 'gap:20px', 'align-items:start', 'margin:14px 0']],
    ['.cols img', ['max-width:100%', 'border-radius:8px']],
  ],
];

const exportStyleSheet: string = exportStyleLines
  .map((rules) => rules.map(([selector, declarations]) => `${selector}{${declarations.join(';')}}`).join(''))
  .join('\n');

/** The whole standalone HTML page of a document. */
export function exportHtmlPage(doc: Document): string {
  // Documents from files may be anything; a missing title or block list shows as empty.
  const given: unknown = doc;
  const fields = typeof given === 'object' && given !== null ? (given as Record<string, unknown>) : {};
  const title = typeof fields.title === 'string' ? escapeHtml(fields.title) : '';
  const blocks = Array.isArray(fields.blocks) ? Array.from(fields.blocks) : [];
  return (
    `<!DOCTYPE html><html><head><meta charset="UTF-8"><title>${title}</title><style>${exportStyleSheet}</style></head>` +
    `\n<body>\n${blocks.map(renderBlockHtml).join('\n')}\n</body></html>`
  );
}
