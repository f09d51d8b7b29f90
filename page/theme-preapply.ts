// Runs in the head before the style sheet so the stored theme applies before the first paint.
export {};
