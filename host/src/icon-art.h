// The application icon, drawn as vectors so every size is crisp and no art file is kept.
#pragma once
#include <cairo.h>

#include <string>

namespace slatewise {

// Draws the icon into the square (0,0)-(size,size) of cr.
void draw_app_icon(cairo_t* cr, int size);

// A new ARGB32 surface holding the icon at size x size pixels.
cairo_surface_t* app_icon_surface(int size);

}  // namespace slatewise
