// The host bridge: the page calls a host operation by name with named arguments,
//   await window.webkit.messageHandlers.slatewise.postMessage({op: "open-url", args: {url}})
// and receives its result or a refusal (a rejected promise with a message).
//
// Operations granted to the page:
//   "open-url"          {url: string}    system default handler; http, https, mailto, tel only
//   "reveal-item"       {path: string}   show the item in the file manager
//   "credential-get"    {}               the stored session token, or null
//   "credential-set"    {token: string}  stores the session token
//   "credential-delete" {}               removes it
//   "save-dialog"       {suggestedName}  the native save dialog (three file types, overwrite
//                                        confirmation); {"name": chosen file name} or {"cancelled": true}
//   "save-write"        {text: string}   writes text, atomically, to the file the last dialog chose;
//                                        once per choice
//   "theme-set"         {theme: string}  "light" or "dark": the window's background at the next start
// "open-path" exists in the facility but is not granted to the page; everything else is unknown.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "result.h"
#include "window-theme.h"

namespace slatewise {

// The answer owed to one message: a JSON text on success, a message on refusal or failure.
// Move-only, so exactly one holder owes it at any time, and answered exactly once: a second
// answer is ignored, and a reply dropped unanswered answers with an error, so the page's
// promise never hangs.
class BridgeReply {
 public:
  using Sink = std::function<void(Result<std::string>)>;

  template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Result<std::string>> &&
                                              !std::is_same_v<std::decay_t<F>, BridgeReply>>>
  BridgeReply(F&& sink) : sink_(std::forward<F>(sink)) {}
  BridgeReply(BridgeReply&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  BridgeReply& operator=(BridgeReply&& other) noexcept;
  BridgeReply(const BridgeReply&) = delete;
  BridgeReply& operator=(const BridgeReply&) = delete;
  ~BridgeReply();

  void operator()(Result<std::string> result);

  // Through a C callback's user data: released as a pointer, adopted back exactly once.
  void* release_to_callback() &&;
  static BridgeReply adopt_from_callback(void* data);

 private:
  Sink sink_;
};

// What the platform backend provides; each may answer later, exactly once.
struct HostServices {
  std::function<void(const std::string& url, BridgeReply)> open_url;
  std::function<void(const std::string& path, BridgeReply)> reveal_item;
  std::function<void(BridgeReply)> credential_get;
  std::function<void(const std::string& token, BridgeReply)> credential_set;
  std::function<void(BridgeReply)> credential_delete;
  std::function<void(const std::string& suggested_name, BridgeReply)> save_dialog;
  std::function<void(const std::string& text, BridgeReply)> save_write;
  std::function<void(WindowTheme, BridgeReply)> theme_set;
};

// A name the save dialog may suggest: path separators and control characters become "-",
// leading dots go (they would hide the file), and an empty result is "document.md".
std::string suggested_file_name(std::string_view name);

// Validates one message (the JSON form of what the page posted) and dispatches it.
// Every malformed or refused message is answered with an error; reply is called once.
void handle_bridge_message(std::string_view message_json, const HostServices& services, BridgeReply reply);

}  // namespace slatewise
