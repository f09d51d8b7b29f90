// The AI writer: answers computed on the server without a model, and the model protocol
// against a fake OpenAI-compatible endpoint.
import { expect, test } from '@playwright/test';
import { bearer, post, signedIn, startServer, type RunningServer } from './support/account-server';
import { startFakeModel, type FakeModel } from './support/fake-model';

const ids = (blocks: { id: string }[]) => blocks.map((b) => b.id);
const withoutIds = (blocks: Record<string, unknown>[]) => blocks.map(({ id: _id, ...rest }) => rest);

test.describe('without a model', () => {
  let server: RunningServer;
  let token: string;
  test.beforeAll(async () => {
    server = await startServer();
    ({ token } = await signedIn(server));
  });
  test.afterAll(async () => {
    await server.stop();
  });

  test('generate and continue say the writer is not configured', async () => {
    for (const body of [
      { op: 'generate', prompt: 'A poem about tea' },
      { op: 'continue', context: '# Notes\n\nSome text.\n' },
    ]) {
      const reply = await post(server, '/api/ai/generate', body, bearer(token));
      expect(reply.status).toBe(503);
      expect(reply.body).toEqual({ error: 'The AI writer is not configured on this server.' });
    }
  });

  test('summarize answers the central sentences of the context as text blocks', async () => {
    const context = [
      '# Watering',
      '',
      'Gardens need water every day in summer. My cousin owns a red bicycle.',
      '',
      '- Water the garden early so the water reaches the roots.',
      '- The weather was cloudy on Tuesday.',
      '',
      '> A garden with mulch keeps water longer & <cooler>.',
      '',
      '```',
      'water water water water.',
      '```',
      '',
      'Trains leave the station hourly. Penguins live in the south. Dry gardens lose plants without water.',
      '',
    ].join('\n');
    const reply = await post(server, '/api/ai/generate', { op: 'summarize', context }, bearer(token));
    expect(reply.status).toBe(200);
    const blocks = reply.body.blocks;
    expect(blocks.length).toBe(2);
    for (const block of blocks) {
      expect(block.type).toBe('text');
      expect(block.html).toMatch(/water/i);
      expect(context).toContain(block.html.replace('&amp;', '&').replace('&lt;', '<').replace('&gt;', '>'));
    }
    expect(new Set(ids(blocks)).size).toBe(2);
    const order = blocks.map((b: { html: string }) => context.indexOf(b.html.slice(0, 20)));
    expect(order).toEqual([...order].sort((a, b) => a - b));
  });

  test('summarize of an empty document and improve of blank text are refused with a reason', async () => {
    const empty = await post(server, '/api/ai/generate', { op: 'summarize', context: '\n' }, bearer(token));
    expect(empty.status).toBe(422);
    expect(empty.body).toEqual({ error: 'There is nothing to summarize yet.' });
    const blank = await post(server, '/api/ai/generate', { op: 'improve', selection: ' \n ' }, bearer(token));
    expect(blank.status).toBe(400);
    expect(blank.body).toEqual({ error: 'Select some text in the editor first.' });
  });

  test('improve answers the selection with the grammar fixes applied', async () => {
    const reply = await post(
      server,
      '/api/ai/generate',
      { op: 'improve', selection: 'i recieve a apple every  day .\n\nthe the end' },
      bearer(token),
    );
    expect(reply.status).toBe(200);
    expect(withoutIds(reply.body.blocks)).toEqual([
      { type: 'text', html: 'I receive an apple every day.' },
      { type: 'text', html: 'The end' },
    ]);
  });

  test('requests of the wrong shape', async () => {
    const cases: [unknown, number, string][] = [
      ['nope', 400, 'bad_json'],
      [{ op: 'dance' }, 400, 'Unknown AI operation.'],
      [{ op: 'generate', prompt: '   ' }, 400, 'Enter a prompt first.'],
      [{ op: 'generate', prompt: 42 }, 400, 'Enter a prompt first.'],
      [{ op: 'summarize' }, 400, 'The request carries no document.'],
    ];
    for (const [body, status, error] of cases) {
      const reply = await post(server, '/api/ai/generate', body, bearer(token));
      expect(reply.status, JSON.stringify(body)).toBe(status);
      expect(reply.body).toEqual({ error });
    }
  });
});

