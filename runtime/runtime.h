// SPDX-License-Identifier: GPL-3.0-or-later
// The event model, the same on every platform.
//
// One program thread runs start-up, the main loop, the lessons and every
// handler. Commands (clicks, menu items) are queued by the window layer and
// run here one at a time: a handler never starts inside another. Code that is
// not a handler (start-up, the main loop, the interactive lessons) lets
// waiting commands run between its steps and inside its waits.
//
// Every wait keeps the window alive and blocks until something happens: a
// window event, a command, a key, a wake-up from the audio thread, or its
// deadline. None of them polls. Each throws ProgramEnd once the main window
// has been closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/failure.h"
#include "seams/window.h"

namespace kl {

// A command carries its handler from the layout or the menu table
// (platform::HandlerRef); an entry without one does nothing when chosen.
using platform::Handler;

// --- dispatcher ----------------------------------------------------------------
// True while a handler runs (or commands are blocked, see NoCommands).
bool inHandler();

// Called with a failure that abandoned a handler. It returns to resume the
// wait in which the handler ran, or ends the program (throws ProgramEnd).
using ErrorHandler = void (*)(const RunError& failure);
void setErrorHandler(ErrorHandler handler);
ErrorHandler errorHandler();

// How many commands have been taken from the queue so far, with a handler
// or without, finished or failed: main-flow code can tell whether the user
// did something else while it waited.
long commandsTaken();

// Runs the next queued command if one waits and no handler is running.
// Returns true if a command was taken (even one without a handler).
bool runQueuedCommand();

// While one of these lives, queued commands are not run (the error report's
// key wait: commands given meanwhile are never carried out).
struct NoCommands {
  NoCommands();
  ~NoCommands();
  NoCommands(const NoCommands&) = delete;
  NoCommands& operator=(const NoCommands&) = delete;
};

// --- waits -------------------------------------------------------------------
// Waits until done() holds, or until the deadline [monotonicMs] passes.
// Returns done()'s value at the end.
bool waitUntil(const std::function<bool()>& done, std::optional<std::int64_t> deadlineMs = std::nullopt);

// A pause of n steps of 10 ms.
void pauseSteps(int steps);

// The idle wait of the main loop: returns once one handler has run.
void waitOneHandler();

// The next n characters typed into the main window (CP932 bytes).
std::string waitKeys(int count);

// The next character typed into the main window, or "" at once.
std::string nextKey();

// Between two steps of main-flow code: handle pending window events and run a
// waiting command, without blocking.
void letCommandsRun();

// Holds while the window layer holds the program (the PAUSE menu is open).
void holdWhileMenuOpen();

// --- display updates due at a moment ------------------------------------------
// A character is shown when it has been heard, which with a deep output
// buffer is well after the moment the next one has to be queued. So the
// display write is not made where the character is sounded but handed here
// with the moment it is due [monotonicUs], and the program goes on at once.
// Every wait (waitUntil and all built on it) also wakes at the earliest due
// moment and makes the writes that are due, in the order they were handed
// over; they are display writes, not commands, so they run even while a
// handler runs or commands are blocked. letCommandsRun makes those already due.
//
// A later update is never due before an earlier one (a moment before the
// previous one counts as the previous one). One whose moment has passed is
// made at once, unless an earlier one still waits. Returns the update's
// serial (rising from 1), for dropPendingShowsFrom.
std::uint64_t showWhenDue(std::int64_t dueUs, std::function<void()> show);
// Forgets the pending updates handed over as `serial` and after, unmade: the
// characters they show were taken back before they sounded.
void dropPendingShowsFrom(std::uint64_t serial);
// Waits (the window alive) until every pending update has come due and been
// made: before a box opens over the display or the play ends. Left by a
// failure or ProgramEnd, it drops what is still pending.
void waitForPendingShows();
// Forgets the pending updates unmade: the code that handed them over has been
// left (a play abandoned by a failure or the window's closing).
void dropPendingShows();
std::size_t pendingShowCount();

// Resets the dispatcher's state and drops the pending display updates (for tests).
void resetRuntime();

}  // namespace kl
