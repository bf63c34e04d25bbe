// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar on the real Qt platform: the whole tree with captions,
// commands and routing names, every item reaching its handler by name, and
// the PAUSE popup holding the program while it is open.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <map>
#include <string>

#include "seams/clock.h"
#include "runtime/runtime.h"
#include "seams/window.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

// One row per entry: "parent routing > caption | command | routing"; a
// popup's command is 0, a separator's caption "-".
std::vector<std::string> menuRows(const QList<QAction*>& actions, const QString& parent) {
  std::vector<std::string> rows;
  for (QAction* a : actions) {
    const QString caption = a->isSeparator() ? QStringLiteral("-") : a->text();
    rows.push_back((parent + " > " + caption + " | " + QString::number(a->menu() ? 0 : a->data().toInt()) + " | " +
                    a->objectName())
                       .toStdString());
    if (a->menu()) {
      std::vector<std::string> children = menuRows(a->menu()->actions(), a->objectName());
      rows.insert(rows.end(), children.begin(), children.end());
    }
  }
  return rows;
}

std::vector<std::string> expectedMenu() {
  std::vector<std::string> rows{
      " > FILES(&F) | 0 | FILE",
      "FILE > LOAD(&O) | 256 | OP",
      "FILE > DISPLAY(&D) | 257 | DSP",
      "FILE > PRINT OUT(&P) | 258 | PRN",
      "FILE > - | 0 | FP3",
      "FILE > QUIT(&Q) | 259 | BUTTON2",
      " > MENU(&M) | 0 | Menu",
      "Menu > 1:RECEIVE SENTENCE(&S) | 260 | LTXT",
      "Menu > 2:RECEIVE RANDOM LETTERS(&R) | 261 | LRDM",
      "Menu > 3:LEARN LETTERS(&L) | 262 | LTR",
      "Menu > 4:LEARN by typing(&K) | 263 | LBK",
      "Menu > 5:ANSWER by typing(&A) | 264 | CHK",
      "Menu > 6:CRAM LESSON(&C) | 265 | KYOUKA",
      "Menu > 7:TOTAL LESSON(&T) | 266 | SOUGOU",
      "Menu > 8:COURSE(&U) | 323 | COURSE",
      "Menu > 9:SEND(&D) | 328 | SEND",
      "Menu > CALLSIGN SPEED TEST(&G) | 326 | CALLTEST",
      "Menu > ICR(&I) | 327 | ICR",
      "Menu > PILEUP(&E) | 329 | PILEUP",
      "Menu > EXCHANGE COPY(&X) | 330 | EXCH",
      "Menu > QSO COPY(&Q) | 331 | QSO",
      "Menu > - | 0 | DUMMY",
      "Menu > 0:SPEED TEST (&P) | 267 | TEST",
      "Menu > - | 0 | DUM",
      "Menu > OPTION(&O)... | 0 | OPTION",
      "OPTION > FONTS(&F) | 268 | FONTS",
      "OPTION > CHANGE SENTENCES(&C) | 269 | BUN",
      "OPTION > CONDITIONS(&N) | 324 | COND",
      "OPTION > KEY(&K) | 325 | KEY",
      " > MODE(&O) | 0 | MODE",
      "MODE > AUTO(&A) | 270 | AUT",
      "MODE > MANUAL(&M) | 271 | MAN",
      " > LANG.(&L) | 0 | LANG",
      "LANG > ENGLISH(&E) | 272 | ENG",
      "LANG > JAPANESE(&J) | 273 | JAP",
      " > RATIO(&R) | 0 | RATIO",
  };
  const auto ratio = [&rows](const std::string& popup, const std::string& caption, int first,
                             const std::vector<std::string>& routing) {
    rows.push_back("RATIO > " + caption + " | 0 | " + popup);
    for (int n = 0; n <= 10; ++n)
      rows.push_back(popup + " > " + (n < 10 ? std::to_string(n) + "(&" + std::to_string(n) + ")" : "10(&M)") +
                     " | " + std::to_string(first + n) + " | " + routing[n]);
  };
  std::vector<std::string> lex{"lex0"}, nux, syx;
  for (int n = 1; n <= 10; ++n) lex.push_back("LEX" + std::to_string(n));
  for (int n = 0; n <= 10; ++n) nux.push_back("NUX" + std::to_string(n)), syx.push_back("SYX" + std::to_string(n));
  ratio("LETER", "LETTERS(&L)...", 274, lex);
  ratio("NUMBER", "NUMBERS(&N)...", 285, nux);
  ratio("SYMBL", "SYMBOLS(&S)...", 296, syx);
  rows.push_back(" > SPACE(&S) | 0 | SPC");
  for (int n = 0; n <= 9; ++n)
    rows.push_back("SPC > " + std::to_string(n) + "(&" + std::to_string(n) + ") | " + std::to_string(307 + n) + " | SP" +
                   std::to_string(n));
  rows.push_back("SPC > RANDOM(&R) | 317 | SP10");
  rows.insert(rows.end(), {" > VER(&V) | 0 | VER", "VER > HELP(&H) | 318 | HLP", "VER >  about KEYLARK... | 320 | CW",
                           "VER > PROGRESS(&P) | 322 | PROGRESS", " > PAUSE | 0 | DUMMY2", "DUMMY2 > Now pausing... | 321 | DUMMY3"});
  return rows;
}