test.describe('with a model', () => {
  let model: FakeModel;
  let server: RunningServer;
  let token: string;
  test.beforeAll(async () => {
    model = await startFakeModel();
    server = await startServer({
      env: {
        SLATEWISE_LLM_URL: model.url + '/',
        SLATEWISE_LLM_MODEL: 'tiny-writer',
        SLATEWISE_LLM_KEY: 'model-key-secret',
        SLATEWISE_LLM_TIMEOUT: '8',
      },
    });
    ({ token } = await signedIn(server));
  });
  test.afterAll(async () => {
    await server.stop();
    await model.close();
  });
  test.beforeEach(() => {
    model.requests.length = 0;
  });

  test('one chat-completions request per operation, asking for blocks through a JSON schema', async () => {
    model.answer = () => ({ content: JSON.stringify({ blocks: [{ type: 'heading', level: 1, text: 'Tea' }] }) });
    const inputs: [string, string, string][] = [
      ['generate', 'prompt', '  A poem about tea  '],
      ['continue', 'context', '# Tea\n\nGreen tea.\n'],
      ['summarize', 'context', '# Tea\n\nGreen tea.\n'],
      ['improve', 'selection', 'teh tea'],
    ];
    for (const [op, member, input] of inputs) {
      const reply = await post(server, '/api/ai/generate', { op, [member]: input }, bearer(token));
      expect(reply.status, op).toBe(200);
      expect(withoutIds(reply.body.blocks)).toEqual([{ type: 'heading', level: 1, text: 'Tea' }]);
    }
    expect(model.requests).toHaveLength(4);
    for (const [i, request] of model.requests.entries()) {
      expect(request.path).toBe('/v1/chat/completions');
      expect(request.headers.authorization).toBe('Bearer model-key-secret');
      expect(request.body.model).toBe('tiny-writer');
      expect(request.body.messages.map((m: { role: string }) => m.role)).toEqual(['system', 'user']);
      expect(request.body.messages[1].content).toBe(i === 0 ? 'A poem about tea' : inputs[i][2]);
      expect(request.body.response_format).toMatchObject({ type: 'json_schema', json_schema: { name: 'blocks' } });
      expect(request.body.response_format.json_schema.schema.properties.blocks.type).toBe('array');
    }
    expect(server.log()).not.toContain('model-key-secret');
  });

  test('model blocks are checked, sanitised and given fresh ids', async () => {
    model.answer = () => ({
      content: JSON.stringify({
        blocks: [
          { id: 'b1', type: 'text', html: '<b onclick="x()">bold</b><script>alert(1)</script><img src=x onerror=y>' },
          { id: 'b1', type: 'list', items: ['<i>one</i>', 2, '<iframe>x</iframe>two'] },
          { type: 'video', src: 'x' },
          { type: 'heading', text: 'no level' },
          'not a block',
          { type: 'columns', cells: [{ html: '<u>u</u><style>p{}</style>' }] },
        ],
      }),
    });
    const reply = await post(server, '/api/ai/generate', { op: 'generate', prompt: 'x' }, bearer(token));
    expect(reply.status).toBe(200);
    expect(withoutIds(reply.body.blocks)).toEqual([
      { type: 'text', html: '<b>bold</b>' },
      { type: 'list', items: ['<i>one</i>', 'two'] },
      { type: 'columns', cells: [{ kind: 'text', html: '<u>u</u>' }] },
    ]);
    const blockIds = ids(reply.body.blocks);
    expect(new Set(blockIds).size).toBe(3);
    expect(blockIds).not.toContain('b1');
  });

  test('a Markdown answer is read into blocks', async () => {
    model.answer = () => ({ content: '## Plan\n\n- [x] boil\n- [ ] pour\n\nDone *now*.\n\n---' });
    const reply = await post(server, '/api/ai/generate', { op: 'generate', prompt: 'x' }, bearer(token));
    expect(reply.status).toBe(200);
    expect(withoutIds(reply.body.blocks)).toEqual([
      { type: 'heading', level: 2, text: 'Plan' },
      { type: 'todo', items: [{ text: 'boil', done: true }, { text: 'pour', done: false }] },
      { type: 'text', html: 'Done <i>now</i>.' },
      { type: 'divider' },
    ]);
  });

  test('a model that fails, answers garbage or is too slow gives a clear error', async () => {
    const cases: [string, () => object, number, string][] = [
      ['error status', () => ({ status: 500, raw: '{"error":"boom: internal detail"}' }), 502, 'The AI writer is not available right now. Try again later.'],
      ['not JSON', () => ({ raw: '<html>proxy error</html>' }), 502, "The AI writer's answer could not be read. Try again."],
      ['no choices', () => ({ raw: '{"choices":[]}' }), 502, "The AI writer's answer could not be read. Try again."],
      ['content not a string', () => ({ raw: '{"choices":[{"message":{"content":7}}]}' }), 502, "The AI writer's answer could not be read. Try again."],
      ['nothing readable', () => ({ content: '   ' }), 502, "The AI writer's answer could not be read. Try again."],
      ['too slow', () => ({ delayMs: 30_000, content: '# late' }), 504, 'The AI writer took too long to answer. Try again.'],
    ];
    for (const [title, answer, status, error] of cases) {
      model.answer = answer;
      const reply = await post(server, '/api/ai/generate', { op: 'generate', prompt: 'x' }, bearer(token));
      expect(reply.status, title).toBe(status);
      expect(reply.body, title).toEqual({ error });
    }
  });

  test('a model endpoint that is down gives a clear error', async () => {
    const down = await startFakeModel();
    const url = down.url;
    await down.close();
    const own = await startServer({ env: { SLATEWISE_LLM_URL: url, SLATEWISE_LLM_MODEL: 'x' } });
    try {
      const { token: t } = await signedIn(own);
      const reply = await post(own, '/api/ai/generate', { op: 'generate', prompt: 'x' }, bearer(t));
      expect(reply.status).toBe(502);
      expect(reply.body).toEqual({ error: 'The AI writer is not available right now. Try again later.' });
    } finally {
      await own.stop();
    }
  });

  test('SIGTERM lets the request in flight finish, then exits 0', async () => {
    const own = await startServer({ env: { SLATEWISE_LLM_URL: model.url, SLATEWISE_LLM_MODEL: 'x' } });
    const { token: t } = await signedIn(own);
    model.answer = () => ({ delayMs: 500, content: '# Finished' });
    const pending = post(own, '/api/ai/generate', { op: 'generate', prompt: 'x' }, bearer(t));
    await expect.poll(() => model.requests.length).toBe(1);
    const exit = own.stop();
    const reply = await pending;
    expect(reply.status).toBe(200);
    expect(withoutIds(reply.body.blocks)).toEqual([{ type: 'heading', level: 1, text: 'Finished' }]);
    expect(await exit).toBe(0);
    await expect(fetch(own.url + '/api/desktop/me', { method: 'POST' })).rejects.toThrow();
  });
});
