// A document far larger than the key/value store could hold, in the real host: it is
// read at start, and an edit, a deletion far down and its undo survive a SIGKILL 200 ms after.
import { test, expect } from '@playwright/test';
import { sleep, startHost, type HostSession } from './support/host-session';

test.describe.configure({ timeout: 240_000 });

const TEXT_BLOCKS = 3000;
const IMAGES = 8;
const IMAGE_CHARS = 1_500_000;

// Runs in the page: the records the autosave keeps (the head, short texts in runs of 512
// neighbouring keys, each image in a record of its own).
const storeScript = `
const done = arguments[arguments.length - 1];
const [textBlocks, images, imageChars] = arguments;
const open = indexedDB.open('slatewise-document');
open.onerror = () => done('open failed: ' + open.error);
open.onsuccess = () => {
  const db = open.result;
  const tx = db.transaction(['head', 'blocks', 'runs'], 'readwrite');
  const runs = new Map();
  const order = [];
  const pixels = 'A'.repeat(imageChars);
  let placed = 0;
  for (let i = 0; i < textBlocks + images; i++) {
    const image = i % 250 === 10 && placed < images;
    if (image) placed++;
    const block = image
      ? { id: 'b' + (i + 1), type: 'image', src: 'data:image/png;base64,' + pixels + i, alt: 'picture ' + i, width: 70 }
      : { id: 'b' + (i + 1), type: 'text', html: 'Paragraph ' + (i + 1) + ' of the long document.' };
    const key = i + 1;
    if (image) tx.objectStore('blocks').put(JSON.stringify(block), key);
    else {
      const run = runs.get(Math.floor(key / 512)) || { keys: [], texts: [] };
      run.keys.push(key);
      run.texts.push(JSON.stringify(block));
      runs.set(Math.floor(key / 512), run);
    }
    order.push(key);
  }
  for (const [at, run] of runs) tx.objectStore('runs').put(run, at);
  tx.objectStore('head').put({ title: 'Long document', order }, 'current');
  tx.oncomplete = () => { db.close(); done('stored'); };
  tx.onerror = () => done('store failed: ' + tx.error);
};`;

// Runs in the page: what the store holds, in short.
const summaryScript = `
const done = arguments[arguments.length - 1];
const open = indexedDB.open('slatewise-document');
open.onsuccess = () => {
  const tx = open.result.transaction(['head', 'blocks', 'runs'], 'readonly');
  const head = tx.objectStore('head').get('current');
  const runs = tx.objectStore('runs').getAll();
  const all = tx.objectStore('blocks').getAll();
  const keys = tx.objectStore('blocks').getAllKeys();
  tx.oncomplete = () => {
    const texts = new Map();
    for (const run of runs.result) run.keys.forEach((key, i) => texts.set(key, run.texts[i]));
    keys.result.forEach((key, i) => texts.set(key, all.result[i]));
    const blocks = head.result.order.map((key) => JSON.parse(texts.get(key)));
    const images = blocks.filter((b) => b.type === 'image');
    done({ title: head.result.title, count: blocks.length, first: blocks[0].html, lastIds: blocks.slice(-3).map((b) => b.id), imageChars: images.map((b) => b.src.length) });
  };
};
open.onerror = () => done(null);`;

const firstShown = 'return !!document.querySelector(\'.edit-list > .block[data-id="b1"]\')';

// Runs in the page: scrolled to its end, the list shows the last block (and builds only
// the blocks near the screen); then back at the top.
const endScript = `
const done = arguments[arguments.length - 1];
const list = document.querySelector('.edit-list');
const frame = () => new Promise((next) => requestAnimationFrame(() => setTimeout(next, 0)));
(async () => {
  list.scrollTop = list.scrollHeight;
  await frame();
  const widgets = list.querySelectorAll(':scope > .block');
  const last = widgets[widgets.length - 1].dataset.id;
  list.scrollTop = 0;
  await frame();
  done({ last, widgets: widgets.length });
})();`;

