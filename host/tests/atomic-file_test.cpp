#include "atomic-file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace slatewise::gtk {

namespace {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "atomic-file-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
};

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// Lowers the file size limit for one scope, so that a write fails the way a full disk does.
struct FileSizeLimit {
  rlimit saved{};
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
};

}  // namespace

TEST(AtomicFile, WritesANewFileAndLeavesNothingElse) {
  TempFolder folder;
  const std::string text = "# Notes\n\xc3\xa9t\xc3\xa9\n";
  auto written = write_file_atomically((folder.path / "notes.md").string(), text);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read(folder.path / "notes.md"), text);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"notes.md"});
}

TEST(AtomicFile, ReplacesAnExistingFileKeepingItsPermissions) {
  TempFolder folder;
  const auto path = folder.path / "notes.md";
  write(path, "old and longer content");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  auto written = write_file_atomically(path.string(), "new");
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read(path), "new");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"notes.md"});
}

TEST(AtomicFile, AWriteThatRunsOutOfSpaceLeavesTheOldFileWhole) {
  TempFolder folder;
  const auto path = folder.path / "notes.md";
  write(path, "the old content");
  Result<bool> written = true;
  {
    FileSizeLimit limit(1024);
    written = write_file_atomically(path.string(), std::string(64 * 1024, 'x'));
  }
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "File too large");
  EXPECT_EQ(read(path), "the old content");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"notes.md"});
}

TEST(AtomicFile, FailuresNameTheReasonAndLeaveNoTemporaryFile) {
  TempFolder folder;
  fs::create_directory(folder.path / "a folder");
  write(folder.path / "a folder" / "inside", "kept");
  const std::pair<fs::path, const char*> cases[] = {
      {folder.path / "missing" / "notes.md", "No such file or directory"},
      {folder.path / "a folder", "Is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    auto written = write_file_atomically(path.string(), "text");
    ASSERT_FALSE(written) << path;
    EXPECT_EQ(written.error(), reason) << path;
  }
  EXPECT_EQ(folder.names(), std::vector<std::string>{"a folder"});
  EXPECT_EQ(read(folder.path / "a folder" / "inside"), "kept");
}

}  // namespace slatewise::gtk
