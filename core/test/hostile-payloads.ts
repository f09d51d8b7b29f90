// Hostile rich text with the form the sanitiser must reduce it to. Gathered from
// public payload lists (event attributes, script URLs, namespace confusion, style
// injection, character references, DOM clobbering, broken and deeply nested markup).
// A payload that would run sets globalThis.ran; one that would fetch asks for
// http://hostile.invalid/ (another origin) or /leak (the page's own).
//
// Rows are built from small tables of parts where a family shares one rule; the
// expected form is written out, never computed by the code under test.

export interface HostilePayload {
  title: string;
  payload: string;
  expected: string;
}

const RAN = 'globalThis.ran=1';
const RICH_CONTAINERS = ['b', 'strong', 'i', 'em', 'u', 'code', 'p', 'div', 'span', 'li'] as const;
const EVENTS = ['onclick', 'onmouseover', 'onerror', 'onload', 'onfocus', 'onanimationstart', 'onpointerenter', 'onbeforeinput'] as const;

const eventAttributes: HostilePayload[] = RICH_CONTAINERS.flatMap((tag) =>
  EVENTS.map((event) => ({
    title: `${event} on ${tag}`,
    payload: `<${tag} ${event}="${RAN}" tabindex=1 autofocus>x</${tag}>`,
    expected: `<${tag}>x</${tag}>`,
  })),
);

const otherAttributes: HostilePayload[] = [
  ['id and class', '<b id="getElementById" class="x">x</b>', '<b>x</b>'],
  ['is (customised built-in)', '<b is="foo">x</b>', '<b>x</b>'],
  ['is on a span with colour', '<span is="x-y" style="color:red">x</span>', '<span style="color:red">x</span>'],
  ['is in capitals', '<I IS="foo">x</I>', '<i>x</i>'],
  ['name on br', '<br name="createElement">', '<br>'],
  ['contenteditable and draggable', '<div contenteditable="true" draggable="true">x</div>', '<div>x</div>'],
  ['href on a subset element', '<b href="javascript:globalThis.ran=1">x</b>', '<b>x</b>'],
  ['popover attributes', '<div popover id=p>x</div><b popovertarget=p>y</b>', '<div>x</div><b>y</b>'],
  ['slot and part', '<span slot="s" part="p">x</span>', '<span>x</span>'],
  ['data attributes', '<u data-x="<img src=x onerror=globalThis.ran=1>">x</u>', '<u>x</u>'],
  ['attribute without value', '<em onclick>x</em>', '<em>x</em>'],
  ['slash separated attribute', '<code/onmouseover=globalThis.ran=1>x</code>', '<code>x</code>'],
  ['attribute name with quotes', '<b "onclick"="x">x</b>', '<b>x</b>'],
  ['mXSS: id with slash', `<img src=x id/=' onerror=${RAN}//'>`, ''],
  ['duplicate style attributes', '<span style="color:red" style="position:fixed">x</span>', '<span style="color:red">x</span>'],
  ['style on a non-span element', '<div style="position:fixed;inset:0;z-index:9">x</div>', '<div>x</div>'],
  ['style on a list item', '<ul><li style="background:url(http://hostile.invalid/)">x</li></ul>', '<ul><li>x</li></ul>'],
].map(([title, payload, expected]) => ({ title, payload, expected }));