std::vector<QAction*> items(const QList<QAction*>& actions) {
  std::vector<QAction*> found;
  for (QAction* a : actions) {
    if (a->menu()) {
      std::vector<QAction*> inner = items(a->menu()->actions());
      found.insert(found.end(), inner.begin(), inner.end());
    } else if (!a->isSeparator()) {
      found.push_back(a);
    }
  }
  return found;
}

QMenu* popup(const char* routing) {
  for (QAction* a : QtWindowFixture::mainWindowOf()->menuBar()->actions())
    if (a->objectName() == QLatin1String(routing)) return a->menu();
  return nullptr;
}

class QtMenuBar : public QtWindowFixture {};

TEST_F(QtMenuBar, GivenTheMenuBarWeShouldShowEveryPopupItemAndSeparatorOfTheMenuTable) {
  EXPECT_EQ(menuRows(mainWindow()->menuBar()->actions(), ""), expectedMenu());
  for (QAction* a : items(mainWindow()->menuBar()->actions())) {
    EXPECT_FALSE(a->isCheckable()) << a->objectName().toStdString();  // no check marks
    EXPECT_TRUE(a->isEnabled());
  }
}

// The menu table's items by routing name.
void tableItems(const std::vector<platform::MenuEntry>& entries, std::map<std::string, platform::HandlerRef>& found) {
  for (const platform::MenuEntry& e : entries) {
    if (e.kind == platform::MenuEntry::Item) found[e.routing] = e.handler;
    tableItems(e.children, found);
  }
}

TEST_F(QtMenuBar, GivenEveryItemChosenWeShouldQueueTheHandlerNamedAfterItsRoutingName) {
  std::map<std::string, platform::HandlerRef> table;
  tableItems(formMenu(), table);
  const std::vector<QAction*> all = items(mainWindow()->menuBar()->actions());
  EXPECT_EQ(all.size(), table.size());
  for (QAction* a : all) {
    const std::string routing = a->objectName().toStdString();
    SCOPED_TRACE(routing);
    a->trigger();
    std::optional<platform::Command> command = platform::takeCommand();
    ASSERT_TRUE(command);
    EXPECT_EQ(command->kind, platform::Command::Menu);
    EXPECT_EQ(command->name, routing);
    ASSERT_EQ(table.count(routing), 1u);
    EXPECT_EQ(command->handler.run, table[routing].run);
    if (routing == "DUMMY3") {
      // "Now pausing..." has no handler by design and does nothing.
      EXPECT_EQ(command->handler.run, nullptr);
      EXPECT_TRUE(command->handler.noneByDesign);
    } else {
      // "lex0" runs LEX0_ON although it is written in lower case.
      EXPECT_NE(command->handler.run, nullptr);
      EXPECT_EQ(std::string(command->handler.name), a->objectName().toUpper().toStdString() + "_ON");
    }
  }
}

TEST_F(QtMenuBar, GivenAPopupOpenedAndClosedWeShouldRunNothing) {
  showAtClientSize(QSize(640, 416));
  QMenu* option = nullptr;
  for (QAction* a : popup("Menu")->actions())
    if (a->objectName() == QLatin1String("OPTION")) option = a->menu();
  ASSERT_NE(option, nullptr);
  for (QMenu* m : {popup("FILE"), option}) {
    m->popup(QPoint(10, 10));
    QApplication::processEvents();
    m->hide();
  }
  EXPECT_FALSE(platform::takeCommand());
  EXPECT_FALSE(platform::menuHoldsProgram());
}

TEST_F(QtMenuBar, GivenThePauseMenuWeShouldGreyItAndHoldAPlayWhileItIsOpen) {
  showAtClientSize(QSize(640, 416));
  QMenu* pause = popup("DUMMY2");
  ASSERT_NE(pause, nullptr);
  platform::enableMenu(platform::MenuPopup::Pause, false);
  EXPECT_FALSE(pause->menuAction()->isEnabled());
  platform::enableMenu(platform::MenuPopup::Pause, true);
  EXPECT_TRUE(pause->menuAction()->isEnabled());

  // A play of eight 50 ms characters; the menu opens during the second and
  // stays open 400 ms. The play holds after the character that is sounding
  // and goes on when the menu closes.
  const std::int64_t start = platform::monotonicMs();
  std::int64_t closedAt = 0;
  bool heldWhileOpen = false;
  QTimer::singleShot(70, [&] {
    pause->popup(QPoint(10, 10));
    heldWhileOpen = platform::menuHoldsProgram();
  });
  QTimer::singleShot(470, [&] {
    pause->hide();
    closedAt = platform::monotonicMs();
  });
  std::vector<std::int64_t> characterEnds;
  for (int character = 0; character < 8; ++character) {
    pauseSteps(5);
    holdWhileMenuOpen();
    characterEnds.push_back(platform::monotonicMs());
  }
  EXPECT_TRUE(heldWhileOpen);
  EXPECT_FALSE(platform::menuHoldsProgram());
  ASSERT_GT(closedAt, 0);
  // The character sounding when the menu opened ends only once it has
  // closed (the first or, normally, the second); the rest follow at their
  // own pace.
  const auto held = std::find_if(characterEnds.begin(), characterEnds.end(), [closedAt](std::int64_t end) { return end >= closedAt; });
  ASSERT_NE(held, characterEnds.end());
  const long heldIndex = held - characterEnds.begin();
  EXPECT_LE(heldIndex, 1);
  EXPECT_GE(characterEnds.back() - closedAt, (7 - heldIndex) * 50 - 20);
  EXPECT_GE(closedAt - start, 470);
  EXPECT_FALSE(platform::takeCommand());
}

}  // namespace
}  // namespace kl
