// SPDX-License-Identifier: GPL-3.0-or-later
// Keys of the main window on the real Qt platform: what each key, the kana
// lock and an input method's text put into the key queue.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>

#include <QChar>
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "lessons/answer_judgement.h"
#include "lessons/course_order.h"
#include "lessons/pools.h"
#include "runtime/text.h"
#include "seams/window.h"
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
    {"lock: Shift+8 is \"(\", not the small yu", Qt::Key_ParenLeft, shift, "(", 17, true, "("},
    {"lock: the JIS Zenkaku key gives no kana", Qt::Key_Zenkaku_Hankaku, none, "", 49, true, ""},
    {"lock: Enter stays", Qt::Key_Return, none, "\r", 36, true, "\r"},
    {"lock: Ctrl+A gives nothing", Qt::Key_A, Qt::ControlModifier, "\x01", 38, true, ""},
    {"lock: keypad digits stay digits", Qt::Key_1, Qt::KeypadModifier, "1", 87, true, "1"},
    // ... and by the JIS legend where the platform reports no position.
    {"lock without position: Z", Qt::Key_Z, none, "z", 0, true, "ﾂ"},
    {"lock without position: Shift+Z", Qt::Key_Z, shift, "Z", 0, true, "ｯ"},
    {"lock without position: @", Qt::Key_At, none, "@", 0, true, "ﾞ"},
    {"lock without position: minus", Qt::Key_Minus, none, "-", 0, true, "ﾎ"},
};

// Two keyboards as the X server reports them: the legend of each key (the
// text it gives, plain and with Shift) by XKB key code, as the jp(106) and
// the us layouts define them. Written out from those layouts; nothing is
// read from the program.
struct Legend {
  quint32 scanCode;
  const char* plain;
  const char* shifted;
};

// clang-format off
const Legend kJisLegends[] = {
    {10, "1", "!"}, {11, "2", "\""}, {12, "3", "#"}, {13, "4", "$"}, {14, "5", "%"}, {15, "6", "&"},
    {16, "7", "'"}, {17, "8", "("}, {18, "9", ")"}, {19, "0", "~"}, {20, "-", "="}, {21, "^", "~"},
    {132, "\\", "|"},  // the yen key
    {24, "q", "Q"}, {25, "w", "W"}, {26, "e", "E"}, {27, "r", "R"}, {28, "t", "T"}, {29, "y", "Y"},
    {30, "u", "U"}, {31, "i", "I"}, {32, "o", "O"}, {33, "p", "P"}, {34, "@", "`"}, {35, "[", "{"},
    {38, "a", "A"}, {39, "s", "S"}, {40, "d", "D"}, {41, "f", "F"}, {42, "g", "G"}, {43, "h", "H"},
    {44, "j", "J"}, {45, "k", "K"}, {46, "l", "L"}, {47, ";", "+"}, {48, ":", "*"}, {51, "]", "}"},
    {52, "z", "Z"}, {53, "x", "X"}, {54, "c", "C"}, {55, "v", "V"}, {56, "b", "B"}, {57, "n", "N"},
    {58, "m", "M"}, {59, ",", "<"}, {60, ".", ">"}, {61, "/", "?"},
    {97, "\\", "_"},  // the ro key
};
const Legend kUsLegends[] = {
    {49, "`", "~"},
    {10, "1", "!"}, {11, "2", "@"}, {12, "3", "#"}, {13, "4", "$"}, {14, "5", "%"}, {15, "6", "^"},
    {16, "7", "&"}, {17, "8", "*"}, {18, "9", "("}, {19, "0", ")"}, {20, "-", "_"}, {21, "=", "+"},
    {24, "q", "Q"}, {25, "w", "W"}, {26, "e", "E"}, {27, "r", "R"}, {28, "t", "T"}, {29, "y", "Y"},
    {30, "u", "U"}, {31, "i", "I"}, {32, "o", "O"}, {33, "p", "P"}, {34, "[", "{"}, {35, "]", "}"},
    {51, "\\", "|"},
    {38, "a", "A"}, {39, "s", "S"}, {40, "d", "D"}, {41, "f", "F"}, {42, "g", "G"}, {43, "h", "H"},
    {44, "j", "J"}, {45, "k", "K"}, {46, "l", "L"}, {47, ";", ":"}, {48, "'", "\""},
    {52, "z", "Z"}, {53, "x", "X"}, {54, "c", "C"}, {55, "v", "V"}, {56, "b", "B"}, {57, "n", "N"},
    {58, "m", "M"}, {59, ",", "<"}, {60, ".", ">"}, {61, "/", "?"},
};
// The keypad, the same on both (Num Lock on).
const Legend kKeypad[] = {
    {90, "0", ""}, {87, "1", ""}, {88, "2", ""}, {89, "3", ""}, {83, "4", ""},
    {84, "5", ""}, {85, "6", ""}, {79, "7", ""}, {80, "8", ""}, {81, "9", ""},
};
// clang-format on

