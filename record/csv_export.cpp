// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/csv_export.h"

#include "runtime/text.h"
#include "record/answers.h"

namespace kl {

std::string csvField(const std::string& utf8) {
  // Blanks inside a field are kept by every reader; one at either end is not.
  bool quote = !utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' ');
  for (unsigned char c : utf8)
    if (c == ',' || c == '"' || c < ' ' || c == 127) quote = true;
  if (!quote) return utf8;
  std::string field = "\"";
  for (char c : utf8) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

std::string answersCsv(sqlite3* db) {
  std::string csv = "time,language,tempo,expected,typed,verdict,replays,reaction_ms\r\n";
  forEachAnswer(db, [&csv](const Answer& a) {
    csv += csvField(a.answeredAt);
    csv += a.language == 2 ? ",JAPANESE," : ",ENGLISH,";
    csv += std::to_string(a.tempo);
    csv += ',';
    csv += csvField(utf8FromCp932(std::string(1, static_cast<char>(a.expected))));
    csv += ',';
    csv += csvField(utf8FromCp932(std::string(1, static_cast<char>(a.typed))));
    csv += a.right ? ",right," : ",wrong,";
    csv += std::to_string(a.replays);
    csv += ',';
    if (a.reactionMs) csv += std::to_string(*a.reactionMs);
    csv += "\r\n";
  });
  return csv;
}

}  // namespace kl
