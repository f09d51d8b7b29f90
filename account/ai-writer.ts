// The AI writer panel: four operations, each answered by blocks inserted after
// the block the user last worked in when the reply arrives.
import { blocksToMarkdown } from '../core';
import type { BlockEditorHandle } from '../editor';
import { cleanGeneratedBlocks } from './generated-blocks';
import { postAuthorized } from './post-authorized';
import { AI_GENERATE_PATH, aiGenerateRequest, type AiGenerateRequest } from './requests';
import { AI_PANEL_ID, GRAMMAR_PANEL_ID, failureText, hidePanel, keepSelectionOnPress, togglePanel, type PostAuthorized } from './side-panels';

export type AiOperation = AiGenerateRequest['op'];

const BUSY_TEXT: Readonly<Record<AiOperation, string>> = {
  generate: 'Writing…',
  continue: 'Continuing…',
  summarize: 'Summarizing…',
  improve: 'Improving…',
};

export interface AiWriterPanel {
  prompt: HTMLTextAreaElement;
  status: HTMLElement;
  /** Every button of the panel, the close button included. */
  buttons: readonly HTMLButtonElement[];
}

export interface AiWriterContext {
  editor: BlockEditorHandle;
  postAuthorized: PostAuthorized;
  panel: AiWriterPanel;
}

const plural = (count: number, word: string): string => `${count} ${word}${count === 1 ? '' : 's'}`;

/** The request's text: the prompt, the selection, or the whole block list as Markdown (without the title). */
function requestText(editor: BlockEditorHandle, op: AiOperation, prompt: string, selection: string): string {
  if (op === 'generate') return prompt;
  if (op === 'improve') return selection;
  return blocksToMarkdown(editor.getBlocks());
}

function replyBlocks(reply: unknown): unknown {
  return typeof reply === 'object' && reply !== null ? (reply as { blocks?: unknown }).blocks : undefined;
}

export async function runAiOperation(context: AiWriterContext, op: AiOperation): Promise<void> {
  const { editor, panel } = context;
  const setStatus = (text: string) => (panel.status.textContent = text);
  const prompt = panel.prompt.value.trim();
  if (op === 'generate' && prompt === '') {
    setStatus('Enter a prompt first.');
    return;
  }
  const selection = editor.getSelection()?.text ?? '';
  if (op === 'improve' && selection === '') {
    setStatus('Select some text in the editor first.');
    return;
  }
  for (const button of panel.buttons) button.disabled = true;
  setStatus(BUSY_TEXT[op]);
  try {
    const body = aiGenerateRequest(op, requestText(editor, op, prompt, selection));
    const reply = await context.postAuthorized(AI_GENERATE_PATH, body);
    const blocks = cleanGeneratedBlocks(replyBlocks(reply));
    if (blocks.length === 0) {
      setStatus('Nothing was generated — try rephrasing.');
    } else {
      editor.insertBlocksAfter(editor.getFocusedBlockId(), blocks);
      setStatus(`Inserted ${plural(blocks.length, 'block')}.`);
    }
  } catch (error) {
    setStatus(failureText(error) || 'Failed.');
  } finally {
    for (const button of panel.buttons) button.disabled = false;
  }
}

function button(id: string): HTMLButtonElement | null {
  const element = document.getElementById(id);
  return element instanceof HTMLButtonElement ? element : null;
}

/** Connects the AI button of the top bar and the panel's controls; does nothing without them. */
export function wireAiWriter(editor: BlockEditorHandle, post: PostAuthorized = postAuthorized): void {
  const prompt = document.getElementById('aiPrompt');
  const status = document.getElementById('aiStatus');
  const toggle = button('btnAi');
  const close = button('aiClose');
  const operations: [AiOperation, HTMLButtonElement | null][] = [
    ['generate', button('aiGen')],
    ['continue', button('aiContinue')],
    ['summarize', button('aiSummarize')],
    ['improve', button('aiImprove')],
  ];
  if (!(prompt instanceof HTMLTextAreaElement) || !status || !toggle || !close || operations.some(([, b]) => !b)) return;
  const context: AiWriterContext = {
    editor,
    postAuthorized: post,
    panel: { prompt, status, buttons: [...operations.map(([, b]) => b!), close] },
  };
  toggle.addEventListener('click', () => {
    if (togglePanel(AI_PANEL_ID, GRAMMAR_PANEL_ID)) prompt.focus();
  });
  close.addEventListener('click', () => hidePanel(AI_PANEL_ID));
  for (const [op, element] of operations) {
    keepSelectionOnPress(element!);
    element!.addEventListener('click', () => void runAiOperation(context, op));
  }
}
