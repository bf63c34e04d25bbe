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

namespace kl::platform {

enum class WindowId { MainForm = 1, Form2 = 2 };

enum class ControlKind { PushButton, OptionButton, CheckBox, Label, EditBox, GroupBox, TextArea };

enum class Align { Left, Centre, Right };

struct Rgb {
  std::uint8_t r, g, b;
};

struct ControlLayout {
  const char* name;        // "Button1"; found without regard to case
  ControlKind kind;
  const char* caption;     // UTF-8 in the table; "" for none
  int x, y, width, height; // [px] of the 648 x 462 design client area
  Rgb text, background;
  Align align = Align::Left;
  bool border = false;
  bool enabledAtStart = true;
  const char* clickHandler = "";  // "" = the control's name followed by _ON, if it exists
  const char* description = "";   // UTF-8; what a screen reader says the control is ("main display")
  const char* fontFace = "";      // UTF-8; "" = the system's default font
  double fontPoints = 0;          // [pt] with fontFace
  bool fixedPitch = false;        // with fontFace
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
  const char* routing;     // routing name; an item's handler is routing + "_ON"
  std::vector<MenuEntry> children;
  bool holdsProgram = false;  // a popup that holds the program while it is open (PAUSE)
};

// A command given by the user: a click on a control or a menu item. The
// window layer queues them; the dispatcher runs them one at a time.
struct Command {
  enum Kind { Click, Menu } kind;
  WindowId window;
  std::string name;        // the control's name, or the menu item's routing name
  std::string handler;     // the layout's click handler, or "" (see ControlLayout)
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
// Controls are addressed by name (case ignored). An unknown name fails with
// errNoSuchControl.
bool controlExists(WindowId window, const std::string& name);
void setText(const std::string& control, const std::string& text);
std::string getText(const std::string& control);
void setChecked(const std::string& control, bool checked);
bool isChecked(const std::string& control);
void setEnabled(const std::string& control, bool enabled);
void setFocus(const std::string& control);
double fontSize(const std::string& control);              // [pt]
void setFontSize(const std::string& control, double points);
void setFont(const std::string& control, const FontSpec& font);
FontSpec font(const std::string& control);

// Enables or greys a top-level popup of the main window's menu by routing name.
void enableMenu(const std::string& routing, bool enabled);
// True while a popup that holds the program (the PAUSE menu) is open.
bool menuHoldsProgram();

// True while the keyboard's kana lock is on: the letter and digit keys of the
// main window give half-width katakana of the JIS kana layout.
bool kanaLockOn();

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
// When the key that takeKey returned last was typed [us, monotonicUs's
// clock]; empty before the first key.
std::optional<std::int64_t> lastKeyTypedUs();
// Puts characters at the end of the main window's key queue, exactly as if
// the user had typed them now (CP932, one byte each).
void typeKeys(const std::string& cp932Keys);
// The next queued command, if any.
std::optional<Command> takeCommand();

}  // namespace kl::platform
