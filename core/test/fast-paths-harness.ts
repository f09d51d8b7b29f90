// Harness entry for the fast-path tests in Chromium: public functions beside their general paths.
import { richTextToMarkdown, sanitizeRichText } from '../index';
import { markdownThroughParser } from '../rich-text';
import { sanitizeThroughParser } from '../sanitize';
import { plainRichTextMarkdown } from '../plain-rich-text';

Object.assign(globalThis, {
  fastPaths: { richTextToMarkdown, sanitizeRichText, markdownThroughParser, sanitizeThroughParser, plainRichTextMarkdown },
});
