// SPDX-License-Identifier: GPL-3.0-or-later
// The window layer: windows built from layout tables, their controls, the
// menu bar, keyboard input and the commands that clicks and menu items give.
//
// Every text passed here is a CP932 byte string. The layouts and the menu are
// data owned by the program (shell/); this layer only builds and drives them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seams/key_input.h"

namespace kl::platform {

enum class WindowId { MainForm = 1, Form2 = 2 };

// The controls of the program's windows, one identifier each. The layouts
// (shell/layout.cpp) give each its routing name ("Text10": the object name a
// screen reader and the end-to-end tests find it by), kind, caption, place
// and handler, and are the one place that says which is which; the program
// addresses a control only by its identifier.
enum class Control {
  // the main window
  Start,
  Quit,
  English,
  Japanese,
  SpeedSet,        // applies the speed typed into Speed
  ToneReset,       // the tone back to its start value
  Letters,
  Numbers,
  Symbols,
  ModeName,        // the lesson mode
  Auto,
  Manual,
  Speed,           // [letters/min]
  Tone,            // [Hz]
  Elapsed,         // [s]
  ModeGroup,
  LanguageGroup,
  LettersGroup,
  TimeCaption,
  SecondsCaption,
  RatioGroup,
  LettersRatio,
  NumbersRatio,
  SymbolsRatio,
  SpaceGroup,
  GroupSize,       // characters per group
  Status,          // the status line
  Repeat,
  Display,         // the main display
  SpeedUp,
  SlowDown,
  ToneUp,
  ToneDown,
  // the help window
  CloseHelp,
};
inline constexpr int kControlCount = static_cast<int>(Control::CloseHelp) + 1;  // keep the last one here

// The popups of the menu bar that the program greys or enables.
enum class MenuPopup { None, Files, Lessons, Option, Mode, Language, Ratio, LettersRatio, NumbersRatio, SymbolsRatio, Space, Version, Pause };
inline constexpr int kMenuPopupCount = static_cast<int>(MenuPopup::Pause) + 1;  // None included; keep the last one here

// A command's procedure; `source` is the window that gave the command.
using Handler = void (*)(WindowId source);

// The handler of a control or a menu item, as its table names it: the
// procedure, and its name for the error report (a failure of the C++
// library inside a handler is located by the handler's name). An entry that
// gives no command on purpose says so with kNoHandler; an entry left empty
// ({}) is a fault that the layout's test finds.
struct HandlerRef {
  Handler run = nullptr;
  const char* name = "";
  bool noneByDesign = false;
};
inline constexpr HandlerRef kNoHandler{nullptr, "", true};

enum class ControlKind { PushButton, OptionButton, CheckBox, Label, EditBox, GroupBox, TextArea };

enum class Align { Left, Centre, Right };

struct Rgb {
  std::uint8_t r, g, b;
};

struct ControlLayout {
  Control id;
  const char* name;        // routing name, "Button1": the object name, and the name in the fake's log
  ControlKind kind;
  const char* caption;     // UTF-8 in the table; "" for none
  int x, y, width, height; // [px] of the 648 x 462 design client area
  Rgb text, background;
  Align align = Align::Left;
  bool border = false;
  bool enabledAtStart = true;
  HandlerRef click;               // what a click runs; kNoHandler for a control without
  const char* description = "";   // UTF-8; what a screen reader says the control is ("main display")
  const char* fontFace = "";      // UTF-8; "" = the system's default font
  double fontPoints = 0;          // [pt] with fontFace
  bool fixedPitch = false;        // with fontFace
  // An edit box: Enter typed into it clicks this push button of the same
  // window, so that what was typed is applied as the button applies it.
  std::optional<Control> enterClicks{};
};

struct FontSpec {
  std::string face;        // CP932 face name, e.g. "ＭＳ ゴシック"; mapped to an installed face
  double points = 0;       // size [pt]
  bool bold = false, italic = false, underline = false, strikeout = false;
  bool fixedPitch = false;
};

struct WindowLayout {
  WindowId id;
  const char* caption;     // UTF-8
  int x, y, width, height; // restored outer geometry [px]
  Rgb background;
  bool scrollBars = false;
  std::vector<ControlLayout> controls;  // layout order = tab order
};

// One entry of the menu bar: a popup (with children), an item, or a separator.
struct MenuEntry {
  enum Kind { Popup, Item, Separator } kind;
  const char* caption;     // UTF-8, "&" marks the mnemonic
  int command;             // item's command number; 0 for popups and separators
  const char* routing;     // routing name: the object name, and the name in the fake's log
  HandlerRef handler;      // an item's; popups and separators run nothing
  std::vector<MenuEntry> children;
  bool holdsProgram = false;  // a popup that holds the program while it is open (PAUSE)
  MenuPopup popup = MenuPopup::None;  // a popup's identifier
};

// A command given by the user: a click on a control or a menu item. The
// window layer queues them; the dispatcher runs them one at a time.
struct Command {
  enum Kind { Click, Menu } kind;
  WindowId window;
  std::string name;        // the control's or the menu item's routing name
  HandlerRef handler;      // what it runs, from the layout or the menu
};

// --- windows ---------------------------------------------------------------
// Builds the main window hidden, with its menu bar.
void createMainWindow(const WindowLayout& layout, const std::vector<MenuEntry>& menu);
// Creates a window from its layout and shows it (Form2, the help window).
void createAndShowWindow(const WindowLayout& layout);
bool windowExists(WindowId window);
void closeWindow(WindowId window);       // destroys it; closing MainForm ends the program
void showMaximized(WindowId window);
void makeActive(WindowId window);
void focusWindow(WindowId window);
// Appends a line below the previous one in the window's text area (Form2).
void printLine(WindowId window, const std::string& text);

// --- controls --------------------------------------------------------------
// A control that no open window has (Form2's button once it is closed)
// fails with errNoSuchControl.
bool controlExists(WindowId window, Control control);
void setText(Control control, const std::string& text);
std::string getText(Control control);
void setChecked(Control control, bool checked);
bool isChecked(Control control);
void setEnabled(Control control, bool enabled);
void setFocus(Control control);
double fontSize(Control control);              // [pt]
void setFontSize(Control control, double points);
void setFont(Control control, const FontSpec& font);
FontSpec font(Control control);

// Enables or greys a top-level popup of the main window's menu.
void enableMenu(MenuPopup popup, bool enabled);
// True while a popup that holds the program (the PAUSE menu) is open.
bool menuHoldsProgram();

// True while the keyboard's kana lock is on: the letter and digit keys of the
// main window give half-width katakana of the JIS kana layout.
bool kanaLockOn();

// While on (a PILEUP run), F1 and F5 in the main window are typed as the
// bytes 0x11 and 0x15, which no other key types; off, they give nothing.
void setRunKeys(bool on);

void beep();

// Paints now what the windows have been given to show, rather than when the
// program next waits: the end of a play shows its last character before the
// work that follows it (closing the sound, building the closing box).
void paintNow();

// While on, clicks and menu items of the main window change nothing, not even
// an option button's or a check box's own mark, and give no command (the
// error report's wait for its key).
void ignoreClicks(bool on);

// --- input -----------------------------------------------------------------
// The next character typed into the main window, if any (CP932, one byte).
std::optional<std::uint8_t> takeKey();
// The character takeKey would return next, left in the queue.
std::optional<std::uint8_t> peekKey();
// When the key that takeKey returned last was typed [us, monotonicUs's
// clock]; empty before the first key.
std::optional<std::int64_t> lastKeyTypedUs();
// Puts characters at the end of the main window's key queue, exactly as if
// the user had typed them now (CP932, one byte each).
void typeKeys(const std::string& cp932Keys);
// The next queued command, if any.
std::optional<Command> takeCommand();

// --- the key ---------------------------------------------------------------
// While a receiver is set, the main window's keys and buttons that can be a
// key's contacts (Space, Left and Right Ctrl, "[" and "]", and the mouse's
// buttons over the display) are handed to it, down and up, each with the
// event's own time [us, monotonicUs's clock], a key's auto-repeat never,
// instead of being typed; every other key is typed as before (Enter leaves a
// sending lesson). nullptr: they are typed again.
using SendingKeyReceiver = void (*)(SendingKey key, bool down, std::int64_t atUs);
void setSendingKeys(SendingKeyReceiver receiver);

}  // namespace kl::platform
