// SPDX-License-Identifier: GPL-3.0-or-later
// The fake's progress window: keeps every view it is shown, answers from the
// script, and logs what it does ("progress show ...", "progress close").
#include "platform/fake/fake_state.h"
#include "seams/progress_window.h"
#include "runtime/text.h"

namespace kl::fake {

void answerProgress(platform::ProgressRequest request) { state().progressRequests.push_back(request); }
void answerExportFile(std::optional<std::string> path) { state().exportFileAnswers.push_back(std::move(path)); }
const std::vector<platform::ProgressView>& progressViews() { return state().progressViews; }
bool progressOpen() { return state().progressOpen; }

}  // namespace kl::fake

namespace kl::platform {

using fake::record;
using fake::state;

void showProgressWindow(const ProgressView& view) {
  state().progressOpen = true;
  state().progressViews.push_back(view);
  record("progress show language=" + std::to_string(view.language) + " period=" + std::to_string(view.period) +
         " answers=" + std::to_string(view.answers) + " cram=" + utf8FromCp932(view.cramLetters) +
         (view.cramEnabled ? "" : " (greyed)") + (view.notice.empty() ? "" : " notice=" + utf8FromCp932(view.notice)));
}

bool progressWindowOpen() { return state().progressOpen; }

void closeProgressWindow() {
  if (!state().progressOpen) return;
  state().progressOpen = false;
  record("progress close");
}

std::optional<ProgressRequest> takeProgressRequest() {
  if (!state().progressOpen || state().progressRequests.empty()) return std::nullopt;
  ProgressRequest request = state().progressRequests.front();
  state().progressRequests.pop_front();
  return request;
}

std::optional<std::string> exportFileDialog(const std::string& suggestedName) {
  const std::string shown = "exportfile " + utf8FromCp932(suggestedName);
  if (state().exportFileAnswers.empty()) throw fake::ScriptError("unscripted " + shown);
  std::optional<std::string> answer = state().exportFileAnswers.front();
  state().exportFileAnswers.pop_front();
  record(shown + " -> " + (answer ? *answer : std::string("(cancel)")));
  return answer;
}

}  // namespace kl::platform
