// SPDX-License-Identifier: GPL-3.0-or-later
// The fake KEY dialog answers from the script, keying its try area as the
// script says; an unscripted dialog fails the test.
#include "platform/fake/fake_key_dialog.h"

#include "platform/fake/fake_state.h"
#include "runtime/text.h"
#include "seams/event_loop.h"

namespace kl::fake {
namespace {

// The user keys at `us`: the clock runs on to it as the dialog's own loop
// waits, the outputs playing and what is scripted for that time happening.
void waitUntil(std::int64_t us) {
  while (state().nowUs < us) platform::pumpEvents((us + 999) / 1000);
}

}  // namespace

void answerKeyDialog(KeyDialogAnswer answer) { state().keyDialogAnswers.push_back(std::move(answer)); }
const std::vector<platform::FormRequest>& keyDialogRequests() { return state().keyDialogRequests; }
const std::vector<platform::KeyTryView>& keyTryViews() { return state().keyTryViews; }

platform::KeyTryView KeyTryDriver::view() {
  platform::KeyTryView shown = area_.view(area_.user);
  state().keyTryViews.push_back(shown);
  return shown;
}

platform::KeyTryView KeyTryDriver::key(platform::SendingKey key, bool down, std::int64_t atUs) {
  waitUntil(atUs);
  area_.sendingKey(key, down, atUs, area_.user);
  return view();
}

platform::KeyTryView KeyTryDriver::viewAt(std::int64_t us) {
  waitUntil(us);
  return view();
}

void KeyTryDriver::valuesChanged(const std::vector<int>& values) {
  std::string got;
  for (int v : values) got += (got.empty() ? "" : ",") + std::to_string(v);
  record("keytry values " + got);
  area_.valuesChanged(values, area_.user);
}

platform::KeyTryView KeyTryDriver::clear() {
  record("keytry clear");
  area_.clear(area_.user);
  return view();
}

}  // namespace kl::fake

namespace kl::platform {

using fake::state;

std::optional<std::vector<int>> keyDialog(WindowId, const FormRequest& request, const KeyTry& tryArea) {
  const std::string shown = fake::shownForm("keydialog", request);
  if (state().keyDialogAnswers.empty()) throw fake::ScriptError("unscripted " + shown);
  fake::KeyDialogAnswer answer = std::move(state().keyDialogAnswers.front());
  state().keyDialogAnswers.pop_front();
  state().keyDialogRequests.push_back(request);
  // The dialog stops the try area however it closes.
  struct Closes {
    const KeyTry& area;
    ~Closes() {
      if (area.closed) area.closed(area.user);
    }
  } closes{tryArea};
  fake::KeyTryDriver driver(tryArea);
  std::optional<std::vector<int>> values = answer(request, driver);
  fake::record(shown + " -> " + fake::checkedFormAnswer(request, values));
  return values;
}

}  // namespace kl::platform
