// The grammar check: edits in the reply's shape, findable in the sent text.
import { expect, test } from '@playwright/test';
import { bearer, post, signedIn, startServer, type RunningServer } from './support/account-server';

let server: RunningServer;
let token: string;
test.beforeAll(async () => {
  server = await startServer();
  ({ token } = await signedIn(server));
});
test.afterAll(async () => {
  await server.stop();
});

interface Edit {
  find: string;
  replace: string;
  category: string;
  reason: string;
}

// What the page does with an edit: the first occurrence outside the ranges already taken.
function applyEdits(text: string, edits: Edit[]): string {
  const taken: [number, number][] = [];
  const located: [number, number, string][] = [];
  for (const e of edits) {
    for (let p = text.indexOf(e.find); p >= 0; p = text.indexOf(e.find, p + 1)) {
      if (taken.some(([a, b]) => p < b && p + e.find.length > a)) continue;
      taken.push([p, p + e.find.length]);
      located.push([p, e.find.length, e.replace]);
      break;
    }
  }
  located.sort((a, b) => b[0] - a[0]);
  for (const [p, n, r] of located) text = text.slice(0, p) + r + text.slice(p + n);
  return text;
}

test('edits come per block, each findable once in the text it was sent with', async () => {
  const blocks = [
    { id: 'h1', text: 'teh cat' },
    { id: 'b2', text: 'This is fine.' },
    { id: 'b3', text: 'We saw the the cat. i think a apple is  red , and the the dog recieve it.' },
    { id: 'b4', text: 'Mail me at qwzx@exmaple.com or read `teh code` at https://exmaple.org/teh.' },
  ];
  const reply = await post(server, '/api/ai/grammar', { blocks }, bearer(token));
  expect(reply.status).toBe(200);
  const results: { id: string; edits: Edit[] }[] = reply.body.results;
  expect(results.map((r) => r.id)).toEqual(['h1', 'b3']);
  for (const result of results) {
    const text = blocks.find((b) => b.id === result.id)!.text;
    for (const edit of result.edits) {
      expect(Object.keys(edit)).toEqual(['find', 'replace', 'category', 'reason']);
      expect(['spelling', 'grammar', 'punctuation', 'clarity', 'style']).toContain(edit.category);
      expect(edit.reason.length).toBeGreaterThan(0);
      const at = text.indexOf(edit.find);
      expect(at, edit.find).toBeGreaterThanOrEqual(0);
      expect(text.indexOf(edit.find, at + 1), edit.find).toBe(-1);
    }
  }
  expect(applyEdits(blocks[0].text, results[0].edits)).toBe('The cat');
  expect(applyEdits(blocks[2].text, results[1].edits)).toBe(
    'We saw the cat. I think an apple is red, and the dog receive it.',
  );
  // The doubled space and the space before the comma touch the same words, so they
  // arrive as one edit.
  expect(results[1].edits).toContainEqual({
    find: 'is  red ,',
    replace: 'is red,',
    category: 'style',
    reason: 'One space is enough; No space before punctuation',
  });
  expect(results[1].edits.map((e) => e.category).sort()).toEqual(
    ['grammar', 'grammar', 'grammar', 'grammar', 'spelling', 'style'],
  );
});

test('requests of the wrong shape', async () => {
  const cases: [unknown, number, string][] = [
    ['{', 400, 'bad_json'],
    [{}, 400, 'The request must carry a list of blocks.'],
    [{ blocks: 'text' }, 400, 'The request must carry a list of blocks.'],
    [{ blocks: [{ id: 'a' }] }, 400, 'Each block needs an id and a text.'],
    [{ blocks: [{ id: 1, text: 'x' }] }, 400, 'Each block needs an id and a text.'],
    [{ blocks: ['x'] }, 400, 'Each block needs an id and a text.'],
  ];
  for (const [body, status, error] of cases) {
    const reply = await post(server, '/api/ai/grammar', body, bearer(token));
    expect(reply.status, JSON.stringify(body)).toBe(status);
    expect(reply.body).toEqual({ error });
  }
  const empty = await post(server, '/api/ai/grammar', { blocks: [] }, bearer(token));
  expect(empty.body).toEqual({ results: [] });
});

test('a large document of misspellings still gets an answer in full shape', async () => {
  const text = Array.from({ length: 3000 }, (_, i) => `qwzx${i.toString(36)}y`).join(' ');
  const reply = await post(server, '/api/ai/grammar', { blocks: [{ id: 'big', text }] }, bearer(token));
  expect(reply.status).toBe(200);
  expect(Array.isArray(reply.body.results)).toBe(true);
});

test('simultaneous checks each get their own answer', async () => {
  const replies = await Promise.all(
    Array.from({ length: 16 }, (_, i) =>
      post(server, '/api/ai/grammar', { blocks: [{ id: `b${i}`, text: `Block ${i} has the the word.` }] }, bearer(token)),
    ),
  );
  for (const [i, reply] of replies.entries()) {
    expect(reply.status).toBe(200);
    expect(reply.body.results).toEqual([
      { id: `b${i}`, edits: [{ find: 'the the', replace: 'the', category: 'grammar', reason: 'Repeated word' }] },
    ]);
  }
});
