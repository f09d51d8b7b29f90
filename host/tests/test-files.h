/*
 * Reads a whole file as raw bytes; an unreadable file gives an empty string.
 */
#pragma once
#include <fstream>
#include <sstream>
#include <string>

inline std::string read_test_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}
