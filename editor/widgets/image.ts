import type { BodyWidget } from '../widget-context';

// Placeholder until the widget is built: an empty body.
export const imageWidget: BodyWidget = () => document.createElement('div');
