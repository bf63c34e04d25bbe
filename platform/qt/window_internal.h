// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the files of the Qt window layer only: the control registry, the
// input queues, the key mapping and the scaling of the design geometry.
#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/qt/qt_internal.h"
#include "seams/window.h"

class QKeyEvent;
class QMenuBar;

class QStatusBar;

namespace kl::platform::qt {

// --- input queues (input_queue.cpp) -------------------------------------------
// Qt's handlers only append here and wake the program thread; the program
// takes from here between its steps.
void queueCommand(Command command);
void queueKeys(const std::string& cp932Bytes);
void clearQueues();

// --- controls (controls.cpp) ----------------------------------------------------
struct BuiltControl {
  QPointer<QWidget> widget;
  ControlKind kind;
  WindowId window;
  ControlLayout layout;     // where the design puts it, its colours and font
  QFont programFont;        // the font as the program set it, in the program's points
  std::string programFace;  // the face name as the program gave it (CP932)
};

// Builds a window's controls from its layout as children of `client`, in
// layout order (which is the tab order), and registers them by identifier.
void buildControls(QWidget* client, const WindowLayout& layout);
// Forgets every control of a window (it is being destroyed).
void forgetControls(WindowId window);
BuiltControl* findControl(Control id);   // nullptr when no open window has it
std::vector<BuiltControl*> controlsOf(WindowId window);

// The client area the layout's pixels are drawn for.
constexpr int kDesignClientWidth = 640;   // [px]
constexpr int kDesignClientHeight = 416;  // [px]

struct Scale {
  double x = 1, y = 1;   // design px -> client px
  double font = 1;       // design pt -> shown pt
  int offsetX = 0;       // [px] the arrangement is centred when the client is very wide
};
// How a client area of this size shows the design.
Scale scaleFor(QSize client);
// Puts every control of the window where the scale puts it, with its font.
void placeControls(WindowId window, const Scale& scale);

// Option buttons read out as radio buttons (option_accessibility.cpp).
void installOptionButtonAccessibility();

// --- keyboard (keyboard.cpp) ----------------------------------------------------
// The CP932 bytes a key press in the main window gives, or "" when it gives
// none. Uses and toggles the kana lock.
std::string bytesForKey(const QKeyEvent& event);
// True for the keys that switch the kana lock (the Kana key, F12).
bool isKanaLockKey(const QKeyEvent& event);
void toggleKanaLock();
void setKanaLock(bool on);
// Text committed by an input method, as CP932 single-byte characters: kana
// in any form folded by the trainer's kana rules (runtime/kana.h) to
// half-width katakana, a voiced kana the plain kana followed by the sound
// mark; full-width ASCII becomes ASCII. Characters without a single-byte form
// are dropped.
std::string bytesForText(const QString& text);
// Text typed into a dialog, with the same half-width forms, keeping the
// characters that have only a two-byte form.
std::string cp932ForTypedText(const QString& text);
// Shown in the status bar at all times.
QString kanaLockCaption();

// --- menu bar (menu_bar.cpp) ----------------------------------------------------
void buildMenuBar(QMenuBar* bar, const std::vector<MenuEntry>& menu);
void forgetMenuBar();

// --- windows (main_window.cpp, form2.cpp) -----------------------------------------
QWidget* mainWindowWidget();   // nullptr before createMainWindow
void kanaLockChanged();         // the indicator shows the new state
// The status bar says while the Morse plays silently for want of a sound
// device (sound_device_status.cpp).
void watchSoundDevice(QStatusBar* bar);
// The help window, a window of its own owned by `parent` (the main window),
// so that it closes with it and its frame is read off it.
void createForm2(QWidget* parent, const WindowLayout& layout);
bool form2Exists();
void destroyForm2();
void printIntoForm2(const QString& line);
QWidget* form2Widget();

// CR LF and a lone CR, the line breaks of the program's texts, as "\n".
QString withLineBreaks(const QString& text);

}  // namespace kl::platform::qt
