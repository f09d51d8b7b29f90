// highlightCode as data: language, code, expected markup. Runs in Node.
import { expect, test } from '@playwright/test';
import fc from 'fast-check';
import { highlightCode } from '../highlight';
import { inWorker } from './in-worker';

const s = (token: string) => `<span class="hl-s">${token}</span>`;
const c = (token: string) => `<span class="hl-c">${token}</span>`;
const n = (token: string) => `<span class="hl-n">${token}</span>`;
const k = (token: string) => `<span class="hl-k">${token}</span>`;

const cases: readonly { name: string; lang: string; code: string; html: string }[] = [
  { name: 'empty code', lang: 'python', code: '', html: '' },
  {
    name: 'a "#" inside a string starts no comment',
    lang: 'python',
    code: 'x = "a#b"  # note',
    html: `x = ${s('"a#b"')}  ${c('# note')}`,
  },
  {
    name: 'python keywords and a decimal number',
    lang: 'python',
    code: 'if True: print(1.5)',
    html: `${k('if')} ${k('True')}: ${k('print')}(${n('1.5')})`,
  },
  { name: 'keywords keep their letter case', lang: 'python', code: 'true None', html: `true ${k('None')}` },
  { name: 'alias js', lang: 'js', code: 'const a = 1 // x', html: `${k('const')} a = ${n('1')} ${c('// x')}` },
  { name: 'alias typescript', lang: 'typescript', code: 'let', html: k('let') },
  { name: 'a single slash is no comment', lang: 'js', code: 'a / b', html: 'a / b' },
  { name: 'json: no comments, true is a keyword', lang: 'json', code: '{"a": true} // x', html: `{${s('"a"')}: ${k('true')}} // x` },
  { name: 'bash alias with comment', lang: 'zsh', code: 'echo $x # hi\nfi', html: `${k('echo')} $x ${c('# hi')}\n${k('fi')}` },
  { name: 'comment ends before the line feed', lang: 'py', code: '# a\nb', html: `${c('# a')}\nb` },
  { name: 'unknown language marks strings and numbers only', lang: 'sql', code: "select 'x', 42 -- if", html: `select ${s("'x'")}, ${n('42')} -- if` },
  { name: 'a leading space finds no language', lang: ' py', code: 'if x # y', html: 'if x # y' },
  { name: 'upper case is not looked up', lang: 'PY', code: 'if', html: 'if' },
  { name: 'unclosed string is a lone quote token', lang: 'python', code: '"abc', html: `${s('"')}abc` },
  { name: 'strings span line breaks', lang: 'js', code: '`a\nb`', html: s('`a\nb`') },
  { name: 'backslash pairs inside a string', lang: 'js', code: String.raw`'it\'s' x`, html: `${s(String.raw`'it\'s'`)} x` },
  {
    name: 'a backslash before a line break ends the string attempt',
    lang: 'js',
    code: '"a\\\nb" c',
    html: `${s('"')}a\\\nb${s('"')} c`,
  },
  { name: 'a trailing backslash leaves the string unclosed', lang: 'js', code: '"a\\', html: `${s('"')}a\\` },
  { name: 'other quotes inside a string', lang: 'js', code: `"it's" 'x'`, html: `${s(`"it's"`)} ${s("'x'")}` },
  { name: 'digits glued to letters', lang: 'python', code: '123abc', html: `${n('1')}${n('2')}${n('3')}abc` },
  { name: 'a number ending in a full stop', lang: 'python', code: '1.', html: `${n('1')}.` },
  { name: 'fraction glued to letters falls back to the whole part', lang: 'json', code: '1.5a', html: `${n('1')}.${n('5')}a` },
  { name: 'two full stops', lang: 'json', code: '1.2.3', html: `${n('1.2')}.${n('3')}` },
  { name: 'digits inside an identifier', lang: 'js', code: 'x1 _2', html: 'x1 _2' },
  { name: 'escaping without spans', lang: 'sql', code: 'a < b && c > "d"', html: `a &lt; b &amp;&amp; c &gt; ${s('"d"')}` },
  { name: 'escaping inside spans', lang: 'py', code: '"<&>" # <b>', html: `${s('"&lt;&amp;&gt;"')} ${c('# &lt;b&gt;')}` },
  { name: 'prototype names are not languages or keywords', lang: 'constructor', code: 'constructor toString', html: 'constructor toString' },
  { name: 'a non-ASCII letter ends no identifier', lang: 'python', code: 'éif 1', html: `é${k('if')} ${n('1')}` },
];

