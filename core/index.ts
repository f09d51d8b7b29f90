// The document core's public surface, listed name by name.
export type { Align, Block, CatalogueEntry, ColumnCell, Document, TodoItem } from './model';
export { DEFAULT_TITLE, blockTypeCatalogue, colorSwatches, alignOr, asText, calloutColor, newImportedBlockId, idCounterValue, nextIdCounter } from './model';
export { DEFAULT_CALLOUT_COLOR, DEFAULT_COLUMN_COUNT, DEFAULT_HEADING_COLOR, columnCountOf, headingColorOf, headingLevelOf } from './fields';
export { escapeHtml, escapeAttribute } from './escape';
export { sanitizeRichText } from './sanitize';
export { inlineMarkdownToHtml } from './inline-markdown';
export { richTextToMarkdown, richTextToPlainText } from './rich-text';
export { parseCssColor, colorForMarkdown, admittedColor } from './css-color';
export { writeProjectFile, readProjectFile, serializeStoredDocument, parseStoredDocument, serializeStoredBlock, parseStoredBlock } from './project-file';
export { parseMarkdown, readMarkdownInParts, type MarkdownReading, type ParsedMarkdown } from './markdown-reader';
export { blocksToMarkdown, documentToMarkdown, calloutKindForColor } from './markdown-writer';
export { renderBlockHtml } from './render';
export { exportHtmlPage } from './export-page';
export { highlightCode } from './highlight';
export { sanitizeBlock, sanitizeBlocks } from './admission';
export { sameEnds } from './same-ends';
