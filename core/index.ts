// The document core's public surface.
export * from './model';
export { DEFAULT_CALLOUT_COLOR, DEFAULT_COLUMN_COUNT, DEFAULT_HEADING_COLOR, columnCountOf, headingColorOf, headingLevelOf } from './fields';
export { escapeHtml, escapeAttribute } from './escape';
export { sanitizeRichText, richTextElements } from './sanitize';
export { inlineMarkdownToHtml } from './inline-markdown';
export { richTextToMarkdown, richTextToPlainText } from './rich-text';
export { parseCssColor, colorForMarkdown, admittedColor } from './css-color';
export { writeProjectFile, readProjectFile, serializeStoredDocument, parseStoredDocument, serializeStoredBlock, parseStoredBlock } from './project-file';
export { parseMarkdown, type ParsedMarkdown } from './markdown-reader';
export { blocksToMarkdown, documentToMarkdown, calloutKindForColor } from './markdown-writer';
export { renderBlockHtml } from './render';
export { exportHtmlPage } from './export-page';
export { highlightCode } from './highlight';
export { sanitizeBlock, sanitizeBlocks, admittedAlign } from './admission';
