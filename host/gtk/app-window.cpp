// The GTK backend: the window "main", its web view, the private origin and the bridge.
#include "app.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "account-servers.h"
#include "app-config.h"
#include "bridge.h"
#include "click-router.js.h"
#include "content-policy.h"
#include "context-menu.h"
#include "desktop-services.h"
#include "field-undo.js.h"
#include "gobject-ptr.h"
#include "icon-art.h"
#include "json.h"
#include "save-dialog.h"
#include "scheme-router.h"
#include "secret-store.h"
#include "window-theme.h"

namespace slatewise::gtk {

namespace {

// The window opens at 1280 by 832; the 900 by 600 minimum is set on the web view rather than the
// window, so it bounds the content area.
constexpr int start_width = 1280;
constexpr int start_height = 832;
constexpr int min_width = 900;
constexpr int min_height = 600;

// Everything the callbacks share: run passes &app as user data to the scheme, bridge and
// automation handlers, so the App must outlive gtk_main, and it does because it lives in run's
// frame. Copying is deleted because the service lambdas capture this and must keep pointing at
// this very object.
struct App {
  SaveChoice save;
  // Built once at start, with the account servers of the user's settings file.
  std::string policy;
  // The page reports its theme here; the next start paints in it before the page is read.
  std::string theme_file;
  // The host functions that handle_bridge_message dispatches to; the last three lambdas reach save
  // and theme_file through the captured this.
  HostServices services{
      open_url_with_default_handler,
      reveal_in_file_manager,
      secret_token_get,
      secret_token_set,
      secret_token_delete,
      [this](const std::string& name, BridgeReply reply) { show_save_dialog(save, name, std::move(reply)); },
      [this](const std::string& text, BridgeReply reply) { write_chosen_file(save, text, std::move(reply)); },
      [this](WindowTheme theme, BridgeReply reply) {
        // Writes the page's theme to theme_file, which run reads at the next start; a failure
        // replies "theme-set failed: " plus the reason, success replies the JSON text null.
        auto written = write_window_theme(theme_file, theme);
        if (!written) return reply(Error{"theme-set failed: " + written.error()});
        reply(std::string("null"));
      },
  };
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;

  App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;
};

// Test build only: names a file whose text answers the next save dialog.
constexpr const char* automation_save_answer_variable = "SLATEWISE_AUTOMATION_SAVE_ANSWER";

// Each folder is the XDG base directory of its kind with config::identifier appended; run creates
// the data folder and hands the data and cache folders to the website data manager.
std::string data_folder() { return std::string(g_get_user_data_dir()) + "/" + std::string(config::identifier); }
std::string cache_folder() { return std::string(g_get_user_cache_dir()) + "/" + std::string(config::identifier); }
std::string config_folder() { return std::string(g_get_user_config_dir()) + "/" + std::string(config::identifier); }

// A settings file larger than this is not a list of a few origins.
constexpr gsize max_account_servers_bytes = 64 * 1024;

// The user's own account servers; every line that is not an acceptable origin is named on stderr.
std::vector<std::string> read_account_servers() {
  // A missing file is normal and yields no servers silently; any other read error is reported and
  // the whole file is ignored.
  const std::string file = config_folder() + "/account-servers";
  gchar* raw = nullptr;
  gsize length = 0;
  GError* raw_error = nullptr;
  if (!g_file_get_contents(file.c_str(), &raw, &length, &raw_error)) {
    GErrorPtr error(raw_error);
    if (!g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT))
      std::fprintf(stderr, "%s: ignoring %s: %s\n", std::string(config::name).c_str(), file.c_str(), error->message);
    return {};
  }
  GCharPtr text(raw);
  // An oversized file is ignored whole, not read in part, so the result is the same as for no file
  // at all.
  if (length > max_account_servers_bytes) {
    std::fprintf(stderr, "%s: ignoring %s: larger than %zu bytes\n", std::string(config::name).c_str(), file.c_str(),
                 static_cast<std::size_t>(max_account_servers_bytes));
    return {};
  }
  // The parser gets the exact length, so the buffer needs no terminator; each rejected line is
  // reported with the parser's reason, and only the accepted origins are returned.
  auto servers = parse_account_servers(std::string_view(text.get(), length));
  for (const auto& reason : servers.ignored)
    std::fprintf(stderr, "%s: ignoring %s %s\n", std::string(config::name).c_str(), file.c_str(), reason.c_str());
  return servers.origins;
}

// Answers every request on the private scheme: route_scheme_request picks status, content type and
// body from the method (GET when WebKit reports none) and the URI, and the body is served from an
// in-memory stream.
void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const std::string& policy = static_cast<App*>(data)->policy;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  auto answer = route_scheme_request(method ? method : "GET", webkit_uri_scheme_request_get_uri(request));

