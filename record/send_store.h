// SPDX-License-Identifier: GPL-3.0-or-later
// Every character sent on the key, in the practice record: what was meant
// and what the decoder read, how it was keyed, and its marks' and gaps'
// lengths in units of the sender's own speed, so that a fist can be judged
// character by character and over days.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

struct sqlite3;

namespace kl {

struct SentCharacter {
  std::string sentAt;               // local time "YYYY-MM-DD HH:MM:SS"
  int language = 1;                 // 1 ENGLISH, 2 JAPANESE
  std::uint8_t intended = 0;        // CP932 byte meant; 0 in free keying, where nothing is meant
  std::string decoded;              // CP932 as the decoder read it (kUnreadable for no character)
  bool right = false;               // decoded as meant
  int input = 0;                    // KeyInputKind
  int keyer = 0;                    // KeyerKind
  std::vector<double> marksUnits;   // each mark's length [units]
  std::vector<double> gapsUnits;    // each gap inside the character [units]
  double lettersPerMinute = 0;      // the speed it was sent at, from the sender's unit
};

// Appends one in a transaction of its own. Throws RecordFailure.
void addSentCharacter(sqlite3* db, const SentCharacter& sent);
// Appends them in one transaction: all or none. Throws RecordFailure.
void addSentCharacters(sqlite3* db, const std::vector<SentCharacter>& sent);

// Sending day by day in `language`, oldest first: the mean speed and the
// means of the dits and dahs kept with each send (0 when there was none).
struct SendDay {
  std::string day;  // "YYYY-MM-DD"
  double lettersPerMinute = 0, ditUnits = 0, dahUnits = 0;
};
std::vector<SendDay> sendDays(sqlite3* db, int language);
// The characters meant in `language` and sent as another most often, with
// the marks of one such send: most frequent first, at most `count`.
struct SendConfusion {
  std::uint8_t intended = 0;
  std::string decoded;
  int count = 0;
  std::vector<double> marksUnits;
};
std::vector<SendConfusion> sendConfusions(sqlite3* db, int language, int count);
// The characters meant in `language`, in byte order.
std::vector<std::uint8_t> charactersSent(sqlite3* db, int language);

// A mark of two units or more was keyed as a dah: halfway between the ideal
// dit and dah, the record keeping lengths in the sender's own units.
inline constexpr double kDahFromUnits = 2;

// The sending gate of `language` as the learner set it: [%] right and the
// largest spread [%]; empty when never changed. Throws RecordFailure.
std::optional<std::pair<int, int>> readSendGate(sqlite3* db, int language);
void writeSendGate(sqlite3* db, int language, int accuracyPercent, int spreadLimitPercent);

// The last `count` sends meant as `intended` in `language`, oldest first.
// Throws RecordFailure.
std::vector<SentCharacter> lastSendsOf(sqlite3* db, int language, std::uint8_t intended, int count);
// Every send, oldest first. Throws RecordFailure.
std::vector<SentCharacter> allSends(sqlite3* db);
int sendCount(sqlite3* db);

// Keeps the characters of one sent item in the lesson's record, at once
// or, while another program holds it, with the next item (in memory until
// then). Nothing when the record is off. Fills in their time.
void recordSends(std::vector<SentCharacter> sent);
// For tests: forgets the sends not yet written.
void resetSendStore();

// The lengths as the record keeps them: "1.02 3.10", two decimals, and back
// (a text that is not such a list reads as none).
std::string unitsText(const std::vector<double>& units);
std::vector<double> unitsOfText(const std::string& text);

}  // namespace kl
