#include "window-theme.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace slatewise {

std::optional<WindowTheme> parse_window_theme(std::string_view text) {
  if (text == "light") return WindowTheme::light;
  if (text == "dark") return WindowTheme::dark;
  return std::nullopt;
}

std::string_view window_theme_name(WindowTheme theme) { return theme == WindowTheme::light ? "light" : "dark"; }

Rgb window_background(WindowTheme theme) {
  return theme == WindowTheme::light ? Rgb{0xf6, 0xf8, 0xfb} : Rgb{0x0b, 0x0f, 0x17};
}

WindowTheme read_window_theme(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(16, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parse_window_theme(text).value_or(WindowTheme::dark);
}

Result<bool> write_window_theme(const std::string& file, WindowTheme theme) {
  const std::string temporary = file + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << window_theme_name(theme);
    out.flush();
    if (!out) return Error{"cannot write " + temporary};
  }
  if (std::rename(temporary.c_str(), file.c_str()) != 0) {
    std::remove(temporary.c_str());
    return Error{"cannot replace " + file};
  }
  return true;
}

}  // namespace slatewise
