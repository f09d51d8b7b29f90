// Without an HTML parser (plain Node) the DOM-based rich-text functions still answer:
// the readers through a small tag reader, the sanitiser by escaping everything.
import { expect, test } from '@playwright/test';
import fc from 'fast-check';
import { colorForMarkdown, parseCssColor, richTextToMarkdown, richTextToPlainText, sanitizeRichText } from '../index';

test('rich text readers without a DOM, on sanitiser-shaped input', () => {
  expect(typeof (globalThis as { document?: unknown }).document).toBe('undefined');
  const cases: [string, string, string][] = [
    [
      '<strong>a</strong><br><em>b</em> <code>c</code> <span style="color:rgb(255, 0, 0)">d</span>',
      '**a**\n*b* `c` <span style="color:#ff0000">d</span>',
      'ab c d',
    ],
    ['one<div>two</div>', 'onetwo', 'onetwo'],
    ['<br>x<br>', 'x', 'x'],
    ['<span style="color:#ABC">h</span><span style="color:red">r</span><span>s</span>', '<span style="color:#aabbcc">h</span><span style="color:red">r</span>s', 'hrs'],
    ['<b>a<i>b</i></b>', '**a*b***', 'ab'],
    ['x &amp; &lt;y&gt;&nbsp;&#65;&#x42;<!-- c -->', 'x & <y>\u00a0AB', 'x & <y>\u00a0AB'],
    ['<ul><li>a</li><li>b</li></ul><p>c</p>', 'abc', 'abc'],
    ['<constructor>&constructor;&toString</constructor>', '&constructor;&toString', '&constructor;&toString'],
  ];
  for (const [html, markdown, text] of cases) {
    expect(richTextToMarkdown(html), html).toBe(markdown);
    expect(richTextToPlainText(html), html).toBe(text);
  }
  expect(['#AbC', 'rgb(1, 2, 3)', 'Red', 'inherit', 'hsl(0, 1%, 2%)', ''].map(colorForMarkdown)).toEqual(['#aabbcc', '#010203', 'red', null, null, null]);
  expect(parseCssColor('#abc')).toBe('rgb(170, 187, 204)');
  expect(sanitizeRichText('<b onclick="x">a & b</b>')).toBe('&lt;b onclick="x"&gt;a &amp; b&lt;/b&gt;');
});

test('without a DOM nothing throws and deep or unclosed input finishes', () => {
  fc.assert(
    fc.property(fc.string(), (html) => {
      richTextToMarkdown(html);
      richTextToPlainText(html);
      sanitizeRichText(html);
    }),
    { numRuns: 300 },
  );
  for (const html of ['<b>'.repeat(50_000), '</x>'.repeat(50_000), '<a "'.repeat(50_000), '<!--'.repeat(50_000), '<script>'.repeat(20_000), 'x'.repeat(1_000_000)]) {
    expect(typeof richTextToMarkdown(html)).toBe('string');
  }
});
