// A private session bus with an unlocked gnome-keyring, for credential round trips.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export interface SecretService {
  busAddress: string;
  stop(): Promise<void>;
}

export async function startSecretService(): Promise<SecretService> {
  const home = mkdtempSync(join(tmpdir(), 'slatewise-keyring-'));
  const child: ChildProcess = spawn(
    'dbus-run-session',
    ['--', 'sh', '-c', 'echo -n pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; echo "$DBUS_SESSION_BUS_ADDRESS"; exec sleep 3600'],
    { env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data') }, detached: true, stdio: ['ignore', 'pipe', 'ignore'] },
  );
  const busAddress = await new Promise<string>((done, fail) => {
    let text = '';
    child.stdout!.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.split('\n')[0].trim());
    });
    child.once('exit', () => fail(new Error('dbus-run-session ended early')));
    setTimeout(() => fail(new Error('no session bus address')), 15_000);
  });
  return {
    busAddress,
    async stop() {
      const exited = new Promise((done) => child.once('exit', done));
      try {
        process.kill(-child.pid!, 'SIGTERM');
      } catch {
        // already gone
      }
      await Promise.race([exited, new Promise((done) => setTimeout(done, 3000))]);
      rmSync(home, { recursive: true, force: true });
    },
  };
}
