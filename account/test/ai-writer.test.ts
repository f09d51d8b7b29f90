// The AI writer panel on the built page, signed in to the real account server, whose model
// provider is the only part faked; replies no real server sends come from a crafted server.
import type { Page } from '@playwright/test';
import { expect, test } from '../../tests/support/fixtures';
import { startCraftedServer, type CraftedAnswer } from '../../tests/support/account';
import { storedDocument } from '../../tests/support/stored-document';
import { runCli, startServer, type RunningServer } from '../../tests/server/support/account-server';
import { startFakeModel, type FakeModel } from '../../tests/server/support/fake-model';
import { newAccount, shownBlocks, signedInPage } from './writing-support';

// Each case signs in to a real server: seconds of password hashing on a loaded machine.
test.describe.configure({ timeout: 180_000 });

const status = (page: Page) => page.locator('#aiStatus');
const modelBlocks = (blocks: unknown[]) => ({ content: JSON.stringify({ blocks }) });
const paragraph = (text: string) => ({ type: 'text', html: text });
const generateRequests = (server: RunningServer) => server.log().split('\n').filter((line) => line.includes('POST /api/ai/generate')).length;

/** Selects the whole text of a block's editable region with the mouse and keyboard. */
async function selectTextOf(page: Page, id: string): Promise<void> {
  const region = page.locator(`.edit-list > .block[data-id="${id}"] [contenteditable]:not([contenteditable="false"])`).first();
  await region.click();
  await page.keyboard.press('Control+Home');
  await page.keyboard.press('Control+Shift+End');
}

test.describe('against the real server with a model', () => {
  let model: FakeModel;
  let server: RunningServer;

  test.beforeEach(async ({ pageServer }) => {
    model = await startFakeModel();
    server = await startServer({ env: { SLATEWISE_LLM_URL: model.url }, args: ['--allow-origin', pageServer.origin] });
  });
  test.afterEach(async () => {
    await server.stop();
    await model.close();
  });

  test('each operation sends its text and inserts the reply after the focused block', async ({ page, pageServer }) => {
      await signedInPage(page, pageServer, server.url, await newAccount(server.database));
    await page.locator('#btnAi').click();
    await expect(page.locator('#aiPanel')).toBeVisible();
    await expect(page.locator('#aiPrompt')).toBeFocused();

    // Generate: the prompt trimmed; three blocks after the block last worked in.
    await page.locator('.edit-list > .block[data-id="b2"] [contenteditable]:not([contenteditable="false"])').click();
    model.answer = () => ({ ...modelBlocks([{ type: 'heading', level: 2, text: 'Survey plan' }, paragraph('First step.'), paragraph('Second step.')]), delayMs: 1500 });
    await page.locator('#aiPrompt').fill('  A survey plan  ');
    await page.locator('#aiGen').click();
    const buttons = () => page.evaluate(() => ['aiGen', 'aiContinue', 'aiSummarize', 'aiImprove', 'aiClose'].map((id) => (document.getElementById(id) as HTMLButtonElement).disabled));
    await expect(status(page)).toHaveText('Writing…');
    expect(await buttons()).toEqual([true, true, true, true, true]);
    await expect(page.locator('#btnAi')).toBeEnabled();
    // The user works on meanwhile: the blocks go after the block worked in when the reply arrives.
    await page.locator('.edit-list > .block[data-id="b1"] [contenteditable]:not([contenteditable="false"])').click();
    await expect(status(page)).toHaveText('Inserted 3 blocks.');
    expect(await buttons()).toEqual([false, false, false, false, false]);
    expect(model.requests.at(-1)!.body.messages.at(-1).content).toBe('A survey plan');
    await expect(page.locator('#aiPrompt')).toHaveValue('  A survey plan  ');
    let shown = (await shownBlocks(page)).map((b) => b.text);
    expect(shown.slice(0, 5)).toEqual(['Gravity Data Principles', 'Survey plan', 'First step.', 'Second step.', expect.stringContaining('A plain overview')]);

    // Continue and Summarize: the block list as Markdown, without the title, and no prompt.
    for (const [op, label, count] of [['continue', 'aiContinue', 2], ['summarize', 'aiSummarize', 1]] as const) {
      await page.locator('.edit-list > .block[data-id="b3"] [contenteditable]:not([contenteditable="false"])').click();
      model.answer = () => modelBlocks(Array.from({ length: count }, (_, i) => paragraph(`${op} ${i + 1}`)));
      await page.locator(`#${label}`).click();
      await expect(status(page)).toHaveText(count === 1 ? 'Inserted 1 block.' : `Inserted ${count} blocks.`);
      const sent = model.requests.at(-1)!.body.messages.at(-1).content as string;
      expect(sent.startsWith('# <span style="color:#4cc9f0">Gravity Data Principles</span>\n')).toBe(true);
      expect(sent).toContain('\n## Survey plan\n');
      expect(sent).not.toContain('Technician Summary');
      expect(sent).not.toContain('A survey plan');
      shown = (await shownBlocks(page)).map((b) => b.text);
      const after = shown.findIndex((text) => text.startsWith('Key equation'));
      expect(shown.slice(after + 1, after + 1 + count)).toEqual(Array.from({ length: count }, (_, i) => `${op} ${i + 1}`));
    }

    // Improve: the selected text exactly; the selection itself stays as it was.
    await selectTextOf(page, 'b5');
    model.answer = () => modelBlocks([paragraph('Improved text.')]);
    await page.locator('#aiImprove').click();
    await expect(status(page)).toHaveText('Inserted 1 block.');
    expect(model.requests.at(-1)!.body.messages.at(-1).content).toBe(
      'Internal filters are FULL wavelength; delivered specs are HALF. A 100 s internal filter is reported as 50 s.',
    );
    shown = (await shownBlocks(page)).map((b) => b.text);
    expect(shown.at(-1)).toBe('Improved text.');
    expect(shown.at(-2)).toContain('Internal filters are FULL wavelength');

    // Every insertion was saved.
    await expect.poll(async () => (await storedDocument(page))?.blocks.length).toBe(5 + 3 + 2 + 1 + 1);
  });

  test('without a prompt or a selection nothing is sent; the panels take turns', async ({ page, pageServer }) => {
    await signedInPage(page, pageServer, server.url, await newAccount(server.database));
    await page.locator('#btnAi').click();
    await page.locator('#aiPrompt').fill('   \n ');
    await page.locator('#aiGen').click();
    await expect(status(page)).toHaveText('Enter a prompt first.');
    // A selection in the prompt box is not one in the editor.
    await page.locator('#aiPrompt').fill('some words');
    await page.locator('#aiPrompt').selectText();
    await page.locator('#aiImprove').click();
    await expect(status(page)).toHaveText('Select some text in the editor first.');
    expect(generateRequests(server)).toBe(0);
    expect(model.requests).toHaveLength(0);

    // At most one panel; hiding keeps the prompt and the status line.
    await page.locator('#btnGrammar').click();
    await expect(page.locator('#grPanel')).toBeVisible();
    await expect(page.locator('#aiPanel')).toBeHidden();
    await page.locator('#btnAi').click();
    await expect(page.locator('#grPanel')).toBeHidden();
    await expect(page.locator('#aiPrompt')).toHaveValue('some words');
    await expect(status(page)).toHaveText('Select some text in the editor first.');
    await page.locator('#aiClose').click();
    await expect(page.locator('#aiPanel')).toBeHidden();
    await page.locator('#btnAi').click();
    await page.locator('#btnAi').click();
    await expect(page.locator('#aiPanel')).toBeHidden();
  });

  test('a 401 clears the Session and hides the panel; the message waits there', async ({ page, pageServer }) => {
    const email = await newAccount(server.database);
    await signedInPage(page, pageServer, server.url, email);
    await page.locator('#btnAi').click();
    expect((await runCli(['user', 'remove', email, '--database', server.database])).status).toBe(0);
    const before = await shownBlocks(page);
    await page.locator('#aiSummarize').click();
    await expect(page.locator('#aiPanel')).toBeHidden();
    await expect(page.locator('#btnAi')).toBeHidden();
    await expect(page.locator('#btnGrammar')).toBeHidden();
    await expect(page.locator('#btnAccount')).toHaveText('Sign in');
    expect(await shownBlocks(page)).toEqual(before);
    await expect(status(page)).toHaveText('Session expired — sign in again.');
  });
});

