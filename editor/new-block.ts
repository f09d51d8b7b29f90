import type { Block } from '../core';

export interface AddBlockOptions {
  level?: number;
  ordered?: boolean;
}

type Fields = Omit<Block, 'id' | 'type'>;

function headingLevel(level: unknown): number {
  return level === 2 || level === 3 ? level : 1;
}

const creators: Readonly<Record<string, (options: AddBlockOptions) => Fields>> = {
  heading: (options) => ({ level: headingLevel(options.level), color: '#16a34a', text: 'New heading' }),
  text: () => ({ html: '' }),
  callout: () => ({ color: '#f59e0b', html: 'New callout' }),
  quote: () => ({ html: 'New quote' }),
  todo: () => ({ items: [{ text: '', done: false }] }),
  code: () => ({ lang: '', code: '' }),
  list: (options) => ({ ordered: options.ordered === true, items: ['item'] }),
  divider: () => ({}),
  table: () => ({ header: true, rows: [['Col 1', 'Col 2'], ['', '']] }),
  columns: () => ({ count: 2, cells: [{ kind: 'text', html: '' }, { kind: 'text', html: '' }] }),
};

/** The fields of a new block of `type`, or null for types addBlock does not create (images among them). */
export function newBlockFields(type: unknown, options: AddBlockOptions = {}): Fields | null {
  if (typeof type !== 'string' || !Object.hasOwn(creators, type)) return null;
  return creators[type](options ?? {});
}