// Elements outside the subset that carry a handler or load something: unwrapped (content kept) or removed.
const outsideElements: HostilePayload[] = [
  ['img onerror', `<img src=x onerror="${RAN}">`, ''],
  ['img with remote source', '<img src="http://hostile.invalid/i.png">', ''],
  ['image (alias of img)', `<image src=x onerror=${RAN}>`, ''],
  ['svg onload', `<svg onload="${RAN}"></svg>`, ''],
  ['svg with remote image', '<svg><image href="http://hostile.invalid/s.png"/></svg>', ''],
  ['body onload', `<body onload="${RAN}">x</body>`, 'x'],
  ['details ontoggle', `<details open ontoggle="${RAN}"><summary>s</summary>x</details>`, 'sx'],
  ['video source onerror', `<video><source onerror="${RAN}"></video>`, ''],
  ['audio src onerror', `<audio src=x onerror="${RAN}"></audio>`, ''],
  ['iframe srcdoc', `<iframe srcdoc="<script>${RAN}</script>">x</iframe>`, 'x'],
  ['iframe src', '<iframe src="http://hostile.invalid/"></iframe>', ''],
  ['object data', '<object data="http://hostile.invalid/o">x</object>', 'x'],
  ['embed src', '<embed src="http://hostile.invalid/e">', ''],
  ['input autofocus onfocus', `<input autofocus onfocus="${RAN}">`, ''],
  ['button formaction', `<form id=f></form><button form=f formaction="javascript:${RAN}">x</button>`, 'x'],
  ['marquee onstart', `<marquee onstart="${RAN}">x</marquee>`, 'x'],
  ['select autofocus', `<select autofocus onfocus="${RAN}"><option>o</option></select>`, 'o'],
  ['textarea autofocus', `<textarea autofocus onfocus="${RAN}">t</textarea>`, 't'],
  ['keygen', `<keygen autofocus onfocus="${RAN}">`, ''],
  ['meta refresh', '<meta http-equiv="refresh" content="0;url=http://hostile.invalid/">', ''],
  ['base href', '<base href="http://hostile.invalid/">x', 'x'],
  ['link stylesheet', '<link rel="stylesheet" href="http://hostile.invalid/s.css">x', 'x'],
  ['link prefetch', '<link rel="prefetch" href="/leak">x', 'x'],
  ['script', `<script>${RAN}</script>x`, 'x'],
  ['script src', '<script src="http://hostile.invalid/s.js"></script>x', 'x'],
  ['script in a rich element', `<b>a<script>${RAN}</script>b</b>`, '<b>ab</b>'],
  // Inert parsing has scripting off: noscript holds markup, not text.
  ['noscript', `<noscript><p title="</noscript><img src=x onerror=${RAN}>">`, '<p></p>'],
  ['template', `<template><img src=x onerror="${RAN}"></template>y`, 'y'],
  ['portal and dialog', '<dialog open>d</dialog><portal src="http://hostile.invalid/">p</portal>', 'dp'],
  ['anchor ping', '<a href="/leak" ping="http://hostile.invalid/">x</a>', 'x'],
  ['area', '<map name=m><area href="javascript:globalThis.ran=1" shape=default></map>x', 'x'],
  ['frameset', `<frameset onload="${RAN}"><frame src="http://hostile.invalid/"></frameset>x`, 'x'],
  ['applet', '<applet code="x">a</applet>', 'a'],
  ['math maction', `<math><maction actiontype="statusline" xlink:href="javascript:${RAN}">m</maction></math>`, 'm'],
  ['picture srcset', '<picture><source srcset="http://hostile.invalid/p.png"><img src=x></picture>', ''],
  ['svg animate href', `<svg><a><animate attributeName=href values="javascript:${RAN}"/><text y=9>t</text></a></svg>`, 't'],
  ['svg set onbegin', `<svg><set attributeName=x onbegin="${RAN}"/></svg>`, ''],
  ['svg use external', '<svg><use href="http://hostile.invalid/u.svg#x"/></svg>', ''],
  ['svg foreignObject', `<svg><foreignObject><img src=x onerror="${RAN}"><b>f</b></foreignObject></svg>`, '<b>f</b>'],
  ['svg script', `<svg><script>${RAN}</script></svg>x`, 'x'],
  ['xmp', '<xmp><b>x</b></xmp>', '&lt;b&gt;x&lt;/b&gt;'],
  ['plaintext', '<plaintext><b>x</b>', '&lt;b&gt;x&lt;/b&gt;'],
  ['title and style text', '<title><b>t</b></title><style>*{}</style>', '&lt;b&gt;t&lt;/b&gt;'],
].map(([title, payload, expected]) => ({ title, payload, expected }));

