// The document core's public surface.
export * from './model';