struct Place {
  quint32 scanCode;
  bool shifted = false;
};

// The key that types each character the Japanese lessons ask while the kana
// lock is on, on a JIS and on a US keyboard (XKB key code, Shift): the JIS
// kana layout by place; where a JIS keyboard prints "(" and ")" (Shift+8 and
// Shift+9, the small yu and yo of the layout, which Wabun never sends); on a
// US keyboard, which has neither the yen nor the ro key, "ｰ" on Shift+minus
// and "ﾛ" on the key left of 1; digits on the keypad.
struct StatedKey {
  const char* character;
  Place jis, us;
};

// clang-format off
const StatedKey kStatedKeys[] = {
    {"ﾇ", {10}, {10}}, {"ﾌ", {11}, {11}}, {"ｱ", {12}, {12}}, {"ｳ", {13}, {13}}, {"ｴ", {14}, {14}},
    {"ｪ", {14, true}, {14, true}}, {"ｵ", {15}, {15}}, {"ﾔ", {16}, {16}}, {"ﾕ", {17}, {17}},
    {"(", {17, true}, {17, true}}, {"ﾖ", {18}, {18}}, {")", {18, true}, {18, true}}, {"ﾜ", {19}, {19}},
    {"ｦ", {19, true}, {19, true}}, {"ﾎ", {20}, {20}}, {"ﾍ", {21}, {21}}, {"ｰ", {132}, {20, true}},
    {"ﾀ", {24}, {24}}, {"ﾃ", {25}, {25}}, {"ｲ", {26}, {26}}, {"ｨ", {26, true}, {26, true}},
    {"ｽ", {27}, {27}}, {"ｶ", {28}, {28}}, {"ﾝ", {29}, {29}}, {"ﾅ", {30}, {30}}, {"ﾆ", {31}, {31}},
    {"ﾗ", {32}, {32}}, {"ｾ", {33}, {33}}, {"ﾞ", {34}, {34}}, {"ﾟ", {35}, {35}},
    {"ﾁ", {38}, {38}}, {"ﾄ", {39}, {39}}, {"ｼ", {40}, {40}}, {"ﾊ", {41}, {41}}, {"ｷ", {42}, {42}},
    {"ｸ", {43}, {43}}, {"ﾏ", {44}, {44}}, {"ﾉ", {45}, {45}}, {"ﾘ", {46}, {46}}, {"ﾚ", {47}, {47}},
    {"ｹ", {48}, {48}}, {"ﾑ", {51}, {51}}, {"｣", {51, true}, {51, true}},
    {"ﾂ", {52}, {52}}, {"ｻ", {53}, {53}}, {"ｿ", {54}, {54}}, {"ﾋ", {55}, {55}}, {"ｺ", {56}, {56}},
    {"ﾐ", {57}, {57}}, {"ﾓ", {58}, {58}}, {"ﾈ", {59}, {59}}, {"､", {59, true}, {59, true}},
    {"ﾙ", {60}, {60}}, {"ﾒ", {61}, {61}}, {"ﾛ", {97}, {49}},
    {"0", {90}, {90}}, {"1", {87}, {87}}, {"2", {88}, {88}}, {"3", {89}, {89}}, {"4", {83}, {83}},
    {"5", {84}, {84}}, {"6", {85}, {85}}, {"7", {79}, {79}}, {"8", {80}, {80}}, {"9", {81}, {81}},
};
// clang-format on

struct Keyboard {
  const char* name;
  const Legend* legends;
  std::size_t legendCount;
  Place StatedKey::*stated;
};

const Keyboard kKeyboards[] = {
    {"JIS", kJisLegends, std::size(kJisLegends), &StatedKey::jis},
    {"US", kUsLegends, std::size(kUsLegends), &StatedKey::us},
};

// Every character the Japanese lessons ask: the course's, and those of
// "5:ANSWER by typing" (kana, digits and signs), as CP932 bytes.
std::string askedInJapanese() {
  std::string asked = courseOrder(2) + soundingCharacters(languageLetters(2), 2) + numberPool + symbolPoolOf(2);
  std::sort(asked.begin(), asked.end());
  asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
  return asked;
}