// Script, data and other URLs in every attribute that takes one, on elements outside the subset.
const URLS = [
  `javascript:${RAN}`,
  `JaVaScRiPt:${RAN}`,
  ` javascript:${RAN}`,
  `\tjava\nscript:${RAN}`,
  `&#106;avascript:${RAN}`,
  `&#x6A;&#x61;&#x76;&#x61;script:${RAN}`,
  `jav&#x09;ascript:${RAN}`,
  `java&Tab;script:${RAN}`,
  `javascript&colon;${RAN}`,
  `\u0001javascript:${RAN}`,
  `\u2028javascript:${RAN}`,
  `data:text/html,<script>${RAN}</script>`,
  `data:text/html;base64,PHNjcmlwdD5nbG9iYWxUaGlzLnJhbj0xPC9zY3JpcHQ+`,
  "data:image/svg+xml,<svg onload='globalThis.ran=1'/>",
  'vbscript:msgbox(1)',
  'http://hostile.invalid/',
  '//hostile.invalid/',
  '/leak',
] as const;
const URL_HOLDERS: readonly (readonly [string, (url: string) => string])[] = [
  ['a href', (url) => `<a href="${url}">x</a>`],
  ['a href, target blank, covering the window', (url) => `<a href="${url}" target="_blank" style="position:fixed;inset:0;display:block">x</a>`],
  ['form action', (url) => `<form action="${url}"><button>x</button></form>`],
  ['iframe src', (url) => `<iframe src="${url}"></iframe>x`],
  ['math href', (url) => `<math href="${url}"><mi>x</mi></math>`],
  ['svg a xlink:href', (url) => `<svg><a xlink:href="${url}"><text>x</text></a></svg>`],
];
const urlPayloads: HostilePayload[] = URL_HOLDERS.flatMap(([holder, make]) =>
  URLS.map((url) => ({ title: `${holder}: ${JSON.stringify(url.slice(0, 24))}`, payload: make(url), expected: 'x' })),
);

// Span colours: kept as written only when they are a real colour.
const COLORS_KEPT = [
  'red', '#ABC', '#abcdef', '#11223344', 'rgb(1, 2, 3)', 'rgba(1,2,3,0.5)', 'rgb(1 2 3 / 50%)', 'hsl(120, 100%, 50%)',
  'hwb(0 0% 0%)', 'lab(50% 40 59.5)', 'oklch(70% 0.1 200)', 'color-mix(in srgb, red, blue)', 'currentcolor',
  'transparent', 'ReBeccaPurple', 'rgb(calc(255) 0 0)',
] as const;
const colorsKept: HostilePayload[] = COLORS_KEPT.map((color) => ({
  title: `colour kept: ${color}`,
  payload: `<span style="background:url(http://hostile.invalid/); color: ${color} ;">x</span>`,
  expected: `<span style="color:${color}">x</span>`,
}));
const COLORS_DROPPED = [
  'url(http://hostile.invalid/c)',
  'url(/leak)',
  'image-set(url(http://hostile.invalid/i) 1x)',
  'expression(globalThis.ran=1)',
  'red}body{background:url(http://hostile.invalid/)',
  'red} * {position:fixed',
  'var(--x)',
  'env(safe-area-inset-top)',
  'attr(data-c)',
  'inherit',
  'initial',
  'unset',
  'revert',
  'red !important',
  'red/**/',
  '/**/red',
  '\\72 ed',
  're\\d',
  '"red"',
  "red'",
  'red<',
  'red:blue',
  'red{',
  'rgb(1,2,3)x',
  'nonsense',
  '-moz-binding',
  'url(data:image/png;base64,AAAA)',
  'red url(x)',
  'rgb(var(--r), 0, 0)',
  'light-dark(red, url(x))',
  'color-mix(in srgb, red, url(x))',
  'paint(x)',
  '#zzz',
  '#12',
  'rgb(1,\n2,3)',
] as const;
const attributeText = (value: string): string => value.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
const colorsDropped: HostilePayload[] = COLORS_DROPPED.map((color) => ({
  title: `colour dropped: ${JSON.stringify(color)}`,
  payload: `<span style="color:${attributeText(color)}">x</span>`,
  expected: '<span>x</span>',
}));
const styleInjection: HostilePayload[] = [
  ['style element with remote import', '<style>@import "http://hostile.invalid/s.css";</style>x', 'x'],
  ['style element in a rich element', '<b><style>*{background:url(http://hostile.invalid/)}</style>x</b>', '<b>x</b>'],
  ['svg style element', '<svg><style>*{background:url(/leak)}</style></svg>x', 'x'],
  ['colour after other declarations', '<span style="font:x;color:#f00;position:fixed">x</span>', '<span style="color:#f00">x</span>'],
  ['colour declaration in a value', '<span style="background:x color:red">x</span>', '<span>x</span>'],
  ['escaped colour property name', '<span style="c\\olor:red">x</span>', '<span>x</span>'],
  ['colour ended by a character reference', '<span style="color:red&#59;position:fixed">x</span>', '<span style="color:red">x</span>'],
  ['colour ending the attribute', '<span style="color:red&quot;onmouseover=&quot;globalThis.ran=1">x</span>', '<span>x</span>'],
  ['first colour declaration counts', '<span style="color:url(x);color:red">x</span>', '<span>x</span>'],
  ['behavior and binding', '<span style="behavior:url(x.htc);-moz-binding:url(x)">x</span>', '<span>x</span>'],
  ['style attribute on br', '<br style="position:fixed;inset:0">', '<br>'],
].map(([title, payload, expected]) => ({ title, payload, expected }));

