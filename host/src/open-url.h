#pragma once
#include <string_view>

#include "result.h"

namespace slatewise {

// Whether the external-open facility may hand url to the system: only http, https,
// mailto and tel, no control characters or white space, nothing empty after the scheme.
Result<bool> check_openable_url(std::string_view url);

// Whether path may be shown in the file manager: absolute and free of control characters.
Result<bool> check_revealable_path(std::string_view path);

}  // namespace slatewise
