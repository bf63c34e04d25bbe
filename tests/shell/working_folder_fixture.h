// SPDX-License-Identifier: GPL-3.0-or-later
// A test run in a folder of its own on the real file system, made empty for
// each test and removed after it, as KEYLARK's working folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kl {

class InWorkingFolder : public ::testing::Test {
 protected:
  explicit InWorkingFolder(const char* name) : name_(name) {}
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / (std::string("keylark_") + name_ + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  void TearDown() override {
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
  }
  static std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::filesystem::path folder, before;

 private:
  const char* name_;
};

}  // namespace kl
