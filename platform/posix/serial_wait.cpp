// SPDX-License-Identifier: GPL-3.0-or-later
// The serial key's wait for its lines.
#include "platform/posix/serial_wait.h"

#include <cerrno>

#include "platform/posix/key_input_news.h"
#include "platform/posix/serial_key_open.h"

namespace kl::platform::posix {
namespace {

// The contacts are let go before the news is posted, so a key held when the port went does not
// stay down.
int lost(SerialLinesState& lines, const std::string& device, const SerialWaitCalls& calls, int err) {
  std::vector<KeyEdge> edges;
  releaseSerialLines(lines, calls.now(calls.user), edges);
  if (!edges.empty()) calls.hand(edges, calls.user);
  postKeyInputNews(serialGoneNews(device, err));
  return err;
}

}  // namespace

int listenSerialLines(SerialLinesState& lines, const std::string& device, const std::atomic<bool>& stopping,
                      const SerialWaitCalls& calls) {
  const int mask = serialWaitMask(lines.input);
  std::vector<KeyEdge> edges;
  int lastWord = -1, idleWakes = 0;
  while (!stopping.load()) {
    const std::optional<std::int64_t> settleAt = serialSettleAtUs(lines);
    // Set anew on every round, before the wait, since TIOCMIWAIT has no time limit and would sleep
    // past the moment a bounced line is due.
    calls.settleAt(settleAt, calls.user);
    int err = 0;
    // A moment already reached skips the wait and reads at once.
    if (!settleAt || calls.now(calls.user) < *settleAt) err = calls.wait(mask, calls.user);
    // Taken before the read, so the stamp lies as near the wake as it can.
    const std::int64_t atUs = calls.now(calls.user);
    if (stopping.load()) break;
    if (err != 0 && err != EINTR) return lost(lines, device, calls, err);
    int word = 0;
    if (int readErr = calls.read(word, calls.user); readErr != 0) return lost(lines, device, calls, readErr);
    // An interrupted wait or a moved line starts the count again. Only lines in `mask` are
    // compared, so another line's movement does not hide idle wakes.
    idleWakes = (err == 0 && (word & mask) == (lastWord & mask)) ? idleWakes + 1 : 0;
    lastWord = word;
    if (idleWakes >= kMostIdleWakes) return lost(lines, device, calls, EINVAL);
    edges.clear();
    takeSerialLines(lines, word, atUs, edges);
    if (!edges.empty()) calls.hand(edges, calls.user);
  }
  calls.settleAt(std::nullopt, calls.user);
  return 0;
}

}  // namespace kl::platform::posix
