// Small building pieces shared by the table, image and columns toolbars.
import { alignOr, type Align } from '../../core';
import type { WidgetContext } from '../widget-context';

const SVG_NS = 'http://www.w3.org/2000/svg';

/** Left offset and width of the bars at heights 2, 7 and 12 on a 16-unit grid. */
const alignBars: Readonly<Record<Align, readonly (readonly [number, number])[]>> = {
  left: [[1, 14], [1, 9], [1, 12]],
  center: [[1, 14], [3.5, 9], [2, 12]],
  right: [[1, 14], [6, 9], [3, 12]],
};

const alignments: readonly Align[] = ['left', 'center', 'right'];

/** The 13 px alignment picture drawn in the current text colour. */
function alignIcon(align: Align): SVGSVGElement {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 16 16');
  svg.setAttribute('width', '13');
  svg.setAttribute('height', '13');
  svg.setAttribute('aria-hidden', 'true');
  alignBars[align].forEach(([x, width], row) => {
    const bar = document.createElementNS(SVG_NS, 'rect');
    bar.setAttribute('x', String(x));
    bar.setAttribute('y', String(2 + row * 5));
    bar.setAttribute('width', String(width));
    bar.setAttribute('height', '2');
    bar.setAttribute('rx', '1');
    bar.setAttribute('fill', 'currentColor');
    svg.appendChild(bar);
  });
  return svg;
}

export function toolbar(): HTMLDivElement {
  const bar = document.createElement('div');
  bar.className = 'tbtools';
  return bar;
}

function toolbarLabel(text: string): HTMLSpanElement {
  const label = document.createElement('span');
  label.className = 'lbl';
  label.textContent = text;
  return label;
}

export function toolbarButton(content: string | Node, title: string | null, onPress: () => void): HTMLButtonElement {
  const button = document.createElement('button');
  button.type = 'button';
  if (typeof content === 'string') button.textContent = content;
  else button.appendChild(content);
  if (title) button.title = title;
  button.addEventListener('click', (event) => {
    event.preventDefault();
    onPress();
  });
  return button;
}

function alignButton(align: Align, onPress: () => void): HTMLButtonElement {
  const button = toolbarButton(alignIcon(align), `align ${align}`, onPress);
  button.classList.add('align-btn');
  button.dataset.align = align;
  return button;
}

/** A display width in percent: a positive finite number, else the default. */
function widthOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : fallback;
}

/**
 * A picture on a line of its own: `width` percent of its box (never wider), placed
 * by `align`. Returns null for a missing source, which shows no picture.
 */
function picture(src: unknown, alt: unknown): HTMLImageElement | null {
  if (typeof src !== 'string' || src === '') return null;
  const img = document.createElement('img');
  img.src = src;
  img.alt = typeof alt === 'string' ? alt : '';
  img.draggable = false;
  return img;
}

function placePicture(img: HTMLImageElement | null, width: number, align: Align): void {
  if (!img) return;
  img.style.width = `${width}%`;
  img.style.marginLeft = align === 'left' ? '0' : 'auto';
  img.style.marginRight = align === 'right' ? '0' : 'auto';
}

/** What an image block and a columns image cell have in common. */
interface ImageFields {
  src?: unknown;
  alt?: unknown;
  width?: unknown;
  align?: unknown;
}

export interface PictureControlsOptions {
  sizes: readonly (readonly [string, number])[];
  defaultWidth: number;
  defaultAlign: Align;
  /** Puts the "size" and "align" labels before their buttons. */
  labelled: boolean;
}

/**
 * The picture of `target` in its frame, and a toolbar with its size and alignment
 * buttons. A press updates the picture at once, notifies at once and starts a quiet refresh.
 */
export function pictureControls(
  target: ImageFields,
  options: PictureControlsOptions,
  ctx: Pick<WidgetContext, 'notify' | 'quietRefresh'>,
): { frame: HTMLDivElement; img: HTMLImageElement | null; bar: HTMLDivElement } {
  const frame = document.createElement('div');
  frame.className = 'img-frame';
  const img = picture(target.src, target.alt);
  if (img) frame.appendChild(img);
  const show = () => placePicture(img, widthOr(target.width, options.defaultWidth), alignOr(target.align, options.defaultAlign));
  show();
  const change = (apply: () => void) => () => {
    apply();
    show();
    ctx.notify();
    ctx.quietRefresh();
  };

  const bar = toolbar();
  if (options.labelled) bar.appendChild(toolbarLabel('size'));
  for (const [label, width] of options.sizes) {
    bar.appendChild(toolbarButton(label, `width ${width}%`, change(() => { target.width = width; })));
  }
  if (options.labelled) bar.appendChild(toolbarLabel('align'));
  for (const align of alignments) {
    bar.appendChild(alignButton(align, change(() => { target.align = align; })));
  }
  return { frame, img, bar };
}
