// Colours as the engine's own CSS parser reads them, so the page agrees with the
// engine it runs in. The DOM is reached only when called; without one (plain Node)
// only hexadecimal, rgb()/rgba() and plain keywords are recognised.
import { hasHtmlParser } from './html-fragment';
import { nodeAccess } from './node-access';

let probe: HTMLElement | null = null;

const CSS_WIDE_KEYWORDS: ReadonlySet<string> = new Set(['inherit', 'initial', 'unset', 'revert', 'revert-layer']);

function engineColor(value: string): string {
  probe ??= nodeAccess().createElement('span') as HTMLElement;
  probe.style.color = '';
  probe.style.color = value;
  const serialised = probe.style.color;
  probe.style.color = '';
  return serialised;
}

const hex2 = (channel: number): string => Math.round(Math.min(255, Math.max(0, channel))).toString(16).padStart(2, '0');

// Stands in for the engine where there is none: hex and rgb() as the engine
// serialises them, words as keywords.
function plainColor(value: string): string {
  const text = value.replace(/!important\s*$/i, '').trim().toLowerCase();
  const hex = /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/.exec(text);
  if (hex) {
    const digits = hex[1].length <= 4 ? [...hex[1]].map((d) => d + d).join('') : hex[1];
    const [r, g, b] = [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16));
    return `rgb(${r}, ${g}, ${b})`;
  }
  if (/^rgba?\(\s*\d+(?:\.\d+)?\s*[,\s]\s*\d+(?:\.\d+)?\s*[,\s]\s*\d+(?:\.\d+)?\s*(?:[,/]\s*[\d.]+%?\s*)?\)$/.test(text)) return text;
  return /^[a-z]+$/.test(text) ? text : '';
}

/** The engine's serialisation of `value` as a colour, or null when it is not a valid colour. */
export function parseCssColor(value: unknown): string | null {
  if (typeof value !== 'string' || value.trim() === '') return null;
  const serialised = hasHtmlParser() ? engineColor(value) : plainColor(value);
  if (serialised === '') return null;
  // Accepted by the property but not colours: the cascade keywords and substitutions.
  if (CSS_WIDE_KEYWORDS.has(serialised.toLowerCase())) return null;
  if (/\b(?:var|env|attr)\(/i.test(serialised)) return null;
  return serialised;
}

/**
 * A colour as inline Markdown writes it: "#" and six lower-case hex digits when the
 * engine gives it numerically (alpha dropped), otherwise the engine's own text
 * (a keyword such as "red"). Null when `value` is not a valid colour.
 */
export function colorForMarkdown(value: unknown): string | null {
  const serialised = parseCssColor(value);
  if (serialised === null) return null;
  const numeric = /^rgba?\(([^)]*)\)$/i.exec(serialised);
  if (!numeric) return serialised;
  const channels = numeric[1].match(/[-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/gi) ?? [];
  if (channels.length < 3) return serialised;
  return `#${hex2(Number(channels[0]))}${hex2(Number(channels[1]))}${hex2(Number(channels[2]))}`;
}

// Everything a colour value is written with: no quotes, escapes, braces, semicolons,
// line breaks, "!", ":" or "<", so a kept value can end nothing it stands in.
const COLOR_CHARACTERS = /^[#a-z0-9(),.%+\-/ ]+$/i;
// The functions a colour is built from; anything else (url, image-set, expression,
// var, env, attr) may load, run or substitute.
const COLOR_FUNCTIONS: ReadonlySet<string> = new Set([
  'rgb', 'rgba', 'hsl', 'hsla', 'hwb', 'lab', 'lch', 'oklab', 'oklch', 'color', 'color-mix', 'light-dark',
  'calc', 'min', 'max', 'clamp',
]);

/**
 * `value` trimmed when it is a real colour that may be written into a style as it
 * is: the engine reads it as a colour, it calls only colour functions and it holds
 * no comment or character that could end the declaration. Otherwise null.
 */
export function admittedColor(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.trim();
  if (text === '' || text.length > 256 || !COLOR_CHARACTERS.test(text) || text.includes('/*')) return null;
  for (const call of text.matchAll(/([a-z-]*) *\(/gi)) if (!COLOR_FUNCTIONS.has(call[1].toLowerCase())) return null;
  return parseCssColor(text) === null ? null : text;
}
