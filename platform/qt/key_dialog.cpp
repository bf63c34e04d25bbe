// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the KEY dialog's try area is written: the form alone.
#include "seams/key_dialog.h"

namespace kl::platform {

std::optional<std::vector<int>> keyDialog(WindowId owner, const FormRequest& request, const KeyTry& tryArea) {
  std::optional<std::vector<int>> values = formDialog(owner, request);
  if (tryArea.closed) tryArea.closed(tryArea.user);
  return values;
}

}  // namespace kl::platform
