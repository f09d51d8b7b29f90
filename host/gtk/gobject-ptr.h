// Single-owner handles for GLib objects and GLib-allocated memory.
#pragma once
#include <glib-object.h>

#include <memory>

namespace slatewise::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { if (object) g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const { if (error) g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// Any other handle with its own release function: Owned<GBytes, g_bytes_unref>.
template <auto release>
struct ReleaseWith {
  template <class T>
  void operator()(T* handle) const {
    if (handle) release(handle);
  }
};
template <class T, auto release>
using Owned = std::unique_ptr<T, ReleaseWith<release>>;

}  // namespace slatewise::gtk
