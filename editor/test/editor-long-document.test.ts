// Long documents: only the widgets near the visible part of the list exist, the rest
// of the scroll height is held for them, and every way of reaching a block (scrolling,
// the handle, the arrow keys, dragging, printing) reaches it wherever it is.
import type { Page } from '@playwright/test';
import type { Block, Document } from '../../core';
import { expect, test } from '../../tests/support/fixtures';
import { blocksOf, dragBlockHandle, idsIn, openEditor, openEditorAtClock } from '../../tests/support/editor-page';

// Paragraphs of one to six lines, so heights differ from block to block.
function longDocument(count: number): Document {
  const blocks: Block[] = [];
  for (let i = 1; i <= count; i++) blocks.push({ id: `b${i}`, type: 'text', html: `paragraph ${i}${' and more words'.repeat((i % 6) * 9)}` });
  return { title: 'long', blocks };
}

const widgetCount = (page: Page): Promise<number> => page.locator('.edit-list > .block').count();

/** The widgets (only those whose boxes show inside the list, or all), top to bottom: id and top edge. */
const widgetTops = (page: Page, all = false) =>
  page.locator('.edit-list').evaluate((list, every) => {
    const box = list.getBoundingClientRect();
    return Array.from(list.children)
      .map((widget) => ({ id: (widget as HTMLElement).dataset.id ?? '', rect: widget.getBoundingClientRect() }))
      .filter(({ rect }) => every || (rect.bottom > box.top && rect.top < box.bottom))
      .map(({ id, rect }) => ({ id, top: rect.top }));
  }, all);
const onScreen = (page: Page) => widgetTops(page);

test('scrolled through, the list shows every block once and in order, without jumps', async ({ openHarness, page }) => {
  // Hundreds of scroll steps, a frame each.
  test.slow();
  await openEditor(openHarness, page);
  await page.evaluate((doc) => globalThis.editor.setDoc(doc), longDocument(1500));
  expect(await widgetCount(page)).toBeLessThan(300);
  const walk = await page.locator('.edit-list').evaluate(async (list) => {
    const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const shown = () => {
      const box = list.getBoundingClientRect();
      return Array.from(list.children)
        .map((widget) => ({ id: (widget as HTMLElement).dataset.id ?? '', rect: widget.getBoundingClientRect() }))
        .filter(({ rect }) => rect.bottom > box.top && rect.top < box.bottom);
    };
    const seen: string[] = [];
    const jumps: string[] = [];
    const heights = new Set<number>();
    for (const { id } of shown()) seen.push(id);
    for (let step = 0; step < 2000 && list.scrollTop + list.clientHeight < list.scrollHeight - 1; step++) {
      const before = shown();
      const last = before[before.length - 1];
      const from = list.scrollTop;
      list.scrollTop += list.clientHeight * 0.9;
      await frame();
      const moved = list.scrollTop - from;
      heights.add(list.scrollHeight);
      // The last block seen before the step is where the step moved it.
      const again = shown().find(({ id }) => id === last.id);
      if (again && Math.abs(again.rect.top - (last.rect.top - moved)) > 1) jumps.push(`${last.id} by ${again.rect.top - (last.rect.top - moved)}`);
      for (const { id } of shown()) if (!seen.includes(id)) seen.push(id);
    }
    return { seen, jumps, widgets: list.children.length, scrollHeights: heights.size };
  });
  expect(walk.seen).toEqual(Array.from({ length: 1500 }, (_, i) => `b${i + 1}`));
  expect(walk.jumps).toEqual([]);
  expect(walk.widgets).toBeLessThan(300);
});

test('a far block asked for by the handle is built, shown and focused; typing reaches its record', async ({ openHarness, page }) => {
  await openEditor(openHarness, page, longDocument(1200));
  await page.evaluate(() => globalThis.editor.focusBlock('b1100'));
  expect(await page.evaluate(() => (document.activeElement as HTMLElement).textContent)).toMatch(/^paragraph 1100\b/);
  expect(await page.evaluate(() => globalThis.editor.getFocusedBlockId())).toBe('b1100');
  expect((await onScreen(page)).map(({ id }) => id)).toContain('b1100');
  await page.keyboard.press('End');
  await page.keyboard.type('!');
  expect(await page.evaluate(() => globalThis.editor.getBlocks()[1099].html)).toMatch(/paragraph 1100.*!$/);
  // A commit on a block that is shown shows its new content at once.
  const shownBody = await page.evaluate(() => {
    globalThis.editor.setBlockHTML('b1099', 'changed');
    return document.querySelector('.edit-list > .block[data-id="b1099"] .ed-text')?.textContent ?? null;
  });
  expect(shownBody).toBe('changed');
});

