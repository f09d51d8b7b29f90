// In-page script for host.executeAsync: the document in the page's IndexedDB document store as
// {title, blocks} in document order, or null when none is stored.
export const storedDocumentScript = `
const done = arguments[arguments.length - 1];
const open = indexedDB.open('slatewise-document');
open.onupgradeneeded = () => open.transaction.abort();
open.onerror = () => done(null);
open.onsuccess = () => {
  const db = open.result;
  const tx = db.transaction(['head', 'blocks', 'runs'], 'readonly');
  const head = tx.objectStore('head').get('current');
  // Short texts are kept in runs of neighbouring keys, long ones in records of their own.
  const runs = tx.objectStore('runs').getAll();
  const keys = tx.objectStore('blocks').getAllKeys();
  const texts = tx.objectStore('blocks').getAll();
  tx.oncomplete = () => {
    db.close();
    if (!head.result) return done(null);
    const byKey = new Map();
    for (const run of runs.result) run.keys.forEach((key, i) => byKey.set(key, run.texts[i]));
    keys.result.forEach((key, i) => byKey.set(key, texts.result[i]));
    done({ title: head.result.title, blocks: head.result.order.map((key) => JSON.parse(byKey.get(key))) });
  };
};`;
