import type { Document } from '../core';

/** The document shown when the store holds none; a fresh copy on every call. */
export function sampleDocument(): Document {
  return {
    title: 'Gravity Data Principles - Technician Summary',
    blocks: [
      { id: 'b1', type: 'heading', level: 1, color: '#4cc9f0', text: 'Gravity Data Principles' },
      {
        id: 'b2',
        type: 'text',
        html: 'A plain overview of what each correction does, why it matters, and the main things that drive <span style="color:#f3a712">data quality</span>.',
      },
      {
        id: 'b3',
        type: 'callout',
        color: '#7ee787',
        html: 'Key equation: <code>raw gravity = gravimeter accel - GPS aircraft accel</code>. This is why GPS quality is gravity quality.',
      },
      {
        id: 'b4',
        type: 'table',
        header: true,
        rows: [
          ['Unit', 'Definition', 'When used'],
          ['mGal', '10 \u00b5m/s\u00b2', 'Day-to-day working unit'],
          ['E\u00f6tv\u00f6s (E)', '0.1 mGal/km', 'Gravity gradients'],
        ],
      },
      {
        id: 'b5',
        type: 'callout',
        color: '#f78166',
        html: 'Internal filters are FULL wavelength; delivered specs are HALF. A 100 s internal filter is reported as 50 s.',
      },
    ],
  };
}
