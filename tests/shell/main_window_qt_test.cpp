// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the real Qt platform (offscreen): every control as the
// layout describes it, scaling, option buttons as one group, tab order, plain
// text, Form2 and accessibility.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/window.h"
#include "lessons/main_loop.h"
#include "morse/speed_tone.h"
#include "shell/help_about.h"
#include "shell/layout.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

using platform::WindowId;

// The identifier the layout gives the control of this routing name.
platform::Control idOf(const char* name) {
  for (const platform::ControlLayout& c : mainFormLayout().controls)
    if (QString::fromUtf8(c.name) == QString::fromUtf8(name)) return c.id;
  ADD_FAILURE() << "the layout has no control " << name;
  return platform::Control::Start;
}

struct ExpectedControl {
  const char* name;
  const char* qtClass;
  const char* caption;  // UTF-8
  int x, y, width, height;
  QRgb text, background;
  bool enabled;
};

constexpr QRgb black = 0xFF000000, white = 0xFFFFFFFF, navy = 0xFF000080, magenta = 0xFFFF00FF, blue = 0xFF0000FF,
               maroon = 0xFF800000, yellow = 0xFFFFFF00, red = 0xFFFF0000;

// The main window as it is drawn at its design size.
const ExpectedControl kMainForm[] = {
    {"Button1", "QPushButton", "START", 18, 378, 282, 30, black, white, true},
    {"Button2", "QPushButton", "QUIT", 486, 378, 126, 30, black, white, true},
    {"Radio1", "QRadioButton", "ENGLISH", 300, 24, 84, 18, white, navy, true},
    {"Radio2", "QRadioButton", "JAPANESE", 300, 48, 90, 18, white, navy, true},
    {"Button3", "QPushButton", " SPEED(letters/min.) :", 24, 108, 180, 36, black, white, true},
    {"Button4", "QPushButton", " TONE ( Hz) :", 300, 108, 114, 36, black, white, true},
    {"Check1", "QCheckBox", "26ltrs", 408, 24, 66, 18, white, navy, true},
    {"Check2", "QCheckBox", "NUMBERS", 408, 48, 60, 18, white, navy, true},
    {"Check3", "QCheckBox", "SYMBOLS", 408, 72, 60, 18, white, navy, true},
    {"Text1", "QLabel", "", 6, 12, 168, 18, magenta, white, true},
    {"Radio3", "QRadioButton", "AUTO", 198, 24, 78, 18, white, navy, true},
    {"Radio4", "QRadioButton", "MANUAL", 198, 48, 84, 18, white, navy, true},
    {"Edit1", "QLineEdit", "", 204, 108, 60, 36, blue, white, true},
    {"Edit2", "QLineEdit", "", 414, 108, 60, 36, blue, white, false},
    {"Text2", "QLabel", "", 522, 126, 42, 18, maroon, white, true},
    {"Group1", "QGroupBox", "MODE", 186, 0, 96, 72, yellow, navy, true},
    {"Group2", "QGroupBox", "LANGUAGE", 288, 0, 102, 72, yellow, navy, true},
    {"Group3", "QGroupBox", "LETTERS", 402, 0, 78, 96, yellow, navy, true},
    {"Text3", "QLabel", " TIME:", 522, 108, 84, 18, maroon, white, true},
    {"Text4", "QLabel", "SEC.", 564, 126, 42, 18, maroon, white, true},
    {"Group4", "QGroupBox", "RASIO", 492, 0, 60, 96, yellow, navy, true},
    {"Text5", "QLabel", "", 516, 24, 24, 18, white, navy, true},
    {"Text6", "QLabel", "", 516, 48, 24, 18, white, navy, true},
    {"Text7", "QLabel", "", 516, 72, 24, 18, white, navy, true},
    {"SPC", "QGroupBox", "SPACE", 564, 0, 66, 96, yellow, navy, true},
    {"Text8", "QLabel", "", 576, 42, 42, 18, white, navy, true},
    {"Text9", "QLabel", "", 18, 354, 594, 18, red, white, true},
    {"Button9", "QPushButton", "REPEAT", 318, 378, 102, 30, black, white, true},
    {"Text10", "QLabel", "", 18, 150, 594, 204, navy, white, true},
    {"Button5", "QPushButton", "▲", 264, 108, 18, 18, black, white, true},
    {"Button6", "QPushButton", "▼", 264, 126, 18, 18, black, white, true},
    {"Button7", "QPushButton", "▲", 474, 108, 18, 18, black, white, true},
    {"Button8", "QPushButton", "▼", 474, 126, 18, 18, black, white, true},
};

