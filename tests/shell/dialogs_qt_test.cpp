// SPDX-License-Identifier: GPL-3.0-or-later
// The message box and the input box on the real Qt platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <functional>

#include "seams/dialogs.h"
#include "runtime/text.h"
#include "tests/runtime/when_open.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

using platform::WindowId;

struct SetCase {
  int set;
  std::vector<QMessageBox::StandardButton> buttons;
  std::vector<int> answers;  // for each button, in order
  int onEscape;              // -1: Escape does nothing
};

const SetCase kSets[] = {
    {0, {QMessageBox::Ok}, {0}, 0},
    {1, {QMessageBox::Ok, QMessageBox::Cancel}, {0, 1}, 1},
    {2, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, {2, 3, 4}, -1},
    {3, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, {5, 6, 1}, 1},
    {4, {QMessageBox::Yes, QMessageBox::No}, {5, 6}, -1},
    {5, {QMessageBox::Retry, QMessageBox::Cancel}, {3, 1}, 1},
};

class QtDialogBoxes : public QtWindowFixture {};

TEST_F(QtDialogBoxes, GivenEachButtonSetWeShouldShowItsButtonsAndAnswerWithTheirCodes) {
  for (const SetCase& c : kSets) {
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      SCOPED_TRACE("set " + std::to_string(c.set) + " button " + std::to_string(i));
      std::vector<QMessageBox::StandardButton> shown;
      QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
      whenOpen<QMessageBox>([&, i](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons()) shown.push_back(box->standardButton(b));
        byDefault = box->standardButton(box->defaultButton());
        box->button(c.buttons[i])->click();
      });
      EXPECT_EQ(platform::messageBox(WindowId::MainForm, "PAUSE", "Are you ready?", c.set, 0), c.answers[i]);
      std::sort(shown.begin(), shown.end());
      std::vector<QMessageBox::StandardButton> expected = c.buttons;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(shown, expected);
      EXPECT_EQ(byDefault, c.buttons.front());  // the first button is the default
    }
  }
}

TEST_F(QtDialogBoxes, GivenEscapeWeShouldCancelWhereTheBoxHasCancelOrOnlyOk) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE("set " + std::to_string(c.set));
    bool stillUp = false;
    whenOpen<QMessageBox>([&](QMessageBox* box) {
      QTest::keyClick(box, Qt::Key_Escape);
      box->close();  // the close box, too
      stillUp = box->isVisible();
      if (stillUp) box->button(c.buttons.front())->click();
    });
    const int answer = platform::messageBox(WindowId::MainForm, "x", "y", c.set, 4);
    EXPECT_EQ(stillUp, c.onEscape < 0);
    EXPECT_EQ(answer, c.onEscape < 0 ? c.answers.front() : c.onEscape);
  }
}

TEST_F(QtDialogBoxes, GivenEachIconWeShouldShowItAndTheTextAsPlainLines) {
  const QMessageBox::Icon icons[] = {QMessageBox::Critical, QMessageBox::Question, QMessageBox::Warning,
                                     QMessageBox::Information, QMessageBox::NoIcon};
  for (int icon = 0; icon <= 4; ++icon) {
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    whenOpen<QMessageBox>([&](QMessageBox* box) {
      shown = box->icon();
      title = box->windowTitle();
      text = box->text();
      format = box->textFormat();
      box->button(QMessageBox::Ok)->click();
    });
    platform::messageBox(WindowId::MainForm, "information", sj(" KEYLARK for Windows  ENGLISH Version1.03E\r\r<b>x</b>"), 0, icon);
    EXPECT_EQ(shown, icons[icon]);
    EXPECT_EQ(title, QStringLiteral("information"));
    EXPECT_EQ(text, QStringLiteral(" KEYLARK for Windows  ENGLISH Version1.03E\n\n<b>x</b>"));
    EXPECT_EQ(format, Qt::PlainText);
  }
}

TEST_F(QtDialogBoxes, GivenEveryCaptionOfTheProgramWeShouldMakeTheBoxWideEnoughForIt) {
  // The window manager's title font is taken to be the application's, bold
  // and a fifth larger; the title bar's icon and buttons need about 128 px.
  QFont title = QApplication::font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.2);
  struct Box {
    const char* caption;
    const char* text;
    int buttons;
  };
  const Box boxes[] = {
      {"Change sentences", "Don't use defaults", 0},
      {"Change sentences", "No sentences loaded", 0},
      {"Change sentences", "Use the default sentences？", 3},
      {" KEYLARK for Windows JAPANESE Version", "Thank you very much!", 0},
      {"information", " KEYLARK for Windows  ENGLISH Version1.03E", 0},
      {"PAUSE", "Are you ready？", 0},
      {"Total LESSON", "Move on to next part?", 4},
      {"LOAD", "The sentence file cannot be read:", 0},
  };
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.caption);
    int width = 0;
    whenOpen<QMessageBox>([&width](QMessageBox* box) {
      width = box->width();
      box->buttons().front()->click();
    });
    platform::messageBox(WindowId::MainForm, sj(b.caption), sj(b.text), b.buttons, 4);
    EXPECT_GE(width, QFontMetrics(title).horizontalAdvance(QString::fromUtf8(b.caption)) + 128);
  }
}

TEST_F(QtDialogBoxes, GivenTheInputBoxWeShouldReturnAtMost64CharactersOrEscOnCancel) {
  QString title, prompt, initial;
  whenOpen<QDialog>([&](QDialog* box) {
    title = box->windowTitle();
    auto* field = box->findChild<QLineEdit*>(QStringLiteral("InputBoxText"));
    initial = field->text();
    prompt = field->accessibleName();
    field->clear();
    QTest::keyClicks(field, QString(70, QLatin1Char('7')));
    box->accept();
  });
  const std::string typed =
      platform::inputBox(WindowId::MainForm, "Practice level", sj("Enter starting level(1～7)"), "1");
  EXPECT_EQ(title, QStringLiteral("Practice level"));
  EXPECT_EQ(prompt, QStringLiteral("Enter starting level(1～7)"));
  EXPECT_EQ(initial, QStringLiteral("1"));
  EXPECT_EQ(typed, std::string(64, '7'));

  whenOpen<QDialog>([](QDialog* box) { box->reject(); });
  EXPECT_EQ(platform::inputBox(WindowId::MainForm, "Practice level", "level", "1"), "\x1b");
  whenOpen<QDialog>([](QDialog* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_EQ(platform::inputBox(WindowId::MainForm, "Practice level", "level", "1"), "\x1b");

  // Digits typed full-width through an input method count as digits.
  whenOpen<QDialog>([](QDialog* box) {
    box->findChild<QLineEdit*>(QStringLiteral("InputBoxText"))->setText(QStringLiteral("３"));
    box->accept();
  });
  EXPECT_EQ(platform::inputBox(WindowId::MainForm, "Practice level", "level", "1"), "3");
}

}  // namespace
}  // namespace kl
