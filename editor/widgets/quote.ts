import { asText, sanitizeRichText } from '../../core';
import { createRichRegion } from '../rich-region';
import type { BodyWidget } from '../widget-context';

export const quoteWidget: BodyWidget = (block, ctx) =>
  createRichRegion(sanitizeRichText(asText(block.html)), {
    className: 'ed-quote',
    placeholder: 'Quote\u2026',
    align: block.align,
    onFocus: () => ctx.setFocused(block.id),
    onEdit: (region) => {
      block.html = region.innerHTML;
      ctx.quietRefresh();
    },
  });
