import type { BodyWidget } from '../widget-context';

// Placeholder until the widget is built: an empty body.
export const todoWidget: BodyWidget = () => document.createElement('div');