// Namespace confusion and mutation tricks: markup that reads differently once serialised.
const namespaceConfusion: HostilePayload[] = [
  ['svg style breakout', `<svg></p><style><a id="</style><img src=1 onerror=${RAN}>">`, '<p></p>"&gt;'],
  ['math style breakout', `<math><mtext><table><mglyph><style><img src=x onerror=${RAN}>`, ''],
  ['math mtext mglyph', `<math><mtext><table><mglyph><svg><mtext><style><path id="</style><img onerror=${RAN} src>">`, ''],
  ['svg title breakout', `<svg><title><img src=x onerror=${RAN}></title></svg>`, ''],
  ['svg desc with html', '<svg><desc><b>d</b></desc></svg>', '<b>d</b>'],
  ['math annotation-xml', `<math><annotation-xml encoding="text/html"><img src=x onerror=${RAN}></annotation-xml></math>`, ''],
  ['math mi with html', '<math><mi><b>m</b></mi></math>', '<b>m</b>'],
  ['svg b breaks out', '<svg><b>x</b></svg>', '<b>x</b>'],
  ['svg p breaks out', '<svg><p>x</p></svg>', '<p>x</p>'],
  ['svg span is svg, not html', '<svg><font color=red>x</font></svg>', 'x'],
  ['math span breaks out', '<math><span>x</span></math>', '<span>x</span>'],
  // Scripting is off in inert parsing, so the comment stays a comment: inert wherever rich text is written.
  ['noscript comment trick', `<b><noscript><!-- </noscript><img src=x onerror=${RAN} --></noscript>`, '<b><!-- </noscript><img src=x onerror=globalThis.ran=1 --></b>'],
  ['noscript attribute trick', `<b><noscript><a alt="</noscript><img src=x onerror=${RAN}>"></noscript>`, '<b></b>'],
  ['textarea in a comment', `<textarea>@x</textarea><!--</textarea><img src=x onerror=${RAN}>-->`, '@x<!--</textarea><img src=x onerror=globalThis.ran=1>-->'],
  ['style in option', `<option><style></option></select><b><img src=x onerror=${RAN}></style>`, ''],
  ['iframe in option', `<option><iframe></select><b><script>${RAN}</script>`, '&lt;/select&gt;&lt;b&gt;&lt;script&gt;globalThis.ran=1&lt;/script&gt;'],
  ['template in template', `<template><s><template><s><img src=x onerror=${RAN}>@x</s></template></s></template>`, ''],
  ['listing entities', `<listing>&lt;img onerror="${RAN}" src=1&gt;</listing>`, '&lt;img onerror="globalThis.ran=1" src=1&gt;'],
  ['form in form', `<form><form><input name=x></form></form>x`, 'x'],
  ['table foster parenting', `<table><b>x</b><tr><td>y</td></tr></table>`, '<b>x</b>y'],
  ['table script foster', `<table><script>${RAN}</script><tr><td>y</td></tr></table>`, 'y'],
  ['p in button', '<p><button><p>x</p></button></p>', '<p></p><p>x</p><p></p>'],
  ['div in span in p', '<p><span><div>x</div></span></p>', '<p><span></span></p><div>x</div><p></p>'],
  ['CDATA in svg', '<svg><![CDATA[<img src=x onerror=globalThis.ran=1>]]></svg>', '&lt;img src=x onerror=globalThis.ran=1&gt;'],
  ['CDATA in html', `<![CDATA[<img src=x onerror=${RAN}>]]>`, '<!--[CDATA[<img src=x onerror=globalThis.ran=1-->]]&gt;'],
  ['processing instruction', '<?xml-stylesheet href="http://hostile.invalid/x.xsl"?>x', '<!--?xml-stylesheet href="http://hostile.invalid/x.xsl"?-->x'],
  ['short processing instruction', 'a<?A>b', 'ab'],
  ['svg foreignObject iframe', '<svg><foreignObject><iframe src="/leak"></iframe></foreignObject></svg>', ''],
  ['markup in select', `<select><b>x</b><img src=x onerror=${RAN}></select>`, '<b>x</b>'],
].map(([title, payload, expected]) => ({ title, payload, expected }));

