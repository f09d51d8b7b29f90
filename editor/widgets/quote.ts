import { asText } from '../../core';
import { createRichRegion, richTextForRegion } from '../rich-region';
import type { BodyWidget } from '../widget-context';

export const quoteWidget: BodyWidget = (block, ctx) =>
  createRichRegion(richTextForRegion(asText(block.html)), {
    className: 'ed-quote',
    placeholder: 'Quote\u2026',
    align: block.align,
    onFocus: () => ctx.setFocused(block.id),
    onEdit: (region) => {
      block.html = region.innerHTML;
      ctx.quietRefresh();
    },
  });
