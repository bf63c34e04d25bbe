// SPDX-License-Identifier: GPL-3.0-or-later
// A key's edges as short texts, so that a test states the edges it expects
// as one line: "dit down 1000", "dah up 61000", "straight down 0".
#pragma once

#include <string>
#include <vector>

#include "seams/key_input.h"

namespace kl::platform {

inline std::string edgeText(const KeyEdge& edge) {
  const char* contact = edge.contact == KeyContact::Dit ? "dit" : edge.contact == KeyContact::Dah ? "dah" : "straight";
  return std::string(contact) + (edge.down ? " down " : " up ") + std::to_string(edge.atUs);
}

inline std::vector<std::string> edgeTexts(const std::vector<KeyEdge>& edges) {
  std::vector<std::string> texts;
  for (const KeyEdge& edge : edges) texts.push_back(edgeText(edge));
  return texts;
}

}  // namespace kl::platform
