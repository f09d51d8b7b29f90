// A small HTTP server on 127.0.0.1 that records every request and answers CORS for the page.
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import { sleep } from './host-session';

export interface Recorded {
  method: string;
  url: string;
  headers: IncomingHttpHeaders;
}

export interface Recorder {
  port: number;
  requests: Recorded[];
  close(): Promise<void>;
}

export async function startRecorder(port = 0, allowOrigin = 'slatewise://app'): Promise<Recorder> {
  const requests: Recorded[] = [];
  const server: Server = createServer((req, res) => {
    requests.push({ method: req.method ?? '', url: req.url ?? '', headers: req.headers });
    res.setHeader('Access-Control-Allow-Origin', allowOrigin);
    res.setHeader('Access-Control-Allow-Headers', 'authorization, content-type');
    res.setHeader('Access-Control-Allow-Methods', 'POST, GET');
    if (req.method === 'OPTIONS') {
      res.writeHead(204).end();
      return;
    }
    res.setHeader('content-type', 'application/json');
    res.end(JSON.stringify({ ok: true }));
  });
  // Port 3000 may briefly be held by another suite's server; wait for it.
  for (let tries = 0; ; tries++) {
    try {
      await new Promise<void>((done, fail) => {
        server.once('error', fail);
        server.listen(port, '127.0.0.1', () => {
          server.off('error', fail);
          done();
        });
      });
      break;
    } catch (error) {
      if (tries > 100) throw error;
      await sleep(100);
    }
  }
  const address = server.address();
  return {
    port: typeof address === 'object' && address ? address.port : port,
    requests,
    close: () => new Promise((done) => server.close(() => done())),
  };
}