QString captionOf(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  return {};
}

std::pair<QRgb, QRgb> coloursOf(QWidget* w) {
  const QPalette& p = w->palette();
  if (qobject_cast<QPushButton*>(w)) return {p.color(QPalette::Active, QPalette::ButtonText).rgba(), p.color(QPalette::Button).rgba()};
  if (qobject_cast<QLineEdit*>(w)) return {p.color(QPalette::Active, QPalette::Text).rgba(), p.color(QPalette::Base).rgba()};
  return {p.color(QPalette::Active, QPalette::WindowText).rgba(), p.color(QPalette::Window).rgba()};
}

class QtMainWindow : public QtWindowFixture {};

TEST_F(QtMainWindow, GivenTheMainWindowAtItsDesignSizeWeShouldShowEveryControlAsTheLayoutSays) {
  EXPECT_EQ(mainWindow()->windowTitle(), QStringLiteral(" KEYLARK for Windows  JAPANESE version"));
  int count = 0;
  for (const ExpectedControl& e : kMainForm) {
    SCOPED_TRACE(e.name);
    QWidget* w = widget(e.name);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(platform::controlExists(WindowId::MainForm, idOf(e.name)));
    EXPECT_STREQ(w->metaObject()->className(), e.qtClass);
    EXPECT_EQ(captionOf(w), QString::fromUtf8(e.caption));
    EXPECT_EQ(w->geometry(), QRect(e.x, e.y, e.width, e.height));
    EXPECT_EQ(coloursOf(w), std::make_pair(e.text, e.background));
    EXPECT_EQ(w->isEnabled(), e.enabled);
    EXPECT_TRUE(w->isVisibleTo(mainWindow()));
    ++count;
  }
  EXPECT_EQ(count, 33);
  EXPECT_FALSE(platform::controlExists(WindowId::MainForm, platform::Control::CloseHelp));
  EXPECT_THROW(platform::setText(platform::Control::CloseHelp, "x"), RunError);  // Form2 is not open
}

TEST_F(QtMainWindow, GivenALargerClientAreaWeShouldScaleEveryControlAndItsFont) {
  showAtClientSize(QSize(2 * 640, 2 * 416));
  for (const ExpectedControl& e : kMainForm) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(widget(e.name)->geometry(), QRect(2 * e.x, 2 * e.y, 2 * e.width, 2 * e.height));
  }
  // Text10 reports the program's points and shows them scaled.
  EXPECT_DOUBLE_EQ(platform::fontSize(platform::Control::Display), 14);
  EXPECT_DOUBLE_EQ(widget("Text10")->font().pointSizeF(), 28);
  platform::setFontSize(platform::Control::Display, 120);
  EXPECT_DOUBLE_EQ(platform::fontSize(platform::Control::Display), 120);
  EXPECT_DOUBLE_EQ(widget("Text10")->font().pointSizeF(), 240);
  EXPECT_GT(widget("Button1")->font().pointSizeF(), QApplication::font().pointSizeF() * 1.5);

  // A very wide window stretches the arrangement to 1.25 times its height
  // at most and centres it: (2560 - 1.25 x 640) / 2 = 880 px on each side.
  showAtClientSize(QSize(4 * 640, 416));
  EXPECT_EQ(widget("Button1")->geometry(), QRect(880 + 23, 378, 375 - 23, 30));
  EXPECT_EQ(widget("Button2")->geometry(), QRect(880 + 608, 378, 765 - 608, 30));
}

