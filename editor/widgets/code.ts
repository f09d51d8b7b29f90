import { asText } from '../../core';
import { createPlainRegion, readMultilineText, showMultilineText } from '../rich-region';
import type { BodyWidget } from '../widget-context';

export const codeWidget: BodyWidget = (block, ctx) => {
  const body = document.createElement('div');
  const lang = document.createElement('input');
  lang.type = 'text';
  lang.className = 'langinput';
  lang.placeholder = 'language (e.g. python)';
  lang.spellcheck = false;
  lang.value = asText(block.lang);
  lang.addEventListener('focus', () => ctx.setFocused(block.id));
  lang.addEventListener('input', () => {
    block.lang = lang.value.trim();
    ctx.quietRefresh();
  });
  // Shown as typed, never highlighted: highlighting belongs to the view.
  const region = createPlainRegion('', {
    className: 'ed-code',
    placeholder: 'code\u2026',
    onFocus: () => ctx.setFocused(block.id),
    onEdit: (r) => {
      block.code = readMultilineText(r);
      ctx.quietRefresh();
    },
  });
  region.spellcheck = false;
  showMultilineText(region, asText(block.code));
  body.append(lang, region);
  return body;
};
