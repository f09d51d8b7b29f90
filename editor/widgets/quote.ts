import { htmlRegion } from '../rich-region';
import type { BodyWidget } from '../widget-context';

export const quoteWidget: BodyWidget = (block, ctx) =>
  htmlRegion(block, {
    className: 'ed-quote',
    placeholder: 'Quote\u2026',
    onFocus: () => ctx.setFocused(block.id),
    onEdited: () => ctx.quietRefresh(),
  });
