/*
 * Tests the GTK context-menu filter. One test checks which WebKit actions count as editing or
 * spelling actions. The other checks which entry indices entries_to_keep returns for a menu built
 * with the local sep and item helpers. Each case compares the expected list of kept indices, so
 * separators are checked for their position as well as for being present.
 */
#include "context-menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using slatewise::gtk::entries_to_keep;
using slatewise::gtk::is_editing_action;
using slatewise::gtk::MenuEntry;

// The true second field marks a separator; item() builds ordinary entries with it set to false.
constexpr MenuEntry sep{WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, true};
MenuEntry item(WebKitContextMenuAction action) { return {action, false}; }

TEST(ContextMenu, KeepsEditingAndSpellingActionsOnly) {
  const struct {
    WebKitContextMenuAction action;
    bool kept;
  } cases[] = {
      {WEBKIT_CONTEXT_MENU_ACTION_CUT, true},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY, true},
      {WEBKIT_CONTEXT_MENU_ACTION_PASTE, true},
      {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, true},
      {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, true},
      {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, true},
      {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, true},
      {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, true},
      {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, true},
      {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, false},
      {WEBKIT_CONTEXT_MENU_ACTION_STOP, false},
      {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, false},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, false},
      {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, false},
      {WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, false},
      {WEBKIT_CONTEXT_MENU_ACTION_UNICODE, false},
      {WEBKIT_CONTEXT_MENU_ACTION_CUSTOM, false},
  };
  // The action value is streamed so that a failing case names its action.
  for (const auto& c : cases) EXPECT_EQ(is_editing_action(c.action), c.kept) << c.action;
}

TEST(ContextMenu, SeparatorsStayOnlyBetweenKeptEntries) {
  const auto back = item(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK);
  const auto reload = item(WEBKIT_CONTEXT_MENU_ACTION_RELOAD);
  const auto inspect = item(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT);
  const auto guess = item(WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS);
  const auto cut = item(WEBKIT_CONTEXT_MENU_ACTION_CUT);
  const auto copy = item(WEBKIT_CONTEXT_MENU_ACTION_COPY);
  const auto paste = item(WEBKIT_CONTEXT_MENU_ACTION_PASTE);
  const auto all = item(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL);
  // kept lists indices into entries, not the entries themselves.
  const struct {
    const char* name;
    std::vector<MenuEntry> entries;
    std::vector<std::size_t> kept;
  } cases[] = {
      {"empty", {}, {}},
      {"navigation only", {back, reload, sep, inspect}, {}},
      {"plain page", {back, sep, reload, sep, inspect}, {}},
      {"editable region", {guess, guess, sep, cut, copy, paste, sep, all, sep, inspect}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"dropped group between", {cut, sep, back, reload, sep, paste}, {0, 4, 5}},
      {"leading and doubled", {sep, sep, copy, sep, sep, all}, {2, 4, 5}},
      {"trailing", {copy, sep, inspect, sep}, {0}},
  };
  // Leading and trailing separators go, and of doubled ones only the last before the next kept
  // entry stays. In {cut, sep, back, reload, sep, paste}, the first sep leads only to dropped
  // entries, so indices 0, 4 and 5 remain.
  for (const auto& c : cases) EXPECT_EQ(entries_to_keep(c.entries), c.kept) << c.name;
}

}  // namespace
