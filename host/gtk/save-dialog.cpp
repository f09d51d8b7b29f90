/*
 * Runs the native save chooser for the page and keeps its outcome in a SaveChoice until one write
 * uses it. show_save_dialog configures the chooser, then hands a heap PendingDialog (chooser, owed
 * reply, SaveChoice reference) to the response signal. on_response takes that ownership back, and
 * answer records the path and replies with the display name. write_chosen_file later consumes the
 * recorded path. A non-empty automation answer file stands in for the shown dialog.
 */
#include "save-dialog.h"

#include <memory>
#include <utility>

#include "atomic-file.h"
#include "gobject-ptr.h"
#include "json.h"

namespace slatewise::gtk {

namespace {

struct FileType {
  const char* description;
  const char* media_type;
  const char* pattern;
};

constexpr FileType file_types[] = {
    {"Markdown document", "text/markdown", "*.md"},
    {"Slatewise project (full fidelity)", "application/json", "*.json"},
    {"Standalone web page", "text/html", "*.html"},
};

// choice is a reference, so the SaveChoice must outlive the dialog until it answers.
struct PendingDialog {
  SaveChoice& choice;
  GObjectPtr<GtkFileChooserNative> dialog;
  BridgeReply reply;
};

// Reports the user's choice (null: cancelled) and keeps it for the one write that follows.
void answer(std::unique_ptr<PendingDialog> pending, const char* path) {
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(pending->dialog.get()));
  if (!path) {
    // Cancelling also forgets any earlier choice, so a later save-write is refused.
    pending->choice.chosen_path.clear();
    return pending->reply(std::string(R"({"cancelled":true})"));
  }
  pending->choice.chosen_path = path;
  GCharPtr name(g_filename_display_basename(path));
  pending->reply(R"({"name":)" + json::quote(name.get()) + "}");
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Any response other than accept, such as cancel or closing the dialog, counts as a cancel. The
  // GCharPtr frees the file name after answer has copied it into chosen_path.
  GCharPtr path(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr);
  answer(std::unique_ptr<PendingDialog>(static_cast<PendingDialog*>(data)), path.get());
}

// Test build only: the answer file plays the user, choosing a path or cancelling.
void answer_for_automation(std::unique_ptr<PendingDialog> pending) {
  gchar* raw = nullptr;
  // If the file can't be read, raw stays null, the path ends empty and the dialog counts as
  // cancelled. g_strstrip trims in place, so a file holding "cancel" and a newline still cancels,
  // and a newline after a path is dropped.
  g_file_get_contents(pending->choice.automation_answer_file.c_str(), &raw, nullptr, nullptr);
  GCharPtr text(raw);
  std::string path = text ? g_strstrip(text.get()) : "";
  answer(std::move(pending), path.empty() || path == "cancel" ? nullptr : path.c_str());
}

}  // namespace

void show_save_dialog(SaveChoice& choice, const std::string& suggested_name, BridgeReply reply) {
  // Cleared first, so a path from an earlier dialog can't be written while this one is open or
  // after it is cancelled.
  choice.chosen_path.clear();
  GObjectPtr<GtkFileChooserNative> dialog(
      gtk_file_chooser_native_new("Save As", choice.parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  for (const auto& type : file_types) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser takes it
    gtk_file_filter_set_name(filter, type.description);
    gtk_file_filter_add_pattern(filter, type.pattern);
    gtk_file_filter_add_mime_type(filter, type.media_type);
    gtk_file_chooser_add_filter(chooser, filter);
  }
  // Not the program's working folder: the user's documents, as other desktop programs do.
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  gtk_file_chooser_set_current_folder(chooser, documents && g_file_test(documents, G_FILE_TEST_IS_DIR) ? documents
                                                                                                      : g_get_home_dir());
  gtk_file_chooser_set_current_name(chooser, suggested_name.c_str());

  auto pending = std::make_unique<PendingDialog>(PendingDialog{choice, std::move(dialog), std::move(reply)});
  if (!choice.automation_answer_file.empty()) return answer_for_automation(std::move(pending));
  GtkNativeDialog* native = GTK_NATIVE_DIALOG(pending->dialog.get());
  g_signal_connect(native, "response", G_CALLBACK(on_response), pending.release());
  gtk_native_dialog_show(native);
}

void write_chosen_file(SaveChoice& choice, const std::string& text, BridgeReply reply) {
  if (choice.chosen_path.empty()) return reply(Error{"save-write refused: no file was chosen in the save dialog"});
  // The path is taken before writing, so even a failed write consumes the choice, and another
  // save-write then needs a new dialog.
  const std::string path = std::exchange(choice.chosen_path, std::string());
  if (auto written = write_file_atomically(path, text); !written) return reply(Error{written.error()});
  reply(std::string("null"));
}

}  // namespace slatewise::gtk
