// SPDX-License-Identifier: GPL-3.0-or-later
// Keys of the main window on the real Qt platform: what each key, the kana
// lock and an input method's text put into the key queue.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>

#include "runtime/text.h"
#include "platform/window.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

struct KeyCase {
  const char* what;
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* text;       // UTF-8, as the platform reports it
  quint32 scanCode;       // XKB key code; 0 = none reported
  bool kanaLock;
  const char* expected;   // UTF-8 of the CP932 bytes queued
};

constexpr auto none = Qt::NoModifier;
constexpr auto shift = Qt::ShiftModifier;

const KeyCase kKeys[] = {
    {"a letter", Qt::Key_A, none, "a", 38, false, "a"},
    {"a capital", Qt::Key_A, shift, "A", 38, false, "A"},
    {"a digit", Qt::Key_5, none, "5", 14, false, "5"},
    {"a sign", Qt::Key_Question, shift, "?", 61, false, "?"},
    {"space", Qt::Key_Space, none, " ", 65, false, " "},
    {"Enter", Qt::Key_Return, none, "\r", 36, false, "\r"},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", 104, false, "\r"},
    {"ESC", Qt::Key_Escape, none, "\x1b", 9, false, "\x1b"},
    {"Tab", Qt::Key_Tab, none, "\t", 23, false, "\t"},
    {"Backspace", Qt::Key_Backspace, none, "\b", 22, false, "\b"},
    {"Ctrl+C gives nothing", Qt::Key_C, Qt::ControlModifier, "\x03", 54, false, ""},
    {"F1 gives nothing", Qt::Key_F1, none, "", 67, false, ""},
    {"Delete gives nothing", Qt::Key_Delete, none, "\x7f", 119, false, ""},
    {"a kana from the keyboard's own layout", Qt::Key_unknown, none, "ｱ", 38, false, "ｱ"},
    // The kana lock: the JIS kana layout by key position ...
    {"lock: A", Qt::Key_A, none, "a", 38, true, "ﾁ"},
    {"lock: 1", Qt::Key_1, none, "1", 10, true, "ﾇ"},
    {"lock: Shift+E, the small i that stands for wi", Qt::Key_E, shift, "E", 26, true, "ｨ"},
    {"lock: Shift+5, the small e that stands for we", Qt::Key_Percent, shift, "%", 14, true, "ｪ"},
    {"lock: the US [ key is the JIS @ key", Qt::Key_BracketLeft, none, "[", 34, true, "ﾞ"},
    {"lock: the US ] key is the JIS [ key", Qt::Key_BracketRight, none, "]", 35, true, "ﾟ"},
    {"lock: Shift+comma", Qt::Key_Less, shift, "<", 59, true, "､"},
    {"lock: Shift+period", Qt::Key_Greater, shift, ">", 60, true, "｡"},
    {"lock: the key beside Enter, shifted", Qt::Key_BraceRight, shift, "}", 51, true, "｣"},
    {"lock: the yen key", Qt::Key_yen, none, "\\", 132, true, "ｰ"},
    {"lock: the ro key", Qt::Key_Backslash, none, "\\", 97, true, "ﾛ"},
    {"lock: space stays", Qt::Key_Space, none, " ", 65, true, " "},
    {"lock: Shift+8 is the small yu, not *", Qt::Key_Asterisk, shift, "*", 17, true, "ｭ"},
    {"lock: Enter stays", Qt::Key_Return, none, "\r", 36, true, "\r"},
    {"lock: Ctrl+A gives nothing", Qt::Key_A, Qt::ControlModifier, "\x01", 38, true, ""},
    {"lock: keypad digits stay digits", Qt::Key_1, Qt::KeypadModifier, "1", 87, true, "1"},
    // ... and by the JIS legend where the platform reports no position.
    {"lock without position: Z", Qt::Key_Z, none, "z", 0, true, "ﾂ"},
    {"lock without position: Shift+Z", Qt::Key_Z, shift, "Z", 0, true, "ｯ"},
    {"lock without position: @", Qt::Key_At, none, "@", 0, true, "ﾞ"},
    {"lock without position: minus", Qt::Key_Minus, none, "-", 0, true, "ﾎ"},
};

