// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/typed_key.h"

#include "runtime/runtime.h"
#include "seams/window.h"

namespace kl {

TypedKey waitTypedKey() {
  platform::focusWindow(platform::WindowId::MainForm);
  std::string key = waitKeys(1);
  const auto code = static_cast<unsigned char>(key[0]);
  return {std::move(key), code};
}

bool escIsNext() { return platform::peekKey() == keyEsc; }

bool takeEscIfNext() {
  if (platform::peekKey() != keyEsc) return false;
  platform::takeKey();
  return true;
}

}  // namespace kl
