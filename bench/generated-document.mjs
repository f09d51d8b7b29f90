// The benchmarks' generated document: every block type in turn, with rich text, colours and code.
export function generatedDocument(count) {
  const makers = [
    (i) => ({ type: 'heading', level: (i % 3) + 1, color: '#4cc9f0', text: `Section ${i}: gravity & corrections` }),
    (i) => ({ type: 'text', html: `Paragraph ${i} with <strong>bold</strong>, <em>italic</em>, <code>code</code> and <span style="color:#f3a712">colour</span>; a line<br>break.` }),
    (i) => ({ type: 'callout', color: '#7ee787', html: `Callout ${i}: <code>raw = a - b</code> holds.` }),
    (i) => ({ type: 'quote', html: `Quoted remark number ${i}.` }),
    (i) => ({ type: 'list', ordered: i % 2 === 0, items: ['first <em>item</em>', 'second item', `item ${i}`] }),
    (i) => ({ type: 'todo', items: [{ text: `task ${i}`, done: i % 2 === 0 }, { text: 'another', done: false }] }),
    (i) => ({ type: 'table', header: true, rows: [['Unit', 'Definition', 'When'], ['mGal', '10 µm/s²', `row ${i}`], ['E', '0.1 mGal/km', 'gradients']] }),
    (i) => ({ type: 'code', lang: 'python', code: `def f${i}(x):\n    # square it\n    return x * x  # "done"\n` }),
    (i) => ({ type: 'columns', count: 2, cells: [{ kind: 'text', html: `left ${i}` }, { kind: 'text', html: '<b>right</b>' }] }),
    () => ({ type: 'divider' }),
  ];
  const blocks = [];
  for (let i = 0; i < count; i++) blocks.push({ id: `b${i + 1}`, ...makers[i % makers.length](i) });
  return { title: 'Benchmark document', blocks };
}
