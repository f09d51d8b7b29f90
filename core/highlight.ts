// Display highlighting of code blocks: one left-to-right pass that wraps strings,
// line comments, numbers and keywords in `hl-*` spans. It never parses.
import { escapeHtml } from './escape';

interface Language {
  comment: string; // "" when the language has no line comments
  keywords: ReadonlySet<string>;
}

const words = (list: string): ReadonlySet<string> => new Set(list.split(' '));

// Maps, not object literals, so that names like "constructor" find nothing.
const languages: ReadonlyMap<string, Language> = new Map([
  ['python', {
    comment: '#',
    keywords: words(
      'False None True and as assert async await break class continue def del elif else except ' +
      'finally for from global if import in is lambda nonlocal not or pass raise return try while ' +
      'with yield print range len self int str float dict list',
    ),
  }],
  ['javascript', {
    comment: '//',
    keywords: words(
      'async await break case catch class const continue default delete do else export extends ' +
      'false finally for from function if import in instanceof let new null of return super switch ' +
      'this throw true try typeof undefined var void while yield',
    ),
  }],
  ['json', { comment: '', keywords: words('true false null') }],
  ['bash', {
    comment: '#',
    keywords: words(
      'if then elif else fi for in do done while until case esac function echo export local return ' +
      'cd exit source sudo',
    ),
  }],
]);

const aliases: ReadonlyMap<string, string> = new Map([
  ['js', 'javascript'], ['jsx', 'javascript'], ['ts', 'javascript'], ['typescript', 'javascript'],
  ['py', 'python'], ['python3', 'python'],
  ['sh', 'bash'], ['shell', 'bash'], ['zsh', 'bash'],
]);

// Unknown languages still get strings and numbers marked.
const plainLanguage: Language = { comment: '', keywords: new Set() };

function languageFor(lang: string): Language {
  return languages.get(lang) ?? languages.get(aliases.get(lang) ?? '') ?? plainLanguage;
}

const isDigit = (c: number): boolean => c >= 48 && c <= 57;
const isLetter = (c: number): boolean => (c | 32) >= 97 && (c | 32) <= 122;
const isIdentifierStart = (c: number): boolean => isLetter(c) || c === 95;
const isWordChar = (c: number): boolean => isIdentifierStart(c) || isDigit(c);
const isLineBreak = (c: number): boolean => c === 10 || c === 13 || c === 0x2028 || c === 0x2029;

// Index of the quote kind (double, single, backtick), or -1.
const quoteKind = (c: number): number => (c === 34 ? 0 : c === 39 ? 1 : c === 96 ? 2 : -1);

/**
 * End of the quoted string opening at `start`, or -1 - stop when it is not closed,
 * where `stop` is where the scan gave up: a backslash before a line break or the end.
 */
function stringEnd(code: string, start: number, quote: number): number {
  let i = start + 1;
  const n = code.length;
  while (i < n) {
    const c = code.charCodeAt(i);
    if (c === quote) return i + 1;
    if (c === 92) {
      if (i + 1 >= n || isLineBreak(code.charCodeAt(i + 1))) return -1 - i;
      i += 2;
    } else {
      i += 1;
    }
  }
  return -1 - n;
}

function digitsEnd(code: string, i: number): number {
  while (i < code.length && isDigit(code.charCodeAt(i))) i++;
  return i;
}

/** End of the number at `start`, or -1 when the word-boundary test fails there. */
function numberEnd(code: string, start: number): number {
  if (start > 0 && isWordChar(code.charCodeAt(start - 1))) return -1;
  const whole = digitsEnd(code, start);
  const boundaryAt = (i: number) => i >= code.length || !isWordChar(code.charCodeAt(i));
  if (code.charCodeAt(whole) === 46 && isDigit(code.charCodeAt(whole + 1))) {
    const fraction = digitsEnd(code, whole + 1);
    if (boundaryAt(fraction)) return fraction;
  }
  return boundaryAt(whole) ? whole : -1;
}

function identifierEnd(code: string, i: number): number {
  while (i < code.length && isWordChar(code.charCodeAt(i))) i++;
  return i;
}

const span = (cls: string, token: string): string => `<span class="hl-${cls}">${escapeHtml(token)}</span>`;

/** Highlighted, escaped HTML of `code`; `lang` is expected in lower case already. */
export function highlightCode(code: unknown, lang: unknown): string {
  const text = typeof code === 'string' ? code : '';
  const language = languageFor(typeof lang === 'string' ? lang : '');
  // A string that fails to close from one quote fails from every later quote of the
  // same kind up to where that scan stopped (those quotes were all escaped), so the
  // stop is remembered: 20,000 unclosed quotes stay one pass.
  const failsBefore = [-1, -1, -1];
  const n = text.length;
  let out = '';
  let plainFrom = 0; // unmarked text is escaped in runs rather than token by token
  let i = 0;
  const emit = (cls: string, end: number) => {
    if (plainFrom < i) out += escapeHtml(text.slice(plainFrom, i));
    out += span(cls, text.slice(i, end));
    i = end;
    plainFrom = end;
  };
  while (i < n) {
    const c = text.charCodeAt(i);
    const kind = quoteKind(c);
    if (kind >= 0) {
      let end = -1;
      if (i >= failsBefore[kind]) {
        end = stringEnd(text, i, c);
        if (end < 0) failsBefore[kind] = -1 - end;
      }
      // An unclosed quote is still a string token of its own.
      emit('s', end < 0 ? i + 1 : end);
    } else if (language.comment && text.startsWith(language.comment, i)) {
      const lineEnd = text.indexOf('\n', i);
      emit('c', lineEnd < 0 ? n : lineEnd);
    } else if (isDigit(c)) {
      const end = numberEnd(text, i);
      // A digit failing the boundary test is a one-character token, still a number.
      emit('n', end < 0 ? i + 1 : end);
    } else if (isIdentifierStart(c)) {
      const end = identifierEnd(text, i);
      if (language.keywords.has(text.slice(i, end))) emit('k', end);
      else i = end;
    } else {
      // White space and any other character are unmarked alike.
      i += 1;
    }
  }
  if (plainFrom < n) out += escapeHtml(text.slice(plainFrom));
  return out;
}
