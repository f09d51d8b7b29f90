#include "icon-art.h"

#include <algorithm>
#include <cmath>

namespace slatewise {

namespace {

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void fill_rgb(cairo_t* cr, unsigned rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
  cairo_fill(cr);
}

}  // namespace

void draw_app_icon(cairo_t* cr, int size) {
  const double s = size;
  // A dark slate with a green heading bar over two lines of text: the page's own colours.
  rounded_rect(cr, 0, 0, s, s, s * 0.22);
  fill_rgb(cr, 0x131a26);
  rounded_rect(cr, s * 0.06, s * 0.06, s * 0.88, s * 0.88, s * 0.17);
  fill_rgb(cr, 0x1b2436);

  const double bar = std::max(2.0, std::round(s * 0.13));
  const double left = std::round(s * 0.2);
  const double width = s - 2 * left;
  const double gap = (s - 3 * bar) / 4;
  const struct {
    double length;
    unsigned rgb;
  } bars[] = {{1.0, 0x22c55e}, {0.82, 0xe7ecf3}, {0.6, 0x9aa7b8}};
  for (int i = 0; i < 3; ++i) {
    double y = std::round(gap + i * (bar + gap));
    rounded_rect(cr, left, y, std::round(width * bars[i].length), bar, bar / 2);
    fill_rgb(cr, bars[i].rgb);
  }
}

cairo_surface_t* app_icon_surface(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  draw_app_icon(cr, size);
  cairo_destroy(cr);
  return surface;
}

}  // namespace slatewise
