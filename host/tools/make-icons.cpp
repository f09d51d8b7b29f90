// Build tool: writes the application icon as PNGs into a hicolor icon theme folder.
#include <filesystem>
#include <iostream>
#include <string>

#include "icon-art.h"

int main(int argc, char** argv) {
  // At least one size must follow the folder and name; a usage error exits with 2, a failed write
  // with 1.
  if (argc < 4) {
    std::cerr << "usage: make-icons THEME-DIR NAME SIZE...\n";
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    int size = std::stoi(argv[i]);
    // Each size gets its own folder, for example THEME-DIR/48x48/apps/NAME.png for size 48.
    auto dir = std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(dir);
    auto file = dir / (std::string(argv[2]) + ".png");
    cairo_surface_t* surface = slatewise::app_icon_surface(size);
    auto status = cairo_surface_write_to_png(surface, file.c_str());
    // The surface is released before the status is checked, so a failed write does not leave it
    // behind.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      std::cerr << "make-icons: cannot write " << file << ": " << cairo_status_to_string(status) << "\n";
      return 1;
    }
  }
  return 0;
}
