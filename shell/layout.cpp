// The main window and the help window, and the menu bar, as data. Positions
// are pixels of the client area of a 648 x 462 window (640 x 416 once frame,
// title and menu bar are taken off); the window layer scales them to the
// screen.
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
  // click handler, what a screen reader says it is, and Text10's own font.
  static const platform::WindowLayout layout{
      platform::WindowId::MainForm,
      " KEYLARK for Windows  JAPANESE version",
      -60, 131, 648, 462,
      kNavy,
      false,
      {
      {"Button1", ControlKind::PushButton, "START", 18, 378, 282, 30, kBlack, kWhite, Align::Left, false, true, "BUTTON1_ON", "start the lesson"},
      {"Button2", ControlKind::PushButton, "QUIT", 486, 378, 126, 30, kBlack, kWhite, Align::Left, false, true, "BUTTON2_ON", "quit KEYLARK"},
      {"Radio1", ControlKind::OptionButton, "ENGLISH", 300, 24, 84, 18, kWhite, kNavy, Align::Left, false, true, "ENG_ON", "English edition"},
      {"Radio2", ControlKind::OptionButton, "JAPANESE", 300, 48, 90, 18, kWhite, kNavy, Align::Left, false, true, "JAP_ON", "Japanese edition"},
      {"Button3", ControlKind::PushButton, " SPEED(letters/min.) :", 24, 108, 180, 36, kBlack, kWhite, Align::Left, false, true, "BUTTON3_ON", "apply the speed typed in the speed box"},
      {"Button4", ControlKind::PushButton, " TONE ( Hz) :", 300, 108, 114, 36, kBlack, kWhite, Align::Left, false, true, "BUTTON4_ON", "set the tone back to 698 hertz"},
      {"Check1", ControlKind::CheckBox, "26ltrs", 408, 24, 66, 18, kWhite, kNavy, Align::Left, false, true, "CHECK1_ON", "letters in the random groups"},
      {"Check2", ControlKind::CheckBox, "NUMBERS", 408, 48, 60, 18, kWhite, kNavy, Align::Left, false, true, "CHECK2_ON", "numbers in the random groups"},
      {"Check3", ControlKind::CheckBox, "SYMBOLS", 408, 72, 60, 18, kWhite, kNavy, Align::Left, false, true, "CHECK3_ON", "symbols in the random groups"},
      {"Text1", ControlKind::Label, "", 6, 12, 168, 18, kMagenta, kWhite, Align::Left, true, true, "", "lesson mode"},
      {"Radio3", ControlKind::OptionButton, "AUTO", 198, 24, 78, 18, kWhite, kNavy, Align::Left, false, true, "AUT_ON", "advance automatically"},
      {"Radio4", ControlKind::OptionButton, "MANUAL", 198, 48, 84, 18, kWhite, kNavy, Align::Left, false, true, "MAN_ON", "advance by hand after each play"},
      {"Edit1", ControlKind::EditBox, "", 204, 108, 60, 36, kBlue, kWhite, Align::Left, false, true, "", "speed in letters per minute"},
      {"Edit2", ControlKind::EditBox, "", 414, 108, 60, 36, kBlue, kWhite, Align::Left, false, false, "", "tone in hertz"},
      {"Text2", ControlKind::Label, "", 522, 126, 42, 18, kMaroon, kWhite, Align::Right, false, true, "", "elapsed seconds"},
      {"Group1", ControlKind::GroupBox, "MODE", 186, 0, 96, 72, kYellow, kNavy, Align::Left, false, true, "", "advance mode"},
      {"Group2", ControlKind::GroupBox, "LANGUAGE", 288, 0, 102, 72, kYellow, kNavy, Align::Left, false, true, "", "edition"},
      {"Group3", ControlKind::GroupBox, "LETTERS", 402, 0, 78, 96, kYellow, kNavy, Align::Left, false, true, "", "characters in the random groups"},
      {"Text3", ControlKind::Label, " TIME:", 522, 108, 84, 18, kMaroon, kWhite, Align::Left, false, true, "", "time"},
      {"Text4", ControlKind::Label, "SEC.", 564, 126, 42, 18, kMaroon, kWhite, Align::Centre, false, true, "", "seconds"},
      {"Group4", ControlKind::GroupBox, "RASIO", 492, 0, 60, 96, kYellow, kNavy, Align::Left, false, true, "", "ratios of letters, numbers and symbols"},
      {"Text5", ControlKind::Label, "", 516, 24, 24, 18, kWhite, kNavy, Align::Right, false, true, "", "letters ratio"},
      {"Text6", ControlKind::Label, "", 516, 48, 24, 18, kWhite, kNavy, Align::Right, false, true, "", "numbers ratio"},
      {"Text7", ControlKind::Label, "", 516, 72, 24, 18, kWhite, kNavy, Align::Right, false, true, "", "symbols ratio"},
      {"SPC", ControlKind::GroupBox, "SPACE", 564, 0, 66, 96, kYellow, kNavy, Align::Left, false, true, "", "characters per group"},
      {"Text8", ControlKind::Label, "", 576, 42, 42, 18, kWhite, kNavy, Align::Centre, false, true, "", "characters per group"},
      {"Text9", ControlKind::Label, "", 18, 354, 594, 18, kRed, kWhite, Align::Left, true, true, "", "status line"},
      {"Button9", ControlKind::PushButton, "REPEAT", 318, 378, 102, 30, kBlack, kWhite, Align::Left, false, true, "BUTTON9_ON", "repeat the last play"},
      {"Text10", ControlKind::Label, "", 18, 150, 594, 204, kNavy, kWhite, Align::Left, true, true, "", "main display", "ＭＳ ゴシック", 14, true},
      {"Button5", ControlKind::PushButton, "▲", 264, 108, 18, 18, kBlack, kWhite, Align::Left, false, true, "BUTTON5_ON", "speed up"},
      {"Button6", ControlKind::PushButton, "▼", 264, 126, 18, 18, kBlack, kWhite, Align::Left, false, true, "BUTTON6_ON", "slow down"},
      {"Button7", ControlKind::PushButton, "▲", 474, 108, 18, 18, kBlack, kWhite, Align::Left, false, true, "BUTTON7_ON", "raise the tone"},
      {"Button8", ControlKind::PushButton, "▼", 474, 126, 18, 18, kBlack, kWhite, Align::Left, false, true, "BUTTON8_ON", "lower the tone"},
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
          {"Button10", ControlKind::PushButton, "閉じる", 510, 210, 78, 30, kBlack, kWhite, Align::Centre, false, true, "BUTTON10_ON", "close the help window"},
      }};
  return layout;
}

}  // namespace kl