// Runs in the page: scrolled to the end, the delete button of block \`id\` is pressed.
const deleteScript = `
const done = arguments[arguments.length - 1];
const [id] = arguments;
const list = document.querySelector('.edit-list');
const frame = () => new Promise((next) => requestAnimationFrame(() => setTimeout(next, 0)));
(async () => {
  list.scrollTop = list.scrollHeight;
  await frame();
  const button = list.querySelector(':scope > .block[data-id="' + id + '"] > .del');
  if (button) button.click();
  await frame();
  done(!!button && !list.querySelector(':scope > .block[data-id="' + id + '"]'));
})();`;

const CTRL = '\uE009';
const undoChord = [{ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value: CTRL }, { type: 'keyDown', value: 'z' }, { type: 'keyUp', value: 'z' }, { type: 'keyUp', value: CTRL }] }];

async function waitForBlocks(host: HostSession, count: number): Promise<void> {
  for (let waited = 0; !(await host.execute<boolean>(firstShown)); waited += 200) {
    if (waited > 60_000) throw new Error('the page did not show the document');
    await sleep(200);
  }
  // The first screen comes before the rest of the document is read.
  let end = await host.executeAsync<{ last: string; widgets: number }>(endScript);
  for (let waited = 0; end.last !== `b${count}` && waited < 60_000; waited += 200) {
    await sleep(200);
    end = await host.executeAsync<{ last: string; widgets: number }>(endScript);
  }
  expect(end.last).toBe(`b${count}`);
  expect(end.widgets).toBeLessThan(count);
}

test('a 12 MB document with images is read at start and keeps an edit, a deletion far down and its undo through SIGKILL and restart', async () => {
  const host = await startHost();
  try {
    await host.waitForPage();
    expect(await host.executeAsync(storeScript, TEXT_BLOCKS, IMAGES, IMAGE_CHARS)).toBe('stored');
    await host.restart();
    await host.waitForPage(120_000);
    await waitForBlocks(host, TEXT_BLOCKS + IMAGES);
    expect(await host.execute('return document.getElementById("docTitle").value')).toBe('Long document');

    await host.typeInto('.edit-list > .block[data-id="b1"] .ed-text', 'Z');
    expect(await host.execute<string>('return document.querySelector(\'.edit-list > .block[data-id="b1"] .ed-text\').textContent')).toContain('Z');
    // At the far end: the last block deleted and the deletion undone, then the block before it deleted.
    const last = TEXT_BLOCKS + IMAGES;
    expect(await host.executeAsync(deleteScript, `b${last}`)).toBe(true);
    await host.perform(undoChord);
    expect(await host.execute(`return !!document.querySelector('.edit-list > .block[data-id="b${last}"]')`)).toBe(true);
    expect(await host.executeAsync(deleteScript, `b${last - 1}`)).toBe(true);
    await sleep(200);
    await host.kill();
    await host.restart();
    await host.waitForPage(120_000);
    await waitForBlocks(host, TEXT_BLOCKS + IMAGES);
    const summary = await host.executeAsync<{ title: string; count: number; first: string; lastIds: string[]; imageChars: number[] }>(summaryScript);
    expect(summary.title).toBe('Long document');
    expect(summary.count).toBe(TEXT_BLOCKS + IMAGES - 1);
    expect(summary.lastIds).toEqual([`b${TEXT_BLOCKS + IMAGES - 3}`, `b${TEXT_BLOCKS + IMAGES - 2}`, `b${TEXT_BLOCKS + IMAGES}`]);
    expect(summary.first).toContain('Z');
    expect(summary.first).toContain('Paragraph 1 of the long document.');
    expect(summary.imageChars).toHaveLength(IMAGES);
    for (const chars of summary.imageChars) expect(chars).toBeGreaterThan(IMAGE_CHARS);
    expect(await host.execute<string>('return document.querySelector(\'.edit-list > .block[data-id="b1"] .ed-text\').textContent')).toContain('Z');
  } finally {
    await host.close();
  }
});
