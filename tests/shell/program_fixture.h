// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program on the fake platform: start-up, the main flow, and its end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_platform.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "shell/program.h"
#include "shell/reset_for_tests.h"

namespace kl {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { resetForTests(); }

  // Start-up, then the main flow until the program ends: its exit code.
  static int runProgram() {
    try {
      startUp();
      mainFlow();
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
  }

  static std::string text(const std::string& control) { return utf8FromCp932(fake::control(control).text); }
  static bool checked(const std::string& control) { return fake::control(control).checked; }
  static std::string file(const std::string& path) { return fake::fileBytes(path).value_or("(none)"); }
};

}  // namespace kl
