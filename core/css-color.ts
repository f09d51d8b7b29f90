// Colours as the engine's own CSS parser reads them, so the page agrees with the
// engine it runs in. Needs the DOM; reached only when called.

let probe: HTMLElement | null = null;

const CSS_WIDE_KEYWORDS: ReadonlySet<string> = new Set(['inherit', 'initial', 'unset', 'revert', 'revert-layer']);

/** The engine's serialisation of `value` as a colour, or null when it is not a valid colour. */
export function parseCssColor(value: string): string | null {
  if (value.trim() === '') return null;
  probe ??= document.createElement('span');
  probe.style.color = '';
  probe.style.color = value;
  const serialised = probe.style.color;
  probe.style.color = '';
  if (serialised === '') return null;
  // Accepted by the property but not colours: the cascade keywords and substitutions.
  if (CSS_WIDE_KEYWORDS.has(serialised.toLowerCase())) return null;
  if (/\b(?:var|env|attr)\(/i.test(serialised)) return null;
  return serialised;
}

const hex2 = (channel: number): string => Math.round(Math.min(255, Math.max(0, channel))).toString(16).padStart(2, '0');

/**
 * A colour as inline Markdown writes it: "#" and six lower-case hex digits when the
 * engine gives it numerically (alpha dropped), otherwise the engine's own text
 * (a keyword such as "red"). Null when `value` is not a valid colour.
 */
export function colorForMarkdown(value: string): string | null {
  const serialised = parseCssColor(value);
  if (serialised === null) return null;
  const numeric = /^rgba?\(([^)]*)\)$/i.exec(serialised);
  if (!numeric) return serialised;
  const channels = numeric[1].match(/[-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/gi) ?? [];
  if (channels.length < 3) return serialised;
  return `#${hex2(Number(channels[0]))}${hex2(Number(channels[1]))}${hex2(Number(channels[2]))}`;
}
