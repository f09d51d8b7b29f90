// Probes the benches install in the page. Each is handed to page.evaluate, so it stands
// alone: it uses nothing from this module's scope.

/**
 * From the file picker's next change on: globalThis.firstScreen resolves to the time from
 * the change to the frame after the opened document (titled `stem`) shows its first block.
 */
export function watchFirstScreenAfterOpen(stem) {
  globalThis.firstScreen = new Promise((done) => {
    document.getElementById('openPicker').addEventListener(
      'change',
      () => {
        const start = performance.now();
        const wait = () =>
          document.querySelector('.edit-list > .block') && document.getElementById('docTitle').value === stem
            ? requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0))
            : setTimeout(wait, 5);
        wait();
      },
      { capture: true, once: true },
    );
  });
}

/** From now on, each key press's time to the next drawn frame, in globalThis.keyFrames. */
export function recordKeyFrames() {
  globalThis.keyFrames = [];
  document.addEventListener(
    'keydown',
    () => {
      const start = performance.now();
      requestAnimationFrame(() => setTimeout(() => globalThis.keyFrames.push(performance.now() - start), 0));
    },
    true,
  );
}
