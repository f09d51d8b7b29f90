/*
 * Hands URLs and files to the desktop asynchronously and answers through the BridgeReply: opening
 * a URL checks it and launches its default handler, and revealing a file asks the file manager
 * over the session bus to select it, falling back to opening its folder. Each pending reply moves
 * into a heap object whose ownership passes through the GIO user data pointer and is taken back by
 * a unique_ptr in the callback; every path ends in one call of the reply.
 */
#include "desktop-services.h"

#include <gio/gio.h>

#include <memory>

#include "gobject-ptr.h"

namespace slatewise::gtk {

namespace {

// A reply travelling through a GIO callback; the callback adopts it again.
struct PendingReply {
  BridgeReply reply;
  std::string failure;
};

// failure prefixes the error text, as in "cannot open the URL: " plus GIO's message; success
// replies the JSON text null.
void launch_default(const std::string& uri, BridgeReply reply, std::string failure) {
  auto pending = std::make_unique<PendingReply>(PendingReply{std::move(reply), std::move(failure)});
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
        GError* raw = nullptr;
        g_app_info_launch_default_for_uri_finish(result, &raw);
        GErrorPtr error(raw);
        if (error) return pending->reply(Error{pending->failure + ": " + error->message});
        pending->reply(std::string("null"));
      },
      pending.release());
}

}  // namespace

void open_url_with_default_handler(const std::string& url, BridgeReply reply) {
  // A second, independent parse: the system launcher must never see a malformed URI.
  if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) return reply(Error{"open-url refused: malformed URL"});
  launch_default(url, std::move(reply), "cannot open the URL");
}

void reveal_in_file_manager(const std::string& path, BridgeReply reply) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  if (!g_file_query_exists(file.get(), nullptr)) return reply(Error{"reveal-item: no such file or folder"});
  GCharPtr uri(g_file_get_uri(file.get()));
  GObjectPtr<GFile> parent(g_file_get_parent(file.get()));
  // A path without a parent, such as "/", uses itself as the folder to open; a path that does not
  // exist is refused before the bus is contacted.
  GCharPtr parent_uri(g_file_get_uri(parent ? parent.get() : file.get()));

  // The file manager interface selects the item; without it, open the folder that holds it.
  struct Pending {
    BridgeReply reply;
    std::string uri;
    std::string parent_uri;
  };
  auto pending = std::make_unique<Pending>(Pending{std::move(reply), uri.get(), parent_uri.get()});
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* error = nullptr;
        GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &error));
        GErrorPtr bus_error(error);
        // Without a session bus, the containing folder is opened instead, with "cannot show the
        // item" as the error prefix.
        if (!bus) return launch_default(pending->parent_uri, std::move(pending->reply), "cannot show the item");
        const gchar* uris[] = {pending->uri.c_str(), nullptr};
        // ShowItems gets the single item URI and an empty startup id; the call gives up after 5000
        // ms.
        g_dbus_connection_call(
            bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
              std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
              GError* error = nullptr;
              Owned<GVariant, g_variant_unref> answer(
                  g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
              GErrorPtr call_error(error);
              // Any answer counts as success; a failed call, including a timeout or no file
              // manager on the bus, falls back to opening the containing folder.
              if (answer) return pending->reply(std::string("null"));
              launch_default(pending->parent_uri, std::move(pending->reply), "cannot show the item");
            },
            pending.release());
      },
      pending.release());
}

}  // namespace slatewise::gtk
