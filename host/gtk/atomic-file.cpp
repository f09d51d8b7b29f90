/*
 * Replaces a file through a hidden temporary sibling: write_all writes every byte despite short
 * and interrupted writes, and write_file_atomically copies an existing file's permissions, writes,
 * syncs, closes, renames over the target and deletes the temporary file on any failure.
 */
#include "atomic-file.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "gobject-ptr.h"

namespace slatewise::gtk {

namespace {

Result<bool> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes reports EIO rather than looping forever.
    if (written <= 0) return Error{g_strerror(written < 0 ? errno : EIO)};
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

Result<bool> write_file_atomically(const std::string& path, std::string_view bytes) {
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  GCharPtr base(g_path_get_basename(path.c_str()));
  // "/a/notes.json" gives "/a/.notes.json.XXXXXX"; the same folder keeps the rename on one
  // filesystem.
  std::string temp = std::string(folder.get()) + "/." + base.get() + ".XXXXXX";
  int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return Error{g_strerror(errno)};

  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) ::fchmod(fd, existing.st_mode & 07777);
  Result<bool> outcome = write_all(fd, bytes);
  if (outcome && ::fsync(fd) != 0) outcome = Error{g_strerror(errno)};
  // The first error is kept; a close error counts only when nothing failed before.
  if (::close(fd) != 0 && outcome) outcome = Error{g_strerror(errno)};
  if (outcome && ::rename(temp.c_str(), path.c_str()) != 0) outcome = Error{g_strerror(errno)};
  if (!outcome) ::unlink(temp.c_str());
  return outcome;
}

}  // namespace slatewise::gtk
