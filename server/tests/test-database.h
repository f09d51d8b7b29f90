// A SQLite database in a fresh temporary folder, removed afterwards.
#pragma once
#include <filesystem>
#include <random>
#include <string>

struct TempDatabase {
  std::filesystem::path dir;
  TempDatabase() {
    std::random_device random;
    dir = std::filesystem::temp_directory_path() / ("slatewise-server-test-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
  }
  ~TempDatabase() { std::filesystem::remove_all(dir); }
  std::string path() const { return (dir / "sub" / "accounts.db").string(); }
};
