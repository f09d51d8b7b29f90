// The page as the host serves it: private origin, the policy in force, navigation kept on the page.
import { test, expect } from '@playwright/test';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot, sleep, startHost, type HostSession } from './support/host-session';
import { startRecorder } from './support/http-recorder';

// Each case starts real processes; on a loaded machine that takes seconds.
test.describe.configure({ timeout: 120_000 });

const digest = (text: string) => createHash('sha256').update(text).digest('base64');
const builtPage = readFileSync(join(repoRoot, 'build/page/index.html'), 'utf8');
const builtPolicy = readFileSync(join(repoRoot, 'build/page/policy.txt'), 'utf8');

let host: HostSession;
test.beforeAll(async () => {
  host = await startHost();
  await host.waitForPage();
});
test.afterAll(async () => host?.close());

const fetchInPage = `
  const [url, init] = arguments;
  const done = arguments[arguments.length - 1];
  fetch(url, init).then(
    async (r) => done({ status: r.status, type: r.headers.get('content-type'), policy: r.headers.get('content-security-policy'), body: await r.text() }),
    (e) => done({ error: e.name }));`;

test('the page comes from the private origin, exactly as built, with the policy', async () => {
  expect(
    await host.execute('return [location.href, location.origin, isSecureContext, document.scripts.length]'),
  ).toEqual(['slatewise://app/index.html', 'slatewise://app', true, 2]);
  const page = await host.executeAsync<any>(fetchInPage, '/index.html');
  expect(page.status).toBe(200);
  expect(page.type).toBe('text/html');
  expect(digest(page.body)).toBe(digest(builtPage));
  expect(page.policy).toBe(builtPolicy);
});

test('every other path of the origin is not found', async () => {
  for (const path of ['/', '/index.htm', '/main.js', '/index.html/x', '/../etc/passwd']) {
    const answer = await host.executeAsync<any>(fetchInPage, path);
    expect({ path, status: answer.status ?? answer.error }).toEqual({ path, status: 404 });
  }
  expect(await host.execute('return document.readyState')).toBe('complete');
});

test('the policy refuses inline scripts, eval, inline handlers and foreign origins', async () => {
  const foreign = await startRecorder();
  try {
    const outcome = await host.executeAsync<any>(
      `const [port] = arguments;
       const done = arguments[arguments.length - 1];
       const script = document.createElement('script');
       script.textContent = 'window.injectedRan = true';
       document.head.append(script);
       let evalRan = false;
       try { eval('evalRan = true'); } catch (e) {}
       let functionRan = false;
       try { new Function('return 1')(); functionRan = true; } catch (e) {}
       const img = document.createElement('img');
       img.setAttribute('onerror', 'window.handlerRan = true');
       img.src = 'data:,broken';
       document.body.append(img);
       const remote = new Image();
       remote.src = 'http://127.0.0.1:' + port + '/picture.png';
       document.body.append(remote);
       fetch('http://127.0.0.1:' + port + '/api', { method: 'POST', body: '{}' }).then(
         () => 'reached', (e) => e.name).then((fetched) => setTimeout(() => {
           img.remove(); remote.remove(); script.remove();
           done({ injected: window.injectedRan === true, evalRan, functionRan, handler: window.handlerRan === true,
                  remoteLoaded: remote.naturalWidth > 0, fetched });
         }, 300));`,
      foreign.port,
    );
    expect(outcome).toEqual({
      injected: false,
      evalRan: false,
      functionRan: false,
      handler: false,
      remoteLoaded: false,
      fetched: 'TypeError',
    });
    expect(foreign.requests).toEqual([]);
  } finally {
    await foreign.close();
  }
});

test('requests to the local development server leave with the page origin', async () => {
  const server = await startRecorder(3000);
  try {
    const answer = await host.executeAsync<any>(fetchInPage, 'http://127.0.0.1:3000/api/desktop/me', {
      method: 'POST',
      headers: { 'content-type': 'application/json', authorization: 'Bearer t' },
      body: '{"x":1}',
    });
    expect(answer).toMatchObject({ status: 200, body: '{"ok":true}' });
    const post = server.requests.find((r) => r.method === 'POST')!;
    expect(post.url).toBe('/api/desktop/me');
    expect(post.headers.origin).toBe('slatewise://app');
    expect(post.headers.authorization).toBe('Bearer t');
  } finally {
    await server.close();
  }
});

test('navigation away from the page is refused', async () => {
  await host.execute('window.stayMarker = 42');
  const targets = [
    'slatewise://app/other',
    'slatewise://app/',
    'https://example.invalid/',
    'file:///etc/hostname',
    'data:text/html,<h1>away</h1>',
  ];
  for (const target of targets) {
    await host.execute('location.href = arguments[0]', target);
    await sleep(300);
    const state = await host.execute('return [location.href, window.stayMarker]');
    expect({ target, state }).toEqual({ target, state: ['slatewise://app/index.html', 42] });
  }
  expect(await host.execute('return window.open("https://example.invalid/")')).toBeNull();
});

test('the stored theme "light" marks the root before the style sheet and the body are read', async () => {
  const cases = [
    { stored: 'light', light: true, bg: 'rgb(246, 248, 251)' },
    { stored: 'Light', light: false, bg: 'rgb(11, 15, 23)' },
    { stored: null, light: false, bg: 'rgb(11, 15, 23)' },
  ];
  for (const { stored, light, bg } of cases) {
    await host.execute(
      'arguments[0] === null ? localStorage.removeItem("slatewise-theme") : localStorage.setItem("slatewise-theme", arguments[0]); location.reload()',
      stored,
    );
    await sleep(200);
    await host.waitForPage();
    const seen = await host.execute<any>(
      `return { light: document.documentElement.classList.contains('light'),
                bg: getComputedStyle(document.body).backgroundColor,
                order: [...document.head.children].map((e) => e.tagName).filter((t) => t !== 'META' && t !== 'TITLE') }`,
    );
    expect({ stored, ...seen }).toEqual({ stored, light, bg, order: ['SCRIPT', 'STYLE'] });
  }
});
