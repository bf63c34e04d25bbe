// SPDX-License-Identifier: GPL-3.0-or-later
// The copy-block scorer fed any two texts (the bytes before the first NUL are
// the block sent, those up to the next the line copied): the alignment holds
// both texts whole, in order, with the fewest edits (the Levenshtein
// distance, worked out here apart) and of those alignments one with the most
// in place; every character sent is right, swapped or dropped, every one
// copied right, swapped or added, the blanks aligned like the rest but
// counted in none; a copy of the block itself is all right. A double-byte
// character is one character, its second byte never folded to a capital.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lessons/copy_score.h"
#include "fuzz/check.h"  // last: its check() is a macro

namespace {

// A block is a few words and a copy one typed line: a few hundred characters
// each at most. The scorer's table grows with the product of the two.
constexpr std::size_t kMostBytes = 1024;

bool leadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The CP932 characters of a text, one code each (a double-byte one as lead x 256 + trail).
std::vector<int> charactersOf(std::string_view text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (leadByte(b) && i + 1 < text.size()) {
      out.push_back(b * 256 + static_cast<unsigned char>(text[++i]));
      continue;
    }
    out.push_back(b);
  }
  return out;
}

// The fewest edits from `a` to `b`, and of the alignments with that many the
// most characters in place.
struct Best {
  int edits = 0, right = 0;
};
Best levenshtein(const std::vector<int>& a, const std::vector<int>& b) {
  auto better = [](Best x, Best y) { return x.edits != y.edits ? x.edits < y.edits : x.right > y.right; };
  std::vector<Best> row(b.size() + 1), next(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = {static_cast<int>(j), 0};
  for (std::size_t i = 1; i <= a.size(); ++i) {
    next[0] = {static_cast<int>(i), 0};
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = a[i - 1] == b[j - 1];
      Best cell{row[j - 1].edits + (same ? 0 : 1), row[j - 1].right + (same ? 1 : 0)};
      const Best drop{row[j].edits + 1, row[j].right}, add{next[j - 1].edits + 1, next[j - 1].right};
      if (better(drop, cell)) cell = drop;
      if (better(add, cell)) cell = add;
      next[j] = cell;
    }
    std::swap(row, next);
  }
  return row[b.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = std::min(bytes.find('\0'), bytes.size());
  const std::string sent(bytes.substr(0, std::min(cut, kMostBytes)));
  // A typed line holds no NUL.
  const std::string_view line = cut < bytes.size() ? bytes.substr(cut + 1) : std::string_view();
  const std::string copied(line.substr(0, std::min(line.find('\0'), kMostBytes)));

  // The compared form: capitals, single blanks, none at the ends, the
  // double-byte characters as they were; made again, the same.
  const std::string normal = kl::normalCopy(copied);
  check(kl::normalCopy(normal) == normal);
  const std::vector<int> shown = charactersOf(normal);
  check(shown.empty() || (shown.front() != ' ' && shown.back() != ' '));
  for (std::size_t k = 0; k < shown.size(); ++k)
    check(shown[k] != '\t' && !(shown[k] >= 'a' && shown[k] <= 'z') && (k == 0 || shown[k] != ' ' || shown[k - 1] != ' '));
  std::vector<int> withoutBlanks, normalWithoutBlanks;
  for (int c : charactersOf(copied))
    if (c != ' ' && c != '\t') withoutBlanks.push_back(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (int c : shown)
    if (c != ' ') normalWithoutBlanks.push_back(c);
  check(normalWithoutBlanks == withoutBlanks);

  const std::vector<int> a = charactersOf(kl::normalCopy(sent)), b = charactersOf(normal);
  const std::vector<kl::CopyColumn> columns = kl::alignCopy(sent, copied);
  std::vector<int> sentSide, copiedSide;
  int edits = 0, inPlace = 0;
  for (const kl::CopyColumn& c : columns) {
    check(c.sent != 0 || c.copied != 0);
    if (c.sent) sentSide.push_back(c.sent);
    if (c.copied) copiedSide.push_back(c.copied);
    ++(c.sent == c.copied ? inPlace : edits);
  }
  check(sentSide == a && copiedSide == b);
  const Best best = levenshtein(a, b);
  check(edits == best.edits);
  check(inPlace == best.right);

  const auto letters = [](const std::vector<int>& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](int c) { return c != ' '; }));
  };
  const kl::CopyScore s = kl::scoreCopy(sent, copied);
  const kl::CopyScore ofColumns = kl::scoreOf(columns);
  check(s.sent == ofColumns.sent && s.right == ofColumns.right && s.dropped == ofColumns.dropped &&
        s.added == ofColumns.added && s.swapped == ofColumns.swapped);
  check(s.sent == letters(a));
  check(s.right + s.swapped + s.dropped == s.sent);
  check(s.right + s.swapped + s.added == letters(b));
  check(s.right >= 0 && s.swapped >= 0 && s.dropped >= 0 && s.added >= 0);
  check(s.swapped + s.dropped + s.added <= best.edits);  // a blank's own edits are counted in none

  const kl::CopyScore itself = kl::scoreCopy(sent, sent);
  check(itself.right == itself.sent && itself.swapped == 0 && itself.dropped == 0 && itself.added == 0);
  return 0;
}
