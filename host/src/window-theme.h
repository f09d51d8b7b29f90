// The page's theme as the host keeps it, so that the window and the web view are painted in the
// theme's background from the first frame, before the page has been read.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace slatewise {

enum class WindowTheme { dark, light };

struct Rgb {
  int red;
  int green;
  int blue;
};

// "light" or "dark"; anything else is not a theme.
std::optional<WindowTheme> parse_window_theme(std::string_view text);
std::string_view window_theme_name(WindowTheme theme);

// The page's background colour (its --bg token) in each theme.
Rgb window_background(WindowTheme theme);

// The theme kept in file, dark when the file is missing or holds anything else.
WindowTheme read_window_theme(const std::string& file);

// Replaces file in one step (written beside it, then renamed over it).
Result<bool> write_window_theme(const std::string& file, WindowTheme theme);

}  // namespace slatewise
