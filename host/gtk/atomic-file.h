// Replacing a file's content so that readers see the old or the new content, never a part.
#pragma once
#include <string>
#include <string_view>

#include "result.h"

namespace slatewise::gtk {

// Writes bytes to a temporary file in the same folder, flushes it to the disk and renames it
// over path (keeping an existing file's permissions). On any failure the temporary file is
// removed, an existing file at path is untouched, and the error is the system's reason.
Result<bool> write_file_atomically(const std::string& path, std::string_view bytes);

}  // namespace slatewise::gtk
