// The one line that tells the user the document store refused the document. It stays
// until a save succeeds again, and is shown once for each such stretch of failures.

export const STORE_FAILURE_MESSAGE =
  'Changes are not being saved on this computer: the storage refused them. Save the document to a file to keep your work.';

let shown = false;

function toast(): HTMLElement | null {
  return document.getElementById('toast');
}

export function showStoreFailure(): void {
  const element = toast();
  if (shown || !element) return;
  shown = true;
  element.textContent = STORE_FAILURE_MESSAGE;
  element.classList.add('store-failure');
  element.setAttribute('role', 'alert');
  element.hidden = false;
}

export function clearStoreFailure(): void {
  const element = toast();
  if (!shown || !element) return;
  shown = false;
  if (element.classList.contains('store-failure')) {
    element.classList.remove('store-failure');
    element.removeAttribute('role');
    element.hidden = true;
  }
}
