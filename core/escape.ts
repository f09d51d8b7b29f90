// Escapers for text placed in generated markup.
import { asText } from './model';

const HTML_SPECIAL = /[&<>]/;
const ATTRIBUTE_SPECIAL = /[&<>"]/;

// One pass from the first special character on; most text has none and is returned as it is.
function escapeFrom(text: string, first: number, quotes: boolean): string {
  let out = '';
  let copied = 0;
  for (let i = first; i < text.length; i++) {
    let entity: string;
    switch (text.charCodeAt(i)) {
      case 38: entity = '&amp;'; break;
      case 60: entity = '&lt;'; break;
      case 62: entity = '&gt;'; break;
      case 34: if (!quotes) continue; entity = '&quot;'; break;
      default: continue;
    }
    out += text.slice(copied, i) + entity;
    copied = i + 1;
  }
  return out + text.slice(copied);
}

/** Text safe as element content; quotes are left alone. */
export function escapeHtml(text: unknown): string {
  const value = asText(text);
  const first = value.search(HTML_SPECIAL);
  return first < 0 ? value : escapeFrom(value, first, false);
}

/** Text safe inside a double-quoted attribute value. */
export function escapeAttribute(text: unknown): string {
  const value = asText(text);
  const first = value.search(ATTRIBUTE_SPECIAL);
  return first < 0 ? value : escapeFrom(value, first, true);
}
