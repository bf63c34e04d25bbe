// SPDX-License-Identifier: GPL-3.0-or-later
// The record's CSV export fed answers made of any bytes: every row read back
// by a plain CSV reader has its eight fields, and the time field comes back
// byte for byte whatever it holds.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record/answers.h"
#include "record/csv_export.h"
#include "record/record_db.h"
#include "fuzz/check.h"  // last: its check() is a macro

namespace {

// RFC 4180 rows ended by CR LF; a quoted field may hold anything.
std::vector<std::vector<std::string>> readCsv(const std::string& csv) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, fieldQuoted = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') field += csv[++i];
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"' && field.empty() && !fieldQuoted) {
      quoted = fieldQuoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
      fieldQuoted = false;
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      fieldQuoted = false;
      ++i;
      rows.emplace_back();
    } else {
      field += c;
    }
  }
  check(!quoted && field.empty() && rows.back().empty());
  rows.pop_back();
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each answer: 6 bytes of numbers, a length, then that many bytes of its time text.
  std::vector<kl::Answer> answers;
  for (std::size_t at = 0; at + 7 <= size && answers.size() < 64;) {
    kl::Answer a;
    a.language = 1 + data[at] % 2;
    a.tempo = data[at + 1] * 2 - 100;
    a.expected = data[at + 2];
    a.typed = data[at + 3];
    a.right = data[at + 4] & 1;
    a.replays = data[at + 4] >> 1;
    if (data[at + 5] != 0) a.reactionMs = (data[at + 5] - 128) * 37;
    const std::size_t length = std::min<std::size_t>(data[at + 6] % 24, size - at - 7);
    a.answeredAt.assign(reinterpret_cast<const char*>(data) + at + 7, length);
    answers.push_back(a);
    at += 7 + length;
  }
  const kl::RecordDb db = kl::openRecord(":memory:");
  for (const kl::Answer& a : answers) kl::addAnswer(db.get(), a);
  const std::string csv = kl::answersCsv(db.get());

  const std::vector<std::vector<std::string>> rows = readCsv(csv);
  check(rows.size() == answers.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    check(rows[i].size() == 8);
    if (i > 0) check(rows[i][0] == answers[i - 1].answeredAt);
  }
  return 0;
}
