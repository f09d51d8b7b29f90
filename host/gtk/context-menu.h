// The web view's context menu: the editing entries stay, navigation and inspection go.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <vector>

namespace slatewise::gtk {

struct MenuEntry {
  WebKitContextMenuAction action = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
  bool separator = false;
};

// Cut, copy, paste, select all and the spelling entries.
bool is_editing_action(WebKitContextMenuAction action);

// Positions of the entries to keep, in order: every editing entry, and a separator only
// where it still stands between two kept entries (never first, last or doubled).
std::vector<std::size_t> entries_to_keep(const std::vector<MenuEntry>& entries);

// Removes every other entry from the menu. Returns true when nothing is left to show.
bool keep_editing_entries(WebKitContextMenu* menu);

}  // namespace slatewise::gtk