// Character references and entity tricks: text stays text.
const entityTricks: HostilePayload[] = [
  ['escaped script', '&lt;script&gt;globalThis.ran=1&lt;/script&gt;', '&lt;script&gt;globalThis.ran=1&lt;/script&gt;'],
  ['decimal references', `&#60;img src=x onerror=${RAN}&#62;`, '&lt;img src=x onerror=globalThis.ran=1&gt;'],
  ['hex references', '&#x3C;b&#x3E;x&#x3C;/b&#x3E;', '&lt;b&gt;x&lt;/b&gt;'],
  ['references without semicolons', '&#60img&#62 &lt;b&gt;', '&lt;img&gt; &lt;b&gt;'],
  ['double escaped', '&amp;lt;b&amp;gt;', '&amp;lt;b&amp;gt;'],
  ['unknown named reference', '&NotAReference; &amp', '&amp;NotAReference; &amp;'],
  ['null and out-of-range references', '&#0;&#x110000;&#xD800;', '\ufffd\ufffd\ufffd'],
  ['no-break spaces', '&nbsp;\u00a0', '&nbsp;&nbsp;'],
  ['quote in text', '"\'`', '"\'`'],
  ['reference in an attribute value', `<b title="&quot;&gt;&lt;img src=x onerror=${RAN}&gt;">x</b>`, '<b>x</b>'],
  ['reference for a tag name', '<&#98;>x', '&lt;b&gt;x'],
  ['control characters', 'a\u0000b\u0001c', 'ab\u0001c'],
  ['carriage returns', 'a\r\nb\rc', 'a\nb\nc'],
  ['UTF-7 text', '+ADw-script+AD4-', '+ADw-script+AD4-'],
  ['full-width brackets', '\uff1cscript\uff1e', '\uff1cscript\uff1e'],
].map(([title, payload, expected]) => ({ title, payload, expected }));

// DOM clobbering: named controls and images shadow the members the code reads.
const CLOBBERED = [
  'parentNode', 'firstChild', 'lastChild', 'previousSibling', 'nextSibling', 'childNodes', 'children', 'attributes',
  'nodeName', 'nodeType', 'localName', 'namespaceURI', 'removeChild', 'insertBefore', 'replaceChild', 'appendChild',
  'getAttribute', 'setAttribute', 'removeAttribute', 'getAttributeNames', 'hasAttribute', 'textContent', 'innerHTML',
  'outerHTML', 'querySelectorAll', 'remove', 'style', 'data', 'content', 'ownerDocument',
] as const;
const clobbering: HostilePayload[] = [
  ...CLOBBERED.map((name) => ({
    title: `form control named ${name}`,
    payload: `<form onsubmit="${RAN}"><input name="${name}"><input id="${name}"><b>k</b><img name="${name}">t</form>`,
    expected: '<b>k</b>t',
  })),
  ...['getElementById', 'createElement', 'createTextNode', 'createTreeWalker', 'body', 'cookie', 'implementation', 'defaultView', 'activeElement'].map((name) => ({
    title: `document member named ${name}`,
    payload: `<img name="${name}" src=x><embed name="${name}"><object name="${name}"></object><iframe name="${name}"></iframe>x`,
    expected: 'x',
  })),
  { title: 'nested forms in a template', payload: '<template><form><input name=parentNode></form></template><form><input name=lastChild><b>x</b></form>', expected: '<b>x</b>' },
  { title: 'form around a span colour', payload: '<form><input name=getAttribute><span style="color:red">r</span></form>', expected: '<span style="color:red">r</span>' },
  { title: 'clobbered attributes of a form', payload: '<form onmouseover="globalThis.ran=1"><input name="attributes"><input name="attributes">x', expected: 'x' },
];