class QtKeyboard : public QtWindowFixture {
 protected:
  void SetUp() override {
    QtWindowFixture::SetUp();
    focusClientArea();
  }
  void TearDown() override {
    setLock(false);
    QtWindowFixture::TearDown();
  }
  static void press(int key, Qt::KeyboardModifiers modifiers, const QString& text, quint32 scanCode) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
  }
  static void setLock(bool on) {
    if (platform::kanaLockOn() != on) press(Qt::Key_F12, Qt::NoModifier, {}, 0);
  }
};

TEST_F(QtKeyboard, GivenEachKeyWeShouldQueueItsCp932Character) {
  for (const KeyCase& k : kKeys) {
    SCOPED_TRACE(k.what);
    setLock(k.kanaLock);
    press(k.key, k.modifiers, QString::fromUtf8(k.text), k.scanCode);
    EXPECT_EQ(queuedKeys(), cp932FromUtf8(k.expected));
    // Tab is a key here, not a move to the next control.
    EXPECT_TRUE(widget("MainFormClient")->hasFocus());
  }
}

TEST_F(QtKeyboard, GivenTextFromAnInputMethodWeShouldQueueHalfWidthKana) {
  const std::pair<const char*, const char*> cases[] = {
      {"か", "ｶ"},       {"が", "ｶﾞ"},          {"ぱ", "ﾊﾟ"},       {"ガ", "ｶﾞ"},   {"ｶﾞ", "ｶﾞ"},
      {"ゐゑ", "ｨｪ"},    {"ヰヱ", "ｨｪ"},        {"、。「」ー", "､｡｢｣ｰ"}, {"ＡＢ１", "AB1"}, {"漢字", ""},
      {"ﾊﾞﾝ", "ﾊﾞﾝ"},
      {"ィェきゃっ", "ｲｴｷﾔﾂ"},  // small kana as Wabun sends them: "ｨ" and "ｪ" would be wi and we
      {"ヸすゞ", "ｨﾞｽｽﾞ"},
  };
  for (const auto& [commit, expected] : cases) {
    SCOPED_TRACE(commit);
    QInputMethodEvent event;
    event.setCommitString(QString::fromUtf8(commit));
    QApplication::sendEvent(widget("MainFormClient"), &event);
    EXPECT_EQ(queuedKeys(), cp932FromUtf8(expected));
  }
}

TEST_F(QtKeyboard, GivenTheKanaKeyOrF12WeShouldSwitchTheLockAndShowIt) {
  auto* indicator = qobject_cast<QLabel*>(widget("KanaLock"));
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(platform::kanaLockOn());
  EXPECT_TRUE(indicator->text().contains(QStringLiteral("OFF")));
  for (int lockKey : {Qt::Key_F12, Qt::Key_Hiragana_Katakana, Qt::Key_Kana_Lock}) {
    press(lockKey, Qt::NoModifier, {}, 0);
    EXPECT_TRUE(platform::kanaLockOn());
    EXPECT_TRUE(indicator->text().contains(QStringLiteral("ON")));
    press(lockKey, Qt::NoModifier, {}, 0);
    EXPECT_FALSE(platform::kanaLockOn());
  }
  EXPECT_EQ(queuedKeys(), "");

  // The lock keys also work while a control has the focus; the other keys
  // then belong to that control.
  platform::setFocus(platform::Control::Start);
  QApplication::processEvents();
  press(Qt::Key_F12, Qt::NoModifier, {}, 0);
  EXPECT_TRUE(platform::kanaLockOn());
  press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), 38);
  EXPECT_EQ(queuedKeys(), "");
}

}  // namespace
}  // namespace kl