test('typing after the block with the caret was scrolled far away brings it back and types into it', async ({ openHarness, page }) => {
  await openEditor(openHarness, page, longDocument(1200));
  await page.locator('.edit-list > .block[data-id="b2"] .ed-text').click();
  await page.keyboard.press('Home');
  await page.keyboard.type('A');
  await page.locator('.edit-list').evaluate(async (list) => {
    list.scrollTop = list.scrollHeight / 2;
    await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  });
  expect(await page.locator('.edit-list > .block[data-id="b2"]').count()).toBe(0);
  await page.keyboard.type('B');
  // Both letters where the caret was: the second one went on from the first.
  const html = (await blocksOf(page))[1].html as string;
  expect(html.replace('AB', '')).toBe(longDocument(2).blocks[1].html);
  expect((await onScreen(page)).map(({ id }) => id)).toContain('b2');
});

// Commits far from the first block on screen (`id`) and on it.
const COMMITS = ['a block inserted far above', 'a block far above made longer', 'a block far below replaced', 'the first block on screen shortened', 'the first block on screen removed'];
const makeCommit = (page: Page, change: string, id: string) =>
  page.evaluate(
    ([change, id]) => {
      const editor = globalThis.editor;
      if (change === 'a block inserted far above') editor.insertBlocksAfter('b3', [{ type: 'text', html: 'new<br>two<br>three' } as Block]);
      else if (change === 'a block far above made longer') editor.setBlockHTML('b10', 'x '.repeat(900));
      else if (change === 'a block far below replaced') editor.replaceBlock('b1190', { type: 'divider' } as Block);
      else if (change === 'the first block on screen shortened') editor.setBlockHTML(id, 'paragraph 0 short now');
      else editor.replaceBlocks(id, id, []);
    },
    [change, id],
  );

test('commits keep the block on screen where it was, wherever blocks come and go', async ({ openHarness, page }) => {
  await openEditor(openHarness, page, longDocument(1200));
  await page.locator('.edit-list').evaluate((list) => (list.scrollTop = list.scrollHeight / 2));
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  for (const name of COMMITS) {
    const [first, second] = await onScreen(page);
    await makeCommit(page, name, first.id);
    const after = await widgetTops(page, true);
    // A deleted block's place goes to the one after it.
    const kept = name.includes('removed') ? { id: second.id, top: first.top } : first;
    expect(after.find(({ id }) => id === kept.id)?.top ?? Number.NaN, name).toBeCloseTo(kept.top, 0);
  }
});

test('ArrowDown and ArrowUp cross the edge of the built part of the list', async ({ openHarness, page }) => {
  // Between two paragraphs, more dividers than the list builds at once.
  const dividers: Block[] = Array.from({ length: 250 }, (_, i) => ({ id: `d${i}`, type: 'divider' }));
  const rest: Block[] = Array.from({ length: 100 }, (_, i) => ({ id: `r${i}`, type: 'text', html: `rest ${i}` }));
  await openEditor(openHarness, page, {
    title: 'far',
    blocks: [{ id: 'top', type: 'text', html: 'top line' }, ...dividers, { id: 'far', type: 'text', html: 'far line' }, ...rest],
  });
  expect(await page.locator('.edit-list > .block[data-id="far"]').count()).toBe(0);
  await page.locator('.edit-list > .block[data-id="top"] .ed-text').click();
  await page.keyboard.press('ArrowDown');
  expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('far line');
  expect((await onScreen(page)).map(({ id }) => id)).toContain('far');
  await page.keyboard.type('!');
  await page.keyboard.press('ArrowUp');
  expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('top line');
  expect((await onScreen(page)).map(({ id }) => id)).toContain('top');
  expect((await blocksOf(page)).find((block) => block.id === 'far')?.html).toBe('far line!');
});

