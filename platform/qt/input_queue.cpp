// The command and key queues between Qt's handlers and the program thread.
// A handler only appends and wakes the program; the dispatcher takes.
#include <deque>

#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"
#include "platform/window.h"

namespace kl::platform {
namespace {

std::deque<Command> commands;
std::deque<std::uint8_t> keys;

}  // namespace

namespace qt {

void queueCommand(Command command) {
  commands.push_back(std::move(command));
  wakeProgramThread();
}

void queueKeys(const std::string& cp932Bytes) {
  if (cp932Bytes.empty()) return;
  for (char c : cp932Bytes) keys.push_back(static_cast<std::uint8_t>(c));
  wakeProgramThread();
}

void clearQueues() {
  commands.clear();
  keys.clear();
}

}  // namespace qt

std::optional<std::uint8_t> takeKey() {
  if (keys.empty()) return std::nullopt;
  const std::uint8_t key = keys.front();
  keys.pop_front();
  return key;
}

std::optional<Command> takeCommand() {
  if (commands.empty()) return std::nullopt;
  Command command = std::move(commands.front());
  commands.pop_front();
  return command;
}

}  // namespace kl::platform