test('with no model configured, Generate shows the server\'s error and Summarize still works', async ({ page, pageServer }) => {
  const server = await startServer({ args: ['--allow-origin', pageServer.origin] });
  try {
    await signedInPage(page, pageServer, server.url, await newAccount(server.database));
    await page.locator('#btnAi').click();
    await page.locator('#aiPrompt').fill('Anything');
    await page.locator('#aiGen').click();
    await expect(status(page)).toHaveText('The AI writer is not configured on this server.');
    await page.locator('#aiSummarize').click();
    await expect(status(page)).toHaveText(/^Inserted \d+ blocks?\.$/);
    const shown = await shownBlocks(page);
    expect(shown.length).toBeGreaterThan(5);
    // Nothing focused since start: the summary goes to the end.
    expect(shown.slice(0, 5).map((b) => b.id)).toEqual(['b1', 'b2', 'b3', 'b4', 'b5']);
  } finally {
    await server.stop();
  }
});

test('replies no real server sends: not JSON, blocks of the wrong type, hostile and colliding blocks, huge', async ({ page, pageServer }) => {
  const hostile = '<img src=x onerror="globalThis.ran=1">Hi<script>globalThis.ran=2</script><b onclick="globalThis.ran=3">bold</b>';
  const replies: CraftedAnswer[] = [
    { status: 200, body: 'this is not JSON' },
    { status: 200, body: '{"blocks":null}' },
    { status: 200, body: '{"blocks":{"0":{"type":"text","html":"x"}}}' },
    { status: 200, body: '{"blocks":[]}' },
    { status: 200, body: '{"blocks":"text"}' },
    { status: 200, body: '[{"type":"text","html":"an array, not an object"}]' },
    { status: 500, body: '{"error":"The model is down."}' },
    { status: 502, body: '<html>Bad gateway</html>' },
    {
      status: 200,
      body: JSON.stringify({
        blocks: [
          { id: 'b1', type: 'text', html: hostile },
          { type: 'callout', html: hostile, color: 'url(javascript:x)' },
          { type: 'quote', html: '<a href="javascript:globalThis.ran=4">quote</a>' },
          { type: 'list', items: [hostile, 5] },
          { type: 'columns', count: 2, cells: [{ kind: 'text', html: hostile }, { kind: 'image', src: 'javascript:x' }] },
          { type: 'gadget', html: hostile },
          { type: 'text', html: 42 },
          7,
          null,
        ],
      }),
    },
    { status: 200, body: JSON.stringify({ blocks: Array.from({ length: 10_000 }, (_, i) => ({ type: 'text', html: `Generated ${i}` })) }) },
  ];
  let next = 0;
  const server = await startCraftedServer(({ path }) =>
    path === '/api/desktop/login' ? { status: 200, body: '{"access_token":"tok","expires_in":3600}' } : replies[next++],
  );
  try {
    await signedInPage(page, pageServer, server.origin, 'crafted@example.com');
    await page.locator('#btnAi').click();
    const expected = [
      ...Array(6).fill('Nothing was generated — try rephrasing.'),
      'The model is down.',
      'Request failed.',
    ];
    for (const text of expected) {
      await page.locator('#aiSummarize').click();
      await expect(status(page)).toHaveText(text);
      await expect(page.locator('#aiSummarize')).toBeEnabled();
    }
    expect((await shownBlocks(page)).map((b) => b.id)).toEqual(['b1', 'b2', 'b3', 'b4', 'b5']);

    await page.locator('#aiSummarize').click();
    await expect(status(page)).toHaveText('Inserted 7 blocks.');
    const blocks = (await storedDocumentWith(page, 12))!.blocks;
    const added = blocks.slice(5);
    expect(blocks[0]).toMatchObject({ id: 'b1', type: 'heading', text: 'Gravity Data Principles' });
    expect(new Set(blocks.map((b) => b.id)).size).toBe(blocks.length);
    expect(added.map((b) => b.type)).toEqual(['text', 'callout', 'quote', 'list', 'columns', 'gadget', 'text']);
    expect(added[0].html).toBe('Hi<b>bold</b>');
    expect(added[1]).toMatchObject({ html: 'Hi<b>bold</b>' });
    expect(added[1].color).toBeUndefined();
    expect(added[2].html).toBe('quote');
    expect(added[3].items).toEqual(['Hi<b>bold</b>', 5]);
    expect((added[4].cells as { html?: string }[])[0].html).toBe('Hi<b>bold</b>');
    expect(added[6].html).toBe(42);
    await page.waitForTimeout(200);
    expect(await page.evaluate(() => (globalThis as { ran?: number }).ran)).toBeUndefined();

    await page.locator('#aiSummarize').click();
    await expect(status(page)).toHaveText('Inserted 10000 blocks.', { timeout: 60_000 });
    const huge = (await storedDocumentWith(page, 10_012))!.blocks;
    const generated = huge.filter((b) => typeof b.html === 'string' && b.html.startsWith('Generated '));
    expect(generated.map((b) => b.html)).toEqual(Array.from({ length: 10_000 }, (_, i) => `Generated ${i}`));
    expect(new Set(huge.map((b) => b.id)).size).toBe(huge.length);
    // The list builds only the blocks near the screen; at its end it shows the last one.
    expect(await page.locator('.edit-list > .block').count()).toBeLessThan(1000);
    await page.locator('.edit-list').evaluate((list) => (list.scrollTop = list.scrollHeight));
    await expect(page.locator('.edit-list > .block').last()).toHaveAttribute('data-id', huge[huge.length - 1].id);
  } finally {
    await server.close();
  }
});

test('a request that gets no reply shows the platform\'s description; the document is untouched', async ({ page, pageServer }) => {
  let close: (() => Promise<void>) | null = null;
  const server = await startCraftedServer(async ({ path }) => {
    if (path === '/api/desktop/login') return { status: 200, body: '{"access_token":"tok"}' };
    await close!();
    return { status: 200, body: '{"blocks":[{"type":"divider"}]}' };
  });
  close = server.close;
  await signedInPage(page, pageServer, server.origin, 'gone@example.com');
  await page.locator('#btnAi').click();
  await page.locator('#aiContinue').click();
  await expect(status(page)).not.toHaveText('Continuing…');
  const text = (await status(page).textContent()) ?? '';
  expect(text).not.toBe('');
  expect(text).not.toMatch(/^Inserted/);
  expect((await shownBlocks(page)).map((b) => b.id)).toEqual(['b1', 'b2', 'b3', 'b4', 'b5']);
});

/** The stored document once it holds `count` blocks (saves are asynchronous; ten thousand blocks take seconds on a busy machine). */
async function storedDocumentWith(page: Page, count: number) {
  await expect.poll(async () => (await storedDocument(page))?.blocks.length, { timeout: 30_000 }).toBe(count);
  return storedDocument(page);
}
