// Injected into the page: WebKitGTK binds no keys to undo and redo, so a text field
// (the title, the code language, the alt text) gets its own editing undo here:
// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo. Keys the page took are left alone,
// and so is everything outside text fields, where the page keeps its own history.
#pragma once

namespace slatewise::gtk {

inline constexpr const char* field_undo_script = R"JS((() => {
  const textTypes = /^(text|search|email|url|tel|password|number)$/;
  const isTextField = (node) =>
    node instanceof HTMLTextAreaElement || (node instanceof HTMLInputElement && textTypes.test(node.type));
  window.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.altKey || event.isComposing || !(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    const command =
      key === 'z' ? (event.shiftKey ? 'redo' : 'undo') : key === 'y' && event.ctrlKey && !event.shiftKey ? 'redo' : null;
    if (!command || !isTextField(event.target)) return;
    event.preventDefault();
    document.execCommand(command);
  });
})();)JS";

}  // namespace slatewise::gtk
