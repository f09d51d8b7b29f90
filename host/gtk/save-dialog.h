// The native save dialog behind the bridge's "save-dialog" and "save-write".
#pragma once
#include <gtk/gtk.h>

#include <string>

#include "bridge.h"

namespace slatewise::gtk {

struct SaveChoice {
  GtkWindow* parent = nullptr;
  // The file the user chose in the last dialog; one write may use it.
  std::string chosen_path;
  // Test build only: a file whose text answers the next dialog, a path or "cancel".
  std::string automation_answer_file;
};

// Shows the dialog (a desktop portal's where there is one) with the three file types, the
// suggested name and overwrite confirmation; answers {"name": …} or {"cancelled": true}.
void show_save_dialog(SaveChoice& choice, const std::string& suggested_name, BridgeReply reply);

// Writes text to the chosen file atomically; refused when no file was chosen.
void write_chosen_file(SaveChoice& choice, const std::string& text, BridgeReply reply);

}  // namespace slatewise::gtk
