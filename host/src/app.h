// The contract every platform backend implements (host/gtk/ on Linux): one window, the
// platform web view, the page from the private origin, the bridge.
#pragma once

namespace slatewise {

struct RunOptions {
  // Lets the platform's WebDriver take over the window; only the test executable sets it.
  bool allow_automation = false;
};

// Builds the window and runs the event loop until it closes. Returns the process exit status;
// failures are reported on stderr in the one fixed form.
int run_app(const RunOptions& options);

}  // namespace slatewise
