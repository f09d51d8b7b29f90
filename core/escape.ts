// Escapers for text placed in generated markup.
import { asText } from './model';

/** Text safe as element content; quotes are left alone. */
export function escapeHtml(text: unknown): string {
  return asText(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/** Text safe inside a double-quoted attribute value. */
export function escapeAttribute(text: unknown): string {
  return escapeHtml(text).replace(/"/g, '&quot;');
}
