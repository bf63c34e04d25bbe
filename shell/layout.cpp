// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the help window, and the menu bar, as data. Positions
// are pixels of the client area of a 648 x 462 window (640 x 416 once frame,
// title and menu bar are taken off); the window layer scales them to the
// screen.
#include "shell/layout.h"

#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/playback.h"
#include "lessons/ratio_handlers.h"
#include "morse/spacing.h"
#include "morse/speed_tone.h"
#include "sentences/sentence_handlers.h"
#include "shell/check_handlers.h"
#include "shell/conditions_on.h"
#include "shell/help_about.h"
#include "shell/language_handlers.h"
#include "shell/progress_on.h"
#include "shell/shell_handlers.h"

// A handler in a table: the procedure, and its name for the error report.
#define ON(handler) platform::HandlerRef{&handler, #handler}

namespace kl {

using platform::Align;
using platform::Control;
using platform::ControlKind;
using platform::kNoHandler;
using platform::MenuPopup;
using platform::Rgb;

namespace {

using Entry = platform::MenuEntry;

Entry popup(MenuPopup id, const char* caption, const char* routing, std::vector<Entry> children, bool holdsProgram = false) {
  return {Entry::Popup, caption, 0, routing, {}, std::move(children), holdsProgram, id};
}
Entry item(const char* caption, int command, const char* routing, platform::HandlerRef handler) {
  return {Entry::Item, caption, command, routing, handler, {}};
}
Entry separator(const char* routing) { return {Entry::Separator, "", 0, routing, kNoHandler, {}}; }

// RATIO's items: one weight set to one value.
template <std::int16_t LessonState::*Weight, std::int16_t Value>
platform::HandlerRef weight(const char* name) {
  return {&setWeight<Weight, Value>, name};
}

constexpr Rgb kBlack{0x00, 0x00, 0x00}, kWhite{0xFF, 0xFF, 0xFF}, kNavy{0x00, 0x00, 0x80},
    kMagenta{0xFF, 0x00, 0xFF}, kBlue{0x00, 0x00, 0xFF}, kMaroon{0x80, 0x00, 0x00},
    kYellow{0xFF, 0xFF, 0x00}, kRed{0xFF, 0x00, 0x00};

}  // namespace

const platform::WindowLayout& mainFormLayout() {
  // Layout order is the tab order. Columns: identifier, routing name, kind, caption, x, y, width,
  // height, text colour, background, alignment, border, enabled at start,
  // click handler, what a screen reader says it is, Text10's own font, and
  // the button that Enter in the speed box clicks.
  static const platform::WindowLayout layout{
      platform::WindowId::MainForm,
      " KEYLARK for Windows  JAPANESE version",
      -60, 131, 648, 462,
      kNavy,
      false,
      {
      {Control::Start, "Button1", ControlKind::PushButton, "START", 18, 378, 282, 30, kBlack, kWhite, Align::Left, false, true, ON(BUTTON1_ON), "start the lesson"},
      {Control::Quit, "Button2", ControlKind::PushButton, "QUIT", 486, 378, 126, 30, kBlack, kWhite, Align::Left, false, true, ON(BUTTON2_ON), "quit KEYLARK"},
      {Control::English, "Radio1", ControlKind::OptionButton, "ENGLISH", 300, 24, 84, 18, kWhite, kNavy, Align::Left, false, true, ON(ENG_ON), "English edition"},
      {Control::Japanese, "Radio2", ControlKind::OptionButton, "JAPANESE", 300, 48, 90, 18, kWhite, kNavy, Align::Left, false, true, ON(JAP_ON), "Japanese edition"},
      {Control::SpeedSet, "Button3", ControlKind::PushButton, " SPEED(letters/min.) :", 24, 108, 180, 36, kBlack, kWhite, Align::Left, false, true, ON(BUTTON3_ON), "apply the speed typed in the speed box"},
      {Control::ToneReset, "Button4", ControlKind::PushButton, " TONE ( Hz) :", 300, 108, 114, 36, kBlack, kWhite, Align::Left, false, true, ON(BUTTON4_ON), "set the tone back to 698 hertz"},
      {Control::Letters, "Check1", ControlKind::CheckBox, "26ltrs", 408, 24, 66, 18, kWhite, kNavy, Align::Left, false, true, ON(CHECK1_ON), "letters in the random groups"},
      {Control::Numbers, "Check2", ControlKind::CheckBox, "NUMBERS", 408, 48, 60, 18, kWhite, kNavy, Align::Left, false, true, ON(CHECK2_ON), "numbers in the random groups"},
      {Control::Symbols, "Check3", ControlKind::CheckBox, "SYMBOLS", 408, 72, 60, 18, kWhite, kNavy, Align::Left, false, true, ON(CHECK3_ON), "symbols in the random groups"},
      {Control::ModeName, "Text1", ControlKind::Label, "", 6, 12, 168, 18, kMagenta, kWhite, Align::Left, true, true, kNoHandler, "lesson mode"},
      {Control::Auto, "Radio3", ControlKind::OptionButton, "AUTO", 198, 24, 78, 18, kWhite, kNavy, Align::Left, false, true, ON(AUT_ON), "advance automatically"},
      {Control::Manual, "Radio4", ControlKind::OptionButton, "MANUAL", 198, 48, 84, 18, kWhite, kNavy, Align::Left, false, true, ON(MAN_ON), "advance by hand after each play"},
      {Control::Speed, "Edit1", ControlKind::EditBox, "", 204, 108, 60, 36, kBlue, kWhite, Align::Left, false, true, kNoHandler, "speed in letters per minute", "", 0, false, Control::SpeedSet},
      {Control::Tone, "Edit2", ControlKind::EditBox, "", 414, 108, 60, 36, kBlue, kWhite, Align::Left, false, false, kNoHandler, "tone in hertz"},
      {Control::Elapsed, "Text2", ControlKind::Label, "", 522, 126, 42, 18, kMaroon, kWhite, Align::Right, false, true, kNoHandler, "elapsed seconds"},
      {Control::ModeGroup, "Group1", ControlKind::GroupBox, "MODE", 186, 0, 96, 72, kYellow, kNavy, Align::Left, false, true, kNoHandler, "advance mode"},
      {Control::LanguageGroup, "Group2", ControlKind::GroupBox, "LANGUAGE", 288, 0, 102, 72, kYellow, kNavy, Align::Left, false, true, kNoHandler, "edition"},
      {Control::LettersGroup, "Group3", ControlKind::GroupBox, "LETTERS", 402, 0, 78, 96, kYellow, kNavy, Align::Left, false, true, kNoHandler, "characters in the random groups"},
      {Control::TimeCaption, "Text3", ControlKind::Label, " TIME:", 522, 108, 84, 18, kMaroon, kWhite, Align::Left, false, true, kNoHandler, "time"},
      {Control::SecondsCaption, "Text4", ControlKind::Label, "SEC.", 564, 126, 42, 18, kMaroon, kWhite, Align::Centre, false, true, kNoHandler, "seconds"},
      {Control::RatioGroup, "Group4", ControlKind::GroupBox, "RASIO", 492, 0, 60, 96, kYellow, kNavy, Align::Left, false, true, kNoHandler, "ratios of letters, numbers and symbols"},
      {Control::LettersRatio, "Text5", ControlKind::Label, "", 516, 24, 24, 18, kWhite, kNavy, Align::Right, false, true, kNoHandler, "letters ratio"},
      {Control::NumbersRatio, "Text6", ControlKind::Label, "", 516, 48, 24, 18, kWhite, kNavy, Align::Right, false, true, kNoHandler, "numbers ratio"},
      {Control::SymbolsRatio, "Text7", ControlKind::Label, "", 516, 72, 24, 18, kWhite, kNavy, Align::Right, false, true, kNoHandler, "symbols ratio"},
      {Control::SpaceGroup, "SPC", ControlKind::GroupBox, "SPACE", 564, 0, 66, 96, kYellow, kNavy, Align::Left, false, true, kNoHandler, "characters per group"},
      {Control::GroupSize, "Text8", ControlKind::Label, "", 576, 42, 42, 18, kWhite, kNavy, Align::Centre, false, true, kNoHandler, "characters per group"},
      {Control::Status, "Text9", ControlKind::Label, "", 18, 354, 594, 18, kRed, kWhite, Align::Left, true, true, kNoHandler, "status line"},
      {Control::Repeat, "Button9", ControlKind::PushButton, "REPEAT", 318, 378, 102, 30, kBlack, kWhite, Align::Left, false, true, ON(BUTTON9_ON), "repeat the last play"},
      {Control::Display, "Text10", ControlKind::Label, "", 18, 150, 594, 204, kNavy, kWhite, Align::Left, true, true, kNoHandler, "main display", "ＭＳ ゴシック", 14, true},
      {Control::SpeedUp, "Button5", ControlKind::PushButton, "▲", 264, 108, 18, 18, kBlack, kWhite, Align::Left, false, true, ON(BUTTON5_ON), "speed up"},
      {Control::SlowDown, "Button6", ControlKind::PushButton, "▼", 264, 126, 18, 18, kBlack, kWhite, Align::Left, false, true, ON(BUTTON6_ON), "slow down"},
      {Control::ToneUp, "Button7", ControlKind::PushButton, "▲", 474, 108, 18, 18, kBlack, kWhite, Align::Left, false, true, ON(BUTTON7_ON), "raise the tone"},
      {Control::ToneDown, "Button8", ControlKind::PushButton, "▼", 474, 126, 18, 18, kBlack, kWhite, Align::Left, false, true, ON(BUTTON8_ON), "lower the tone"},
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
          {Control::CloseHelp, "Button10", ControlKind::PushButton, "閉じる", 510, 210, 78, 30, kBlack, kWhite, Align::Centre, false, true, ON(BUTTON10_ON), "close the help window"},
      }};
  return layout;
}

}  // namespace kl

