import { calloutColor } from '../../core';
import { colorDot } from '../color';
import { htmlRegion } from '../rich-region';
import type { BodyWidget } from '../widget-context';

export const calloutWidget: BodyWidget = (block, ctx) => {
  const body = document.createElement('div');
  const color = calloutColor(block);
  const region = htmlRegion(block, {
    className: 'ed-callout',
    placeholder: 'Callout\u2026',
    onFocus: () => ctx.setFocused(block.id),
    onEdited: () => ctx.quietRefresh(),
  });
  region.style.borderLeftColor = color;
  body.append(region, colorDot(block, color, 'Callout color', ctx));
  return body;
};