for (const { name, lang, code, html } of cases) {
  test(`highlightCode: ${name}`, () => {
    expect(highlightCode(code, lang)).toBe(html);
  });
}

test('highlightCode: unset or wrong-typed arguments give empty or plain output', () => {
  expect(highlightCode(undefined, 'python')).toBe('');
  expect(highlightCode(42, 'python')).toBe('');
  expect(highlightCode('if 1', null)).toBe(`if ${n('1')}`);
});

// The tokenizer written the slow, obvious way: each alternative as a sticky regular
// expression tried in order at every position. The fast pass must agree with it.
function referenceHighlight(code: string, lang: string, comment: string): string {
  const alternatives = [
    /"(?:\\.|[^"\\])*"/y,
    /'(?:\\.|[^'\\])*'/y,
    /`(?:\\.|[^`\\])*`/y,
    ...(comment ? [new RegExp(`${comment.replace(/\//g, '\\/')}[^\\n]*`, 'y')] : []),
    /\b\d+(?:\.\d+)?\b/y,
    /[A-Za-z_][A-Za-z0-9_]*/y,
    /\s+/y,
    /[\s\S]/y,
  ];
  const isKeyword = (word: string) => highlightCode(word, lang) === k(word);
  const escape = (t: string) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  let out = '';
  let i = 0;
  while (i < code.length) {
    let token = '';
    for (const re of alternatives) {
      re.lastIndex = i;
      const m = re.exec(code);
      if (m) { token = m[0]; break; }
    }
    const cls = /^["'`]/.test(token) ? 's'
      : comment && token.startsWith(comment) ? 'c'
      : /^[0-9]/.test(token) ? 'n'
      : /^[A-Za-z_]/.test(token) && isKeyword(token) ? 'k'
      : '';
    out += cls ? `<span class="hl-${cls}">${escape(token)}</span>` : escape(token);
    i += token.length;
  }
  return out;
}

test('highlightCode agrees with the obvious tokenizer on random code', () => {
  const pieces = ['"', "'", '`', '\\', '\n', '\r', '#', '/', '//', '.', ' ', '\t', '1', '23', '4.5', 'a', '_', 'x9',
    'if', 'true', 'None', 'const', '<', '&', 'é', '\u2028'];
  const code = fc.array(fc.constantFrom(...pieces), { maxLength: 40 }).map((parts) => parts.join(''));
  const languages: [string, string][] = [['python', '#'], ['js', '//'], ['json', ''], ['sql', '']];
  fc.assert(
    fc.property(code, fc.constantFrom(...languages), (text, [lang, comment]) => {
      expect(highlightCode(text, lang)).toBe(referenceHighlight(text, lang, comment));
    }),
    { numRuns: 3000 },
  );
});

// Each of these is quadratic for a naive tokenizer (many minutes); in a worker the test's
// time limit stops them. The limit is generous, for a loaded machine. Results are checked in full.
test('highlightCode: pathological inputs finish', async () => {
  test.setTimeout(120_000);
  const mismatches = await inWorker('core/test/format-entry.ts', () => {
    const highlight = (globalThis as unknown as { highlightCode: (code: string, lang: string) => string }).highlightCode;
    const span = (cls: string, token: string) => `<span class="hl-${cls}">${token}</span>`;
    const filler = 'a'.repeat(100);
    const digits = '7'.repeat(1_000_000);
    const line = 'x = 1 + y // '.repeat(75_000);
    const cases: [string, string, string][] = [
      ['a 1 MB line', line, `x = ${span('n', '1')} + y ${span('c', line.slice(10))}`],
      // 20,000 quotes that never close (each escaped): every attempt would run to the end...
      ['unclosed strings', `"${`${filler}\\"\n`.repeat(20_000)}`, `${span('s', '"')}${`${filler}\\${span('s', '"')}\n`.repeat(20_000)}`],
      // ...or to the backslash before the final line break.
      ['stopped strings', `'${`${filler}\\'`.repeat(20_000)}\\\n`, `${span('s', "'")}${`${filler}\\${span('s', "'")}`.repeat(20_000)}\\\n`],
      ['a million digits glued to a letter', `${digits}a`, `${span('n', '7').repeat(1_000_000)}a`],
      ['a two-million-digit number', `${digits}.${digits}`, span('n', `${digits}.${digits}`)],
    ];
    return cases.filter(([, code, expected]) => highlight(code, 'js') !== expected).map(([name]) => name);
  });
  expect(mismatches).toEqual([]);
});
