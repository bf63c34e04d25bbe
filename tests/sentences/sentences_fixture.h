// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of the sentence tests: a fresh fake platform, the main window
// and the store as start-up leaves it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "seams/dialogs.h"
#include "platform/fake/fake_platform.h"
#include "runtime/runtime.h"
#include "seams/window.h"
#include "sentences/dataload.h"
#include "sentences/sentence_handlers.h"
#include "sentences/store.h"
#include "shell/layout.h"
#include "shell/reset_for_tests.h"

namespace kl {

class SentencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    platform::createMainWindow(mainFormLayout(), formMenu());
    DATALOAD();
    fake::clearLog();
  }

  // LOAD of a file made of `bytes`, picked in the open dialog.
  static void load(const std::string& bytes, const std::string& path = "/home/op/LIST.DAT") {
    fake::putFile(path, bytes);
    fake::answerOpenFile(path);
    OP_ON(platform::WindowId::MainForm);
  }

  static const std::string& slot(int n) { return sentenceStore.slots.at(n); }
  static std::string text10() { return fake::control("Text10").text; }
};

}  // namespace kl
