// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/read_errors.h"

#include <algorithm>

namespace kl::test {

std::size_t editDistance(const std::string& sent, const std::string& decoded) {
  std::vector<std::size_t> row(decoded.size() + 1);
  for (std::size_t j = 0; j <= decoded.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= sent.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= decoded.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (sent[i - 1] == decoded[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[decoded.size()];
}

std::vector<bool> sentBytesRight(const std::string& sent, const std::string& decoded) {
  const std::size_t n = sent.size(), m = decoded.size();
  std::vector<std::size_t> cost((n + 1) * (m + 1));
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return cost[i * (m + 1) + j]; };
  for (std::size_t i = 0; i <= n; ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= m; ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j)
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (sent[i - 1] == decoded[j - 1] ? 0 : 1)});
  std::vector<bool> right(n, false), addedBefore(n + 1, false);
  for (std::size_t i = n, j = m; i > 0 || j > 0;) {
    if (i > 0 && j > 0 && sent[i - 1] == decoded[j - 1] && at(i, j) == at(i - 1, j - 1)) {
      right[--i] = true;
      --j;
    } else if (i > 0 && j > 0 && at(i, j) == at(i - 1, j - 1) + 1) {
      --i, --j;
    } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
      --i;
    } else {
      addedBefore[i] = true;  // decoded[j - 1] was never sent: it stands before sent[i]
      --j;
    }
  }
  for (std::size_t i = 0; i < n; ++i) right[i] = right[i] && !addedBefore[i];
  return right;
}

std::size_t bytesUntilRightAgain(const std::string& sent, const std::string& decoded, std::size_t from,
                                 std::size_t run) {
  const std::vector<bool> right = sentBytesRight(sent, decoded);
  for (std::size_t p = from; p + run <= right.size(); ++p)
    if (std::all_of(right.begin() + static_cast<long>(p), right.begin() + static_cast<long>(p + run),
                    [](bool r) { return r; }))
      return p - from;
  return right.size() - std::min(from, right.size());
}

}  // namespace kl::test
