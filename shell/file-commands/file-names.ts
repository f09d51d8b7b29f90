// File names derived from the document title, and the format a chosen name asks for.

const FALLBACK_BASE = 'document';

// Characters that a common file system refuses in a name, and control characters.
// eslint-disable-next-line no-control-regex
const REFUSED_CHARACTERS = /[\u0000-\u001f\u007f/\\:*?"<>|]/g;

// Device names that one platform refuses whatever extension follows them.
const RESERVED_NAMES = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])$/i;

// Room for the extension and a " (12)" that a download folder may add, within 255 bytes.
const MAX_BASE_BYTES = 200;

// Cut at a character boundary, never inside a surrogate pair.
function truncateToUtf8Bytes(text: string, limit: number): string {
  let bytes = 0;
  let end = 0;
  for (const char of text) {
    const point = char.codePointAt(0)!;
    const size = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    if (bytes + size > limit) break;
    bytes += size;
    end += char.length;
  }
  return text.slice(0, end);
}

/**
 * The name that Save .md and Save As give their files: the title with every refused
 * character replaced by "-", without leading dots (they would hide the file) or
 * surrounding spaces and dots, at most 200 UTF-8 bytes, and "document" when nothing is left.
 */
export function fileNameBase(title: string): string {
  const bounded = title.length > 4 * MAX_BASE_BYTES ? title.slice(0, 4 * MAX_BASE_BYTES) : title;
  let base = bounded.replace(REFUSED_CHARACTERS, '-');
  base = truncateToUtf8Bytes(base, MAX_BASE_BYTES);
  base = base.replace(/^[\s.]+|[\s.]+$/g, '');
  if (RESERVED_NAMES.test(base)) base += '-';
  return base === '' ? FALLBACK_BASE : base;
}

export type FormatKey = 'md' | 'json' | 'html';

/** The format a chosen file name asks for: its extension, or the whole dot-less name; "md" unless json or html. */
export function formatKeyOfName(name: string): FormatKey {
  const dot = name.lastIndexOf('.');
  const key = (dot < 0 ? name : name.slice(dot + 1)).toLowerCase();
  return key === 'json' || key === 'html' ? key : 'md';
}

/** A typed format answer: trimmed, lower case; json and html stay, anything else is md. */
export function formatKeyOfAnswer(answer: string): FormatKey {
  const key = answer.trim().toLowerCase();
  return key === 'json' || key === 'html' ? key : 'md';
}

/** The name of an opened file less a final .md, .markdown or .json, in any case. */
export function openedBaseName(name: string): string {
  return name.replace(/\.(md|markdown|json)$/i, '');
}
