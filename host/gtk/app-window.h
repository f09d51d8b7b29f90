// The GTK backend: the window "main", its web view, the private origin and the bridge.
#pragma once

namespace slatewise::gtk {

struct RunOptions {
  // Lets WebKitWebDriver take over the window; only the test executable sets it.
  bool allow_automation = false;
};

// Builds the window and runs the event loop until it closes. Returns the process exit status;
// failures are reported on stderr in the one fixed form.
int run_app(const RunOptions& options);

}  // namespace slatewise::gtk
