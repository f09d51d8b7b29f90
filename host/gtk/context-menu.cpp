/*
 * Cuts WebKit's context menu down to editing entries: keep_editing_entries reads each item's stock
 * action and separator flag, entries_to_keep picks the positions to keep from those values alone,
 * and every other item is removed from the menu.
 */
#include "context-menu.h"

namespace slatewise::gtk {

bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    default:
      return false;
  }
}

std::vector<std::size_t> entries_to_keep(const std::vector<MenuEntry>& entries) {
  std::vector<std::size_t> kept;
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  // A separator is remembered only once something was kept and is emitted only before a later kept
  // entry, so leading and trailing ones vanish and a run keeps its last. Example: Back, sep, Copy,
  // sep, sep, Reload, Paste, sep gives positions 2, 4, 6.
  std::size_t separator = none;  // the last one seen since the last kept entry
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].separator) {
      if (!kept.empty()) separator = i;
      continue;
    }
    if (!is_editing_action(entries[i].action)) continue;
    if (separator != none) kept.push_back(separator);
    separator = none;
    kept.push_back(i);
  }
  return kept;
}

bool keep_editing_entries(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> items;
  std::vector<MenuEntry> entries;
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(node->data);
    items.push_back(item);
    entries.push_back({webkit_context_menu_item_get_stock_action(item), webkit_context_menu_item_is_separator(item) != FALSE});
  }
  const auto kept = entries_to_keep(entries);
  std::vector<bool> keep(items.size(), false);
  for (std::size_t i : kept) keep[i] = true;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!keep[i]) webkit_context_menu_remove(menu, items[i]);
  // Items are collected before any removal because removing changes the menu's own list.
  return kept.empty();
}

}  // namespace slatewise::gtk
