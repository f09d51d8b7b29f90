import { asText, calloutColor } from '../../core';
import { colorDot } from '../color';
import { createRichRegion, richTextForRegion } from '../rich-region';
import type { BodyWidget } from '../widget-context';

export const calloutWidget: BodyWidget = (block, ctx) => {
  const body = document.createElement('div');
  const color = calloutColor(block);
  const region = createRichRegion(richTextForRegion(asText(block.html)), {
    className: 'ed-callout',
    placeholder: 'Callout\u2026',
    align: block.align,
    onFocus: () => ctx.setFocused(block.id),
    onEdit: (r) => {
      block.html = r.innerHTML;
      ctx.quietRefresh();
    },
  });
  region.style.borderLeftColor = color;
  body.append(region, colorDot(block, color, 'Callout color', ctx));
  return body;
};
