import { hostBridge } from './host-bridge';

// The host paints its window in the theme's background before the page has been read; it
// learns the theme from here, at every start and at every change of the root's `light` mark.
export function followThemeForHost(): void {
  const bridge = hostBridge();
  if (!bridge) return;
  const root = document.documentElement;
  let told: string | null = null;
  const tell = (): void => {
    const theme = root.classList.contains('light') ? 'light' : 'dark';
    if (theme === told) return;
    told = theme;
    // A host that cannot keep it paints the dark background next time; nothing else changes.
    bridge('theme-set', { theme }).catch(() => undefined);
  };
  tell();
  new MutationObserver(tell).observe(root, { attributes: true, attributeFilter: ['class'] });
}
