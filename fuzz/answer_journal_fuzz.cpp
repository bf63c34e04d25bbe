// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of answers waiting for the record, fed any bytes: every answer
// read is one the record accepts, and the journal written for the answers
// read reads back as the same answers, with no line lost or damaged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "record/answer_journal.h"
#include "fuzz/check.h"  // last: its check() is a macro

namespace {

bool same(const kl::Answer& a, const kl::Answer& b) {
  return a.answeredAt == b.answeredAt && a.language == b.language && a.tempo == b.tempo &&
         a.expected == b.expected && a.typed == b.typed && a.right == b.right && a.replays == b.replays &&
         a.reactionMs == b.reactionMs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kl::JournalText read = kl::parseAnswerJournal(bytes);
  if (read.kind != kl::JournalText::Answers) {
    check(read.answers.empty() && read.damagedLines == 0);
    return 0;
  }
  std::size_t lines = 0;
  for (const char c : bytes) lines += c == '\n';
  check(read.answers.size() + static_cast<std::size_t>(read.damagedLines) <= lines + 1);

  std::string written = kl::answerJournalHeader();
  for (const kl::Answer& a : read.answers) {
    // What the record's table accepts.
    check(a.language == 1 || a.language == 2);
    check(a.replays >= 0 && a.tempo >= 0);
    check(a.answeredAt.size() == 19);
    written += kl::answerJournalLine(a);
  }
  const kl::JournalText again = kl::parseAnswerJournal(written);
  check(again.kind == kl::JournalText::Answers && again.damagedLines == 0);
  check(again.answers.size() == read.answers.size());
  for (std::size_t i = 0; i < read.answers.size(); ++i) check(same(again.answers[i], read.answers[i]));
  return 0;
}
