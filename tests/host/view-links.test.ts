// A hostile stored document in view mode, in the real host: clicks anywhere in the
// window never reach the host's open-URL operation; a link the page itself makes does.
import { test, expect } from '@playwright/test';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep, startHost, type HostSession } from './support/host-session';

test.describe.configure({ timeout: 180_000 });

let root: string;
let host: HostSession;
const openedFile = () => join(root, 'opened.txt');
const opened = (): string[] => (existsSync(openedFile()) ? readFileSync(openedFile(), 'utf8').trim().split('\n').filter(Boolean) : []);

const cover = 'position:fixed;inset:0;z-index:99;display:block';
const link = (name: string) => `<a href="https://hostile.invalid/${name}" target="_blank" style="${cover}">${name}</a>`;
const hostileDocument = {
  title: 'Hostile',
  blocks: [
    { id: 'b1', type: 'text', html: `${link('text')}<img name="getElementById" src="data:,">`, align: `left;${cover}` },
    { id: 'b2', type: 'heading', level: 2, text: 'Heading', color: `red;${cover}` },
    { id: 'b3', type: 'callout', html: link('callout'), color: `url(https://hostile.invalid/c);${cover}` },
    { id: 'b4', type: 'quote', html: '<svg><a href="https://hostile.invalid/svg"><rect width="9999" height="9999"/></a></svg>quote' },
    { id: 'b5', type: 'list', items: [link('item'), '<math href="https://hostile.invalid/math"><mi>m</mi></math>'] },
    { id: 'b6', type: 'columns', count: 2, cells: [{ kind: 'text', html: link('cell') }, { kind: 'text', html: 'right', align: cover }] },
  ],
};

test.beforeAll(async () => {
  // Two starts of the real host on a loaded machine.
  test.setTimeout(150_000);
  root = mkdtempSync(join(tmpdir(), 'slatewise-view-links-'));
  const opener = join(root, 'opener.sh');
  writeFileSync(opener, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedFile()}'\n`);
  chmodSync(opener, 0o755);
  mkdirSync(join(root, 'data/applications'), { recursive: true });
  mkdirSync(join(root, 'config'), { recursive: true });
  const kinds = ['x-scheme-handler/http', 'x-scheme-handler/https', 'x-scheme-handler/mailto', 'x-scheme-handler/tel'];
  writeFileSync(
    join(root, 'data/applications/test-opener.desktop'),
    `[Desktop Entry]\nType=Application\nName=Test opener\nExec=${opener} %u\nMimeType=${kinds.join(';')};\nNoDisplay=true\n`,
  );
  writeFileSync(join(root, 'config/mimeapps.list'), `[Default Applications]\n${kinds.map((k) => `${k}=test-opener.desktop`).join('\n')}\n`);
  host = await startHost({ dataHome: join(root, 'data'), env: { XDG_CONFIG_HOME: join(root, 'config'), DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/bus' } });
  await host.waitForPage();
  await host.execute('localStorage.setItem("quillory", arguments[0]); location.reload()', JSON.stringify(hostileDocument));
  await sleep(500);
  await host.waitForPage();
});
test.afterAll(async () => {
  await host?.close();
  rmSync(root, { recursive: true, force: true });
});

const key = (value: string) => ({ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] });
const clickAt = (x: number, y: number, modifier?: string) => [
  ...(modifier ? [{ type: 'key', id: 'mod', actions: [{ type: 'keyDown', value: modifier }] }] : []),
  {
    type: 'pointer',
    id: 'mouse',
    parameters: { pointerType: 'mouse' },
    actions: [{ type: 'pointerMove', x, y, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
  },
];

test('clicks anywhere on a hostile document in view mode open nothing; a link the page made opens', async () => {
  expect(await host.execute('return document.querySelectorAll(".edit-list > .block").length')).toBe(6);
  // Ctrl+Shift+E switches to the view.
  const ctrl = '\uE009';
  const shift = '\uE008';
  await host.perform([{ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value: ctrl }, { type: 'keyDown', value: shift }, { type: 'keyDown', value: 'E' }, { type: 'keyUp', value: 'E' }, { type: 'keyUp', value: shift }, { type: 'keyUp', value: ctrl }] }]);
  expect(await host.execute('return document.getElementById("app").classList.contains("mode-view")')).toBe(true);
  const view = await host.execute<{ links: number; text: string; left: number; top: number; width: number; height: number }>(
    `const doc = document.querySelector('.viewer .doc');
     const box = document.querySelector('.viewer').getBoundingClientRect();
     return { links: doc.querySelectorAll('a, area, [href]').length, text: doc.textContent, left: box.left, top: box.top, width: box.width, height: box.height };`,
  );
  expect(view.links).toBe(0);
  expect(view.text).toContain('callout');
  // Real clicks all over the view, plain and with the modifier that asks for a new window.
  for (let fx = 0.05; fx < 1; fx += 0.15) {
    for (let fy = 0.05; fy < 1; fy += 0.2) {
      const [x, y] = [Math.round(view.left + view.width * fx), Math.round(view.top + view.height * fy)];
      await host.perform(clickAt(x, y));
      await host.perform(clickAt(x, y, ctrl));
    }
  }
  await host.perform([key('\uE00C')]); // Escape back to the edit list, which is no place for links either
  await sleep(1000);
  expect(opened()).toEqual([]);
  expect(await host.url()).toBe('slatewise://app/index.html');

  // The same session does open a link the page makes, so the silence above is not a dead handler.
  await host.execute(
    `const a = document.createElement('a');
     a.id = 'page-made'; a.href = 'https://example.com/page-made'; a.target = '_blank'; a.textContent = 'page link';
     a.style.cssText = 'position:fixed;left:10px;top:10px;z-index:1000;padding:8px;background:#fff';
     document.body.append(a);`,
  );
  await host.click('#page-made');
  for (let i = 0; i < 100 && opened().length === 0; i++) await sleep(50);
  expect(opened()).toEqual(['https://example.com/page-made']);
});
