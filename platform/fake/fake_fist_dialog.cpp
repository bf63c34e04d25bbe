// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/fake_fist_dialog.h"

#include <deque>

#include "platform/fake/fake_platform.h"
#include "runtime/text.h"

namespace kl {
namespace {

std::deque<platform::FistDialogAnswer> answers;
std::deque<std::optional<std::string>> paths;
std::vector<platform::FistDialogRequest> requests;

}  // namespace

namespace platform {

FistDialogAnswer fistDialog(WindowId, const FistDialogRequest& request) {
  if (answers.empty()) throw fake::ScriptError("unscripted fist dialog " + utf8FromCp932(request.title));
  requests.push_back(request);
  const FistDialogAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

// Not a picture: what it would show, so that a test can read it back.
std::string keyingGraphPng(const KeyingGraphView& graph, int width) {
  return "PNG " + std::to_string(width) + " " + std::to_string(graph.sent.size()) + " sent " +
         std::to_string(graph.ideal.size()) + " ideal";
}

std::optional<std::string> saveFileDialog(WindowId, const std::string& title, const std::string&, const std::string&,
                                          const std::string&) {
  if (paths.empty()) throw fake::ScriptError("unscripted save dialog " + utf8FromCp932(title));
  std::optional<std::string> path = paths.front();
  paths.pop_front();
  return path;
}

}  // namespace platform

namespace fake {

void answerFistDialog(platform::FistDialogAnswer answer) { answers.push_back(answer); }
void answerSaveFile(std::optional<std::string> path) { paths.push_back(std::move(path)); }
const std::vector<platform::FistDialogRequest>& fistRequests() { return requests; }
void resetFistDialog() {
  answers.clear();
  paths.clear();
  requests.clear();
}

}  // namespace fake
}  // namespace kl
