// Injected into the page: a primary click on an http(s)/mailto/tel link that the page left
// alone goes to the system's handler when it asks for a new window (target "_blank",
// Ctrl or Shift) instead of navigating the web view.
#pragma once

namespace slatewise::gtk {

inline constexpr const char* click_router_script = R"JS((() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.slatewise;
  if (!channel) return;
  const openable = /^(https?|mailto|tel):/i;
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const target = event.target;
    const link = target instanceof Element ? target.closest('a[href], area[href]') : null;
    if (!link || !openable.test(link.href)) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    event.preventDefault();
    channel.postMessage({ op: 'open-url', args: { url: link.href } }).catch(() => {});
  });
})();)JS";

}  // namespace slatewise::gtk
