import type { BodyWidget } from '../widget-context';

export const dividerWidget: BodyWidget = () => {
  const body = document.createElement('div');
  const rule = document.createElement('hr');
  rule.className = 'ed-divider';
  body.append(rule);
  return body;
};
