import type { Block } from '../../core';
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

export const textWidget: BodyWidget = (block, ctx) =>
  htmlRegion(block, {
    className: 'ed-text',
    placeholder: 'Type text\u2026',
    onFocus: () => ctx.setFocused(block.id),
    onEdited: () => ctx.quietRefresh(),
    onKeyDown: (event, region) => {
      if (isShortcutTrigger(event)) runShortcut(event, region, block, ctx);
    },
  });
