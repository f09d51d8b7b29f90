// The desktop host's bridge, present only when the page runs inside the host.
interface BridgeChannel {
  postMessage(message: { op: string; args?: Record<string, unknown> }): Promise<unknown>;
}

export type HostBridge = (op: string, args?: Record<string, unknown>) => Promise<unknown>;

export function hostBridge(): HostBridge | null {
  const channel = (globalThis as { webkit?: { messageHandlers?: { slatewise?: BridgeChannel } } }).webkit?.messageHandlers
    ?.slatewise;
  if (!channel || typeof channel.postMessage !== 'function') return null;
  return (op, args) => channel.postMessage(args === undefined ? { op } : { op, args });
}