// Relative luminance and contrast ratio as the web's accessibility rules
// define them.
double luminance(QColor c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(QColor a, QColor b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(QtMainWindow, GivenTheCheckBoxesAndOptionButtonsOfOneGroupWeShouldShowTheirCaptionsInOneSizeThatFits) {
  const std::vector<std::vector<const char*>> groups = {
      {"Check1", "Check2", "Check3"}, {"Radio3", "Radio4"}, {"Radio1", "Radio2"}};
  for (const QSize client : {QSize(640, 416), QSize(1024, 706), QSize(1280, 832)}) {
    showAtClientSize(client);
    for (const auto& group : groups) {
      SCOPED_TRACE(std::string(group.front()) + " at " + std::to_string(client.width()));
      const double points = widget(group.front())->font().pointSizeF();
      for (const char* name : group) {
        QWidget* w = widget(name);
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), points) << name;
        EXPECT_LE(w->sizeHint().width(), w->width()) << name << " does not fit its caption";
      }
    }
  }
}

TEST_F(QtMainWindow, GivenTheGroupBoxesWeShouldDrawFramesThatStandOutFromNavy) {
  showAtClientSize(QSize(640, 416));
  for (const char* name : {"Group1", "Group2", "Group3", "Group4", "SPC"}) {
    SCOPED_TRACE(name);
    // The frame as it shows in the window, with the controls over it.
    QWidget* group = widget(name);
    const QImage shown = widget("MainFormClient")->grab(group->geometry()).toImage();
    const int y = shown.height() * 3 / 4;
    double best = 1;
    for (int x = 0; x < 3; ++x) best = std::max(best, contrast(shown.pixelColor(x, y), QColor(0, 0, 128)));
    for (int x = shown.width() - 3; x < shown.width(); ++x)
      best = std::max(best, contrast(shown.pixelColor(x, y), QColor(0, 0, 128)));
    EXPECT_GE(best, 3.0);
    double right = 1;
    for (int row = shown.height() / 3; row < shown.height() - 2; row += 3) {
      double here = 1;
      for (int x = shown.width() - 3; x < shown.width(); ++x)
        here = std::max(here, contrast(shown.pixelColor(x, row), QColor(0, 0, 128)));
      right = row == shown.height() / 3 ? here : std::min(right, here);
    }
    EXPECT_GE(right, 3.0) << "the right edge is hidden somewhere";
  }
}

TEST_F(QtMainWindow, GivenText10WeShouldUseAFixedPitchJapaneseGothicAndTakeTheFontsDialogChoice) {
  const QFont shown = widget("Text10")->font();
  EXPECT_EQ(QFontInfo(shown).family(), QStringLiteral("IPAGothic"));
  // Fixed pitch as a Japanese Gothic is: every half-width character one
  // width, every full-width character two.
  const QFontMetricsF metrics(shown);
  EXPECT_NEAR(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')), 0.1);
  EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("ア")), 2 * metrics.horizontalAdvance(QLatin1Char('W')), 0.1);
  EXPECT_TRUE(platform::font(platform::Control::Display).fixedPitch);
  EXPECT_EQ(utf8FromCp932(platform::font(platform::Control::Display).face), "ＭＳ ゴシック");

  platform::setFont(platform::Control::Display, {"DejaVu Sans", 20, true, true, true, true, false});
  const platform::FontSpec spec = platform::font(platform::Control::Display);
  EXPECT_EQ(spec.face, "DejaVu Sans");
  EXPECT_DOUBLE_EQ(spec.points, 20);
  EXPECT_TRUE(spec.bold && spec.italic && spec.underline && spec.strikeout);
  EXPECT_TRUE(widget("Text10")->font().strikeOut());
}

