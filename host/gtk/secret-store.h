// The session token in the desktop's Secret Service (libsecret), asynchronous.
#pragma once
#include "bridge.h"

namespace slatewise::gtk {

void secret_token_get(BridgeReply reply);
void secret_token_set(const std::string& token, BridgeReply reply);
void secret_token_delete(BridgeReply reply);

}  // namespace slatewise::gtk
