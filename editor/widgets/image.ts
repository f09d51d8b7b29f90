import type { BodyWidget } from '../widget-context';
import {
  alignButton,
  alignOr,
  alignments,
  picture,
  placePicture,
  toolbar,
  toolbarButton,
  toolbarLabel,
  widthOr,
} from './media-toolbar';

const sizes: readonly (readonly [string, number])[] = [['S', 40], ['M', 70], ['L', 100]];

export const imageWidget: BodyWidget = (block, ctx) => {
  const root = document.createElement('div');
  root.className = 'ed-image';
  // Any press inside the widget, toolbar included, makes the image the block worked in.
  root.addEventListener('click', () => ctx.setFocused(block.id));

  const frame = document.createElement('div');
  frame.className = 'img-frame';
  const img = picture(block.src, block.alt);
  if (img) frame.appendChild(img);
  root.appendChild(frame);

  const show = () => placePicture(img, widthOr(block.width, 70), alignOr(block.align, 'left'));
  show();
  const change = (apply: () => void) => () => {
    apply();
    show();
    ctx.notify();
    ctx.quietRefresh();
  };

  const bar = toolbar();
  bar.appendChild(toolbarLabel('size'));
  for (const [label, width] of sizes) {
    bar.appendChild(toolbarButton(label, `width ${width}%`, change(() => { block.width = width; })));
  }
  bar.appendChild(toolbarLabel('align'));
  for (const align of alignments) {
    bar.appendChild(alignButton(align, change(() => { block.align = align; })));
  }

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