  Owned<GBytes, g_bytes_unref> bytes(g_bytes_new(answer.body.data(), answer.body.size()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  // The length is given to the response so WebKit knows the body size up front.
  gint64 length = static_cast<gint64>(g_bytes_get_size(bytes.get()));

  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
  // These headers take the place of the response's own, so Content-Type is repeated here; the
  // Content-Security-Policy built at start is attached to every answer of the scheme.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The headers object replaces the response's own, so it carries the media type too.
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Bridge entry point: the message becomes JSON text (empty when it cannot be converted) and goes
// to handle_bridge_message, whose callback may run later. Returning TRUE tells WebKit the reply is
// handled here.
gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* app = static_cast<App*>(data);
  GCharPtr text(jsc_value_to_json(message, 0));  // null for undefined, functions and the like
  JSCContext* context = jsc_value_get_context(message);
  // Any exception left on the page's context, such as one raised while converting the message, is
  // cleared so it does not carry over into later evaluation.
  if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);

  // Reply and context each get one extra reference because the callback can run after this
  // function returns; the callback answers and then drops both references.
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  handle_bridge_message(text ? text.get() : "", app->services, [reply, context](Result<std::string> result) {
    if (result) {
      // A successful result is JSON text, parsed in the page's context so the page receives a
      // value rather than a string; "null" arrives as null.
      GObjectPtr<JSCValue> value(jsc_value_new_from_json(context, result.value().c_str()));
      webkit_script_message_reply_return_value(reply, value.get());
    } else {
      webkit_script_message_reply_return_error_message(reply, result.error().c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
  return TRUE;
}

// Navigation proceeds only for URIs that is_navigation_allowed accepts; all others are ignored.
// New-window requests are always refused; every other decision type gets WebKit's default.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // FALSE leaves the decision to WebKit, which lets the navigation happen.
      if (uri && is_navigation_allowed(uri)) return FALSE;  // the default: go ahead
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // The page opens no windows; links meant for one go to the system through the click router.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// An editor's menu: navigation (Back, Reload, open in a new window, downloads) has no place here.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // keep_editing_entries strips the menu down to editing entries; when none remain, TRUE
  // suppresses the menu instead of showing an empty one.
  return keep_editing_entries(menu) ? TRUE : FALSE;  // TRUE: show no menu
}

// Downloads land in the user's download folder under the suggested name, never over a file.
gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer) {
  // Falls back to ~/Downloads when no download directory is configured, creating it with mode 0700
  // when missing.
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string folder = special ? special : std::string(g_get_home_dir()) + "/Downloads";
  g_mkdir_with_parents(folder.c_str(), 0700);

  // Taking the basename drops any folder part of the suggested name, so "../x.txt" lands as
  // "x.txt" inside the folder; a missing or empty suggestion and the names ".", "/" and ".." all
  // become "download".
  GCharPtr base(g_path_get_basename(suggested && *suggested ? suggested : "download"));
  std::string name = base.get();
  if (name == "." || name == "/" || name == "..") name = "download";
  // Splits at the last dot unless there is none or it is the first character: "notes.tar.gz" gives
  // stem "notes.tar" and extension ".gz", while ".profile" stays whole with no extension.
  auto dot = name.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);

  std::string path = folder + "/" + name;
  // While the name is taken, numbered names are tried: with "report.pdf" present the next is
  // "report (1).pdf", then "report (2).pdf", up to number 9999.
  for (int n = 1; g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && n < 10000; ++n)
    path = folder + "/" + stem + " (" + std::to_string(n) + ")" + extension;
  // When the path cannot be turned into a file URI, FALSE leaves the destination unset here.
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return FALSE;
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

// The page names the landed file (or the failure) in its toast; the platform shows nothing.
void tell_page_about_download(WebKitDownload* download, const std::string& detail_json) {
  // A download with no web view has no page to tell.
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return;
  // detail_json is inserted as an object literal into a "slatewise-download" event on the page's
  // window; callers build it with json::quote, and the script's result is not awaited.
  const std::string script =
      "window.dispatchEvent(new CustomEvent('slatewise-download', {detail: " + detail_json + "}));";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Goes from the destination URI to a local path to a display name; no destination, or a URI that
// is not a local file, gives "".
std::string download_name(WebKitDownload* download) {
  const char* destination = webkit_download_get_destination(download);
  GCharPtr path(destination ? g_filename_from_uri(destination, nullptr, nullptr) : nullptr);
  GCharPtr name(path ? g_filename_display_basename(path.get()) : g_strdup(""));
  return name.get();
}

// Set on the download object by the failed handler so the finished handler can tell that the page
// was already told.
constexpr const char* download_failed_key = "slatewise-download-failed";

// Marks the download first, then tells the page, e.g. {"name":"a.pdf","error":"..."}, with
// "unknown error" when GIO gives no message.
void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  g_object_set_data(G_OBJECT(download), download_failed_key, GINT_TO_POINTER(1));
  tell_page_about_download(download, R"({"name":)" + json::quote(download_name(download)) + R"(,"error":)" +
                                         json::quote(error && error->message ? error->message : "unknown error") +
                                         "}");
}

void on_download_finished(WebKitDownload* download, gpointer) {
  // WebKit emits "finished" after "failed" as well; the mark keeps the page from also hearing a
  // success.
  if (g_object_get_data(G_OBJECT(download), download_failed_key)) return;  // already told
  tell_page_about_download(download, R"({"name":)" + json::quote(download_name(download)) + "}");
}

// Each new download gets its own handlers; none needs the App, so no user data is passed.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
}

// window.print(): GTK's print dialog, whose "Print to File" writes the PDF.
gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer) {
  // The print dialog is parented to the view's toplevel when that is a window; TRUE stops WebKit's
  // own print handling.
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  return TRUE;
}

// A crashed or killed web process would leave a blank window; the document is in the store.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  // Loads the page URL afresh into the same view whatever the reason for the termination.
  webkit_web_view_load_uri(view, std::string(config::page_url).c_str());
}

