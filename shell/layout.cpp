// The main window and the help window, laid out in pixels of a 648 x 462
// window; the window layer scales them to the screen.
#include "shell/layout.h"

namespace kl {

using platform::Align;
using platform::ControlKind;
using platform::Rgb;

namespace {

constexpr Rgb kBlack{0x00, 0x00, 0x00}, kWhite{0xFF, 0xFF, 0xFF}, kNavy{0x00, 0x00, 0x80},
    kMagenta{0xFF, 0x00, 0xFF}, kBlue{0x00, 0x00, 0xFF}, kMaroon{0x80, 0x00, 0x00},
    kYellow{0xFF, 0xFF, 0x00}, kRed{0xFF, 0x00, 0x00};

}  // namespace

const platform::WindowLayout& mainFormLayout() {
  // Layout order is the tab order. Columns: name, kind, caption, x, y, width,
  // height, text colour, background, alignment, border, enabled at start,
  // click handler, and Text10's own font.
  static const platform::WindowLayout layout{
      platform::WindowId::MainForm,
      " KEYLARK for Windows  JAPANESE version",
      -60, 131, 648, 462,
      kNavy,
      false,
      {
      {"Button1", ControlKind::PushButton, "START", 18, 378, 282, 30, kBlack, kWhite, Align::Left, false, true, "BUTTON1_ON"},
      {"Button2", ControlKind::PushButton, "QUIT", 486, 378, 126, 30, kBlack, kWhite, Align::Left, false, true, "BUTTON2_ON"},
      {"Radio1", ControlKind::OptionButton, "ENGLISH", 300, 24, 84, 18, kWhite, kNavy, Align::Left, false, true, "ENG_ON"},
      {"Radio2", ControlKind::OptionButton, "JAPANESE", 300, 48, 90, 18, kWhite, kNavy, Align::Left, false, true, "JAP_ON"},
      {"Button3", ControlKind::PushButton, " SPEED(letters/min.) :", 24, 108, 180, 36, kBlack, kWhite, Align::Left, false, true, "BUTTON3_ON"},
      {"Button4", ControlKind::PushButton, " TONE ( Hz) :", 300, 108, 114, 36, kBlack, kWhite, Align::Left, false, true, "BUTTON4_ON"},
      {"Check1", ControlKind::CheckBox, "26ltrs", 408, 24, 66, 18, kWhite, kNavy, Align::Left, false, true, "CHECK1_ON"},
      {"Check2", ControlKind::CheckBox, "NUMBERS", 408, 48, 60, 18, kWhite, kNavy, Align::Left, false, true, "CHECK2_ON"},
      {"Check3", ControlKind::CheckBox, "SYMBOLS", 408, 72, 60, 18, kWhite, kNavy, Align::Left, false, true, "CHECK3_ON"},
      {"Text1", ControlKind::Label, "", 6, 12, 168, 18, kMagenta, kWhite, Align::Left, true, true, ""},
      {"Radio3", ControlKind::OptionButton, "AUTO", 198, 24, 78, 18, kWhite, kNavy, Align::Left, false, true, "AUT_ON"},
      {"Radio4", ControlKind::OptionButton, "MANUAL", 198, 48, 84, 18, kWhite, kNavy, Align::Left, false, true, "MAN_ON"},
      {"Edit1", ControlKind::EditBox, "", 204, 108, 60, 36, kBlue, kWhite, Align::Left, false, true, ""},
      {"Edit2", ControlKind::EditBox, "", 414, 108, 60, 36, kBlue, kWhite, Align::Left, false, false, ""},
      {"Text2", ControlKind::Label, "", 522, 126, 42, 18, kMaroon, kWhite, Align::Right, false, true, ""},
      {"Group1", ControlKind::GroupBox, "MODE", 186, 0, 96, 72, kYellow, kNavy, Align::Left, false, true, ""},
      {"Group2", ControlKind::GroupBox, "LANGUAGE", 288, 0, 102, 72, kYellow, kNavy, Align::Left, false, true, ""},
      {"Group3", ControlKind::GroupBox, "LETTERS", 402, 0, 78, 96, kYellow, kNavy, Align::Left, false, true, ""},
      {"Text3", ControlKind::Label, " TIME:", 522, 108, 84, 18, kMaroon, kWhite, Align::Left, false, true, ""},
      {"Text4", ControlKind::Label, "SEC.", 564, 126, 42, 18, kMaroon, kWhite, Align::Centre, false, true, ""},
      {"Group4", ControlKind::GroupBox, "RASIO", 492, 0, 60, 96, kYellow, kNavy, Align::Left, false, true, ""},
      {"Text5", ControlKind::Label, "", 516, 24, 24, 18, kWhite, kNavy, Align::Right, false, true, ""},
      {"Text6", ControlKind::Label, "", 516, 48, 24, 18, kWhite, kNavy, Align::Right, false, true, ""},
      {"Text7", ControlKind::Label, "", 516, 72, 24, 18, kWhite, kNavy, Align::Right, false, true, ""},
      {"SPC", ControlKind::GroupBox, "SPACE", 564, 0, 66, 96, kYellow, kNavy, Align::Left, false, true, ""},
      {"Text8", ControlKind::Label, "", 576, 42, 42, 18, kWhite, kNavy, Align::Centre, false, true, ""},
      {"Text9", ControlKind::Label, "", 18, 354, 594, 18, kRed, kWhite, Align::Left, true, true, ""},
      {"Button9", ControlKind::PushButton, "REPEAT", 318, 378, 102, 30, kBlack, kWhite, Align::Left, false, true, "BUTTON9_ON"},
      {"Text10", ControlKind::Label, "", 18, 150, 594, 204, kNavy, kWhite, Align::Left, true, true, "", "ＭＳ ゴシック", 14, true},
      {"Button5", ControlKind::PushButton, "▲", 264, 108, 18, 18, kBlack, kWhite, Align::Left, false, true, "BUTTON5_ON"},
      {"Button6", ControlKind::PushButton, "▼", 264, 126, 18, 18, kBlack, kWhite, Align::Left, false, true, "BUTTON6_ON"},
      {"Button7", ControlKind::PushButton, "▲", 474, 108, 18, 18, kBlack, kWhite, Align::Left, false, true, "BUTTON7_ON"},
      {"Button8", ControlKind::PushButton, "▼", 474, 126, 18, 18, kBlack, kWhite, Align::Left, false, true, "BUTTON8_ON"},
      }};
  return layout;
}

const platform::WindowLayout& form2Layout() {
  static const platform::WindowLayout layout{
      platform::WindowId::Form2,
      "説明",
      29, 232, 626, 305,
      kWhite,
      true,
      {
          {"Button10", ControlKind::PushButton, "閉じる", 510, 210, 78, 30, kBlack, kWhite, Align::Centre, false, true, ""},
      }};
  return layout;
}

}  // namespace kl

namespace kl {

const std::vector<platform::MenuEntry>& formMenu() {
  static const std::vector<platform::MenuEntry> menu{};
  return menu;
}

}  // namespace kl