TEST_F(QtMainWindow, GivenAClickOnAnOptionButtonWeShouldCheckItAloneAndQueueItsHandler) {
  showAtClientSize(QSize(640, 416));
  platform::setChecked(platform::Control::English, true);
  platform::setChecked(platform::Control::Manual, true);
  QTest::mouseClick(widget("Radio3"), Qt::LeftButton);
  EXPECT_TRUE(platform::isChecked(platform::Control::Auto));
  for (const char* other : {"Radio1", "Radio2", "Radio4"}) EXPECT_FALSE(platform::isChecked(idOf(other))) << other;
  // A second click leaves it checked.
  QTest::mouseClick(widget("Radio3"), Qt::LeftButton);
  EXPECT_TRUE(platform::isChecked(platform::Control::Auto));

  std::optional<platform::Command> command = platform::takeCommand();
  ASSERT_TRUE(command);
  EXPECT_EQ(command->kind, platform::Command::Click);
  EXPECT_EQ(command->name, "Radio3");
  EXPECT_STREQ(command->handler.name, "AUT_ON");
  EXPECT_EQ(command->handler.run, &AUT_ON);
  ASSERT_TRUE(platform::takeCommand());
  EXPECT_FALSE(platform::takeCommand());

  // The setters do not group: MAINLOOP shows both settings.
  platform::setChecked(platform::Control::English, true);
  EXPECT_TRUE(platform::isChecked(platform::Control::English) && platform::isChecked(platform::Control::Auto));

  // Check boxes are two-state and toggle on a click.
  QTest::mouseClick(widget("Check1"), Qt::LeftButton);
  EXPECT_TRUE(platform::isChecked(platform::Control::Letters));
  QTest::mouseClick(widget("Check1"), Qt::LeftButton);
  EXPECT_FALSE(platform::isChecked(platform::Control::Letters));
  EXPECT_FALSE(qobject_cast<QCheckBox*>(widget("Check1"))->isTristate());
  // A disabled control takes no click.
  QTest::mouseClick(widget("Edit2"), Qt::LeftButton);
  while (auto c = platform::takeCommand()) EXPECT_NE(c->name, "Edit2");
}

TEST_F(QtMainWindow, GivenEnterInTheSpeedBoxWeShouldQueueTheSpeedButtonsCommandAndNothingWhileItIsDisabled) {
  showAtClientSize(QSize(640, 416));
  auto* box = qobject_cast<QLineEdit*>(widget("Edit1"));
  ASSERT_TRUE(box);
  box->setFocus();
  QTest::keyClicks(box, "60");
  EXPECT_FALSE(platform::takeCommand()) << "typing alone applies nothing";
  QTest::keyClick(box, Qt::Key_Return);
  std::optional<platform::Command> command = platform::takeCommand();
  ASSERT_TRUE(command);
  EXPECT_EQ(command->kind, platform::Command::Click);
  EXPECT_EQ(command->name, "Button3");
  EXPECT_EQ(command->handler.run, &BUTTON3_ON);
  EXPECT_EQ(platform::getText(platform::Control::Speed), "60");
  QTest::keyClick(box, Qt::Key_Enter);  // the keypad's Enter too
  EXPECT_TRUE(platform::takeCommand());
  EXPECT_FALSE(platform::takeKey()) << "the Enter belongs to the box, not to a lesson";

  platform::setEnabled(platform::Control::SpeedSet, false);
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_FALSE(platform::takeCommand());
}

TEST_F(QtMainWindow, GivenTheTabStopsWeShouldVisitThemInLayoutOrder) {
  std::vector<std::string> stops;
  QWidget* first = widget("Button1");
  QWidget* w = first;
  do {
    if (w->focusPolicy() & Qt::TabFocus) stops.push_back(w->objectName().toStdString());
    w = w->nextInFocusChain();
  } while (w != first && stops.size() < 40);
  const std::vector<std::string> expected{"Button1", "Button2", "Radio1", "Radio2", "Button3", "Button4", "Check1",
                                          "Check2",  "Check3",  "Radio3", "Radio4", "Edit1",   "Edit2",   "Button9",
                                          "Button5", "Button6", "Button7", "Button8"};
  EXPECT_EQ(stops, expected);
  for (const char* plain : {"Button1", "Button2", "Button9"})
    EXPECT_FALSE(qobject_cast<QPushButton*>(widget(plain))->autoDefault()) << plain;
}

