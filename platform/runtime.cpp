#include "platform/runtime.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/clock.h"
#include "platform/event_loop.h"

namespace kl {
namespace {

std::string foldCase(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return folded;
}

struct Runtime {
  std::map<std::string, Handler> handlers;  // upper-case name -> procedure
  int handlerDepth = 0;       // > 0 while a handler runs or commands are blocked
  long handlersRun = 0;       // counts finished handlers, for the idle wait
  ErrorHandler onError = nullptr;
};

Runtime& rt() {
  static Runtime state;
  return state;
}

struct HandlerScope {
  HandlerScope() { ++rt().handlerDepth; }
  ~HandlerScope() { --rt().handlerDepth; }
};

}  // namespace

void bindHandler(std::string_view name, Handler handler) { rt().handlers[foldCase(name)] = handler; }

Handler findHandler(std::string_view name) {
  auto it = rt().handlers.find(foldCase(name));
  return it == rt().handlers.end() ? nullptr : it->second;
}

void clearHandlers() { rt().handlers.clear(); }

Handler handlerFor(const platform::Command& command) {
  if (command.kind == platform::Command::Click && !command.handler.empty()) return findHandler(command.handler);
  return findHandler(command.name + "_ON");
}

bool inHandler() { return rt().handlerDepth > 0; }

void setErrorHandler(ErrorHandler handler) { rt().onError = handler; }
ErrorHandler errorHandler() { return rt().onError; }

NoCommands::NoCommands() { ++rt().handlerDepth; }
NoCommands::~NoCommands() { --rt().handlerDepth; }

bool runQueuedCommand() {
  if (inHandler()) return false;
  std::optional<platform::Command> command = platform::takeCommand();
  if (!command) return false;
  Handler handler = handlerFor(*command);
  if (handler) {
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
      const std::string name = command->kind == platform::Command::Click && !command->handler.empty()
                                   ? command->handler
                                   : command->name + "_ON";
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
    if (done()) return true;
    if (deadlineMs && platform::monotonicMs() >= *deadlineMs) return done();
    if (runQueuedCommand()) continue;
    platform::pumpEvents(deadlineMs);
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
  while (runQueuedCommand()) {
    if (platform::endRequested()) throw ProgramEnd{};
  }
  if (platform::endRequested()) throw ProgramEnd{};
}

void holdWhileMenuOpen() {
  if (!platform::menuHoldsProgram()) return;
  waitUntil([] { return !platform::menuHoldsProgram(); });
}

void resetRuntime() {
  Runtime& state = rt();
  state.handlers.clear();
  state.handlerDepth = 0;
  state.handlersRun = 0;
  state.onError = nullptr;
}

}  // namespace kl
