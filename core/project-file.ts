// The JSON forms of a document: the project file (Save As .json, Open), the stored
// block of the document store, and the whole stored document earlier versions kept
// under "quillory". These only convert; storing is the shell's.
import { DEFAULT_TITLE, type Block, type Document } from './model';

const PROJECT_APP = 'quillory';
const PROJECT_VERSION = 1;

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function parseJson(text: unknown): unknown {
  if (typeof text !== 'string') return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** A title given as a non-empty string, or null. */
function givenTitle(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

// Entries that are not records cannot be blocks; every consumer of a block reads
// members of it, so such entries are left out on loading.
function loadedBlocks(blocks: unknown[]): Block[] {
  return blocks.filter(isRecord) as Block[];
}

/**
 * JSON that never throws: documents built in memory could hold a cycle or a BigInt,
 * which plain JSON.stringify refuses. Cycles are written as null, BigInts as text.
 */
function stringify(value: unknown, indent?: number): string {
  try {
    return JSON.stringify(value, null, indent);
  } catch {
    const ancestors: object[] = [];
    return JSON.stringify(
      value,
      function (this: unknown, _key: string, member: unknown) {
        if (typeof member === 'bigint') return member.toString();
        if (member === null || typeof member !== 'object') return member;
        while (ancestors.length && ancestors[ancestors.length - 1] !== this) ancestors.pop();
        if (ancestors.includes(member)) return null;
        ancestors.push(member);
        return member;
      },
      indent,
    );
  }
}

function documentTitle(doc: Partial<Document> | null | undefined): string {
  return typeof doc?.title === 'string' ? doc.title : '';
}

// Front matter travels only as a non-empty string.
function frontMatterOf(doc: Partial<Document> | null | undefined): { frontMatter?: string } {
  return typeof doc?.frontMatter === 'string' && doc.frontMatter !== '' ? { frontMatter: doc.frontMatter } : {};
}

function documentBlocks(doc: Partial<Document> | null | undefined): unknown[] {
  return Array.isArray(doc?.blocks) ? doc.blocks : [];
}

/** The project file: app, version, title, blocks; two-space indent, no final line break. */
export function writeProjectFile(doc: Document): string {
  return stringify(
    { app: PROJECT_APP, version: PROJECT_VERSION, title: documentTitle(doc), blocks: documentBlocks(doc), ...frontMatterOf(doc) },
    2,
  );
}

/**
 * Reads a project file. The title is the file's when set, else `fallbackTitle`
 * when set, else "Untitled document". Returns null when the text is not a JSON
 * object with a `blocks` array (an empty array is a document without blocks).
 */
export function readProjectFile(text: unknown, fallbackTitle?: unknown): Document | null {
  const value = parseJson(text);
  if (!isRecord(value) || !Array.isArray(value.blocks)) return null;
  return {
    title: givenTitle(value.title) ?? givenTitle(fallbackTitle) ?? DEFAULT_TITLE,
    blocks: loadedBlocks(value.blocks),
    ...frontMatterOf(value),
  };
}

/** One block as the document store keeps it: JSON text without white space. */
export function serializeStoredBlock(block: Block): string {
  return stringify(block) ?? 'null';
}

/** A block read back from the document store; null unless the text is a JSON object. */
export function parseStoredBlock(text: unknown): Block | null {
  const value = parseJson(text);
  return isRecord(value) ? (value as Block) : null;
}

/** The stored document: title and blocks, with no white space between tokens. */
export function serializeStoredDocument(doc: Document): string {
  return stringify({ title: documentTitle(doc), blocks: documentBlocks(doc), ...frontMatterOf(doc) });
}

/** Reads the stored document; null unless it is a JSON object with at least one block. */
export function parseStoredDocument(text: unknown): Document | null {
  const value = parseJson(text);
  if (!isRecord(value) || !Array.isArray(value.blocks) || value.blocks.length === 0) return null;
  const blocks = loadedBlocks(value.blocks);
  if (blocks.length === 0) return null;
  return { title: givenTitle(value.title) ?? DEFAULT_TITLE, blocks, ...frontMatterOf(value) };
}