test('a block dragged to the bottom edge travels past the built part and lands where it is shown', async ({ openHarness, page }) => {
  test.slow();
  await page.setViewportSize({ width: 1000, height: 500 });
  const doc = longDocument(400);
  await openEditorAtClock(openHarness, page, doc);
  const list = (await page.locator('.edit-list').boundingBox())!;
  const builtAtFirst = await page.locator('.edit-list > .block').evaluateAll((widgets) => widgets.map((w) => (w as HTMLElement).dataset.id));
  await dragBlockHandle(page, 'b2', { x: list.x + list.width / 2, y: list.y + list.height - 10 });
  // Frames from the paused clock: the list scrolls a step a frame and builds what comes into view.
  for (let i = 0; i < 40 && (await page.locator(`.edit-list > .block[data-id="b${builtAtFirst.length + 40}"]`).count()) === 0; i++) await page.clock.runFor(16 * 25);
  await page.mouse.move(list.x + list.width / 2, list.y + list.height / 2, { steps: 4 });
  // Where the list shows the block when the drag ends.
  await page.evaluate(() =>
    document.addEventListener('dragend', (event) => (document.body.dataset.shownNext = ((event.target as Element).nextElementSibling as HTMLElement | null)?.dataset.id ?? 'end'), { capture: true, once: true }),
  );
  await page.mouse.up();
  const shownNext = await page.evaluate(() => document.body.dataset.shownNext);
  const ids = await idsIn(page);
  expect(ids.indexOf('b2')).toBeGreaterThan(builtAtFirst.length);
  expect(ids[ids.indexOf('b2') + 1]).toBe(shownNext);
  expect(ids.filter((id) => id !== 'b2')).toEqual(doc.blocks.map((block) => block.id).filter((id) => id !== 'b2'));
});

test('printing shows every block, the far ones included', async ({ openHarness, page }) => {
  await openEditor(openHarness, page, longDocument(1200));
  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('.viewer')).toBeVisible();
  const texts = await page.locator('.viewer .doc > p').allTextContents();
  expect(texts.length).toBe(1200);
  expect(texts[1199]).toMatch(/^paragraph 1200\b/);
});

test('while the rest of a document is read, its first blocks show and the user\'s input is held; the rest comes in whole', async ({ openHarness, page }) => {
  const doc = longDocument(1500);
  await page.addInitScript((rest) => {
    globalThis.remainingBlocks = new Promise((done) => Object.assign(globalThis, { releaseRest: () => done(rest) }));
  }, doc.blocks.slice(5));
  await openEditor(openHarness, page, { title: doc.title, blocks: doc.blocks.slice(0, 5) });
  const ids = () => page.evaluate(() => globalThis.editor.getBlocks().map((block) => block.id));
  const first = page.locator('.edit-list > .block[data-id="b1"] .ed-text');
  const text = doc.blocks[0].html!;
  await expect(page.locator('.edit-list > .block')).toHaveCount(5);
  // Typing, a delete button, a block key and the mode key all wait for the whole document.
  await first.click();
  await page.keyboard.type('held');
  await page.locator('.edit-list > .block[data-id="b2"]').hover();
  await page.locator('.edit-list > .block[data-id="b2"] > .del').click();
  await page.keyboard.press('Control+Shift+E');
  await expect(first).toHaveText(text);
  expect(await ids()).toEqual(['b1', 'b2', 'b3', 'b4', 'b5']);
  await expect(page.locator('#app.mode-edit.reading')).toHaveCount(1);
  expect(await page.evaluate(() => globalThis.editor.canUndo())).toBe(false);

  await page.evaluate(() => (globalThis as unknown as { releaseRest(): void }).releaseRest());
  await expect.poll(ids).toEqual(doc.blocks.map((block) => block.id));
  await expect(page.locator('#app.reading')).toHaveCount(0);
  await expect(page.locator('.edit-list > .block').first()).toHaveAttribute('data-id', 'b1');
  // Now typing goes in, and its undo steps back to the whole document, not to its first part.
  await first.click();
  await page.keyboard.press('End');
  await page.keyboard.type('!');
  await expect(first).toHaveText(`${text}!`);
  await page.keyboard.press('Control+z');
  await expect(first).toHaveText(text);
  expect(await ids()).toEqual(doc.blocks.map((block) => block.id));
});

test('documents of a few hundred blocks are built whole', async ({ openHarness, page }) => {
  await openEditor(openHarness, page, longDocument(300));
  expect(await widgetCount(page)).toBe(300);
  await expect(page.locator('.edit-list > .block .ed-text')).toHaveCount(300);
});

