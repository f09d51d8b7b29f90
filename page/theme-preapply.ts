// Runs in the head before the style sheet so the stored theme applies before the first paint,
// and starts reading the document store. A failing store (or any other value) leaves the dark theme.
// From its own module, not the shell's index: this script must stay small.
import { startEarlyRead } from '../shell/early-read';

try {
  if (localStorage.getItem('slatewise-theme') === 'light') document.documentElement.classList.add('light');
} catch {
  // dark theme
}

// The document store's read begins now, while the rest of the page loads.
startEarlyRead();
