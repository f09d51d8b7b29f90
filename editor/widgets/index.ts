// One row per block type; a type without a row gets an empty body.
import type { BodyWidget } from '../widget-context';
import { calloutWidget } from './callout';
import { codeWidget } from './code';
import { columnsWidget } from './columns';
import { dividerWidget } from './divider';
import { headingWidget } from './heading';
import { imageWidget } from './image';
import { listWidget } from './list';
import { quoteWidget } from './quote';
import { tableWidget } from './table';
import { textWidget } from './text';
import { todoWidget } from './todo';

export const bodyWidgets: Readonly<Record<string, BodyWidget>> = Object.freeze({
  heading: headingWidget,
  text: textWidget,
  callout: calloutWidget,
  quote: quoteWidget,
  list: listWidget,
  todo: todoWidget,
  code: codeWidget,
  divider: dividerWidget,
  table: tableWidget,
  image: imageWidget,
  columns: columnsWidget,
});
