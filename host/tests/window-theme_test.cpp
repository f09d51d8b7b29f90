/*
 * Tests window-theme handling. Parsing accepts exactly "light" or "dark", and each theme maps to
 * fixed RGB background components. The theme file round-trips; a missing or unrecognised file
 * reads as dark, and a write into a missing directory fails.
 */
#include "window-theme.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>

#include <unistd.h>

#include "test-files.h"

namespace slatewise {

TEST(WindowTheme, OnlyTheTwoNamesAreThemes) {
  EXPECT_EQ(parse_window_theme("light"), WindowTheme::light);
  EXPECT_EQ(parse_window_theme("dark"), WindowTheme::dark);
  for (const char* text : {"", "Light", "light ", "blue", "darkness"}) EXPECT_FALSE(parse_window_theme(text)) << text;
}

TEST(WindowTheme, BackgroundsAreThePageTokens) {
  auto dark = window_background(WindowTheme::dark);
  auto light = window_background(WindowTheme::light);
  EXPECT_EQ((std::tuple{dark.red, dark.green, dark.blue}), (std::tuple{0x0b, 0x0f, 0x17}));
  EXPECT_EQ((std::tuple{light.red, light.green, light.blue}), (std::tuple{0xf6, 0xf8, 0xfb}));
}

TEST(WindowTheme, FileRoundTripsAndBadContentMeansDark) {
  // The process id in the folder name keeps concurrent test runs apart.
  auto dir = std::filesystem::temp_directory_path() / ("window-theme-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "window-theme").string();
  EXPECT_EQ(read_window_theme(file), WindowTheme::dark);  // missing
  ASSERT_TRUE(write_window_theme(file, WindowTheme::light));
  // The file holds just the bare name, with no trailing newline.
  EXPECT_EQ(read_test_file(file.c_str()), "light");
  EXPECT_EQ(read_window_theme(file), WindowTheme::light);
  // A successful write leaves no .new file beside the target.
  EXPECT_FALSE(std::filesystem::exists(file + ".new"));
  ASSERT_TRUE(write_window_theme(file, WindowTheme::dark));
  EXPECT_EQ(read_window_theme(file), WindowTheme::dark);
  // A name that merely starts with light still reads as dark.
  std::ofstream(file, std::ios::trunc) << "lightning";
  EXPECT_EQ(read_window_theme(file), WindowTheme::dark);
  EXPECT_FALSE(write_window_theme((dir / "missing" / "window-theme").string(), WindowTheme::light));
  std::filesystem::remove_all(dir);
}

}  // namespace slatewise