TEST_F(QtMainWindow, GivenMarkupInATextWeShouldShowItsCharactersLiterally) {
  for (QLabel* label : mainWindow()->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
  for (const char* text : {"<b>CQ</b>", "<img src=x>", "&amp; <i>"}) {
    platform::setText(platform::Control::Display, text);
    EXPECT_EQ(qobject_cast<QLabel*>(widget("Text10"))->text(), QString::fromLatin1(text));
    EXPECT_EQ(platform::getText(platform::Control::Display), text);
  }
  // A CR in a label's text is a line break.
  platform::setText(platform::Control::Display, "ONE\rTWO");
  EXPECT_EQ(qobject_cast<QLabel*>(widget("Text10"))->text(), QStringLiteral("ONE\nTWO"));
  platform::setText(platform::Control::Speed, sj("  100"));
  EXPECT_EQ(platform::getText(platform::Control::Speed), "  100");
}

TEST_F(QtMainWindow, GivenAScreenReaderWeShouldNameEveryLabelByItsTextAndDescribeEveryControl) {
  platform::setText(platform::Control::Status, " Within 20 letters!");
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(widget("Text9"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral(" Within 20 letters!"));
  EXPECT_EQ(status->text(QAccessible::Description), QStringLiteral("status line"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("Text10"))->text(QAccessible::Description),
            QStringLiteral("main display"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("Text2"))->text(QAccessible::Description),
            QStringLiteral("elapsed seconds"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(widget("Edit1"))->text(QAccessible::Name),
            QStringLiteral("speed in letters per minute"));
  for (const ExpectedControl& e : kMainForm) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget(e.name));
    ASSERT_NE(a, nullptr) << e.name;
    EXPECT_FALSE(a->text(QAccessible::Description).isEmpty()) << e.name;
  }
  // The option buttons are radio buttons, though they keep in step
  // themselves.
  platform::setChecked(platform::Control::Japanese, true);
  QAccessibleInterface* japanese = QAccessible::queryAccessibleInterface(widget("Radio2"));
  EXPECT_EQ(japanese->role(), QAccessible::RadioButton);
  EXPECT_EQ(japanese->text(QAccessible::Name), QStringLiteral("JAPANESE"));
  EXPECT_TRUE(japanese->state().checked);
  QAccessibleInterface* kana = QAccessible::queryAccessibleInterface(widget("KanaLock"));
  EXPECT_TRUE(kana->text(QAccessible::Name).contains(QStringLiteral("かな")));
}

TEST_F(QtMainWindow, GivenTheHelpWindowWeShouldCreateFillAndDestroyIt) {
  EXPECT_FALSE(platform::windowExists(WindowId::Form2));
  platform::createAndShowWindow(form2Layout());
  ASSERT_TRUE(platform::windowExists(WindowId::Form2));
  QWidget* form2 = widget("Form2");
  ASSERT_NE(form2, nullptr);
  EXPECT_TRUE(form2->isVisible());
  EXPECT_EQ(form2->windowTitle(), QStringLiteral("説明"));
  auto* text = qobject_cast<QPlainTextEdit*>(widget("Form2Text"));
  ASSERT_NE(text, nullptr);
  // Columns: every half-width character one wide, a full-width one two.
  const QFontMetrics metrics(text->font());
  EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('M')));
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("説")), 2 * metrics.horizontalAdvance(QLatin1Char('M')));
  EXPECT_EQ(text->palette().color(QPalette::Base), QColor(Qt::white));
  platform::printLine(WindowId::Form2, sj("第一行"));
  platform::printLine(WindowId::Form2, "<b>two</b>");
  EXPECT_EQ(text->toPlainText(), QStringLiteral("第一行\n<b>two</b>"));

  auto* close = qobject_cast<QPushButton*>(widget("Button10"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), QStringLiteral("閉じる"));
  close->click();
  std::optional<platform::Command> command = platform::takeCommand();
  ASSERT_TRUE(command);
  EXPECT_EQ(command->window, WindowId::Form2);
  EXPECT_STREQ(command->handler.name, "BUTTON10_ON");
  EXPECT_EQ(command->handler.run, &BUTTON10_ON);

  // Its own close box destroys it; a new one starts empty.
  form2->close();
  EXPECT_FALSE(platform::windowExists(WindowId::Form2));
  pauseSteps(1);  // delivers the deletion
  EXPECT_FALSE(platform::controlExists(WindowId::Form2, platform::Control::CloseHelp));
  platform::createAndShowWindow(form2Layout());
  EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(widget("Form2Text"))->toPlainText().isEmpty());
  platform::closeWindow(WindowId::Form2);
  EXPECT_FALSE(platform::windowExists(WindowId::Form2));
  EXPECT_TRUE(platform::windowExists(WindowId::MainForm));
  pauseSteps(1);  // delivers the deletion
  EXPECT_EQ(widget("Form2"), nullptr);
}

}  // namespace
}  // namespace kl
