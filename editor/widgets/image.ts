import type { BodyWidget } from '../widget-context';
import { pictureControls } from './media-toolbar';

const sizes: readonly (readonly [string, number])[] = [['S', 40], ['M', 70], ['L', 100]];

export const imageWidget: BodyWidget = (block, ctx) => {
  const root = document.createElement('div');
  root.className = 'ed-image';
  // Any press inside the widget, toolbar included, makes the image the block worked in.
  root.addEventListener('click', () => ctx.setFocused(block.id));

  const { frame, img, bar } = pictureControls(block, { sizes, defaultWidth: 70, defaultAlign: 'left', labelled: true }, ctx);
  root.appendChild(frame);

  const alt = document.createElement('input');
  alt.type = 'text';
  alt.className = 'altinput';
  alt.placeholder = 'alt text';
  alt.value = typeof block.alt === 'string' ? block.alt : '';
  alt.addEventListener('focus', () => ctx.setFocused(block.id));
  alt.addEventListener('input', () => {
    block.alt = alt.value;
    if (img) img.alt = alt.value;
    ctx.quietRefresh();
  });
  bar.appendChild(alt);
  root.appendChild(bar);
  return root;
};
