// Bundle entry for worker runs of the format functions (see in-worker.ts).
import { exportHtmlPage } from '../export-page';
import { highlightCode } from '../highlight';
import { parseMarkdown } from '../markdown-reader';
import { renderBlockHtml } from '../render';

Object.assign(globalThis, { exportHtmlPage, highlightCode, parseMarkdown, renderBlockHtml });
