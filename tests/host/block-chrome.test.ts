// The block chrome in the real host, whose web view recomputes its hover state only
// when the pointer moves: after a rebuild under a still pointer, the chrome shows on
// the block now under the pointer and on no other.
import { test, expect } from '@playwright/test';
import { startHost, type HostSession } from './support/host-session';

test.describe.configure({ timeout: 120_000 });

let host: HostSession;
test.beforeEach(async () => {
  host = await startHost();
  await host.waitForPage();
});
test.afterEach(async () => host?.close());

type Point = { x: number; y: number };
const pointer = (actions: unknown[]) => [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }];
const moveTo = (at: Point) => host.perform(pointer([{ type: 'pointerMove', duration: 0, x: Math.round(at.x), y: Math.round(at.y) }]));
const centreOf = (selector: string) =>
  host.execute<Point>(
    `const box = document.querySelector(arguments[0]).getBoundingClientRect();
     return { x: box.left + box.width / 2, y: box.top + box.height / 2 };`,
    selector,
  );
/** Blocks whose delete button and handle show, and the block whose box holds the point. */
const chromeAt = (at: Point) =>
  host.execute<{ chrome: string[]; under: string[] }>(
    `const [x, y] = arguments;
     const widgets = [...document.querySelectorAll('.edit-list > .block')];
     const shown = (w, part) => getComputedStyle(w.querySelector(':scope > ' + part)).visibility === 'visible';
     return {
       chrome: widgets.filter((w) => shown(w, '.del') || shown(w, '.handle')).map((w) => w.dataset.id),
       under: widgets.filter((w) => {
         const box = w.getBoundingClientRect();
         return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
       }).map((w) => w.dataset.id),
     };`,
    at.x,
    at.y,
  );

test('deleting a block with its × shows the chrome of the block that moved under the pointer, and only its', async () => {
  const del = '.edit-list > .block[data-id="b2"] > .del';
  const at = await centreOf(del);
  await moveTo(at);
  expect(await chromeAt(at)).toEqual({ chrome: ['b2'], under: ['b2'] });
  // The driver clicks at the button's centre, where the pointer already rests.
  await host.click(del);
  await expect.poll(() => host.execute('return !!document.querySelector(\'.edit-list > .block[data-id="b2"]\')')).toBe(false);
  // A frame for the engine to draw the rebuilt list, as a user would see it.
  await host.executeAsync('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
  const after = await chromeAt(at);
  expect(after.under).toHaveLength(1);
  expect(after.chrome).toEqual(after.under);
  await host.perform([{ type: 'key', id: 'kb', actions: [{ type: 'keyDown', value: '\uE009' }, { type: 'keyDown', value: 'z' }, { type: 'keyUp', value: 'z' }, { type: 'keyUp', value: '\uE009' }] }]);
  await expect.poll(() => host.execute('return !!document.querySelector(\'.edit-list > .block[data-id="b2"]\')')).toBe(true);
  await host.executeAsync('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
  expect(await chromeAt(at)).toEqual({ chrome: ['b2'], under: ['b2'] });
});