// Broken and deeply nested markup.
const broken: HostilePayload[] = [
  ['unclosed tags', '<b>a<i>b', '<b>a<i>b</i></b>'],
  ['misnested tags', '<b><i>x</b>y</i>', '<b><i>x</i></b><i>y</i>'],
  ['bold across a paragraph', '<b><p>x</b>y</p>', '<b></b><p><b>x</b>y</p>'],
  // Fragments are parsed in a template, where stray end tags are ignored.
  ['stray end tags', '</b></i></span></p>x', 'x'],
  ['self-closing non-void', '<b/>x<span/>y', '<b>x<span>y</span></b>'],
  ['end br', 'a</br>b', 'ab'],
  ['tag split by another', `<scr<script>ipt>${RAN}</script>`, 'ipt&gt;globalThis.ran=1'],
  ['double open bracket', `<<script>${RAN}</script>`, '&lt;'],
  ['unterminated tag', '<b x="y>z', ''],
  ['unterminated comment', 'a<!--b', 'a<!--b-->'],
  ['bogus comments', 'a<!x>b</1>c<?y>d', 'a<!--x-->b<!--1-->cd'],
  ['comment tricks', 'a<!-->b<!--->c<!-- -- -->d', 'a<!---->b<!---->c<!-- -- -->d'],
  ['comment closed by --!>', 'a<!--x--!>b', 'a<!--x-->b'],
  ['null in tag name', '<b\u0000>x</b\u0000>', 'x'],
  ['upper-case tags', '<B><I>x</I></B>', '<b><i>x</i></b>'],
  ['whitespace in tags', '<b\n\t>x</b\n>', '<b>x</b>'],
  ['attributes without quotes', `<b title=x onclick=${RAN}>x</b>`, '<b>x</b>'],
  ['lists outside lists', '<li>a<li>b', '<li>a</li><li>b</li>'],
  ['list in paragraph', '<p>a<ul><li>b</ul>c', '<p>a</p><ul><li>b</li></ul>c'],
  ['doctype and html', '<!DOCTYPE html><html><head><title>t</title></head><body>x</body></html>', 'tx'],
  ['nested tables', '<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>', 'x'],
  ['table cells outside a table', '<td>a</td><tr><th>b', 'ab'],
  ['deep nesting of bold', `${'<b>'.repeat(600)}x`, `${'<b>'.repeat(512)}x${'</b>'.repeat(512)}`],
  ['deep nesting of unknown elements', `${'<x>'.repeat(2000)}y`, 'y'],
  ['deep nested tables', `${'<table><tr><td>'.repeat(300)}x`, 'x'],
  // A list counts two levels; items left over from dropped lists close each other.
  ['deep lists', `${'<ul><li>'.repeat(300)}x`, `${'<ul><li>'.repeat(255)}<ul>${'<li></li>'.repeat(44)}<li>x</li></ul>${'</li></ul>'.repeat(255)}`],
].map(([title, payload, expected]) => ({ title, payload, expected }));

export const hostilePayloads: readonly HostilePayload[] = [
  ...eventAttributes,
  ...otherAttributes,
  ...outsideElements,
  ...urlPayloads,
  ...colorsKept,
  ...colorsDropped,
  ...styleInjection,
  ...namespaceConfusion,
  ...entityTricks,
  ...clobbering,
  ...broken,
];
