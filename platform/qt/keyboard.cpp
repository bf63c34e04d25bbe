// SPDX-License-Identifier: GPL-3.0-or-later
// Keys of the main window as CP932 characters, the kana lock, and the text
// an input method commits.
//
// The lessons read one-byte characters: ASCII as typed, Enter 13, ESC 27,
// Tab 9, Backspace 8, and half-width katakana for kana. Kana arrive two ways:
// an input method commits kana in any form (folded here by the trainer's kana
// rules to half-width katakana, a voiced kana as the plain kana and its sound
// mark), or
// KEYLARK's own kana lock turns the letter and digit keys into the JIS kana
// layout, for keyboards and desktops without an input method.
#include <QGuiApplication>
#include <QKeyEvent>
#include <memory>
#include <string>

#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"
#include "seams/window.h"
#include "runtime/kana.h"

namespace kl::platform {
namespace qt {
namespace {

bool kanaLock = false;
bool runKeys = false;  // F1 and F5 typed (setRunKeys)

// One key of the kana lock: where it is (the Linux input key code, the same
// whatever the keyboard layout), what a JIS keyboard prints on it unshifted
// and shifted (for platforms that report no key position; 0 for a key a JIS
// keyboard has not), and what it gives, plain and with Shift.
//
// The JIS kana layout, with what Wabun needs besides: every character the
// Japanese lessons ask is typed with the lock on, on a JIS keyboard and on a
// US one.
//   - "(" and ")" are Shift+8 and Shift+9, where a JIS keyboard prints them,
//     in place of the small yu and yo, which Wabun never sends.
//   - A US keyboard has neither the yen key (ｰ) nor the ro key (ﾛ): ｰ is also
//     Shift+minus and ﾛ the key left of 1, where Japanese input methods put
//     them on a US keyboard. On a JIS keyboard that key is Zenkaku/Hankaku,
//     which stays an input-mode key (it reports itself as such).
//   - Digits are the keypad's (Num Lock on), as on a JIS keyboard.
struct KanaKey {
  int position;       // Linux input key code (KEY_*)
  int plain, shifted; // Qt::Key of the JIS legends
  const char* kana;
  const char* shiftedKana;  // "" = the same as plain
};

// clang-format off
const KanaKey kKanaLayout[] = {
    {41, 0, 0, "ﾛ", ""},  // a US keyboard's ` key
    {2, Qt::Key_1, Qt::Key_Exclam, "ﾇ", ""},           {3, Qt::Key_2, Qt::Key_QuoteDbl, "ﾌ", ""},
    {4, Qt::Key_3, Qt::Key_NumberSign, "ｱ", "ｧ"},      {5, Qt::Key_4, Qt::Key_Dollar, "ｳ", "ｩ"},
    {6, Qt::Key_5, Qt::Key_Percent, "ｴ", "ｪ"},         {7, Qt::Key_6, Qt::Key_Ampersand, "ｵ", "ｫ"},
    {8, Qt::Key_7, Qt::Key_Apostrophe, "ﾔ", "ｬ"},      {9, Qt::Key_8, Qt::Key_ParenLeft, "ﾕ", "("},
    {10, Qt::Key_9, Qt::Key_ParenRight, "ﾖ", ")"},     {11, Qt::Key_0, Qt::Key_0, "ﾜ", "ｦ"},
    {12, Qt::Key_Minus, Qt::Key_Equal, "ﾎ", "ｰ"},       {13, Qt::Key_AsciiCircum, Qt::Key_AsciiTilde, "ﾍ", ""},
    {124, Qt::Key_yen, Qt::Key_Bar, "ｰ", ""},
    {16, Qt::Key_Q, Qt::Key_Q, "ﾀ", ""},  {17, Qt::Key_W, Qt::Key_W, "ﾃ", ""},  {18, Qt::Key_E, Qt::Key_E, "ｲ", "ｨ"},
    {19, Qt::Key_R, Qt::Key_R, "ｽ", ""},  {20, Qt::Key_T, Qt::Key_T, "ｶ", ""},  {21, Qt::Key_Y, Qt::Key_Y, "ﾝ", ""},
    {22, Qt::Key_U, Qt::Key_U, "ﾅ", ""},  {23, Qt::Key_I, Qt::Key_I, "ﾆ", ""},  {24, Qt::Key_O, Qt::Key_O, "ﾗ", ""},
    {25, Qt::Key_P, Qt::Key_P, "ｾ", ""},
    {26, Qt::Key_At, Qt::Key_QuoteLeft, "ﾞ", ""},      {27, Qt::Key_BracketLeft, Qt::Key_BraceLeft, "ﾟ", "｢"},
    {30, Qt::Key_A, Qt::Key_A, "ﾁ", ""},  {31, Qt::Key_S, Qt::Key_S, "ﾄ", ""},  {32, Qt::Key_D, Qt::Key_D, "ｼ", ""},
    {33, Qt::Key_F, Qt::Key_F, "ﾊ", ""},  {34, Qt::Key_G, Qt::Key_G, "ｷ", ""},  {35, Qt::Key_H, Qt::Key_H, "ｸ", ""},
    {36, Qt::Key_J, Qt::Key_J, "ﾏ", ""},  {37, Qt::Key_K, Qt::Key_K, "ﾉ", ""},  {38, Qt::Key_L, Qt::Key_L, "ﾘ", ""},
    {39, Qt::Key_Semicolon, Qt::Key_Plus, "ﾚ", ""},    {40, Qt::Key_Colon, Qt::Key_Asterisk, "ｹ", ""},
    {43, Qt::Key_BracketRight, Qt::Key_BraceRight, "ﾑ", "｣"},
    {44, Qt::Key_Z, Qt::Key_Z, "ﾂ", "ｯ"}, {45, Qt::Key_X, Qt::Key_X, "ｻ", ""},  {46, Qt::Key_C, Qt::Key_C, "ｿ", ""},
    {47, Qt::Key_V, Qt::Key_V, "ﾋ", ""},  {48, Qt::Key_B, Qt::Key_B, "ｺ", ""},  {49, Qt::Key_N, Qt::Key_N, "ﾐ", ""},
    {50, Qt::Key_M, Qt::Key_M, "ﾓ", ""},
    {51, Qt::Key_Comma, Qt::Key_Less, "ﾈ", "､"},       {52, Qt::Key_Period, Qt::Key_Greater, "ﾙ", "｡"},
    {53, Qt::Key_Slash, Qt::Key_Question, "ﾒ", "･"},   {89, Qt::Key_Backslash, Qt::Key_Underscore, "ﾛ", ""},
};
// clang-format on

// On Linux the native scan code is the XKB key code, the input key code plus
// 8, and names the key's place whatever layout is loaded: a US keyboard's
// "[" key is the JIS "@" key, ﾞ.
int keyPosition(const QKeyEvent& event) {
#ifdef Q_OS_LINUX
  if (event.nativeScanCode() > 8) return static_cast<int>(event.nativeScanCode()) - 8;
#endif
  return 0;
}

const KanaKey* kanaKeyFor(const QKeyEvent& event) {
  if (const int position = keyPosition(event)) {
    for (const KanaKey& k : kKanaLayout)
      if (k.position == position) return &k;
    return nullptr;
  }
  for (const KanaKey& k : kKanaLayout)
    if (k.plain && (event.key() == k.plain || event.key() == k.shifted)) return &k;
  return nullptr;
}

// The keys with which a Japanese keyboard switches an input method.
bool isInputModeKey(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Zenkaku_Hankaku:
    case Qt::Key_Zenkaku:
    case Qt::Key_Hankaku:
    case Qt::Key_Kanji: return true;
    default: return false;
  }
}

std::string kanaLockBytes(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers();
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier)) return {};
  if (isInputModeKey(event)) return {};
  const KanaKey* k = kanaKeyFor(event);
  if (!k) return {};
  const bool shifted = (mods & Qt::ShiftModifier) && k->shiftedKana[0];
  return cp932FromUtf8(shifted ? k->shiftedKana : k->kana);
}

