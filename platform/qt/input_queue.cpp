// SPDX-License-Identifier: GPL-3.0-or-later
// The command and key queues between Qt's handlers and the program thread.
// A handler only appends and wakes the program; the dispatcher takes.
#include <deque>

#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"
#include "seams/clock.h"
#include "seams/window.h"

namespace kl::platform {
namespace {

std::deque<Command> commands;
std::deque<std::uint8_t> keys;
std::deque<std::int64_t> keyTimes;  // [us, monotonicUs] when each of `keys` was typed
std::optional<std::int64_t> lastKeyTime;

}  // namespace

namespace qt {

void queueCommand(Command command) {
  commands.push_back(std::move(command));
  wakeProgramThread();
}

void queueKeys(const std::string& cp932Bytes) {
  if (cp932Bytes.empty()) return;
  const std::int64_t now = monotonicUs();
  for (char c : cp932Bytes) {
    keys.push_back(static_cast<std::uint8_t>(c));
    keyTimes.push_back(now);
  }
  wakeProgramThread();
}

void clearQueues() {
  commands.clear();
  keys.clear();
  keyTimes.clear();
  lastKeyTime.reset();
}

}  // namespace qt

std::optional<std::uint8_t> takeKey() {
  if (keys.empty()) return std::nullopt;
  const std::uint8_t key = keys.front();
  keys.pop_front();
  lastKeyTime = keyTimes.front();
  keyTimes.pop_front();
  return key;
}

std::optional<std::uint8_t> peekKey() {
  if (keys.empty()) return std::nullopt;
  return keys.front();
}

std::optional<std::int64_t> lastKeyTypedUs() { return lastKeyTime; }

void typeKeys(const std::string& cp932Keys) { qt::queueKeys(cp932Keys); }

std::optional<Command> takeCommand() {
  if (commands.empty()) return std::nullopt;
  Command command = std::move(commands.front());
  commands.pop_front();
  return command;
}

}  // namespace kl::platform
