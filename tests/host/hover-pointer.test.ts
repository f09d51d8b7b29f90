// The real X pointer over the edit list (WebDriver's pointer never reaches the X server):
// after a rebuild under a still pointer, the block chrome and the tooltip belong to
// whatever is under it now.
import { test, expect } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { startHost, sleep, type HostSession } from './support/host-session';
import { findMainWindow } from './support/x-window';

test.describe.configure({ timeout: 120_000 });

let host: HostSession;
test.beforeEach(async () => {
  host = await startHost();
  await host.waitForPage();
});
test.afterEach(async () => host?.close());

const xdotool = (...args: string[]) => execFileSync('xdotool', args, { encoding: 'utf8' });

/** Moves the X pointer to the middle of the element, then a pixel on, as a hand would. */
async function pointAt(selector: string): Promise<void> {
  const window = findMainWindow(host.pid);
  if (!window) throw new Error('no main window');
  const box = await host.execute<{ x: number; y: number; width: number; height: number }>(
    `const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };`,
  );
  xdotool('mousemove', String(window.geometry.x + Math.round(box.x + box.width / 2)), String(window.geometry.y + Math.round(box.y + box.height / 2)));
  await sleep(300);
  xdotool('mousemove_relative', '--', '1', '1');
  await sleep(300);
}

const ids = () => host.execute<string[]>('return Array.from(document.querySelectorAll(".edit-list > .block")).map((n) => n.dataset.id)');
const hovered = () => host.execute<string[]>('return Array.from(document.querySelectorAll(".edit-list > .block.hovered")).map((n) => n.dataset.id)');

/** The host's tooltip windows that are shown: the page's own title tooltips. */
function shownTooltips(pid: number): string[] {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  const main = findMainWindow(pid)?.id;
  return tree
    .split('\n')
    .map((line) => /^\s*(0x[0-9a-f]+) "Slatewise"/.exec(line)?.[1])
    .filter((id): id is string => !!id && id !== main)
    .filter((id) => {
      try {
        return /Map State: IsViewable/.test(execFileSync('xwininfo', ['-id', id], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
      } catch {
        return false; // gone since the tree was read
      }
    });
}

test('a block deleted under the still pointer takes its chrome and its tooltip with it; undone, it takes the chrome again', async () => {
  const before = await ids();
  const last = before[before.length - 1];
  await pointAt(`.edit-list > .block[data-id="${last}"]`);
  await pointAt(`.edit-list > .block[data-id="${last}"] .del`);
  expect(await hovered()).toEqual([last]);
  await expect.poll(() => shownTooltips(host.pid).length, { timeout: 10_000 }).toBe(1);

  xdotool('click', '1');
  await expect.poll(ids).toEqual(before.slice(0, -1));
  // Nothing is under the pointer any more: no chrome, no tooltip.
  await expect.poll(hovered).toEqual([]);
  await expect.poll(() => shownTooltips(host.pid)).toEqual([]);

  // Undo puts the block back under the pointer, which has not moved: its chrome shows again.
  xdotool('key', 'ctrl+z');
  await expect.poll(ids).toEqual(before);
  await expect.poll(hovered).toEqual([last]);
});

test('the block that moves under the still pointer when one above it goes takes the chrome', async () => {
  const before = await ids();
  await pointAt(`.edit-list > .block[data-id="${before[1]}"]`);
  await pointAt(`.edit-list > .block[data-id="${before[1]}"] .del`);
  expect(await hovered()).toEqual([before[1]]);
  xdotool('click', '1');
  await expect.poll(ids).toEqual([before[0], ...before.slice(2)]);
  await expect.poll(hovered).toEqual([before[2]]);
});
