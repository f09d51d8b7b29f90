// A generated Markdown corpus holding every block form the reader knows.

// One section of every block form the reader knows, varied by its index.
function section(n) {
  const word = (k) => ['alpha', 'beta', 'gamma', 'delta', 'epsilon', 'zeta', 'eta', 'theta'][(n + k) % 8];
  const sentence = (k) =>
    `The ${word(k)} paragraph ${n} has **bold ${word(k + 1)}**, *italic*, \`code ${k}\` and a <span style="color:#6366f1">colour</span> & more < text.`;
  return [
    `# Section ${n}`,
    `## <span style="color:#4CC9F0">Coloured ${word(1)}</span>`,
    `### Small ${word(2)} heading`,
    sentence(0),
    sentence(1),
    '',
    sentence(2),
    '',
    `> [!tip] Tip ${n}`,
    `> ${sentence(3)}`,
    '',
    `> A quote about ${word(4)}`,
    `> with *two* lines`,
    '',
    `- first ${word(5)}`,
    `- second **${word(6)}**`,
    `- third`,
    '',
    `1. one ${n}`,
    `2. two \`x\``,
    `3. three`,
    '',
    `- [ ] open task ${n}`,
    `- [x] done task`,
    '',
    `| Name | Value | Note |`,
    `|---|:---:|---|`,
    `| ${word(1)} | ${n} | plain |`,
    `| ${word(2)} | ${n + 1} | cells |`,
    '',
    '```js',
    `function f${n}(a, b) {`,
    `  // add ${word(3)}`,
    `  const s = "text" + a;`,
    `  return a + b * ${n};`,
    '}',
    '```',
    '',
    '```',
    `plain code ${n}`,
    '```',
    '',
    '---',
    '',
    `![Image ${n}](img/${n}.png)`,
    '',
    `<div style="text-align:center"><img src="data:image/png;base64,iVBORw0KGgo${n}" alt="aligned" style="max-width:40%"></div>`,
    '',
    '<div style="display:grid;grid-template-columns:repeat(2,1fr);gap:18px">',
    '<div style="text-align:left">',
    `<b>Left</b> column ${n}`,
    '</div>',
    '<div style="text-align:center"><img src="cell.png" style="max-width:100%"></div>',
    '</div>',
    '',
  ].join('\n');
}

export function corpus(targetBytes) {
  const parts = [];
  let bytes = 0;
  for (let n = 0; bytes < targetBytes; n++) {
    const piece = section(n);
    parts.push(piece);
    bytes += Buffer.byteLength(piece) + 1;
  }
  return parts.join('\n');
}
