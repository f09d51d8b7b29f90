// Bundle entry for worker runs of the rich-text functions without a DOM (see in-worker.ts).
import { richTextToMarkdown, richTextToPlainText, sanitizeRichText } from '../index';
import { limitNesting } from '../nesting-limit';

Object.assign(globalThis, { richText: { richTextToMarkdown, richTextToPlainText, sanitizeRichText, limitNesting } });