// The characters of a text in the trainer's half-width forms, one by one.
std::u32string halfWidthCharacters(const QString& text) {
  const auto codes = text.toUcs4();
  return kana::fold(std::u32string(codes.begin(), codes.end()));
}

std::string cp932Of(char32_t c) { return toCp932(QString::fromUcs4(&c, 1)); }

}  // namespace

std::string bytesForText(const QString& text) {
  std::string out;
  for (char32_t c : halfWidthCharacters(text)) {
    if (c >= 0x20 && c <= 0x7E) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const std::string bytes = cp932Of(c);
    const auto byte = bytes.size() == 1 ? static_cast<unsigned char>(bytes[0]) : 0;
    if (byte >= 0xA1 && byte <= 0xDF) out.push_back(bytes[0]);  // a half-width katakana or mark
  }
  return out;
}

std::string cp932ForTypedText(const QString& text) {
  std::string out;
  for (char32_t c : halfWidthCharacters(text)) out += cp932Of(c);
  return out;
}

std::string bytesForKey(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Escape: return "\x1b";
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return "\t";
    case Qt::Key_Backspace: return "\b";
    case Qt::Key_F6: return "*";  // the lessons' repeat key, whatever the kana lock
    case Qt::Key_F1: return runKeys ? "\x11" : "";  // PILEUP's CQ key, a byte no other key types
    case Qt::Key_F5: return runKeys ? "\x15" : "";  // PILEUP's AGN? key
    default: break;
  }
  if (kanaLock) {
    const std::string kana = kanaLockBytes(event);
    if (!kana.empty()) return kana;
  }
  return bytesForText(event.text());
}

bool isKanaLockKey(const QKeyEvent& event) {
  if (event.isAutoRepeat()) return false;
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (event.key()) {
    case Qt::Key_Kana_Lock:
    case Qt::Key_Kana_Shift:
    case Qt::Key_Hiragana_Katakana:
    case Qt::Key_F12: return true;
    default: return false;
  }
}

void setKanaLock(bool on) {
  kanaLock = on;
  kanaLockChanged();
}

void toggleKanaLock() { setKanaLock(!kanaLock); }

QString kanaLockCaption() {
  return kanaLock ? QStringLiteral(" かな ON  (Kana / F12) ") : QStringLiteral(" かな OFF  (Kana / F12) ");
}

}  // namespace qt

bool kanaLockOn() { return qt::kanaLock; }

void setRunKeys(bool on) { qt::runKeys = on; }

}  // namespace kl::platform
