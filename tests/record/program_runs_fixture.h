// SPDX-License-Identifier: GPL-3.0-or-later
// Runs of the program over one record file: each test starts from nothing
// but its folder, and restart() is another run, which remembers only the
// files.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "record/recorder.h"
#include "shell/reset_for_tests.h"
#include "tests/record/record_fixture.h"

namespace kl {

class ProgramRuns : public RecordFolder {
 protected:
  void SetUp() override {
    RecordFolder::SetUp();
    restart();
  }
  void TearDown() override {
    resetForTests();
    RecordFolder::TearDown();
  }
  void restart() {
    resetForTests();
    recorder.path = pathOf("keylark.db");
  }
  static std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

}  // namespace kl