namespace kl {

// The menu bar: popups, items and separators with their captions ("&" marks
// the mnemonic), command numbers, routing names and the items' handlers;
// opening a popup runs nothing. The PAUSE popup holds the program while it is
// open; its one item has no handler by design.
const std::vector<platform::MenuEntry>& formMenu() {
  static const std::vector<platform::MenuEntry> menu{
      popup(MenuPopup::Files, "FILES(&F)", "FILE",
       {
           item("LOAD(&O)", 256, "OP", ON(OP_ON)),
           item("DISPLAY(&D)", 257, "DSP", ON(DSP_ON)),
           item("PRINT OUT(&P)", 258, "PRN", ON(PRN_ON)),
           separator("FP3"),
           item("QUIT(&Q)", 259, "BUTTON2", ON(BUTTON2_ON)),
       }),
      popup(MenuPopup::Lessons, "MENU(&M)", "Menu",
       {
           item("1:RECEIVE SENTENCE(&S)", 260, "LTXT", ON(LTXT_ON)),
           item("2:RECEIVE RANDOM LETTERS(&R)", 261, "LRDM", ON(LRDM_ON)),
           item("3:LEARN LETTERS(&L)", 262, "LTR", ON(LTR_ON)),
           item("4:LEARN by typing(&K)", 263, "LBK", ON(LBK_ON)),
           item("5:ANSWER by typing(&A)", 264, "CHK", ON(CHK_ON)),
           item("6:CRAM LESSON(&C)", 265, "KYOUKA", ON(KYOUKA_ON)),
           item("7:TOTAL LESSON(&T)", 266, "SOUGOU", ON(SOUGOU_ON)),
           item("8:COURSE(&U)", 323, "COURSE", ON(COURSE_ON)),
           separator("DUMMY"),
           item("0:SPEED TEST (&P)", 267, "TEST", ON(TEST_ON)),
           separator("DUM"),
           popup(MenuPopup::Option, "OPTION(&O)...", "OPTION",
            {
                item("FONTS(&F)", 268, "FONTS", ON(FONTS_ON)),
                item("CHANGE SENTENCES(&C)", 269, "BUN", ON(BUN_ON)),
                item("CONDITIONS(&N)", 324, "COND", ON(COND_ON)),
            }),
       }),
      popup(MenuPopup::Mode, "MODE(&O)", "MODE",
       {
           item("AUTO(&A)", 270, "AUT", ON(AUT_ON)),
           item("MANUAL(&M)", 271, "MAN", ON(MAN_ON)),
       }),
      popup(MenuPopup::Language, "LANG.(&L)", "LANG",
       {
           item("ENGLISH(&E)", 272, "ENG", ON(ENG_ON)),
           item("JAPANESE(&J)", 273, "JAP", ON(JAP_ON)),
       }),
      popup(MenuPopup::Ratio, "RATIO(&R)", "RATIO",
       {
           popup(MenuPopup::LettersRatio, "LETTERS(&L)...", "LETER",
            {
                item("0(&0)", 274, "lex0", weight<&LessonState::lettersRatio, 0>("LEX0_ON")),
                item("1(&1)", 275, "LEX1", weight<&LessonState::lettersRatio, 1>("LEX1_ON")),
                item("2(&2)", 276, "LEX2", weight<&LessonState::lettersRatio, 2>("LEX2_ON")),
                item("3(&3)", 277, "LEX3", weight<&LessonState::lettersRatio, 3>("LEX3_ON")),
                item("4(&4)", 278, "LEX4", weight<&LessonState::lettersRatio, 4>("LEX4_ON")),
                item("5(&5)", 279, "LEX5", weight<&LessonState::lettersRatio, 5>("LEX5_ON")),
                item("6(&6)", 280, "LEX6", weight<&LessonState::lettersRatio, 6>("LEX6_ON")),
                item("7(&7)", 281, "LEX7", weight<&LessonState::lettersRatio, 7>("LEX7_ON")),
                item("8(&8)", 282, "LEX8", weight<&LessonState::lettersRatio, 8>("LEX8_ON")),
                item("9(&9)", 283, "LEX9", weight<&LessonState::lettersRatio, 9>("LEX9_ON")),
                item("10(&M)", 284, "LEX10", weight<&LessonState::lettersRatio, 10>("LEX10_ON")),
            }),
           popup(MenuPopup::NumbersRatio, "NUMBERS(&N)...", "NUMBER",
            {
                item("0(&0)", 285, "NUX0", weight<&LessonState::numbersRatio, 0>("NUX0_ON")),
                item("1(&1)", 286, "NUX1", weight<&LessonState::numbersRatio, 1>("NUX1_ON")),
                item("2(&2)", 287, "NUX2", weight<&LessonState::numbersRatio, 2>("NUX2_ON")),
                item("3(&3)", 288, "NUX3", weight<&LessonState::numbersRatio, 3>("NUX3_ON")),
                item("4(&4)", 289, "NUX4", weight<&LessonState::numbersRatio, 4>("NUX4_ON")),
                item("5(&5)", 290, "NUX5", weight<&LessonState::numbersRatio, 5>("NUX5_ON")),
                item("6(&6)", 291, "NUX6", weight<&LessonState::numbersRatio, 6>("NUX6_ON")),
                item("7(&7)", 292, "NUX7", weight<&LessonState::numbersRatio, 7>("NUX7_ON")),
                item("8(&8)", 293, "NUX8", weight<&LessonState::numbersRatio, 8>("NUX8_ON")),
                item("9(&9)", 294, "NUX9", weight<&LessonState::numbersRatio, 9>("NUX9_ON")),
                item("10(&M)", 295, "NUX10", weight<&LessonState::numbersRatio, 10>("NUX10_ON")),
            }),
           popup(MenuPopup::SymbolsRatio, "SYMBOLS(&S)...", "SYMBL",
            {
                item("0(&0)", 296, "SYX0", weight<&LessonState::symbolsRatio, 0>("SYX0_ON")),
                item("1(&1)", 297, "SYX1", weight<&LessonState::symbolsRatio, 1>("SYX1_ON")),
                item("2(&2)", 298, "SYX2", weight<&LessonState::symbolsRatio, 2>("SYX2_ON")),
                item("3(&3)", 299, "SYX3", weight<&LessonState::symbolsRatio, 3>("SYX3_ON")),
                item("4(&4)", 300, "SYX4", weight<&LessonState::symbolsRatio, 4>("SYX4_ON")),
                item("5(&5)", 301, "SYX5", weight<&LessonState::symbolsRatio, 5>("SYX5_ON")),
                item("6(&6)", 302, "SYX6", weight<&LessonState::symbolsRatio, 6>("SYX6_ON")),
                item("7(&7)", 303, "SYX7", weight<&LessonState::symbolsRatio, 7>("SYX7_ON")),
                item("8(&8)", 304, "SYX8", weight<&LessonState::symbolsRatio, 8>("SYX8_ON")),
                item("9(&9)", 305, "SYX9", weight<&LessonState::symbolsRatio, 9>("SYX9_ON")),
                item("10(&M)", 306, "SYX10", weight<&LessonState::symbolsRatio, 10>("SYX10_ON")),
            }),
       }),
      popup(MenuPopup::Space, "SPACE(&S)", "SPC",
       {
           item("0(&0)", 307, "SP0", ON(SP0_ON)), item("1(&1)", 308, "SP1", ON(SP1_ON)), item("2(&2)", 309, "SP2", ON(SP2_ON)), item("3(&3)", 310, "SP3", ON(SP3_ON)),
           item("4(&4)", 311, "SP4", ON(SP4_ON)), item("5(&5)", 312, "SP5", ON(SP5_ON)), item("6(&6)", 313, "SP6", ON(SP6_ON)), item("7(&7)", 314, "SP7", ON(SP7_ON)),
           item("8(&8)", 315, "SP8", ON(SP8_ON)), item("9(&9)", 316, "SP9", ON(SP9_ON)), item("RANDOM(&R)", 317, "SP10", ON(SP10_ON)),
       }),
      popup(MenuPopup::Version, "VER(&V)", "VER",
       {
           item("HELP(&H)", 318, "HLP", ON(HLP_ON)),
           item(" about KEYLARK...", 320, "CW", ON(CW_ON)),
           item("PROGRESS(&P)", 322, "PROGRESS", ON(PROGRESS_ON)),
       }),
      popup(MenuPopup::Pause, "PAUSE", "DUMMY2",
       {
           item("Now pausing...", 321, "DUMMY3", kNoHandler),
       },
       true),
  };
  return menu;
}

}  // namespace kl
