// SPDX-License-Identifier: GPL-3.0-or-later
// The fake KEY dialog, scripted as the fake's forms are: a test answers it
// with its fields' values (or Cancel) and may, while it is "open", key in
// its try area at virtual times and read what the try area shows.
//
//   given a straight key down at 1000 ms for 60 ms, then Cancel,
//   fake::answerKeyDialog([](const platform::FormRequest&, fake::KeyTryDriver& t) {
//     t.key(platform::SendingKey::Space, true, 1000000);
//     t.key(platform::SendingKey::Space, false, 1060000);
//     return std::nullopt;
//   });
//   we should see fake::keyTryViews() hold the view after each key.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "seams/dialogs.h"
#include "seams/key_dialog.h"

namespace kl::fake {

// The try area of the open dialog, as a user works it.
class KeyTryDriver {
 public:
  explicit KeyTryDriver(const platform::KeyTry& area) : area_(area) {}
  // A key of the sending area moves at `atUs` [us, the virtual clock's],
  // the clock run on to it first as the dialog's loop waits (the outputs
  // playing, the script's actions of that time done; never back: a time
  // already past is an event delivered late, stamped with its own time);
  // then the view, as the dialog asks for it after every key.
  platform::KeyTryView key(platform::SendingKey key, bool down, std::int64_t atUs);
  // The clock moved on to `us` with nothing keyed, and the view then.
  platform::KeyTryView viewAt(std::int64_t us);
  // A field changed: the dialog's values now.
  void valuesChanged(const std::vector<int>& values);
  // The Clear button, and the view after it.
  platform::KeyTryView clear();

 private:
  platform::KeyTryView view();
  const platform::KeyTry& area_;
};

using KeyDialogAnswer = std::function<std::optional<std::vector<int>>(const platform::FormRequest&, KeyTryDriver&)>;
// Answers of the KEY dialog, consumed in order; an unscripted one fails the test.
void answerKeyDialog(KeyDialogAnswer answer);
// Every request the dialog was opened with, and every view its try area
// showed, in order.
const std::vector<platform::FormRequest>& keyDialogRequests();
const std::vector<platform::KeyTryView>& keyTryViews();

}  // namespace kl::fake
