// SPDX-License-Identifier: GPL-3.0-or-later
// Shared inside the Qt platform only.
#pragma once

#include <QFont>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <string>

namespace kl::platform::qt {

// The main window was closed by the window system: every wait ends the
// program from now on.
void requestEnd();
// For tests: the end no longer asked for.
void clearEndRequest();

// The close box works while a modal box is open (close_while_modal.cpp):
// installed once the application exists; after a modal box's exec,
// endIfCloseRequested() ends the program if the close box was used meanwhile.
void watchCloseWhileModal();
void endIfCloseRequested();

// Wakes a blocked pumpEvents (any thread).
void wakeProgramThread();
// How many wakes have been posted so far: a dialog that runs its own event
// loop (the KEY dialog's try area) compares it when the event dispatcher
// wakes, to see the wakes meant for the program thread.
std::uint64_t wakesPosted();

// The installed face for a face name the program uses ("ＭＳ ゴシック" is
// IPAGothic, "FixedSys" the system's fixed font); other names pass through
// (font_faces.cpp).
QFont mappedFont(const QString& face, bool fixedPitch);

// The program's own icon, for its windows (program_icon.cpp).
QIcon programIcon();

inline QString fromCp932(const std::string& bytes);
inline std::string toCp932(const QString& text);

}  // namespace kl::platform::qt

#include "runtime/text.h"

namespace kl::platform::qt {
inline QString fromCp932(const std::string& bytes) { return QString::fromStdString(utf8FromCp932(bytes)); }
inline std::string toCp932(const QString& text) { return cp932FromUtf8(text.toStdString()); }
}  // namespace kl::platform::qt
