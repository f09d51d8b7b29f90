import type { Block } from '../../core';
import { focusRegionNear } from '../block-navigation';
import { isEmptyTextBlock } from '../empty-text-block';
import { isShortcutTrigger, matchShortcut } from '../markdown-shortcuts';
import { firstRegion, focusRegion } from '../editable-region';
import { htmlRegion } from '../rich-region';
import type { BodyWidget, WidgetContext } from '../widget-context';

// Space after a marker replaces the text block with the marker's block(s) in place.
function runShortcut(event: KeyboardEvent, region: HTMLElement, block: Block, ctx: WidgetContext): void {
  const shortcut = matchShortcut(region.textContent ?? '');
  if (!shortcut) return;
  const blocks = ctx.blocks();
  const index = blocks.indexOf(block);
  if (index < 0) return;
  event.preventDefault();
  const created = shortcut.blocks.map((fields) => ({ id: ctx.newBlockId(), ...fields }) as Block);
  blocks.splice(index, 1, ...created);
  ctx.commit();
  const widget = ctx.widgetOf(created[shortcut.focus].id);
  const target = widget && firstRegion(widget);
  if (target) focusRegion(target);
}

// Backspace in an empty text block removes it and goes on at the end of the region before.
function backspaceInEmpty(event: KeyboardEvent, block: Block, ctx: WidgetContext): void {
  if (event.isComposing || event.shiftKey || event.ctrlKey || event.metaKey || event.altKey || !isEmptyTextBlock(block)) return;
  const blocks = ctx.blocks();
  const index = blocks.indexOf(block);
  const hasRegion = (candidate: Block): boolean => {
    const widget = ctx.widgetOf(candidate.id);
    return !!widget && !!firstRegion(widget);
  };
  let previous = index - 1;
  while (previous >= 0 && !hasRegion(blocks[previous])) previous--;
  if (index < 0 || previous < 0) return;
  event.preventDefault();
  const kept = blocks[previous];
  blocks.splice(index, 1);
  ctx.commit();
  const at = blocks.indexOf(kept);
  focusRegionNear(blocks.length, (i) => ctx.widgetOf(blocks[i].id), at, 'up');
}

export const textWidget: BodyWidget = (block, ctx) =>
  htmlRegion(block, {
    className: 'ed-text',
    placeholder: 'Type text\u2026',
    onFocus: () => ctx.setFocused(block.id),
    onEdited: () => ctx.quietRefresh(),
    onKeyDown: (event, region) => {
      if (isShortcutTrigger(event)) runShortcut(event, region, block, ctx);
      else if (event.key === 'Backspace') backspaceInEmpty(event, block, ctx);
    },
  });
