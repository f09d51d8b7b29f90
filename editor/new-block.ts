import { DEFAULT_CALLOUT_COLOR, DEFAULT_COLUMN_COUNT, DEFAULT_HEADING_COLOR, headingLevelOf, type Block } from '../core';

export interface AddBlockOptions {
  level?: number;
  ordered?: boolean;
}

type Fields = Omit<Block, 'id' | 'type'>;

const creators: Readonly<Record<string, (options: AddBlockOptions) => Fields>> = {
  heading: (options) => ({ level: headingLevelOf(options.level), color: DEFAULT_HEADING_COLOR, text: 'New heading' }),
  text: () => ({ html: '' }),
  callout: () => ({ color: DEFAULT_CALLOUT_COLOR, html: 'New callout' }),
  quote: () => ({ html: 'New quote' }),
  todo: () => ({ items: [{ text: '', done: false }] }),
  code: () => ({ lang: '', code: '' }),
  list: (options) => ({ ordered: options.ordered === true, items: ['item'] }),
  divider: () => ({}),
  table: () => ({ header: true, rows: [['Col 1', 'Col 2'], ['', '']] }),
  columns: () => ({ count: DEFAULT_COLUMN_COUNT, cells: [{ kind: 'text', html: '' }, { kind: 'text', html: '' }] }),
};

/** The fields of a new block of `type`, or null for types addBlock does not create (images among them). */
export function newBlockFields(type: unknown, options: AddBlockOptions = {}): Fields | null {
  if (typeof type !== 'string' || !Object.hasOwn(creators, type)) return null;
  return creators[type](options ?? {});
}
