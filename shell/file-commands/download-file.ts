// Long enough for the platform to have read the data before the URL goes away.
const REVOKE_AFTER_MS = 60_000;

/** Hands `text`, encoded as UTF-8, to the platform's downloads as a file of that name and type. */
export function downloadFile(name: string, text: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), REVOKE_AFTER_MS);
}
