/**
 * Suppresses the press's default on `element`, so pressing it leaves the input
 * focus and the selection where they are: commands then reach the editor's
 * selection and focused block. Clicks still arrive.
 */
export function keepFocusOnPress(element: HTMLElement): void {
  element.addEventListener('mousedown', (event) => event.preventDefault());
}
