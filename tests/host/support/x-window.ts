// Reads what the host published to the X server about its window "main".
import { execFileSync } from 'node:child_process';

export interface XWindow {
  id: string;
  geometry: { width: number; height: number; x: number; y: number };
  prop(name: string): string;
}

const xprop = (id: string, ...names: string[]) =>
  execFileSync('xprop', ['-len', '100000000', '-id', id, ...names], { encoding: 'utf8', maxBuffer: 64 << 20 });

// The top-level window of process pid whose role is "main".
export function findMainWindow(pid: number): XWindow | null {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  for (const line of tree.split('\n')) {
    const m = /^\s*(0x[0-9a-f]+) .*?\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$/.exec(line);
    if (!m) continue;
    const id = m[1];
    let head: string;
    try {
      head = xprop(id, '_NET_WM_PID', 'WM_WINDOW_ROLE');
    } catch {
      continue;
    }
    if (!head.includes(`_NET_WM_PID(CARDINAL) = ${pid}\n`) || !head.includes('WM_WINDOW_ROLE(STRING) = "main"')) continue;
    return {
      id,
      geometry: { width: Number(m[2]), height: Number(m[3]), x: Number(m[4]), y: Number(m[5]) },
      prop: (name) => xprop(id, name),
    };
  }
  return null;
}
