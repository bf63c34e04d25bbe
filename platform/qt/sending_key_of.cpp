// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/sending_key_of.h"

#include <QKeyEvent>

namespace kl::platform::qt {
namespace {

// The X keysyms and the evdev scan codes of the two Ctrl keys, which Qt
// gives as one key.
constexpr quint32 kLeftControlKeysym = 0xffe3, kRightControlKeysym = 0xffe4;
constexpr quint32 kLeftControlScanCode = 37, kRightControlScanCode = 105;

}  // namespace

std::optional<SendingKey> sendingKeyOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Space:
      return SendingKey::Space;
    case Qt::Key_BracketLeft:
      return SendingKey::LeftBracket;
    case Qt::Key_BracketRight:
      return SendingKey::RightBracket;
    case Qt::Key_Control:
      if (event.nativeVirtualKey() == kLeftControlKeysym) return SendingKey::LeftControl;
      if (event.nativeVirtualKey() == kRightControlKeysym) return SendingKey::RightControl;
      if (event.nativeScanCode() == kLeftControlScanCode) return SendingKey::LeftControl;
      if (event.nativeScanCode() == kRightControlScanCode) return SendingKey::RightControl;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<SendingKey> sendingKeyOf(Qt::MouseButton button) {
  if (button == Qt::LeftButton) return SendingKey::MouseLeft;
  if (button == Qt::RightButton) return SendingKey::MouseRight;
  return std::nullopt;
}

}  // namespace kl::platform::qt
