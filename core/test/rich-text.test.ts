// Rich text through the engine's own HTML and CSS parsers, in Chromium.
import fc from 'fast-check';
import type { Page } from '@playwright/test';
import { expect, test } from '../../tests/support/fixtures';
import type * as Core from '../index';

declare const core: typeof Core;

type TextFunction = 'sanitizeRichText' | 'richTextToMarkdown' | 'richTextToPlainText';

/** Runs one core text function over every input inside the page. */
function runAll(page: Page, name: TextFunction, inputs: unknown[]): Promise<string[]> {
  return page.evaluate(([fn, list]) => list.map((input) => core[fn](input)), [name, inputs] as const);
}

async function expectTable(page: Page, name: TextFunction, cases: readonly (readonly [string, string])[]) {
  const results = await runAll(page, name, cases.map(([input]) => input));
  cases.forEach(([input, expected], index) => expect(results[index], `${name}(${JSON.stringify(input)})`).toBe(expected));
}

test.describe('rich text in Chromium', () => {
  let page: Page;
  test.beforeEach(async ({ openHarness }) => {
    page = await openHarness('core/test/harness.ts');
  });

  test('sanitizeRichText as data', async () => {
    await expectTable(page, 'sanitizeRichText', [
      ['<p onclick="x">Hi <a href="y">there</a><script>bad()</script></p>', '<p>Hi there</p>'],
      ['<span style="background-color: yellow; color: red">x</span>', '<span style="color:red">x</span>'],
      ['<span style="font-weight:bold">x</span>', '<span>x</span>'],
      ['<span style="COLOR : #ABC ;">x</span>', '<span style="color:#ABC">x</span>'],
      ['<span style="border-color:red">x</span>', '<span>x</span>'],
      ['<span style="xcolor:red;color: blue ;color:green">x</span>', '<span style="color:blue">x</span>'],
      ['<span style="color:">x</span>', '<span>x</span>'],
      ['<span style="color: ; color:red">x</span>', '<span>x</span>'],
      // Not a colour: a quote could end the attribute wherever the value is written again.
      ['<span style="color:red&quot; onmouseover=&quot;x">x</span>', '<span>x</span>'],
      ['<b style="color:red">x</b>', '<b>x</b>'],
      ['<h1>Title</h1><img src="z">', 'Title'],
      ['a<!-- note -->b', 'a<!-- note -->b'],
      ['a<?A>b', 'ab'],
      ['<svg><![CDATA[x<y]]></svg>z', 'x&lt;yz'],
      ['<b class="c" id="d" data-x="1">x</b><STRONG>y</STRONG>', '<b>x</b><strong>y</strong>'],
      ['<i>i</i><em>e</em><u>u</u><code>c</code>a<br/>b</br>', '<i>i</i><em>e</em><u>u</u><code>c</code>a<br>b<br>'],
      ['<ul><li>a<ol><li>b</li></ol></li></ul><div>d</div>', '<ul><li>a<ol><li>b</li></ol></li></ul><div>d</div>'],
      ['<style>p{color:red}</style><p>a</p><script>x</script>', '<p>a</p>'],
      ['<svg><style>x</style><g><text>y</text></g></svg><math><mi>z</mi></math>', 'yz'],
      ['<template><b>x</b></template>y', 'y'],
      ['<table><tr><td>1</td><td>2</td></tr></table>', '12'],
      ['<textarea><b>t</b></textarea>', '&lt;b&gt;t&lt;/b&gt;'],
      ['a&nbsp;b &amp; < > "q"', 'a&nbsp;b &amp; &lt; &gt; "q"'],
      ['<b>unclosed <i>tags', '<b>unclosed <i>tags</i></b>'],
      ['', ''],
    ]);
    expect(await page.evaluate(() => [null, undefined, false, 0].map((v) => core.sanitizeRichText(v)))).toEqual(['', '', '', '']);
  });

  test('sanitizeRichText parses inertly: nothing runs or loads', async () => {
    const requests: string[] = [];
    page.on('request', (request) => requests.push(request.url()));
    const result = await page.evaluate(async () => {
      const out = core.sanitizeRichText(
        '<img src="/probe.png" onerror="globalThis.ran=1"><script>globalThis.ran=2</script>' +
          '<iframe src="/frame"></iframe><svg onload="globalThis.ran=3"></svg><b onmouseover="globalThis.ran=4">x</b>',
      );
      await new Promise((resolve) => setTimeout(resolve, 300));
      return { out, ran: (globalThis as { ran?: number }).ran ?? 0 };
    });
    expect(result).toEqual({ out: '<b>x</b>', ran: 0 });
    expect(requests.filter((url) => !url.includes('/harness'))).toEqual([]);
  });

  test('sanitizeRichText output reads back the same where unwrapping made odd nestings', async () => {
    const inputs = [
      '<p><button><div>x</div></button></p>',
      '<li><table><tr><td><li>x</li></td></tr></table></li>',
      '<p>a<object><p>b</p></object>c</p>',
      '<b><p>x</b>y</p>',
    ];
    const once = await runAll(page, 'sanitizeRichText', inputs);
    expect(await runAll(page, 'sanitizeRichText', once)).toEqual(once);
    for (const html of once) expect(html).not.toMatch(/button|table|object|td/);
  });

  test('richTextToMarkdown as data', async () => {
    await expectTable(page, 'richTextToMarkdown', [
      [
        '<strong>a</strong><br><em>b</em> <code>c</code> <span style="color: rgb(255, 0, 0);">d</span>',
        '**a**\n*b* `c` <span style="color:#ff0000">d</span>',
      ],
      ['one<div>two</div>', 'onetwo'],
      ['<br>x<br>', 'x'],
      ['<span style="color:red">r</span>', '<span style="color:#ff0000">r</span>'],
      ['<span style="color:#ABC">h</span>', '<span style="color:#aabbcc">h</span>'],
      ['<span style="color:#11223344">h</span>', '<span style="color:#112233">h</span>'],
      ['<span style="color:hsl(120, 100%, 50%)">g</span>', '<span style="color:#00ff00">g</span>'],
      ['<span style="color:rgba(0, 0, 255, 0.5)">b</span>', '<span style="color:#0000ff">b</span>'],
      ['<span style="color:nonsense">n</span>', 'n'],
      ['<span style="color:inherit">n</span>', 'n'],
      ['<span style="font-weight:bold">n</span>', 'n'],
      ['<span>n</span>', 'n'],
      ['<b>a<i>b</i></b>', '**a*b***'],
      ['<u>u</u><!-- c --><ul><li>x</li><li>y</li></ul><p>p</p>', 'uxyp'],
      ['a &amp; &lt;b&gt; *x* &nbsp;', 'a & <b> *x*'],
      ['<h1>t</h1><a href="x">l</a>', 'tl'],
      ['  \n', ''],
    ]);
  });

  test('colours come from the engine\'s CSS parser', async () => {
    const inputs = ['red', '#ABC', ' hsl(0, 100%, 50%) ', 'rgba(1, 2, 3, 0.5)', 'inherit', 'var(--x)', 'nonsense', '', 5, null];
    const results = await page.evaluate((list) => list.map((value) => [core.parseCssColor(value), core.colorForMarkdown(value)]), inputs);
    expect(results).toEqual([
      ['red', 'red'],
      ['rgb(170, 187, 204)', '#aabbcc'],
      ['rgb(255, 0, 0)', '#ff0000'],
      ['rgba(1, 2, 3, 0.5)', '#010203'],
      [null, null],
      [null, null],
      [null, null],
      [null, null],
      [null, null],
      [null, null],
    ]);
  });

  test('richTextToPlainText as data', async () => {
    await expectTable(page, 'richTextToPlainText', [
      ['a<b>b</b><br>c', 'abc'],
      ['x &amp; <!--c-->y&nbsp;', 'x & y\u00a0'],
      ['<p>a</p><div>b</div><ul><li>c</li></ul>', 'abc'],
      ['  spaced  ', '  spaced  '],
      ['', ''],
    ]);
  });

  test('rich text to Markdown and back, with the documented differences', async () => {
    const cases: [string, string][] = [
      ['<strong>a</strong> and <em>b</em>', '<b>a</b> and <i>b</i>'],
      ['x &amp; &lt;y&gt;', 'x &amp; &lt;y&gt;'],
      ['<span style="color: rgb(99, 102, 241)">c</span>', '<span style="color:#6366f1">c</span>'],
      ['<b>a</b><br><code>k</code>', '<b>a</b><br><code>k</code>'],
      ['  <i>x</i> <br> y  ', '<i>x</i><br>y'],
      // Nested emphasis does not come back.
      ['<b>a <i>b</i></b>', '*<i>a </i>b***'],
      // A keyword colour is written in six hex digits and comes back so.
      ['<span style="color:red">r</span>', '<span style="color:#ff0000">r</span>'],
      ['<u>u</u><p>p</p><div>d</div>', 'upd'],
      ['a *star* `tick`', 'a <i>star</i> <code>tick</code>'],
    ];
    const back = await page.evaluate(
      (inputs) =>
        inputs.map((html) =>
          core
            .richTextToMarkdown(html)
            .split('\n')
            .map((line) => core.inlineMarkdownToHtml(line.trim()))
            .join('<br>'),
        ),
      cases.map(([html]) => html),
    );
    cases.forEach(([html, expected], index) => expect(back[index], html).toBe(expected));
  });

  test('properties: nothing throws; sanitised output is idempotent and inside the subset', async () => {
    const tag = fc.constantFrom(
      'b', 'strong', 'i', 'em', 'u', 'code', 'br', 'p', 'div', 'ul', 'ol', 'li', 'span', 'a', 'img', 'script', 'style',
      'table', 'td', 'tr', 'svg', 'math', 'button', 'template', 'textarea', 'select', 'option', 'h1', 'pre', 'iframe',
      'noscript', 'title', 'object', 'form', 'font', 'xmp', 'plaintext', 'foreignObject', 'desc', 'mi', 'annotation-xml',
    );
    const attribute = fc.oneof(
      fc.constantFrom('style="color:red"', 'style="COLOR : #AbC; x:y"', 'style="color:"', 'onclick="x()"', 'href="javascript:x"', 'style=\'color: rgb(1,2,3)\''),
      fc.string({ maxLength: 12 }).map((value) => `style="${value.replace(/"/g, '')}"`),
    );
    const piece = fc.oneof(
      fc.tuple(tag, fc.array(attribute, { maxLength: 2 })).map(([name, attrs]) => `<${[name, ...attrs].join(' ')}>`),
      tag.map((name) => `</${name}>`),
      fc.constantFrom('<!-- c -->', '<!--', '&amp;', '&nbsp;', '&lt;', '<', '>', '"', '*', '`', '\u0000', ' ', '\n'),
      fc.string({ maxLength: 6 }),
    );
    // Only rich-text tags, misnested and unclosed: the path where nothing is unwrapped.
    const richTag = fc.constantFrom('b', 'strong', 'i', 'em', 'u', 'code', 'br', 'p', 'div', 'ul', 'ol', 'li', 'span');
    const richPiece = fc.oneof(
      fc.tuple(richTag, fc.array(attribute, { maxLength: 1 })).map(([name, attrs]) => `<${[name, ...attrs].join(' ')}>`),
      richTag.map((name) => `</${name}>`),
      fc.constantFrom('x', ' ', '&amp;', '\r\n'),
    );
    const html = fc.oneof(
      fc.array(piece, { maxLength: 25 }).map((parts) => parts.join('')),
      fc.array(richPiece, { maxLength: 25 }).map((parts) => parts.join('')),
    );
    await fc.assert(
      fc.asyncProperty(fc.array(html, { minLength: 20, maxLength: 20 }), async (inputs) => {
        const problems = await page.evaluate((list) => {
          const allowed = new Set(['b', 'strong', 'i', 'em', 'u', 'code', 'br', 'p', 'div', 'ul', 'ol', 'li', 'span']);
          const found: string[] = [];
          for (const input of list) {
            try {
              const once = core.sanitizeRichText(input);
              if (core.sanitizeRichText(once) !== once) found.push(`not idempotent: ${input}`);
              const template = document.createElement('template');
              template.innerHTML = once;
              const walker = document.createTreeWalker(template.content, NodeFilter.SHOW_ALL);
              for (let node = walker.nextNode(); node; node = walker.nextNode()) {
                if (node.nodeType === Node.TEXT_NODE || node.nodeType === Node.COMMENT_NODE) continue;
                const element = node as Element;
                if (node.nodeType !== Node.ELEMENT_NODE || element.namespaceURI !== 'http://www.w3.org/1999/xhtml' || !allowed.has(element.localName)) {
                  found.push(`node ${node.nodeName} in ${once}`);
                  continue;
                }
                for (const name of element.getAttributeNames()) {
                  const value = element.getAttribute(name)!;
                  const colorStyle = element.localName === 'span' && name === 'style' && /^color:\S/.test(value) && !/;|\s$/.test(value);
                  if (!colorStyle) found.push(`attribute ${name}="${value}" in ${once}`);
                }
              }
              core.richTextToMarkdown(input);
              core.richTextToPlainText(input);
              core.inlineMarkdownToHtml(input);
            } catch (error) {
              found.push(`threw on ${input}: ${error}`);
            }
          }
          return found;
        }, inputs);
        expect(problems).toEqual([]);
      }),
      { numRuns: 100 },
    );
  });

  test('pathological inputs finish (linear time)', async () => {
    const lengths = await page.evaluate(() => {
      const inputs = [
        'x'.repeat(1_000_000),
        '*'.repeat(100_000),
        '<b>'.repeat(50_000) + 'deep',
        '<b>'.repeat(50_000) + 'x' + '</b>'.repeat(50_000),
        '<x>'.repeat(50_000) + 'x',
        '<span style="color:red">'.repeat(20_000),
        '<!--'.repeat(50_000),
        '<p><button><div>'.repeat(10_000),
        '<b x=<>'.repeat(50_000),
      ];
      return inputs.map((input) => [
        core.sanitizeRichText(input).length,
        core.richTextToMarkdown(input).length,
        core.richTextToPlainText(input).length,
        core.inlineMarkdownToHtml(input).length,
      ]);
    });
    expect(lengths[0]).toEqual([1_000_000, 1_000_000, 1_000_000, 1_000_000]);
    expect(lengths[2][2]).toBe(4);
    // Nesting beyond 512 levels is flattened before parsing.
    expect(lengths[3][1]).toBe(4 * 512 + 1);
  });

  test('nesting within 512 levels is kept exactly', async () => {
    const html = '<b>'.repeat(300) + '<i>x</i>' + '</b>'.repeat(300);
    expect(await runAll(page, 'sanitizeRichText', [html])).toEqual([html]);
    expect(await runAll(page, 'richTextToMarkdown', [html])).toEqual(['**'.repeat(300) + '*x*' + '**'.repeat(300)]);
  });
});
