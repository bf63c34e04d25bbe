// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the help window, and the menu bar, as data. Positions
// are pixels of the client area of a 648 x 462 window (640 x 416 once frame,
// title and menu bar are taken off); the window layer scales them to the
// screen.
#include "shell/layout.h"

#include "lessons/callsign_test.h"
#include "lessons/exchange_drill.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/pileup.h"
#include "lessons/playback.h"
#include "lessons/qso_copy.h"
#include "lessons/ratio_handlers.h"
#include "morse/spacing.h"
#include "morse/speed_tone.h"
#include "sentences/sentence_handlers.h"
#include "shell/check_handlers.h"
#include "shell/conditions_on.h"
#include "shell/help_about.h"
#include "shell/key_on.h"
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
  // Layout order is the tab order. A row leaves out what is as most controls
  // have it (left aligned, no border, enabled at start, the default font).
  static const platform::WindowLayout layout{
      .id = platform::WindowId::MainForm,
      .caption = " KEYLARK for Windows  JAPANESE version",
      .x = -60, .y = 131, .width = 648, .height = 462,
      .background = kNavy,
      .controls = {
      {.id = Control::Start, .name = "Button1", .kind = ControlKind::PushButton, .caption = "START",
       .x = 18, .y = 378, .width = 282, .height = 30, .text = kBlack, .background = kWhite,
       .click = ON(BUTTON1_ON), .description = "start the lesson"},
      {.id = Control::Quit, .name = "Button2", .kind = ControlKind::PushButton, .caption = "QUIT",
       .x = 486, .y = 378, .width = 126, .height = 30, .text = kBlack, .background = kWhite,
       .click = ON(BUTTON2_ON), .description = "quit KEYLARK"},
      {.id = Control::English, .name = "Radio1", .kind = ControlKind::OptionButton, .caption = "ENGLISH",
       .x = 300, .y = 24, .width = 84, .height = 18, .text = kWhite, .background = kNavy,
       .click = ON(ENG_ON), .description = "English edition"},
      {.id = Control::Japanese, .name = "Radio2", .kind = ControlKind::OptionButton, .caption = "JAPANESE",
       .x = 300, .y = 48, .width = 90, .height = 18, .text = kWhite, .background = kNavy,
       .click = ON(JAP_ON), .description = "Japanese edition"},
      {.id = Control::SpeedSet, .name = "Button3", .kind = ControlKind::PushButton, .caption = " SPEED(letters/min.) :",
       .x = 24, .y = 108, .width = 180, .height = 36, .text = kBlack, .background = kWhite,
       .click = ON(BUTTON3_ON), .description = "apply the speed typed in the speed box"},
      {.id = Control::ToneReset, .name = "Button4", .kind = ControlKind::PushButton, .caption = " TONE ( Hz) :",
       .x = 300, .y = 108, .width = 114, .height = 36, .text = kBlack, .background = kWhite,
       .click = ON(BUTTON4_ON), .description = "set the tone back to 698 hertz"},
      {.id = Control::Letters, .name = "Check1", .kind = ControlKind::CheckBox, .caption = "26ltrs",
       .x = 408, .y = 24, .width = 66, .height = 18, .text = kWhite, .background = kNavy,
       .click = ON(CHECK1_ON), .description = "letters in the random groups"},
      {.id = Control::Numbers, .name = "Check2", .kind = ControlKind::CheckBox, .caption = "NUMBERS",
       .x = 408, .y = 48, .width = 60, .height = 18, .text = kWhite, .background = kNavy,
       .click = ON(CHECK2_ON), .description = "numbers in the random groups"},
      {.id = Control::Symbols, .name = "Check3", .kind = ControlKind::CheckBox, .caption = "SYMBOLS",
       .x = 408, .y = 72, .width = 60, .height = 18, .text = kWhite, .background = kNavy,
       .click = ON(CHECK3_ON), .description = "symbols in the random groups"},
      {.id = Control::ModeName, .name = "Text1", .kind = ControlKind::Label, .caption = "",
       .x = 6, .y = 12, .width = 168, .height = 18, .text = kMagenta, .background = kWhite,
       .border = true, .click = kNoHandler, .description = "lesson mode"},
      {.id = Control::Auto, .name = "Radio3", .kind = ControlKind::OptionButton, .caption = "AUTO",
       .x = 198, .y = 24, .width = 78, .height = 18, .text = kWhite, .background = kNavy,
       .click = ON(AUT_ON), .description = "advance automatically"},
      {.id = Control::Manual, .name = "Radio4", .kind = ControlKind::OptionButton, .caption = "MANUAL",
       .x = 198, .y = 48, .width = 84, .height = 18, .text = kWhite, .background = kNavy,
       .click = ON(MAN_ON), .description = "advance by hand after each play"},
      {.id = Control::Speed, .name = "Edit1", .kind = ControlKind::EditBox, .caption = "",
       .x = 204, .y = 108, .width = 60, .height = 36, .text = kBlue, .background = kWhite,
       .click = kNoHandler, .description = "speed in letters per minute", .enterClicks = Control::SpeedSet},
      {.id = Control::Tone, .name = "Edit2", .kind = ControlKind::EditBox, .caption = "",
       .x = 414, .y = 108, .width = 60, .height = 36, .text = kBlue, .background = kWhite,
       .enabledAtStart = false, .click = kNoHandler, .description = "tone in hertz"},
      {.id = Control::Elapsed, .name = "Text2", .kind = ControlKind::Label, .caption = "",
       .x = 522, .y = 126, .width = 42, .height = 18, .text = kMaroon, .background = kWhite,
       .align = Align::Right, .click = kNoHandler, .description = "elapsed seconds"},
      {.id = Control::ModeGroup, .name = "Group1", .kind = ControlKind::GroupBox, .caption = "MODE",
       .x = 186, .y = 0, .width = 96, .height = 72, .text = kYellow, .background = kNavy,
       .click = kNoHandler, .description = "advance mode"},
      {.id = Control::LanguageGroup, .name = "Group2", .kind = ControlKind::GroupBox, .caption = "LANGUAGE",
       .x = 288, .y = 0, .width = 102, .height = 72, .text = kYellow, .background = kNavy,
       .click = kNoHandler, .description = "edition"},
      {.id = Control::LettersGroup, .name = "Group3", .kind = ControlKind::GroupBox, .caption = "LETTERS",
       .x = 402, .y = 0, .width = 78, .height = 96, .text = kYellow, .background = kNavy,
       .click = kNoHandler, .description = "characters in the random groups"},
      {.id = Control::TimeCaption, .name = "Text3", .kind = ControlKind::Label, .caption = " TIME:",
       .x = 522, .y = 108, .width = 84, .height = 18, .text = kMaroon, .background = kWhite,
       .click = kNoHandler, .description = "time"},
      {.id = Control::SecondsCaption, .name = "Text4", .kind = ControlKind::Label, .caption = "SEC.",
       .x = 564, .y = 126, .width = 42, .height = 18, .text = kMaroon, .background = kWhite,
       .align = Align::Centre, .click = kNoHandler, .description = "seconds"},
      {.id = Control::RatioGroup, .name = "Group4", .kind = ControlKind::GroupBox, .caption = "RASIO",
       .x = 492, .y = 0, .width = 60, .height = 96, .text = kYellow, .background = kNavy,
       .click = kNoHandler, .description = "ratios of letters, numbers and symbols"},
      {.id = Control::LettersRatio, .name = "Text5", .kind = ControlKind::Label, .caption = "",
       .x = 516, .y = 24, .width = 24, .height = 18, .text = kWhite, .background = kNavy,
       .align = Align::Right, .click = kNoHandler, .description = "letters ratio"},
      {.id = Control::NumbersRatio, .name = "Text6", .kind = ControlKind::Label, .caption = "",
       .x = 516, .y = 48, .width = 24, .height = 18, .text = kWhite, .background = kNavy,
       .align = Align::Right, .click = kNoHandler, .description = "numbers ratio"},
      {.id = Control::SymbolsRatio, .name = "Text7", .kind = ControlKind::Label, .caption = "",
       .x = 516, .y = 72, .width = 24, .height = 18, .text = kWhite, .background = kNavy,
       .align = Align::Right, .click = kNoHandler, .description = "symbols ratio"},
      {.id = Control::SpaceGroup, .name = "SPC", .kind = ControlKind::GroupBox, .caption = "SPACE",
       .x = 564, .y = 0, .width = 66, .height = 96, .text = kYellow, .background = kNavy,
       .click = kNoHandler, .description = "characters per group"},
      {.id = Control::GroupSize, .name = "Text8", .kind = ControlKind::Label, .caption = "",
       .x = 576, .y = 42, .width = 42, .height = 18, .text = kWhite, .background = kNavy,
       .align = Align::Centre, .click = kNoHandler, .description = "characters per group"},
      {.id = Control::Status, .name = "Text9", .kind = ControlKind::Label, .caption = "",
       .x = 18, .y = 354, .width = 594, .height = 18, .text = kRed, .background = kWhite,
       .border = true, .click = kNoHandler, .description = "status line"},
      {.id = Control::Repeat, .name = "Button9", .kind = ControlKind::PushButton, .caption = "REPEAT",
       .x = 318, .y = 378, .width = 102, .height = 30, .text = kBlack, .background = kWhite,
       .click = ON(BUTTON9_ON), .description = "repeat the last play"},
      {.id = Control::Display, .name = "Text10", .kind = ControlKind::Label, .caption = "",
       .x = 18, .y = 150, .width = 594, .height = 204, .text = kNavy, .background = kWhite,
       .border = true, .click = kNoHandler, .description = "main display", .fontFace = "ＭＳ ゴシック", .fontPoints = 14, .fixedPitch = true},
      {.id = Control::SpeedUp, .name = "Button5", .kind = ControlKind::PushButton, .caption = "▲",
       .x = 264, .y = 108, .width = 18, .height = 18, .text = kBlack, .background = kWhite,
       .click = ON(BUTTON5_ON), .description = "speed up"},
      {.id = Control::SlowDown, .name = "Button6", .kind = ControlKind::PushButton, .caption = "▼",
       .x = 264, .y = 126, .width = 18, .height = 18, .text = kBlack, .background = kWhite,
       .click = ON(BUTTON6_ON), .description = "slow down"},
      {.id = Control::ToneUp, .name = "Button7", .kind = ControlKind::PushButton, .caption = "▲",
       .x = 474, .y = 108, .width = 18, .height = 18, .text = kBlack, .background = kWhite,
       .click = ON(BUTTON7_ON), .description = "raise the tone"},
      {.id = Control::ToneDown, .name = "Button8", .kind = ControlKind::PushButton, .caption = "▼",
       .x = 474, .y = 126, .width = 18, .height = 18, .text = kBlack, .background = kWhite,
       .click = ON(BUTTON8_ON), .description = "lower the tone"},
      }};
  return layout;
}

