// The spelling-and-grammar panel on the built page, signed in to the real account server;
// replies no real server sends come from a crafted server.
import type { Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { startCraftedServer, type CraftedAnswer } from '../../tests/support/account';
import { storedDocument } from '../../tests/support/stored-document';
import { runCli, startServer, type RunningServer } from '../../tests/server/support/account-server';
import { newAccount, seedDocument, signedInPage } from './writing-support';

// Each case signs in to a real server: seconds of password hashing on a loaded machine.
test.describe.configure({ timeout: 180_000 });

const status = (page: Page) => page.locator('#grStatus');
const rows = (page: Page) => page.locator('#grList .gr-row');
const toast = (page: Page) => page.locator('#toast');
const grammarRequests = (server: RunningServer) => server.log().split('\n').filter((line) => line.includes('POST /api/ai/grammar')).length;

// The sample document with mistakes, several inside formatted text.
function typoSample(): Document {
  return {
    title: 'Gravity Data Principles - Technician Summary',
    blocks: [
      { id: 'b1', type: 'heading', level: 1, color: '#4cc9f0', text: 'Gravity Data Principels' },
      {
        id: 'b2',
        type: 'text',
        html: 'A plain <b>overveiw</b> of what each correction does, why it matters, and the <i>the</i> main things that drive <span style="color:#f3a712">data qualty</span>.',
      },
      { id: 'b3', type: 'callout', color: '#7ee787', html: 'Key equation: <code>raw gravity = gravimeter accel - GPS aircraft accel</code>. This is why GPS quality is gravity quality.' },
      { id: 'b4', type: 'table', header: true, rows: [['Unit', 'Definition'], ['mGal', 'Day-to-day wrking unit']] },
      { id: 'b5', type: 'quote', html: 'Internal filters are <b>FULL</b> wavelength ; delivered specs are <b>HALF</b>. a 100 s internal filter is reported as 50 s.' },
    ],
  };
}

async function storedBlocksWhen(page: Page, test: (blocks: Block[]) => boolean): Promise<Block[]> {
  let blocks: Block[] = [];
  await expect.poll(async () => test((blocks = (await storedDocument(page))?.blocks ?? []))).toBe(true);
  return blocks;
}

test.describe('against the real server', () => {
  let server: RunningServer;
  test.beforeEach(async ({ pageServer }) => {
    server = await startServer({ args: ['--allow-origin', pageServer.origin] });
  });
  test.afterEach(async () => {
    await server.stop();
  });

  test('checks the document, one row unticked, the rest applied in place inside formatted text', async ({ page, pageServer }) => {
      await seedDocument(page, typoSample());
    await signedInPage(page, pageServer, server.url, await newAccount(server.database));
    await page.locator('#btnGrammar').click();
    await expect(page.locator('#grPanel')).toBeVisible();
    await page.locator('#grCheck').click();
    await expect(status(page)).toHaveText('6 suggestions — untick any to skip, then apply.');
    await expect(page.locator('#grCheck')).toBeEnabled();
    await expect(page.locator('#grApply')).toBeVisible();
    const shown = await rows(page).evaluateAll((list) =>
      list.map((row) => {
        const badge = row.querySelector('.gr-badge') as HTMLElement;
        return {
          badge: badge.textContent,
          color: getComputedStyle(badge).backgroundColor,
          change: row.querySelector('.gr-change')!.textContent,
          reason: row.querySelector('.gr-reason')?.textContent ?? '',
          ticked: (row.querySelector('input') as HTMLInputElement).checked,
        };
      }),
    );
    const accent = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--accent').trim());
    expect(accent).toBe('#22c55e');
    const red = 'rgb(248, 113, 113)';
    expect(shown).toEqual([
      { badge: 'SPELLING', color: red, change: 'Principels → Principles', reason: 'Possible spelling mistake', ticked: true },
      { badge: 'SPELLING', color: red, change: 'overveiw → overview', reason: 'Possible spelling mistake', ticked: true },
      { badge: 'GRAMMAR', color: 'rgb(34, 197, 94)', change: 'the the → the', reason: 'Repeated word', ticked: true },
      { badge: 'SPELLING', color: red, change: 'qualty → quality', reason: 'Possible spelling mistake', ticked: true },
      { badge: 'PUNCTUATION', color: 'rgb(251, 191, 36)', change: 'wavelength ; → wavelength;', reason: 'No space before punctuation', ticked: true },
      { badge: 'GRAMMAR', color: 'rgb(34, 197, 94)', change: 'HALF. a → HALF. A', reason: 'A sentence starts with a capital letter', ticked: true },
    ]);

    // A click anywhere in the row toggles it; an unticked row is drawn faded.
    const qualty = rows(page).nth(3);
    await qualty.locator('.gr-reason').click();
    await expect(qualty.locator('input')).not.toBeChecked();
    await expect(qualty).toHaveCSS('opacity', '0.5');
    await qualty.locator('.gr-badge').click();
    await expect(qualty.locator('input')).toBeChecked();
    await qualty.locator('input').click();
    await expect(qualty.locator('input')).not.toBeChecked();

    // Hiding and showing keeps the rows and their ticks.
    await page.locator('#grClose').click();
    await page.locator('#btnGrammar').click();
    await expect(rows(page)).toHaveCount(6);
    await expect(rows(page).nth(3).locator('input')).not.toBeChecked();

    await page.locator('#grApply').click();
    await expect(toast(page)).toHaveText('Applied 5 fixes.');
    await expect(page.locator('#grPanel')).toBeHidden();
    const blocks = await storedBlocksWhen(page, (list) => list[0]?.text === 'Gravity Data Principles');
    expect(blocks).toEqual([
      { id: 'b1', type: 'heading', level: 1, color: '#4cc9f0', text: 'Gravity Data Principles' },
      {
        id: 'b2',
        type: 'text',
        html: 'A plain <b>overview</b> of what each correction does, why it matters, and the<i></i> main things that drive <span style="color:#f3a712">data qualty</span>.',
      },
      typoSample().blocks[2],
      typoSample().blocks[3],
      { id: 'b5', type: 'quote', html: 'Internal filters are <b>FULL</b> wavelength; delivered specs are <b>HALF. A</b> 100 s internal filter is reported as 50 s.' },
    ]);
    // The apply is one change: one undo takes it all back.
    await page.locator('.edit-list').focus();
    await page.keyboard.press('Control+z');
    await storedBlocksWhen(page, (list) => list[0]?.text === 'Gravity Data Principels' && list[1]?.html === typoSample().blocks[1].html && list[4]?.html === typoSample().blocks[4].html);

    // Opened again: the list and the button were emptied by the apply.
    await page.locator('#btnGrammar').click();
    await expect(rows(page)).toHaveCount(0);
    await expect(page.locator('#grApply')).toBeHidden();
  });

  test('edits meet the document as it is at apply time; the toast counts only the fixes placed', async ({ page, pageServer }) => {
      await seedDocument(page, typoSample());
    await signedInPage(page, pageServer, server.url, await newAccount(server.database));
    await page.locator('#btnGrammar').click();
    await page.locator('#grCheck').click();
    await expect(status(page)).toHaveText('6 suggestions — untick any to skip, then apply.');

    // Meanwhile the user rewrites the heading (its mistake goes) and adds text before a mistake,
    // and deletes the quote block.
    const heading = page.locator('.edit-list > .block[data-id="b1"] [contenteditable]:not([contenteditable="false"])');
    await heading.click();
    await page.keyboard.press('Control+a');
    await page.keyboard.type('Gravity notes');
    const text = page.locator('.edit-list > .block[data-id="b2"] [contenteditable]:not([contenteditable="false"])');
    await text.click();
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('Note: ');
    await page.locator('.edit-list > .block[data-id="b5"]').hover();
    await page.locator('.edit-list > .block[data-id="b5"] > .del').click();
    await expect(page.locator('.edit-list > .block[data-id="b5"]')).toHaveCount(0);

    await page.locator('#grApply').click();
    await expect(toast(page)).toHaveText('Applied 3 fixes; 3 could not be placed (the text has changed).');
    const blocks = await storedBlocksWhen(page, (list) => list[1]?.html?.includes('overview') === true);
    expect(blocks.map((b) => b.text ?? b.html)).toEqual([
      'Gravity notes',
      'Note: A plain <b>overview</b> of what each correction does, why it matters, and the<i></i> main things that drive <span style="color:#f3a712">data quality</span>.',
      typoSample().blocks[2].html,
      undefined,
    ]);
  });

  test('a document without text to check sends nothing; a clean one has no issues', async ({ page, pageServer }) => {
    await seedDocument(page, {
      title: 'Empty',
      blocks: [
        { id: 'b1', type: 'text', html: ' <br>&nbsp;' },
        { id: 'b2', type: 'heading', level: 2, text: '   ' },
        { id: 'b3', type: 'list', items: ['teh list'] },
        { id: 'b4', type: 'table', rows: [['teh']] },
        { id: 'b5', type: 'code', code: 'teh code' },
      ],
    });
    await signedInPage(page, pageServer, server.url, await newAccount(server.database));
    await page.locator('#btnGrammar').click();
    await page.locator('#grCheck').click();
    await expect(status(page)).toHaveText('Nothing to check yet — write something first.');
    expect(grammarRequests(server)).toBe(0);

    await page.locator('.edit-list > .block[data-id="b2"] [contenteditable]:not([contenteditable="false"])').click();
    await page.keyboard.press('Control+a');
    await page.keyboard.type('A clean heading');
    await page.locator('#grCheck').click();
    await expect(status(page)).toHaveText('No issues found ✓');
    await expect(page.locator('#grApply')).toBeHidden();
    expect(grammarRequests(server)).toBe(1);
  });

  test('a 401 clears the Session and hides the panel', async ({ page, pageServer }) => {
    const email = await newAccount(server.database);
    await signedInPage(page, pageServer, server.url, email);
    await page.locator('#btnGrammar').click();
    expect((await runCli(['user', 'remove', email, '--database', server.database])).status).toBe(0);
    await page.locator('#grCheck').click();
    await expect(page.locator('#grPanel')).toBeHidden();
    await expect(page.locator('#btnGrammar')).toBeHidden();
    await expect(page.locator('#btnAccount')).toHaveText('Sign in');
    await expect(status(page)).toHaveText('Session expired — sign in again.');
    await expect(page.locator('#grApply')).toBeHidden();
  });
});

test('replies no real server sends: not JSON, members of the wrong type, bad edits, failures, huge', async ({ page, pageServer }) => {
  const blocks = Array.from({ length: 2_000 }, (_, i) => ({ id: `b${i + 1}`, type: 'text', html: `Line ${i}: <b>teh</b> cat and teh dog, teh end teh stop teh.` }));
  const huge = { results: blocks.map((b) => ({ id: b.id, edits: Array.from({ length: 5 }, () => ({ find: 'teh', replace: 'the', category: 'spelling' })) })) };
  // Ten thousand edits per request body here; the same rows path carries the 100,000 of the benchmark.
  const replies: CraftedAnswer[] = [
    { status: 200, body: 'not JSON at all' },
    { status: 200, body: '{"results":{"id":"b1","edits":[{"find":"teh","replace":"the"}]}}' },
    { status: 200, body: '{"results":[{"id":"b1","edits":[]},{"id":"b2"},null,5,{"id":"b3","edits":[null,{"find":""},{"find":7},{"replace":"x"}]}]}' },
    { status: 503, body: '{"error":"The checker is resting."}' },
    { status: 500, body: 'oops' },
    {
      status: 200,
      body: JSON.stringify({
        results: [
          { id: 'b1', edits: [{ find: 'teh', replace: '<img src=x onerror="globalThis.ran=1">', category: '<b>odd</b>', reason: '<i>why</i>' }, { find: 'cat', replace: 5 }, { find: 'dog', category: 'style' }] },
          { id: 'gone', edits: [{ find: 'teh', replace: 'the', category: 'spelling' }] },
          { id: 7, edits: [{ find: 'teh', replace: 'the', category: 'clarity' }] },
        ],
      }),
    },
    { status: 200, body: JSON.stringify(huge) },
  ];
  let next = 0;
  const server = await startCraftedServer(({ path }) =>
    path === '/api/desktop/login' ? { status: 200, body: '{"access_token":"tok","expires_in":3600}' } : replies[next++],
  );
  try {
    await seedDocument(page, { title: 'Many', blocks });
    await signedInPage(page, pageServer, server.origin, 'crafted@example.com');
    await page.locator('#btnGrammar').click();
    for (const text of ['No issues found ✓', 'No issues found ✓', 'No issues found ✓', 'The checker is resting.', 'Request failed.']) {
      await page.locator('#grCheck').click();
      await expect(status(page)).toHaveText(text);
      await expect(rows(page)).toHaveCount(0);
      await expect(page.locator('#grApply')).toBeHidden();
    }

    // Texts of the reply are shown as plain text; edits that could never be placed are left out.
    await page.locator('#grCheck').click();
    await expect(status(page)).toHaveText('4 suggestions — untick any to skip, then apply.');
    const first = rows(page).first();
    await expect(first.locator('.gr-badge')).toHaveText('<B>ODD</B>');
    await expect(first.locator('.gr-badge')).toHaveCSS('background-color', 'rgba(0, 0, 0, 0)');
    await expect(first.locator('.gr-change')).toHaveText('teh → <img src=x onerror="globalThis.ran=1">');
    await expect(first.locator('.gr-reason')).toHaveText('<i>why</i>');
    await expect(rows(page).nth(1).locator('.gr-change')).toHaveText('dog → ');
    await expect(rows(page).nth(1).locator('.gr-reason')).toHaveCount(0);
    await page.locator('#grApply').click();
    await expect(toast(page)).toHaveText('Applied 2 fixes; 2 could not be placed (the text has changed).');
    const stored = await storedBlocksWhen(page, (list) => list[0]?.html !== blocks[0].html);
    expect(stored[0].html).toBe('Line 0: <b>&lt;img src=x onerror="globalThis.ran=1"&gt;</b> cat and teh , teh end teh stop teh.');
    expect(await page.evaluate(() => (globalThis as { ran?: number }).ran)).toBeUndefined();

    // Ten thousand suggestions: rows are drawn as the list scrolls, every tick counts.
    await page.locator('#btnGrammar').click();
    await page.locator('#grCheck').click();
    await expect(status(page)).toHaveText('10000 suggestions — untick any to skip, then apply.', { timeout: 60_000 });
    const drawn = await rows(page).count();
    expect(drawn).toBeLessThan(10_000);
    await page.locator('#grList').evaluate((list) => list.scrollTo(0, list.scrollHeight));
    await expect.poll(() => rows(page).count()).toBeGreaterThan(drawn);
    await rows(page).nth(drawn).click();
    await page.locator('#grApply').click();
    // Block b1 had its first "teh" replaced earlier, so one of its five edits has nothing left to fix.
    await expect(toast(page)).toHaveText('Applied 9998 fixes; 1 could not be placed (the text has changed).', { timeout: 60_000 });
  } finally {
    await server.close();
  }
});