// A key event as `keyboard` reports the key at `place`.
struct KeyPress {
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  QString text;
  quint32 scanCode = 0;
};

KeyPress keyAt(const Keyboard& keyboard, Place place) {
  auto legendAt = [&](const Legend* legends, std::size_t count) -> const Legend* {
    for (std::size_t i = 0; i < count; ++i)
      if (legends[i].scanCode == place.scanCode) return &legends[i];
    return nullptr;
  };
  Qt::KeyboardModifiers modifiers = place.shifted ? Qt::ShiftModifier : Qt::NoModifier;
  const Legend* legend = legendAt(keyboard.legends, keyboard.legendCount);
  if (!legend) {
    legend = legendAt(kKeypad, std::size(kKeypad));
    modifiers |= Qt::KeypadModifier;
  }
  if (!legend) return {};
  const QString text = QString::fromUtf8(place.shifted ? legend->shifted : legend->plain);
  return {text.at(0).toUpper().unicode(), modifiers, text, place.scanCode};
}

// The key of the legend `character` on `keyboard`, as typed without the lock.
std::optional<Place> legendPlace(const Keyboard& keyboard, const std::string& character) {
  for (std::size_t i = 0; i < keyboard.legendCount; ++i) {
    if (character == keyboard.legends[i].plain) return Place{keyboard.legends[i].scanCode, false};
    if (character == keyboard.legends[i].shifted) return Place{keyboard.legends[i].scanCode, true};
  }
  return std::nullopt;
}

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

TEST_F(QtKeyboard, GivenARunsKeysOnWeShouldTypeF1AndF5AsTheirBytesWhateverTheLockAndNothingOnceOff) {
  for (const bool lock : {false, true}) {
    setLock(lock);
    platform::setRunKeys(true);
    press(Qt::Key_F1, Qt::NoModifier, {}, 67);
    press(Qt::Key_F5, Qt::NoModifier, {}, 71);
    EXPECT_EQ(queuedKeys(), "\x11\x15");
    platform::setRunKeys(false);
    press(Qt::Key_F1, Qt::NoModifier, {}, 67);
    press(Qt::Key_F5, Qt::NoModifier, {}, 71);
    EXPECT_EQ(queuedKeys(), "");
  }
}

TEST_F(QtKeyboard, GivenTheLockOnWeShouldTypeEveryCharacterTheJapaneseLessonsAskByItsStatedKeyOnJisAndUs) {
  setLock(true);
  for (const Keyboard& keyboard : kKeyboards) {
    for (char c : askedInJapanese()) {
      const std::string asked(1, c);
      SCOPED_TRACE(std::string(keyboard.name) + ": " + utf8FromCp932(asked));
      const auto stated = std::find_if(std::begin(kStatedKeys), std::end(kStatedKeys),
                                       [&](const StatedKey& k) { return cp932FromUtf8(k.character) == asked; });
      ASSERT_NE(stated, std::end(kStatedKeys)) << "no stated key";
      const KeyPress k = keyAt(keyboard, (*stated).*keyboard.stated);
      ASSERT_NE(k.key, 0) << "no such key on the keyboard";
      press(k.key, k.modifiers, k.text, k.scanCode);
      const std::string typed = queuedKeys();
      EXPECT_EQ(typed, asked);
      if (typed.size() != 1) continue;
      const auto code = static_cast<unsigned char>(typed[0]);
      EXPECT_EQ(judgeAnswer(foldedAnswer(typed, code), code, asked), judgedRight);
    }
  }
}

TEST_F(QtKeyboard, GivenTheLockOffWeShouldTypeTheDigitsAndSignsTheJapaneseLessonsAskByTheirLegends) {
  // Kana need the lock (or an input method): without it the lessons say so.
  for (const Keyboard& keyboard : kKeyboards) {
    for (char c : askedInJapanese()) {
      const std::string asked(1, c);
      if (static_cast<unsigned char>(c) > 127) continue;
      SCOPED_TRACE(std::string(keyboard.name) + ": " + asked);
      const std::optional<Place> place = legendPlace(keyboard, asked);
      ASSERT_TRUE(place.has_value());
      const KeyPress k = keyAt(keyboard, *place);
      press(k.key, k.modifiers, k.text, k.scanCode);
      EXPECT_EQ(queuedKeys(), asked);
    }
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
