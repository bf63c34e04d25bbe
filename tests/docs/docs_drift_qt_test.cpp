// SPDX-License-Identifier: GPL-3.0-or-later
// The documents a user reads against the programs they describe, so the two
// cannot drift apart: keylark-export's and keylark's --help against their
// manual pages, the files the trainer keeps against keylark.1's FILES, and
// the captions of the real menu bar against the user guide that VER > HELP
// shows and against keylark.1.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/text.h"
#include "platform/window.h"
#include "record/recorder.h"
#include "shell/help_about.h"
#include "shell/layout.h"
#include "shell/reset_for_tests.h"
#include "shell/settings_file.h"

namespace kl {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string sourceFile(const std::string& relative) { return readFile(std::string(KEYLARK_SOURCE_DIR) + "/" + relative); }

// A manual page's source as the reader sees its words: "\-" is a hyphen,
// font changes (\fB, \fI, \fR, \fP) vanish.
std::string manText(std::string roff) {
  roff = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
  roff = std::regex_replace(roff, std::regex(R"(\\f[BIRP])"), "");
  return roff;
}

// The part of a manual page from ".SH NAME" up to the next ".SH".
std::string manSection(const std::string& text, const std::string& name) {
  const std::string heading = ".SH " + name + "\n";
  const std::size_t from = text.find(heading);
  if (from == std::string::npos) return "";
  const std::size_t to = text.find("\n.SH ", from + heading.size());
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Whether `word` stands in `text` as a whole word: not inside a longer
// option or name ("--tone" is not in "--tone-note").
bool hasWord(const std::string& text, const std::string& word) {
  const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool startsWord = at == 0 || !isWordChar(text[at - 1]) || !isWordChar(word.front());
    const std::size_t end = at + word.size();
    const bool endsWord = end == text.size() || !isWordChar(text[end]) || !isWordChar(word.back());
    if (startsWord && endsWord) return true;
  }
  return false;
}

std::string programOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr) << command;
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

// The options --help lists: every "-x" and "--name" that begins an entry of
// its option table ("  -h,--help ...", "  --lpm N=100 ...").
std::vector<std::string> helpOptions(const std::string& help) {
  std::vector<std::string> options;
  std::istringstream lines(help);
  const std::regex entry(R"(^  (-[^ ]+))");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, entry)) continue;
    std::istringstream names(m[1].str());
    for (std::string name; std::getline(names, name, ',');) options.push_back(name);
  }
  return options;
}

TEST(ExportManualPage, GivenTheHelpOfKeylarkExportWeShouldFindEachOfItsOptionsInTheManualPagesOptions) {
  const std::vector<std::string> options = helpOptions(programOutput(std::string("'") + KEYLARK_EXPORT_PROGRAM + "' --help"));
  ASSERT_GE(options.size(), 2u) << "no options read from --help";
  const std::string page = manText(sourceFile("dist/man/keylark-export.1"));
  const std::string section = manSection(page, "OPTIONS");
  ASSERT_FALSE(section.empty()) << "keylark-export.1 has no OPTIONS section";
  for (const std::string& option : options)
    EXPECT_TRUE(hasWord(section, option)) << "keylark-export.1's OPTIONS leave out " << option;
}

TEST(ExportManualPage, GivenTheGroupsOptionWeShouldFindItsOwnLineInTheSynopsis) {
  const std::string synopsis = manSection(manText(sourceFile("dist/man/keylark-export.1")), "SYNOPSIS");
  EXPECT_TRUE(hasWord(synopsis, "--groups")) << synopsis;
  EXPECT_TRUE(hasWord(synopsis, "--sentences")) << synopsis;
}

TEST(TrainerManualPage, GivenEveryFileTheTrainerReadsOrWritesWeShouldFindItInFiles) {
  const std::string files = manSection(manText(sourceFile("dist/man/keylark.1")), "FILES");
  ASSERT_FALSE(files.empty()) << "keylark.1 has no FILES section";
  // In the working folder, by the names the program itself uses; then those
  // the user names in a dialog, by the pattern or default name it offers.
  const std::vector<std::string> names{
      settingsFileName,
      helpDocumentName,
      kRecordFileName,
      std::string(kRecordFileName) + "-journal",  // SQLite's rollback journal beside it
      "*.DAT",                                    // FILES > LOAD
      "keylark.csv",                              // VER > PROGRESS, its export
      "*.pdf",                                    // FILES > PRINT OUT to a PDF
  };
  for (const std::string& name : names)
    EXPECT_TRUE(files.find(".I " + name + "\n") != std::string::npos)
        << "keylark.1's FILES have no entry for " << name;
}

// A caption as the guide writes it: without the mnemonic ("(&S)", "&"), the
// dots that say a submenu follows, and the blanks around it.
std::string guideCaption(QString caption) {
  caption.remove(QRegularExpression(QStringLiteral(R"(\(&.\))")));
  caption.remove(QLatin1Char('&'));
  caption = caption.trimmed();
  if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
  return caption.trimmed().toStdString();
}

void collectCaptions(const QList<QAction*>& actions, std::vector<std::string>& captions) {
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    captions.push_back(guideCaption(action->text()));
    if (action->menu()) collectCaptions(action->menu()->actions(), captions);
  }
}

// The captions of every popup and item of the real menu bar, as built.
std::vector<std::string> menuCaptions() {
  resetForTests();
  platform::createMainWindow(mainFormLayout(), formMenu());
  QMainWindow* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<QMainWindow*>(w)) window = main;
  EXPECT_NE(window, nullptr);
  std::vector<std::string> captions;
  if (window) collectCaptions(window->menuBar()->actions(), captions);
  EXPECT_GE(captions.size(), 10u) << "the menu bar is (nearly) empty";
  return captions;
}

// The captions that `text` never mentions, each in quotes.
std::string unmentioned(const std::vector<std::string>& captions, const std::string& text) {
  std::set<std::string> missing;
  for (const std::string& caption : captions)
    if (!hasWord(text, caption)) missing.insert(caption);
  std::string list;
  for (const std::string& caption : missing) list += " \"" + caption + "\"";
  return list;
}

TEST(UserGuide, GivenTheRealMenuBarWeShouldFindEveryPopupAndItemInKlkDoc) {
  const std::string missing = unmentioned(menuCaptions(), utf8FromCp932(sourceFile("run/KLK.DOC")));
  EXPECT_TRUE(missing.empty()) << "KLK.DOC never mentions" << missing;
}

TEST(TrainerManualPage, GivenTheRealMenuBarWeShouldFindEveryPopupAndItemInKeylark1) {
  const std::string missing = unmentioned(menuCaptions(), manText(sourceFile("dist/man/keylark.1")));
  EXPECT_TRUE(missing.empty()) << "keylark.1 never mentions" << missing;
}

TEST(TrainerManualPage, GivenTheHelpOfKeylarkWeShouldFindEachOfItsOptionsInTheManualPagesOptions) {
  const std::vector<std::string> options = helpOptions(programOutput(std::string("env -i '") + KEYLARK_PROGRAM + "' --help"));
  ASSERT_EQ(options, (std::vector<std::string>{"--help", "--version"}));
  const std::string section = manSection(manText(sourceFile("dist/man/keylark.1")), "OPTIONS");
  ASSERT_FALSE(section.empty()) << "keylark.1 has no OPTIONS section";
  for (const std::string& option : options)
    EXPECT_TRUE(hasWord(section, option)) << "keylark.1's OPTIONS leave out " << option;
}

}  // namespace
}  // namespace kl