// Whenever the automation session asks for a new web view it gets the one main view, so the driver
// never opens a second window.
WebKitWebView* return_main_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<App*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  // The session reports the application's name and three-part version from config.
  Owned<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), std::string(config::name).c_str());
  webkit_application_info_set_version(info.get(), config::version_major, config::version_minor, config::version_micro);
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(return_main_view), data);
}

void set_window_icons(GtkWindow* window) {
  GList* icons = nullptr;
  // Six sizes, each rendered by app_icon_surface and converted to a pixbuf; the window takes its
  // own references to the list's icons, so the list and its references are released right after.
  for (int size : {16, 24, 32, 48, 64, 256}) {
    Owned<cairo_surface_t, cairo_surface_destroy> surface(app_icon_surface(size));
    icons = g_list_append(icons, gdk_pixbuf_get_from_surface(surface.get(), 0, 0, size, size));
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

// No frame in another colour: the window shows its own background until the web view draws,
// and the web view its own until the page's first paint.
void paint_in_theme(GtkWidget* window, WebKitWebView* view, WindowTheme theme) {
  // Both the web view and the window get the theme's background colour, e.g. rgb 30,30,30 becomes
  // a GdkRGBA of about 0.118 per channel and the rule "window#main { background-color:
  // rgb(30,30,30); }".
  const Rgb rgb = window_background(theme);
  const GdkRGBA color{rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &color);
  GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  const std::string rule = "window#main { background-color: rgb(" + std::to_string(rgb.red) + "," +
                           std::to_string(rgb.green) + "," + std::to_string(rgb.blue) + "); }";
  // The rule matches only because run names the window widget "main"; the provider is added to
  // that window's style context alone.
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Every start failure goes through here: one line on stderr in a single form, and 1 as the exit
// status.
int fail(std::string_view description) {
  std::fprintf(stderr, "error while running the %s application: %.*s\n", std::string(config::name).c_str(),
               static_cast<int>(description.size()), description.data());
  return 1;
}

// The order matters: GTK must initialise before any widget, the data folder must exist before the
// data manager uses it, and the scheme, bridge and scripts are in place before the first load.
int run(const RunOptions& options) {
  const std::string identifier(config::identifier);
  g_set_prgname(identifier.c_str());
  g_set_application_name(std::string(config::name).c_str());

  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return fail(std::string("cannot open display ") + (display && *display ? display : "(DISPLAY is not set)"));
  }

  const std::string data = data_folder();
  const std::string cache = cache_folder();
  if (g_mkdir_with_parents(data.c_str(), 0700) != 0)
    return fail("cannot create the data folder " + data + ": " + g_strerror(errno));

  App app;
  // The save-answer file is honoured only when automation is allowed and the variable is set.
  if (const char* answers = g_getenv(automation_save_answer_variable); options.allow_automation && answers)
    app.save.automation_answer_file = answers;
  app.theme_file = data + "/window-theme";
  // Website data and cache go under the application's own data and cache folders.
  GObjectPtr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
      WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
      nullptr)));
  GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  // The account-servers file is read once here, so editing it takes effect at the next start.
  app.policy = page_policy(read_account_servers());
  // No destroy notify is given for &app; it stays valid because run returns only after gtk_main
  // ends.
  webkit_web_context_register_uri_scheme(context.get(), std::string(config::scheme).c_str(), serve_scheme_request,
                                         &app, nullptr);
  // Misspellings are marked in editable regions, as in the other platform's web view.
  webkit_web_context_set_spell_checking_enabled(context.get(), TRUE);
  g_signal_connect(context.get(), "download-started", G_CALLBACK(on_download_started), nullptr);
  if (options.allow_automation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started), &app);
  }

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  const std::string channel(config::bridge_channel);
  // Registers the channel in the default script world; failing here ends the start with status 1.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), channel.c_str(), nullptr))
    return fail("cannot register the host bridge");
  // The signal detail selects messages of this one channel.
  g_signal_connect(content.get(), ("script-message-with-reply-received::" + channel).c_str(),
                   G_CALLBACK(on_bridge_message), &app);
  // Both scripts are injected into the top frame only, at document start, so their listeners exist
  // before the page's content loads.
  for (const char* source : {click_router_script, field_undo_script}) {
    Owned<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new(
        source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }

  // No inspector, no script-opened windows and no swipe navigation through history.
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
  // One page of text needs no GPU compositor. Without a GPU (software GL) compositing made the
  // first paint later and the web process larger: measured by bench/desktop-start.mjs.
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  // is-controlled-by-automation is set only when automation is allowed.
  app.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                                          content.get(), "settings", settings.get(), "is-controlled-by-automation",
                                          options.allow_automation ? TRUE : FALSE, nullptr));
  if (!app.view) return fail("cannot create the web view");
  g_signal_connect(app.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(app.view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(app.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(app.view, "print", G_CALLBACK(on_print), nullptr);

  app.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!app.window) return fail("cannot create the window");
  GtkWindow* window = GTK_WINDOW(app.window);
  // The save dialog is parented to the main window.
  app.save.parent = window;
  // The widget name is what paint_in_theme's CSS selector matches.
  gtk_widget_set_name(app.window, "main");
  gtk_window_set_role(window, "main");
  gtk_window_set_title(window, std::string(config::name).c_str());
  gtk_window_set_default_size(window, start_width, start_height);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  set_window_icons(window);
  // The minimum lives on the view so that it is the inner size that cannot shrink further.
  gtk_widget_set_size_request(GTK_WIDGET(app.view), min_width, min_height);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(app.view));
  paint_in_theme(app.window, app.view, read_window_theme(app.theme_file));
  // Under automation the page's request to close its view destroys the window, which in turn ends
  // the main loop through the destroy handler.
  if (options.allow_automation) g_signal_connect_swapped(app.view, "close", G_CALLBACK(gtk_widget_destroy), window);
  g_signal_connect(app.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // The page starts loading before the window is shown; the themed backgrounds fill the window
  // until the first paint.
  webkit_web_view_load_uri(app.view, std::string(config::page_url).c_str());
  gtk_widget_show_all(app.window);
  gtk_window_present(window);
  gtk_widget_grab_focus(GTK_WIDGET(app.view));

  // Blocks until the window is destroyed; the view, context and other held objects are then
  // released as run returns.
  gtk_main();
  return 0;
}

}  // namespace

}  // namespace slatewise::gtk

namespace slatewise {

// The only entry point outside the anonymous namespace; it forwards to gtk::run.
int run_app(const RunOptions& options) { return gtk::run(options); }

}  // namespace slatewise
