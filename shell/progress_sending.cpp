// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress_sending.h"

#include <algorithm>
#include <cstdio>

#include "lessons/send_course.h"
#include "morse/code_table.h"
#include "record/course_store.h"
#include "record/csv_export.h"
#include "record/send_store.h"
#include "runtime/text.h"
#include "shell/progress_files.h"

namespace kl {
namespace {

std::string patternOfMarks(const std::vector<double>& marksUnits) {
  std::string p;
  for (double m : marksUnits) p += m >= kDahFromUnits ? '-' : '.';
  return p;
}

std::string patternOf(std::uint8_t character, int language) {
  const CodeRow* row = findRow(std::string(1, static_cast<char>(character)), language);
  return row && row->sound == RowSound::Pattern ? row->pattern : std::string();
}

}  // namespace

// Read by the database's own sums and the index of each character's sends,
// so that a record of a hundred thousand sends opens the window at once.
platform::ProgressSending progressSending(sqlite3* db, int language) {
  platform::ProgressSending view;
  if (!db) {
    view.notice = "No practice record: what you send is shown here once KEYLARK keeps one.";
    return view;
  }
  const SendGateRule rule = sendGateOf(db, language);
  view.gateAccuracyPercent = rule.accuracyPercent;
  view.gateSpreadLimitPercent = rule.spreadLimitPercent;
  view.gateEditable = true;
  auto row = [&](std::uint8_t character, bool learnt) {
    platform::ProgressSentCharacter r;
    r.character = std::string(1, static_cast<char>(character));
    r.learnt = learnt;
    const SendFigures f = sendFigures(lastSendsOf(db, language, character, kSendsJudged), rule);
    r.sends = f.sends;
    r.rightPercent = f.sends ? (f.right * 100 + f.sends / 2) / f.sends : 0;
    r.spreadPercent = static_cast<int>(f.spread * 100 + 0.5);
    r.sendable = f.sendable;
    view.characters.push_back(r);
  };
  std::string learnt;
  for (const StoredCharacter& c : readCourse(db, language).learnt) {
    row(c.learnt.character, true);
    learnt += static_cast<char>(c.learnt.character);
  }
  for (std::uint8_t character : charactersSent(db, language))
    if (learnt.find(static_cast<char>(character)) == std::string::npos) row(character, false);
  for (const SendConfusion& c : sendConfusions(db, language, kSendConfusionsShown))
    view.confusions.push_back({std::string(1, static_cast<char>(c.intended)), c.decoded, c.count,
                               confusionCause(patternOf(c.intended, language), patternOfMarks(c.marksUnits))});
  for (const SendDay& d : sendDays(db, language)) {
    platform::ProgressSendDay day;
    if (!recordDay(d.day, day.year, day.month, day.day)) continue;
    day.lettersPerMinute = d.lettersPerMinute;
    day.dahDitRatio = d.ditUnits > 0 && d.dahUnits > 0 ? d.dahUnits / d.ditUnits : 0;
    view.days.push_back(day);
  }
  if (view.days.empty())
    view.notice = std::string("Nothing sent in ") + (language == 2 ? "JAPANESE" : "ENGLISH") +
                  " recorded yet. Choose MENU > \"9:SEND\": what you send, how right and how even, is shown here.";
  return view;
}

std::string setSendGateFromProgress(sqlite3* db, int language, int accuracyPercent, int spreadLimitPercent) {
  if (accuracyPercent < kLowestSendAccuracyPercent || accuracyPercent > 100 ||
      spreadLimitPercent < kLowestSpreadLimitPercent || spreadLimitPercent > kHighestSpreadLimitPercent)
    return "The sending gate takes " + std::to_string(kLowestSendAccuracyPercent) + " to 100 % right and a spread of " +
           std::to_string(kLowestSpreadLimitPercent) + " to " + std::to_string(kHighestSpreadLimitPercent) + " %.";
  writeSendGate(db, language, accuracyPercent, spreadLimitPercent);
  return "The sending gate is now " + std::to_string(accuracyPercent) + " % right with spreads under " +
         std::to_string(spreadLimitPercent) + " %.";
}

std::string sendingCsv(sqlite3* db) {
  std::string csv = "time,language,intended,decoded,verdict,input,keyer,marks_units,gaps_units,letters_per_minute\r\n";
  const char* inputs[] = {"keyboard", "mouse", "MIDI", "serial"};
  const char* keyers[] = {"straight", "bug", "iambic A", "iambic B", "ultimatic"};
  for (const SentCharacter& s : allSends(db)) {
    csv += csvField(s.sentAt);
    csv += s.language == 2 ? ",JAPANESE," : ",ENGLISH,";
    csv += (s.intended ? csvField(utf8FromCp932(std::string(1, static_cast<char>(s.intended)))) : std::string()) + ",";
    csv += csvField(utf8FromCp932(s.decoded));
    csv += s.intended == 0 ? ",free," : s.right ? ",right," : ",wrong,";
    csv += std::string(s.input >= 0 && s.input < 4 ? inputs[s.input] : "?") + ",";
    csv += std::string(s.keyer >= 0 && s.keyer < 5 ? keyers[s.keyer] : "?") + ",";
    csv += csvField(unitsText(s.marksUnits)) + "," + csvField(unitsText(s.gapsUnits)) + ",";
    char lpm[32];
    std::snprintf(lpm, sizeof lpm, "%.1f", s.lettersPerMinute);
    csv += std::string(lpm) + "\r\n";
  }
  return csv;
}

std::string exportSending(sqlite3* db, const std::string& answersPath) {
  const int sends = sendCount(db);
  if (sends == 0) return "";
  const CsvFile file{csvBeside(answersPath, "sending"), sendingCsv(db)};
  return exportCsvFiles(sends, "character sent", &file, 1);
}

}  // namespace kl
