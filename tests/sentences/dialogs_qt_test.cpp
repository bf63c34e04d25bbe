// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file and font dialogs on the Qt platform, answered by a timer
// while they are open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <functional>

#include "seams/dialogs.h"
#include "tests/runtime/when_open.h"
#include "shell/reset_for_tests.h"

namespace kl {
namespace {

const platform::OpenFileRequest sentenceFileRequest{"Open file", "*.DAT", "text (*.DAT) ", "*.DAT", true};

class QtDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    resetForTests();
    folder = std::filesystem::temp_directory_path() / ("keylark_dialogs_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "words.dat") << "CQ CQ\r\n";
    before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  void TearDown() override {
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder, before;
};

TEST_F(QtDialogs, GivenTheOpenDialogWeShouldOfferDatFilesOfTheWorkingFolderAndKeepTheFolder) {
  QString title, directory;
  QStringList filters;
  whenOpen<QFileDialog>([&](QFileDialog* dialog) {
    title = dialog->windowTitle();
    directory = dialog->directory().absolutePath();
    filters = dialog->nameFilters();
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // As the user types it: selectFile leaves a focused name box alone.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
      ADD_FAILURE() << "no file name box";
      dialog->reject();
      return;
    }
    EXPECT_EQ(name->text(), "*.DAT");
    name->setText(QStringLiteral("words.dat"));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept() is protected
  });
  const std::optional<std::string> path = platform::openFileDialog(platform::WindowId::MainForm, sentenceFileRequest);
  EXPECT_EQ(title, "Open file");
  EXPECT_EQ(directory.toStdString(), std::filesystem::canonical(folder).string());
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters.front().startsWith("text (*.DAT) ")) << filters.front().toStdString();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(std::filesystem::canonical(*path), std::filesystem::canonical(folder / "words.dat"));
  EXPECT_EQ(std::filesystem::current_path(), folder);
  // The pattern finds the file whatever the case of its name.
  EXPECT_EQ(QDir(QString::fromStdString(folder.string()))
                .entryList({filters.front().section('(', -1).chopped(1)}, QDir::Files),
            QStringList{"words.dat"});
}

TEST_F(QtDialogs, GivenCancelInTheOpenDialogWeShouldGetNothing) {
  whenOpen<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(platform::openFileDialog(platform::WindowId::MainForm, sentenceFileRequest).has_value());
}

TEST_F(QtDialogs, GivenAFontChoiceWeShouldReturnItsFaceSizeAndEffects) {
  whenOpen<QFontDialog>([](QFontDialog* dialog) {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(20);
    font.setUnderline(true);
    font.setStrikeOut(true);
    dialog->setCurrentFont(font);
    dialog->accept();
  });
  const std::optional<platform::FontSpec> chosen = platform::fontDialog(platform::WindowId::MainForm);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->face, "IPAGothic");
  EXPECT_EQ(chosen->points, 20);
  EXPECT_TRUE(chosen->underline);
  EXPECT_TRUE(chosen->strikeout);
  EXPECT_FALSE(chosen->bold);
}

TEST_F(QtDialogs, GivenCancelInTheFontDialogWeShouldGetNothing) {
  whenOpen<QFontDialog>([](QFontDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(platform::fontDialog(platform::WindowId::MainForm).has_value());
}

}  // namespace
}  // namespace kl