const platform::WindowLayout& form2Layout() {
  static const platform::WindowLayout layout{
      .id = platform::WindowId::Form2,
      .caption = "説明",
      .x = 29, .y = 232, .width = 626, .height = 305,
      .background = kWhite,
      .scrollBars = true,
      .controls = {
          {.id = Control::CloseHelp, .name = "Button10", .kind = ControlKind::PushButton, .caption = "閉じる",
           .x = 510, .y = 210, .width = 78, .height = 30, .text = kBlack, .background = kWhite,
           .align = Align::Centre, .click = ON(BUTTON10_ON), .description = "close the help window"},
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
           item("9:SEND(&D)", 328, "SEND", ON(SEND_ON)),
           item("CALLSIGN SPEED TEST(&G)", 326, "CALLTEST", ON(CALLTEST_ON)),
           item("ICR(&I)", 327, "ICR", ON(ICR_ON)),
           item("PILEUP(&E)", 329, "PILEUP", ON(PILEUP_ON)),
           item("EXCHANGE COPY(&X)", 330, "EXCH", ON(EXCH_ON)),
           item("QSO COPY(&Q)", 331, "QSO", ON(QSO_ON)),
           separator("DUMMY"),
           item("0:SPEED TEST (&P)", 267, "TEST", ON(TEST_ON)),
           separator("DUM"),
           popup(MenuPopup::Option, "OPTION(&O)...", "OPTION",
            {
                item("FONTS(&F)", 268, "FONTS", ON(FONTS_ON)),
                item("CHANGE SENTENCES(&C)", 269, "BUN", ON(BUN_ON)),
                item("CONDITIONS(&N)", 324, "COND", ON(COND_ON)),
                item("KEY(&K)", 325, "KEY", ON(KEY_ON)),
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
