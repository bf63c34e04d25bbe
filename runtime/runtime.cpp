// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/runtime.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <utility>

#include "seams/clock.h"
#include "seams/event_loop.h"

namespace kl {
namespace {

std::string foldCase(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return folded;
}

// A display update and the moment it is due [monotonicUs].
struct PendingShow {
  std::int64_t dueUs = 0;
  std::function<void()> show;
  std::uint64_t serial = 0;  // the order handed over, from 1
};

struct Runtime {
  int handlerDepth = 0;       // > 0 while a handler runs or commands are blocked
  long handlersRun = 0;       // counts finished handlers, for the idle wait
  long commandsTaken = 0;     // counts every command taken from the queue
  ErrorHandler onError = nullptr;
  std::deque<PendingShow> shows;  // in the order handed over, each due no earlier than the one before
  std::uint64_t showsHandedOver = 0;
};

Runtime& rt() {
  static Runtime state;
  return state;
}

struct HandlerScope {
  HandlerScope() { ++rt().handlerDepth; }
  ~HandlerScope() { --rt().handlerDepth; }
};

// Makes the pending updates that are due, oldest first. Each is taken off
// the queue before it runs, so that one that fails is never made twice.
void makeDueShows() {
  std::deque<PendingShow>& shows = rt().shows;
  while (!shows.empty() && shows.front().dueUs <= platform::monotonicUs()) {
    std::function<void()> show = std::move(shows.front().show);
    shows.pop_front();
    show();
  }
}

// The earlier of a wait's own deadline and the moment the next pending update
// is due, rounded up to the next whole millisecond [monotonicMs].
std::optional<std::int64_t> wakeDeadlineMs(std::optional<std::int64_t> deadlineMs) {
  if (rt().shows.empty()) return deadlineMs;
  const std::int64_t dueUs = rt().shows.front().dueUs;
  const std::int64_t dueMs = dueUs / 1000 + (dueUs % 1000 > 0 ? 1 : 0);
  return deadlineMs ? std::min(*deadlineMs, dueMs) : dueMs;
}

}  // namespace

bool inHandler() { return rt().handlerDepth > 0; }

void setErrorHandler(ErrorHandler handler) { rt().onError = handler; }
ErrorHandler errorHandler() { return rt().onError; }

NoCommands::NoCommands() { ++rt().handlerDepth; }
NoCommands::~NoCommands() { --rt().handlerDepth; }

long commandsTaken() { return rt().commandsTaken; }

bool runQueuedCommand() {
  if (inHandler()) return false;
  std::optional<platform::Command> command = platform::takeCommand();
  if (!command) return false;
  ++rt().commandsTaken;
  if (Handler handler = command->handler.run) {
    std::optional<RunError> failure;
    try {
      HandlerScope scope;
      handler(command->window);
    } catch (const RunError& error) {
      failure = error;
    } catch (const HarnessError&) {
      throw;
    } catch (const std::exception& exception) {
      // A failure of the C++ library is one of ours, located at the handler.
      const std::string name = command->handler.name;
      failure = libraryFailure(exception, locationOfHandler(foldCase(name)));
      failure->detail += " (in " + foldCase(name) + ")";
    }
    if (failure) {
      // The handler and all it called are abandoned. The error handler either
      // ends the program or returns, which resumes the wait we are in: the
      // wait goes on as if the command had not been given.
      if (rt().onError) rt().onError(*failure);
      return true;
    }
  }
  ++rt().handlersRun;
  return true;
}

bool waitUntil(const std::function<bool()>& done, std::optional<std::int64_t> deadlineMs) {
  for (;;) {
    if (platform::endRequested()) throw ProgramEnd{};
    // The condition first, then at most one command, then the condition
    // again: a wait for one handler takes exactly one of several queued
    // commands, and the PAUSE menu's hold ends before the next one runs.
    // The display writes that have come due go before all of them.
    makeDueShows();
    if (done()) return true;
    if (deadlineMs && platform::monotonicMs() >= *deadlineMs) return done();
    if (runQueuedCommand()) continue;
    platform::pumpEvents(wakeDeadlineMs(deadlineMs));
  }
}

void pauseSteps(int steps) {
  if (steps <= 0) {
    letCommandsRun();
    return;
  }
  const std::int64_t deadline = platform::monotonicMs() + std::int64_t{steps} * 10;
  waitUntil([] { return false; }, deadline);
}

void waitOneHandler() {
  const long before = rt().handlersRun;
  waitUntil([before] { return rt().handlersRun != before; });
}

std::string waitKeys(int count) {
  std::string keys;
  while (static_cast<int>(keys.size()) < count) {
    waitUntil([&keys] {
      if (auto key = platform::takeKey()) {
        keys.push_back(static_cast<char>(*key));
        return true;
      }
      return false;
    });
  }
  return keys;
}

std::string nextKey() {
  if (platform::endRequested()) throw ProgramEnd{};
  if (auto key = platform::takeKey()) return std::string(1, static_cast<char>(*key));
  return {};
}

void letCommandsRun() {
  if (platform::endRequested()) throw ProgramEnd{};
  platform::pumpEvents(platform::monotonicMs());
  makeDueShows();
  while (runQueuedCommand()) {
    if (platform::endRequested()) throw ProgramEnd{};
  }
  if (platform::endRequested()) throw ProgramEnd{};
}

void holdWhileMenuOpen() {
  if (!platform::menuHoldsProgram()) return;
  waitUntil([] { return !platform::menuHoldsProgram(); });
}

std::uint64_t showWhenDue(std::int64_t dueUs, std::function<void()> show) {
  std::deque<PendingShow>& shows = rt().shows;
  // Never before the one handed over earlier: the display keeps its order.
  if (!shows.empty()) dueUs = std::max(dueUs, shows.back().dueUs);
  const std::uint64_t serial = ++rt().showsHandedOver;
  shows.push_back({dueUs, std::move(show), serial});
  makeDueShows();
  return serial;
}

void dropPendingShowsFrom(std::uint64_t serial) {
  std::deque<PendingShow>& shows = rt().shows;
  while (!shows.empty() && shows.back().serial >= serial) shows.pop_back();
}

void waitForPendingShows() {
  try {
    waitUntil([] { return rt().shows.empty(); });
  } catch (...) {
    dropPendingShows();
    throw;
  }
}

void dropPendingShows() { rt().shows.clear(); }

std::size_t pendingShowCount() { return rt().shows.size(); }

void resetRuntime() {
  Runtime& state = rt();
  state.handlerDepth = 0;
  state.handlersRun = 0;
  state.commandsTaken = 0;
  state.onError = nullptr;
  state.shows.clear();
}

}  // namespace kl