/** The view's paragraphs (only those showing inside the viewer, or all), top to bottom: block id and top edge. */
const viewTops = (page: Page, all = false) =>
  page.locator('.viewer').evaluate((viewer, every) => {
    const box = viewer.getBoundingClientRect();
    return Array.from(viewer.querySelectorAll('.doc > p'))
      .map((p) => ({ id: `b${/^paragraph (\d+)/.exec(p.textContent ?? '')?.[1] ?? p.textContent}`, rect: p.getBoundingClientRect() }))
      .filter(({ rect }) => every || (rect.bottom > box.top && rect.top < box.bottom))
      .map(({ id, rect }) => ({ id, top: rect.top }));
  }, all);

test('the view of a long document, scrolled through, shows every block once and in order, without jumps; printing shows them all', async ({ openHarness, page }) => {
  // Hundreds of scroll steps, a frame each.
  test.slow();
  await openEditor(openHarness, page);
  await page.evaluate((doc) => {
    globalThis.editor.setDoc(doc);
    globalThis.editor.setMode('view');
  }, longDocument(1500));
  expect(await page.locator('.viewer .doc > p').count()).toBeLessThan(300);
  const walk = await page.locator('.viewer').evaluate(async (viewer) => {
    const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const shown = () => {
      const box = viewer.getBoundingClientRect();
      return Array.from(viewer.querySelectorAll('.doc > p'))
        .map((p) => ({ id: `b${/^paragraph (\d+)/.exec(p.textContent ?? '')?.[1]}`, rect: p.getBoundingClientRect() }))
        .filter(({ rect }) => rect.bottom > box.top && rect.top < box.bottom);
    };
    const seen: string[] = [];
    const jumps: string[] = [];
    let most = 0;
    for (const { id } of shown()) seen.push(id);
    for (let step = 0; step < 2000 && viewer.scrollTop + viewer.clientHeight < viewer.scrollHeight - 1; step++) {
      const last = shown().at(-1)!;
      const from = viewer.scrollTop;
      viewer.scrollTop += viewer.clientHeight * 0.9;
      await frame();
      const moved = viewer.scrollTop - from;
      const again = shown().find(({ id }) => id === last.id);
      if (again && Math.abs(again.rect.top - (last.rect.top - moved)) > 1) jumps.push(`${last.id} by ${again.rect.top - (last.rect.top - moved)}`);
      for (const { id } of shown()) if (!seen.includes(id)) seen.push(id);
      most = Math.max(most, viewer.querySelectorAll('.doc > p').length);
    }
    return { seen, jumps, most };
  });
  expect(walk.seen).toEqual(Array.from({ length: 1500 }, (_, i) => `b${i + 1}`));
  expect(walk.jumps).toEqual([]);
  expect(walk.most).toBeLessThan(300);

  // The page hears of print media in its next frame.
  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('.viewer .doc > p')).toHaveCount(1500);
  expect(await page.locator('.viewer .doc > p').last().textContent()).toMatch(/^paragraph 1500\b/);
  await page.emulateMedia({ media: 'screen' });
  // Back in edit mode the hidden view lets go of the whole document.
  await page.evaluate(() => globalThis.editor.setMode('edit'));
  expect(await page.locator('.viewer .doc > p').count()).toBe(0);
});

test('commits in the view of a long document keep the block on screen where it was and show the change', async ({ openHarness, page }) => {
  await openEditor(openHarness, page, longDocument(1200));
  await page.evaluate(() => globalThis.editor.setMode('view'));
  await page.locator('.viewer').evaluate((viewer) => (viewer.scrollTop = viewer.scrollHeight / 2));
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  for (const name of COMMITS) {
    const [first, second] = await viewTops(page);
    await makeCommit(page, name, first.id);
    const after = await viewTops(page, true);
    const kept = name.includes('removed') ? { id: second.id, top: first.top } : name.includes('shortened') ? { id: 'b0', top: first.top } : first;
    expect(after.find(({ id }) => id === kept.id)?.top ?? Number.NaN, name).toBeCloseTo(kept.top, 0);
  }
  expect(await page.locator('.viewer .doc > p').filter({ hasText: 'paragraph 0 short now' }).count()).toBe(1);
});
