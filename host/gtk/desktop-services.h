// The external-open facility's system side: default handlers and the file manager.
#pragma once
#include "bridge.h"

namespace slatewise::gtk {

// Only called with URLs that check_openable_url accepted.
void open_url_with_default_handler(const std::string& url, BridgeReply reply);
// Only called with paths that check_revealable_path accepted.
void reveal_in_file_manager(const std::string& path, BridgeReply reply);

}  // namespace slatewise::gtk
