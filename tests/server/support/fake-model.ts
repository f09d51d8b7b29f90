// A small OpenAI-compatible chat-completions endpoint on 127.0.0.1 for the AI writer
// tests: the model provider is the only part of the system that is faked.
//
//   const model = await startFakeModel();
//   model.answer = (request) => ({ content: '{"blocks": [...]}' });   // or { status, raw }, or { delayMs }
//   model.requests   // every request received: path, headers and parsed body
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface ModelRequest {
  path: string;
  headers: IncomingHttpHeaders;
  body: any;
}

export interface ModelAnswer {
  content?: string; // choices[0].message.content
  status?: number;
  raw?: string; // the whole reply body, instead of a chat-completions object
  delayMs?: number;
}

export interface FakeModel {
  url: string; // the base URL, ending in /v1
  requests: ModelRequest[];
  answer: (request: ModelRequest) => ModelAnswer;
  close(): Promise<void>;
}

export async function startFakeModel(): Promise<FakeModel> {
  const model: FakeModel = {
    url: '',
    requests: [],
    answer: () => ({ content: '{"blocks":[]}' }),
    close: async () => {},
  };
  const server: Server = createServer((req, res) => {
    let text = '';
    req.setEncoding('utf8').on('data', (c: string) => (text += c));
    req.on('end', () => {
      let body: unknown;
      try {
        body = JSON.parse(text);
      } catch {
        body = text;
      }
      const request = { path: req.url ?? '', headers: req.headers, body };
      model.requests.push(request);
      const answer = model.answer(request);
      const send = () => {
        if (res.destroyed) return;
        res.writeHead(answer.status ?? 200, { 'Content-Type': 'application/json' });
        res.end(
          answer.raw ??
            JSON.stringify({
              id: 'chatcmpl-test',
              object: 'chat.completion',
              choices: [{ index: 0, message: { role: 'assistant', content: answer.content ?? '' }, finish_reason: 'stop' }],
            }),
        );
      };
      if (answer.delayMs) setTimeout(send, answer.delayMs).unref();
      else send();
    });
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  model.url = `http://127.0.0.1:${(server.address() as AddressInfo).port}/v1`;
  model.close = () =>
    new Promise((done) => {
      server.closeAllConnections();
      server.close(() => done());
    });
  return model;
}