namespace kl {

// The menu bar: popups, items and separators with their captions ("&" marks
// the mnemonic), command numbers and routing names. An item runs the handler
// named after its routing name with _ON; opening a popup runs nothing. The
// PAUSE popup holds the program while it is open; its one item has no
// handler.
const std::vector<platform::MenuEntry>& formMenu() {
  using Entry = platform::MenuEntry;
  constexpr Entry::Kind Popup = Entry::Popup, Item = Entry::Item, Separator = Entry::Separator;
  static const std::vector<Entry> menu{
      {Popup, "FILES(&F)", 0, "FILE",
       {
           {Item, "LOAD(&O)", 256, "OP", {}},
           {Item, "DISPLAY(&D)", 257, "DSP", {}},
           {Item, "PRINT OUT(&P)", 258, "PRN", {}},
           {Separator, "", 0, "FP3", {}},
           {Item, "QUIT(&Q)", 259, "BUTTON2", {}},
       }},
      {Popup, "MENU(&M)", 0, "Menu",
       {
           {Item, "1:RECEIVE SENTENCE(&S)", 260, "LTXT", {}},
           {Item, "2:RECEIVE RANDOM LETTERS(&R)", 261, "LRDM", {}},
           {Item, "3:LEARN LETTERS(&L)", 262, "LTR", {}},
           {Item, "4:LEARN by typing(&K)", 263, "LBK", {}},
           {Item, "5:ANSWER by typing(&A)", 264, "CHK", {}},
           {Item, "6:CRAM LESSON(&C)", 265, "KYOUKA", {}},
           {Item, "7:TOTAL LESSON(&T)", 266, "SOUGOU", {}},
           {Separator, "", 0, "DUMMY", {}},
           {Item, "0:SPEED TEST (&P)", 267, "TEST", {}},
           {Separator, "", 0, "DUM", {}},
           {Popup, "OPTION(&O)...", 0, "OPTION",
            {
                {Item, "FONTS(&F)", 268, "FONTS", {}},
                {Item, "CHANGE SENTENCES(&C)", 269, "BUN", {}},
            }},
       }},
      {Popup, "MODE(&O)", 0, "MODE",
       {
           {Item, "AUTO(&A)", 270, "AUT", {}},
           {Item, "MANUAL(&M)", 271, "MAN", {}},
       }},
      {Popup, "LANG.(&L)", 0, "LANG",
       {
           {Item, "ENGLISH(&E)", 272, "ENG", {}},
           {Item, "JAPANESE(&J)", 273, "JAP", {}},
       }},
      {Popup, "RATIO(&R)", 0, "RATIO",
       {
           {Popup, "LETTERS(&L)...", 0, "LETER",
            {
                {Item, "0(&0)", 274, "lex0", {}}, {Item, "1(&1)", 275, "LEX1", {}}, {Item, "2(&2)", 276, "LEX2", {}}, {Item, "3(&3)", 277, "LEX3", {}},
                {Item, "4(&4)", 278, "LEX4", {}}, {Item, "5(&5)", 279, "LEX5", {}}, {Item, "6(&6)", 280, "LEX6", {}}, {Item, "7(&7)", 281, "LEX7", {}},
                {Item, "8(&8)", 282, "LEX8", {}}, {Item, "9(&9)", 283, "LEX9", {}}, {Item, "10(&M)", 284, "LEX10", {}},
            }},
           {Popup, "NUMBERS(&N)...", 0, "NUMBER",
            {
                {Item, "0(&0)", 285, "NUX0", {}}, {Item, "1(&1)", 286, "NUX1", {}}, {Item, "2(&2)", 287, "NUX2", {}}, {Item, "3(&3)", 288, "NUX3", {}},
                {Item, "4(&4)", 289, "NUX4", {}}, {Item, "5(&5)", 290, "NUX5", {}}, {Item, "6(&6)", 291, "NUX6", {}}, {Item, "7(&7)", 292, "NUX7", {}},
                {Item, "8(&8)", 293, "NUX8", {}}, {Item, "9(&9)", 294, "NUX9", {}}, {Item, "10(&M)", 295, "NUX10", {}},
            }},
           {Popup, "SYMBOLS(&S)...", 0, "SYMBL",
            {
                {Item, "0(&0)", 296, "SYX0", {}}, {Item, "1(&1)", 297, "SYX1", {}}, {Item, "2(&2)", 298, "SYX2", {}}, {Item, "3(&3)", 299, "SYX3", {}},
                {Item, "4(&4)", 300, "SYX4", {}}, {Item, "5(&5)", 301, "SYX5", {}}, {Item, "6(&6)", 302, "SYX6", {}}, {Item, "7(&7)", 303, "SYX7", {}},
                {Item, "8(&8)", 304, "SYX8", {}}, {Item, "9(&9)", 305, "SYX9", {}}, {Item, "10(&M)", 306, "SYX10", {}},
            }},
       }},
      {Popup, "SPACE(&S)", 0, "SPC",
       {
           {Item, "0(&0)", 307, "SP0", {}}, {Item, "1(&1)", 308, "SP1", {}}, {Item, "2(&2)", 309, "SP2", {}}, {Item, "3(&3)", 310, "SP3", {}},
           {Item, "4(&4)", 311, "SP4", {}}, {Item, "5(&5)", 312, "SP5", {}}, {Item, "6(&6)", 313, "SP6", {}}, {Item, "7(&7)", 314, "SP7", {}},
           {Item, "8(&8)", 315, "SP8", {}}, {Item, "9(&9)", 316, "SP9", {}}, {Item, "RANDOM(&R)", 317, "SP10", {}},
       }},
      {Popup, "VER(&V)", 0, "VER",
       {
           {Item, "HELP(&H)", 318, "HLP", {}},
           {Item, " about KEYLARK...", 320, "CW", {}},
           {Item, "PROGRESS(&P)", 322, "PROGRESS", {}},
       }},
      {Popup, "PAUSE", 0, "DUMMY2",
       {
           {Item, "Now pausing...", 321, "DUMMY3", {}},
       },
       true},
  };
  return menu;
}

}  // namespace kl
