// The AI writer and the grammar check in the real host, signed in to the real account server
// (its model provider faked), with the token in a real keyring.
import { test, expect } from '@playwright/test';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep, startHost, type HostSession } from './support/host-session';
import { startSecretService, type SecretService } from './support/secret-service';
import { addUser, startServer, uniqueEmail, type RunningServer } from '../server/support/account-server';
import { startFakeModel, type FakeModel } from '../server/support/fake-model';

test.describe.configure({ timeout: 180_000 });

let bus: SecretService;
let model: FakeModel;
let server: RunningServer;
let host: HostSession;
let config: string;

test.beforeAll(async () => {
  bus = await startSecretService();
  model = await startFakeModel();
  server = await startServer({ env: { SLATEWISE_LLM_URL: model.url } });
  // The server listens on a free port, which the page may reach once listed in the settings file.
  config = mkdtempSync(join(tmpdir(), 'slatewise-writing-'));
  mkdirSync(join(config, 'app.slatewise.Slatewise'), { recursive: true });
  writeFileSync(join(config, 'app.slatewise.Slatewise/account-servers'), `${server.url}\n`);
  host = await startHost({ env: { DBUS_SESSION_BUS_ADDRESS: bus.busAddress, XDG_CONFIG_HOME: config } });
  await host.waitForPage();
});
test.afterAll(async () => {
  await host?.close();
  await server?.stop();
  await model?.close();
  await bus?.stop();
  rmSync(config, { recursive: true, force: true });
});

async function until<T>(read: () => Promise<T>, done: (value: T) => boolean, what: string): Promise<T> {
  let value = await read();
  for (let waited = 0; !done(value) && waited < 30_000; waited += 100) {
    await sleep(100);
    value = await read();
  }
  if (!done(value)) throw new Error(`${what}: still ${JSON.stringify(value)}`);
  return value;
}

const text = (selector: string) => host.execute<string>('return document.querySelector(arguments[0])?.textContent ?? ""', selector);
// The window's picture follows the page a frame or two behind.
const painted = () => host.executeAsync('const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done(null)))');
const shown = (selector: string) => host.execute<boolean>('const e = document.querySelector(arguments[0]); return !!e && e.offsetParent !== null', selector);

test('a signed-in user checks and fixes spelling, then has the AI writer add blocks', async () => {
  const email = uniqueEmail('host');
  await addUser(server.database, email, 'first-password');
  await host.click('#btnAccount');
  await host.typeInto('#loginEmail', email);
  await host.typeInto('#loginPassword', 'first-password');
  await host.click('#loginModal summary');
  await host.execute('document.getElementById("loginServer").value = ""');
  await host.typeInto('#loginServer', server.url);
  await host.click('#loginSubmit');
  await until(() => shown('#btnGrammar'), Boolean, 'grammar button');

  // A misspelling typed into the sample document's first paragraph.
  await host.click('.edit-list > .block[data-id="b2"] .ed-text');
  await host.typeInto('.edit-list > .block[data-id="b2"] .ed-text', ' We recieve it ');
  await host.click('#btnGrammar');
  await host.click('#grCheck');
  const status = await until(() => text('#grStatus'), (s) => s.endsWith('untick any to skip, then apply.'), 'grammar status');
  expect(status).toBe('1 suggestion — untick any to skip, then apply.');
  expect(await text('#grList .gr-change')).toBe('recieve → receive');
  await painted();
  writeFileSync(test.info().outputPath('grammar-panel.png'), await host.screenshot());
  await host.click('#grApply');
  expect(await until(() => text('#toast'), (t) => t !== '', 'toast')).toBe('Applied 1 fix.');
  expect(await text('.edit-list > .block[data-id="b2"] .ed-text')).toContain('We receive it');
  expect(await shown('#grPanel')).toBe(false);

  model.answer = () => ({ content: JSON.stringify({ blocks: [{ type: 'heading', level: 2, text: 'Field checklist' }, { type: 'text', html: 'Check the <b>tide</b> table first.' }] }) });
  await host.click('#btnAi');
  await host.typeInto('#aiPrompt', 'A field checklist');
  await host.click('#aiGen');
  expect(await until(() => text('#aiStatus'), (s) => s.startsWith('Inserted'), 'AI status')).toBe('Inserted 2 blocks.');
  expect(model.requests.at(-1)!.body.messages.at(-1).content).toBe('A field checklist');
  // After the paragraph worked in last.
  const order = await host.execute<string[]>('return [...document.querySelectorAll(".edit-list > .block")].map((b) => b.textContent.trim()).slice(1, 4)');
  expect(order[0]).toContain('We receive it');
  expect(order[1]).toContain('Field checklist');
  expect(order[2]).toContain('Check the tide table first.');
  await painted();
  writeFileSync(test.info().outputPath('ai-panel.png'), await host.screenshot());
});
