// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/send_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "record/record_db.h"
#include "record/recorder.h"
#include "record/waiting_rows.h"

namespace kl {
namespace {

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// The columns in the order the insert binds them and the selects read them.
#define KL_SEND_COLUMNS \
  "sent_at, language, intended, decoded, right, input, keyer, marks_units, gaps_units, letters_per_minute"
constexpr const char* kInsert = "INSERT INTO sent_characters (" KL_SEND_COLUMNS
                                ", dit_units, dah_units, sent_on) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr const char* kSelectLast =
    "SELECT * FROM (SELECT id, " KL_SEND_COLUMNS
    " FROM sent_characters WHERE language = ? AND intended = ? ORDER BY id DESC LIMIT ?) ORDER BY id";
constexpr const char* kSelectAll = "SELECT id, " KL_SEND_COLUMNS " FROM sent_characters ORDER BY id";
#undef KL_SEND_COLUMNS

void bindText(sqlite3_stmt* stmt, int column, const std::string& text) {
  sqlite3_bind_text(stmt, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string textOf(sqlite3_stmt* stmt, int column) {
  const void* bytes = sqlite3_column_blob(stmt, column);
  return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
               : std::string();
}

// Reads the rows of a select whose first column is the id.
std::vector<SentCharacter> rowsOf(sqlite3* db, sqlite3_stmt* stmt) {
  std::vector<SentCharacter> rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    SentCharacter s;
    s.sentAt = textOf(stmt, 1);
    s.language = sqlite3_column_int(stmt, 2);
    s.intended = static_cast<std::uint8_t>(sqlite3_column_int(stmt, 3));
    s.decoded = textOf(stmt, 4);
    s.right = sqlite3_column_int(stmt, 5) != 0;
    s.input = sqlite3_column_int(stmt, 6);
    s.keyer = sqlite3_column_int(stmt, 7);
    s.marksUnits = unitsOfText(textOf(stmt, 8));
    s.gapsUnits = unitsOfText(textOf(stmt, 9));
    s.lettersPerMinute = sqlite3_column_double(stmt, 10);
    rows.push_back(std::move(s));
  }
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");
  return rows;
}

std::vector<SentCharacter> unwritten;  // kept while another program holds the record, oldest first

}  // namespace

void recordSends(std::vector<SentCharacter> sent) {
  const std::string at = recordTimeText(platform::localNow());
  for (SentCharacter& s : sent) {
    s.sentAt = at;
    unwritten.push_back(std::move(s));
  }
  writeOrKeep(unwritten, &addSentCharacter);
}

void resetSendStore() { unwritten.clear(); }

std::string unitsText(const std::vector<double>& units) {
  std::string text;
  for (double u : units) {
    char n[32];
    std::snprintf(n, sizeof n, "%.2f", u);
    text += (text.empty() ? "" : " ") + std::string(n);
  }
  return text;
}

std::vector<double> unitsOfText(const std::string& text) {
  std::vector<double> units;
  const char* p = text.c_str();
  while (*p) {
    char* end = nullptr;
    const double u = std::strtod(p, &end);
    if (end == p || !(u >= 0 && u < 1000)) return {};
    units.push_back(u);
    p = end;
    while (*p == ' ') ++p;
  }
  return units;
}

void addSentCharacter(sqlite3* db, const SentCharacter& s) {
  Statement st;
  if (sqlite3_prepare_v2(db, kInsert, -1, &st.stmt, nullptr) != SQLITE_OK) failRecord(db, "cannot be written");
  bindText(st.stmt, 1, s.sentAt);
  sqlite3_bind_int(st.stmt, 2, s.language);
  sqlite3_bind_int(st.stmt, 3, s.intended);
  sqlite3_bind_blob(st.stmt, 4, s.decoded.data(), static_cast<int>(s.decoded.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st.stmt, 5, s.right ? 1 : 0);
  sqlite3_bind_int(st.stmt, 6, s.input);
  sqlite3_bind_int(st.stmt, 7, s.keyer);
  bindText(st.stmt, 8, unitsText(s.marksUnits));
  bindText(st.stmt, 9, unitsText(s.gapsUnits));
  sqlite3_bind_double(st.stmt, 10, s.lettersPerMinute);
  // The means of its dits and dahs, so that a day's ratio is summed by the database.
  double dits = 0, dahs = 0;
  int ditCount = 0, dahCount = 0;
  for (double m : s.marksUnits) (m >= kDahFromUnits ? (dahs += m, ++dahCount) : (dits += m, ++ditCount));
  if (ditCount) sqlite3_bind_double(st.stmt, 11, dits / ditCount); else sqlite3_bind_null(st.stmt, 11);
  if (dahCount) sqlite3_bind_double(st.stmt, 12, dahs / dahCount); else sqlite3_bind_null(st.stmt, 12);
  bindText(st.stmt, 13, s.sentAt.substr(0, 10));
  if (sqlite3_step(st.stmt) != SQLITE_DONE) failRecord(db, "cannot be written");
}

void addSentCharacters(sqlite3* db, const std::vector<SentCharacter>& sent) {
  execute(db, "BEGIN IMMEDIATE", "cannot be written");
  try {
    for (const SentCharacter& s : sent) addSentCharacter(db, s);
    execute(db, "COMMIT", "cannot be written");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::vector<SentCharacter> lastSendsOf(sqlite3* db, int language, std::uint8_t intended, int count) {
  Statement st;
  if (sqlite3_prepare_v2(db, kSelectLast, -1, &st.stmt, nullptr) != SQLITE_OK) failRecord(db, "cannot be read");
  sqlite3_bind_int(st.stmt, 1, language);
  sqlite3_bind_int(st.stmt, 2, intended);
  sqlite3_bind_int(st.stmt, 3, count);
  return rowsOf(db, st.stmt);
}

std::vector<SentCharacter> allSends(sqlite3* db) {
  Statement st;
  if (sqlite3_prepare_v2(db, kSelectAll, -1, &st.stmt, nullptr) != SQLITE_OK) failRecord(db, "cannot be read");
  return rowsOf(db, st.stmt);
}

std::vector<SendDay> sendDays(sqlite3* db, int language) {
  Statement st;
  if (sqlite3_prepare_v2(db,
                         "SELECT sent_on, avg(letters_per_minute), avg(dit_units), avg(dah_units)"
                         " FROM sent_characters WHERE language = ? GROUP BY sent_on ORDER BY sent_on",
                         -1, &st.stmt, nullptr) != SQLITE_OK)
    failRecord(db, "cannot be read");
  sqlite3_bind_int(st.stmt, 1, language);
  std::vector<SendDay> days;
  int rc;
  while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW)
    days.push_back({textOf(st.stmt, 0), sqlite3_column_double(st.stmt, 1), sqlite3_column_double(st.stmt, 2),
                    sqlite3_column_double(st.stmt, 3)});
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");
  return days;
}

std::vector<SendConfusion> sendConfusions(sqlite3* db, int language, int count) {
  Statement st;
  if (sqlite3_prepare_v2(db,
                         "SELECT intended, decoded, count(*) AS times, max(marks_units) FROM sent_characters"
                         " WHERE language = ? AND right = 0 AND intended != 0 GROUP BY intended, decoded"
                         " ORDER BY times DESC, intended LIMIT ?",
                         -1, &st.stmt, nullptr) != SQLITE_OK)
    failRecord(db, "cannot be read");
  sqlite3_bind_int(st.stmt, 1, language);
  sqlite3_bind_int(st.stmt, 2, count);
  std::vector<SendConfusion> found;
  int rc;
  while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW)
    found.push_back({static_cast<std::uint8_t>(sqlite3_column_int(st.stmt, 0)), textOf(st.stmt, 1),
                     sqlite3_column_int(st.stmt, 2), unitsOfText(textOf(st.stmt, 3))});
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");
  return found;
}

std::vector<std::uint8_t> charactersSent(sqlite3* db, int language) {
  Statement st;
  if (sqlite3_prepare_v2(db, "SELECT DISTINCT intended FROM sent_characters WHERE language = ? AND intended != 0 ORDER BY intended",
                         -1, &st.stmt, nullptr) != SQLITE_OK)
    failRecord(db, "cannot be read");
  sqlite3_bind_int(st.stmt, 1, language);
  std::vector<std::uint8_t> found;
  int rc;
  while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) found.push_back(static_cast<std::uint8_t>(sqlite3_column_int(st.stmt, 0)));
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");
  return found;
}

std::optional<std::pair<int, int>> readSendGate(sqlite3* db, int language) {
  Statement st;
  if (sqlite3_prepare_v2(db, "SELECT accuracy_percent, spread_limit_percent FROM send_gate WHERE language = ?", -1,
                         &st.stmt, nullptr) != SQLITE_OK)
    failRecord(db, "cannot be read");
  sqlite3_bind_int(st.stmt, 1, language);
  const int rc = sqlite3_step(st.stmt);
  if (rc == SQLITE_ROW) return std::make_pair(sqlite3_column_int(st.stmt, 0), sqlite3_column_int(st.stmt, 1));
  if (rc != SQLITE_DONE) failRecord(db, "cannot be read");
  return std::nullopt;
}

void writeSendGate(sqlite3* db, int language, int accuracyPercent, int spreadLimitPercent) {
  Statement st;
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO send_gate (language, accuracy_percent, spread_limit_percent) VALUES (?, ?, ?)",
                         -1, &st.stmt, nullptr) != SQLITE_OK)
    failRecord(db, "cannot be written");
  sqlite3_bind_int(st.stmt, 1, language);
  sqlite3_bind_int(st.stmt, 2, accuracyPercent);
  sqlite3_bind_int(st.stmt, 3, spreadLimitPercent);
  if (sqlite3_step(st.stmt) != SQLITE_DONE) failRecord(db, "cannot be written");
}

int sendCount(sqlite3* db) {
  Statement st;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sent_characters", -1, &st.stmt, nullptr) != SQLITE_OK ||
      sqlite3_step(st.stmt) != SQLITE_ROW)
    failRecord(db, "cannot be read");
  return sqlite3_column_int(st.stmt, 0);
}

}  // namespace kl
