const TOAST_MS = 3500;
let hideTimer: ReturnType<typeof setTimeout> | null = null;

/** Shows `message` as plain text at the bottom of the window for 3500 ms; a new one replaces it. */
export function showToast(message: string): void {
  const toast = document.getElementById('toast');
  if (!toast) return;
  toast.textContent = message;
  toast.hidden = false;
  if (hideTimer !== null) clearTimeout(hideTimer);
  hideTimer = setTimeout(() => {
    hideTimer = null;
    toast.hidden = true;
  }, TOAST_MS);
}
