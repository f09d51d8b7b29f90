// The two account dialogs are modal overlays: at most one shows, and while one does, the page
// behind it takes neither focus nor clicks.
const MODALS = ['loginModal', 'accountModal'];
const BEHIND = ['topbar', 'main'];

function setBehindInert(inert: boolean): void {
  for (const id of BEHIND) {
    const element = document.getElementById(id);
    if (element) element.inert = inert;
  }
}

export function showModal(modal: HTMLElement): void {
  for (const id of MODALS) {
    const other = document.getElementById(id);
    if (other && other !== modal) other.hidden = true;
  }
  modal.hidden = false;
  setBehindInert(true);
}

export function closeModal(modal: HTMLElement): void {
  if (modal.hidden) return;
  const hadFocus = modal.contains(document.activeElement);
  modal.hidden = true;
  if (MODALS.some((id) => document.getElementById(id)?.hidden === false)) return;
  setBehindInert(false);
  // The keyboard goes back to the button that opened the dialog.
  if (hadFocus) document.getElementById('btnAccount')?.focus();
}

/** Disables `button` with `busyLabel` while `run` runs, and restores it on every outcome. */
export async function whileBusy<T>(button: HTMLButtonElement, busyLabel: string, run: () => Promise<T>): Promise<T> {
  const label = button.textContent ?? '';
  button.disabled = true;
  button.textContent = busyLabel;
  try {
    return await run();
  } finally {
    button.disabled = false;
    button.textContent = label;
  }
}

export function showLine(line: HTMLElement, text: string): void {
  line.textContent = text;
  line.hidden = false;
}

export function hideLine(line: HTMLElement): void {
  line.hidden = true;
  line.textContent = '';
}
