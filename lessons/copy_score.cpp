// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/copy_score.h"

#include <vector>

namespace kl {
namespace {

// A byte that begins a double-byte character, which takes the next byte with it.
bool doubleByteLead(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The characters of a CP932 text, each as one code (a double-byte character
// as lead x 256 + second byte), so that one is never half right.
std::vector<int> charactersOf(const std::string& text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (doubleByteLead(text[i]) && i + 1 < text.size()) out.push_back(b * 256 + static_cast<unsigned char>(text[++i]));
    else out.push_back(b);
  }
  return out;
}

}  // namespace

std::string normalCopy(const std::string& text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    if (doubleByteLead(c) && i + 1 < text.size()) {
      out += c;
      out += text[++i];  // a second byte in a to z is no letter
      continue;
    }
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  return out;
}

std::vector<CopyColumn> alignCopy(const std::string& sentText, const std::string& copiedText) {
  const std::vector<int> a = charactersOf(normalCopy(sentText)), b = charactersOf(normalCopy(copiedText));
  const std::size_t n = a.size(), m = b.size();
  // cost[i][j]: the fewest edits from a[0..i) to b[0..j); ties broken towards
  // fewer swaps (a swap and a drop-plus-add are never both the cheapest).
  struct Cell {
    int edits, swaps;
    bool operator<(const Cell& o) const { return edits != o.edits ? edits < o.edits : swaps < o.swaps; }
  };
  std::vector<std::vector<Cell>> cost(n + 1, std::vector<Cell>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) cost[i][0] = {static_cast<int>(i), 0};
  for (std::size_t j = 0; j <= m; ++j) cost[0][j] = {static_cast<int>(j), 0};
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      const bool same = a[i - 1] == b[j - 1];
      Cell best{cost[i - 1][j - 1].edits + (same ? 0 : 1), cost[i - 1][j - 1].swaps + (same ? 0 : 1)};
      const Cell drop{cost[i - 1][j].edits + 1, cost[i - 1][j].swaps};
      const Cell add{cost[i][j - 1].edits + 1, cost[i][j - 1].swaps};
      if (drop < best) best = drop;
      if (add < best) best = add;
      cost[i][j] = best;
    }
  std::vector<CopyColumn> columns;
  std::size_t i = n, j = m;
  while (i > 0 || j > 0) {
    const Cell here = cost[i][j];
    if (i > 0 && j > 0) {
      const bool same = a[i - 1] == b[j - 1];
      const Cell& diag = cost[i - 1][j - 1];
      if (diag.edits + (same ? 0 : 1) == here.edits && diag.swaps + (same ? 0 : 1) == here.swaps) {
        --i, --j;
        columns.push_back({a[i], b[j]});
        continue;
      }
    }
    if (i > 0 && cost[i - 1][j].edits + 1 == here.edits && cost[i - 1][j].swaps == here.swaps) {
      --i;
      columns.push_back({a[i], 0});
    } else {
      --j;
      columns.push_back({0, b[j]});
    }
  }
  return {columns.rbegin(), columns.rend()};
}

CopyScore scoreOf(const std::vector<CopyColumn>& columns) {
  CopyScore score;
  for (const CopyColumn& c : columns) {
    const bool sent = c.sent && c.sent != ' ', copied = c.copied && c.copied != ' ';
    score.sent += sent;
    // A blank copied for a character sent drops it; a character copied for a blank is added.
    if (sent && copied) ++(c.sent == c.copied ? score.right : score.swapped);
    else if (sent) ++score.dropped;
    else if (copied) ++score.added;
  }
  return score;
}

CopyScore scoreCopy(const std::string& sent, const std::string& copied) { return scoreOf(alignCopy(sent, copied)); }

}  // namespace kl
