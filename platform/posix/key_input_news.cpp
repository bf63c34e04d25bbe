// SPDX-License-Identifier: GPL-3.0-or-later
// The inputs' news, queued by their threads for the program thread.
#include "platform/posix/key_input_news.h"

#include <deque>
#include <mutex>

#include "seams/event_loop.h"
#include "seams/key_input.h"

namespace kl::platform {
namespace {

std::mutex newsLock;
std::deque<std::string>& waiting() {
  static std::deque<std::string> news;
  return news;
}

}  // namespace

namespace posix {

void postKeyInputNews(std::string news) {
  {
    std::lock_guard<std::mutex> hold(newsLock);
    if (waiting().size() >= static_cast<std::size_t>(kMostKeyInputNews)) waiting().pop_front();
    waiting().push_back(std::move(news));
  }
  postWake();
}

void clearKeyInputNews() {
  std::lock_guard<std::mutex> hold(newsLock);
  waiting().clear();
}

}  // namespace posix

std::optional<std::string> takeKeyInputNews() {
  std::lock_guard<std::mutex> hold(newsLock);
  if (waiting().empty()) return std::nullopt;
  std::string news = std::move(waiting().front());
  waiting().pop_front();
  return news;
}

}  // namespace kl::platform
