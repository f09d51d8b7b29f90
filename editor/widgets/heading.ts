import { asText, headingColorOf, headingLevelOf, type Block } from '../../core';
import { colorDot } from '../color';
import { isEmptyTextBlock } from '../empty-text-block';
import { focusRegion } from '../editable-region';
import { createPlainRegion, readSingleLine } from '../rich-region';
import type { BodyWidget, WidgetContext } from '../widget-context';

// Enter never breaks a heading: it moves on to the text block below, making one if needed.
function enterInHeading(block: Block, ctx: WidgetContext): void {
  const blocks = ctx.blocks();
  const index = blocks.indexOf(block);
  if (index < 0) return;
  const next = blocks[index + 1];
  if (isEmptyTextBlock(next)) {
    focusTextRegion(next, ctx);
    return;
  }
  const created: Block = { id: ctx.newBlockId(), type: 'text', html: '' };
  blocks.splice(index + 1, 0, created);
  ctx.commit();
  focusTextRegion(created, ctx);
}

function focusTextRegion(block: Block, ctx: WidgetContext): void {
  const region = ctx.widgetOf(block.id)?.querySelector<HTMLElement>('.ed-text');
  if (region) focusRegion(region);
}

export const headingWidget: BodyWidget = (block, ctx) => {
  const body = document.createElement('div');
  const color = headingColorOf(block.color);
  const level = headingLevelOf(block.level);
  const region = createPlainRegion(asText(block.text), {
    className: `ed-h ed-h${level}`,
    placeholder: 'Heading',
    align: block.align,
    onFocus: () => ctx.setFocused(block.id),
    onEdit: (r) => {
      block.text = readSingleLine(r);
      ctx.quietRefresh();
    },
    onKeyDown: (event) => {
      if (event.key !== 'Enter' || event.isComposing) return;
      event.preventDefault();
      enterInHeading(block, ctx);
    },
  });
  region.style.color = color;
  body.append(region, colorDot(block, color, 'Heading color', ctx));
  return body;
};
