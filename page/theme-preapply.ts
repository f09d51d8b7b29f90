// Runs in the head before the style sheet so the stored theme applies before the first paint.
// A failing store (or any other value) leaves the dark theme.
try {
  if (localStorage.getItem('slatewise-theme') === 'light') document.documentElement.classList.add('light');
} catch {
  // dark theme
}
