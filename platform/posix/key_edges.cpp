// SPDX-License-Identifier: GPL-3.0-or-later
// The one receiver of the key's edges, whichever input gives them. Any
// thread may hand an edge on; the receiver is set from the program thread.
#include <atomic>

#include "seams/key_input.h"
#include "platform/posix/key_edge_watch.h"

namespace kl::platform {

std::atomic<posix::KeyEdgeWatcher> posix::keyEdgeWatcher{nullptr};

namespace {

struct Receiver {
  KeyEdgeReceiver run;
  void* user;
};
// Swapped whole, so that an input's thread never sees a receiver with
// another's user.
std::atomic<const Receiver*> current{nullptr};
Receiver slots[2];
int next = 0;

}  // namespace

void setKeyEdgeReceiver(KeyEdgeReceiver receiver, void* user) {
  if (!receiver) {
    current.store(nullptr);
    return;
  }
  slots[next] = Receiver{receiver, user};
  current.store(&slots[next]);
  next = 1 - next;
}

void handKeyEdge(const KeyEdge& edge) {
  if (const Receiver* r = current.load()) r->run(edge, r->user);
  if (const posix::KeyEdgeWatcher watch = posix::keyEdgeWatcher.load()) watch();
}

}  // namespace kl::platform
