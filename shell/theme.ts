import { writeStoreItem } from './document-store';

/** The document store key of the theme: "light" or "dark". */
export const THEME_KEY = 'slatewise-theme';

// The top bar's toggle and the account dialog's; the dialog may be built later.
const THEME_TOGGLES = '#themeToggle, #acctTheme';

function themeButtons(): HTMLElement[] {
  return Array.from(document.querySelectorAll<HTMLElement>(THEME_TOGGLES)).flatMap((toggle) =>
    Array.from(toggle.querySelectorAll<HTMLElement>('button')),
  );
}

/** Sets the theme, marks it in every theme toggle and stores it; a failing store still changes the theme. */
export function applyTheme(light: boolean): void {
  document.documentElement.classList.toggle('light', light);
  const theme = light ? 'light' : 'dark';
  for (const button of themeButtons()) {
    const on = button.dataset.theme === theme;
    button.classList.toggle('on', on);
    button.setAttribute('aria-pressed', String(on));
  }
  writeStoreItem(THEME_KEY, theme);
}

/** Wires every theme toggle, now and later, and applies the theme in force. */
export function wireThemeToggles(): void {
  document.addEventListener('click', (event) => {
    const button = event.target instanceof Element ? event.target.closest<HTMLElement>('button[data-theme]') : null;
    if (!button?.parentElement?.closest(THEME_TOGGLES)) return;
    applyTheme(button.dataset.theme === 'light');
  });
  applyTheme(document.documentElement.classList.contains('light'));
}
