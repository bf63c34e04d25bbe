// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/answer_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kl {
namespace {

constexpr std::string_view kHeaderStart = "KEYLARK answers ";

// A whole number that is the whole of `text`, within [least, most]; a sign
// only where `signedAllowed`.
bool wholeNumber(std::string_view text, long least, long most, long& value, bool signedAllowed = false) {
  if (text.empty() || (text[0] == '-' && !signedAllowed) || text[0] == '+') return false;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end && value >= least && value <= most;
}

// "9999-99-99" or "99:99:99": digits where digits belong, `mark` between.
bool datePart(std::string_view text, char mark) {
  if (text.size() != (mark == '-' ? 10u : 8u)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool markPlace = mark == '-' ? (i == 4 || i == 7) : (i == 2 || i == 5);
    if (markPlace ? text[i] != mark : (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// One answer's line (without its line end), or false.
bool parseLine(std::string_view line, Answer& a) {
  std::string_view fields[9];
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t blank = line.find(' ', start);
    if (count == 9) return false;
    fields[count++] = line.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  if (count != 9 || !datePart(fields[0], '-') || !datePart(fields[1], ':')) return false;
  long language, tempo, expected, typed, right, replays, reaction = 0;
  if (!wholeNumber(fields[2], 1, 2, language) || !wholeNumber(fields[3], 0, 32767, tempo) ||
      !wholeNumber(fields[4], 0, 255, expected) || !wholeNumber(fields[5], 0, 255, typed) ||
      !wholeNumber(fields[6], 0, 1, right) || !wholeNumber(fields[7], 0, 1000000, replays))
    return false;
  const bool unknown = fields[8] == "-";
  if (!unknown && !wholeNumber(fields[8], -100000000, 100000000, reaction, true)) return false;
  a = Answer{};
  a.answeredAt = std::string(fields[0]) + " " + std::string(fields[1]);
  a.language = static_cast<int>(language);
  a.tempo = static_cast<int>(tempo);
  a.expected = static_cast<std::uint8_t>(expected);
  a.typed = static_cast<std::uint8_t>(typed);
  a.right = right == 1;
  a.replays = static_cast<int>(replays);
  if (!unknown) a.reactionMs = static_cast<int>(reaction);
  return true;
}

std::string nameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

bool writeAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// `bytes` in place of `path` in one step, flushed to the disk on the way.
bool replaceWhole(const std::string& path, const std::string& bytes, std::string* reason) {
  std::string temp = path + ".XXXXXX";
  Descriptor file;
  file.fd = mkstemp(temp.data());
  if (file.fd < 0) {
    *reason = nameOf(path) + " cannot be written: " + std::strerror(errno);
    return false;
  }
  if (!writeAll(file.fd, bytes) || fsync(file.fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    *reason = nameOf(path) + " cannot be written: " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  Descriptor dir;
  dir.fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0) fsync(dir.fd);
  return true;
}

}  // namespace

std::string answerJournalPath(const std::string& recordPath) { return recordPath + ".waiting"; }

std::string answerJournalHeader() { return std::string(kHeaderStart) + std::to_string(kAnswerJournalVersion) + "\n"; }

std::string answerJournalLine(const Answer& a) {
  std::string line = a.answeredAt + " " + std::to_string(a.language) + " " + std::to_string(a.tempo) + " " +
                     std::to_string(a.expected) + " " + std::to_string(a.typed) + " " + (a.right ? "1" : "0") + " " +
                     std::to_string(a.replays) + " " + (a.reactionMs ? std::to_string(*a.reactionMs) : "-");
  return line + "\n";
}

JournalText parseAnswerJournal(std::string_view bytes) {
  JournalText text;
  if (bytes.empty()) return text;  // nothing was ever added
  const std::size_t headerEnd = bytes.find('\n');
  const std::string_view header = bytes.substr(0, headerEnd);
  long version = 0;
  if (headerEnd == std::string_view::npos || header.substr(0, kHeaderStart.size()) != kHeaderStart ||
      !wholeNumber(header.substr(kHeaderStart.size()), 1, 1000000, version)) {
    text.kind = JournalText::NotAJournal;
    return text;
  }
  if (version > kAnswerJournalVersion) {
    text.kind = JournalText::NewerVersion;
    return text;
  }
  for (std::size_t start = headerEnd + 1; start < bytes.size();) {
    const std::size_t end = bytes.find('\n', start);
    // A last line without its line end was cut short: whatever it reads as
    // may not be what was written.
    if (end == std::string_view::npos) {
      ++text.damagedLines;
      break;
    }
    const std::string_view line = bytes.substr(start, end - start);
    Answer a;
    if (parseLine(line, a))
      text.answers.push_back(std::move(a));
    else if (!line.empty())
      ++text.damagedLines;
    start = end + 1;
  }
  return text;
}

JournalFile readAnswerJournal(const std::string& path) {
  JournalFile journal;
  Descriptor file;
  // O_NONBLOCK: a named pipe opens at once instead of waiting for a writer.
  file.fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.fd < 0) {
    if (errno == ENOENT) return journal;
    journal.kind = JournalFile::Unreadable;
    journal.reason = nameOf(path) + " cannot be read: " + std::strerror(errno);
    return journal;
  }
  struct stat info {};
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    journal.kind = JournalFile::NotRegular;
    return journal;
  }
  if (static_cast<unsigned long long>(info.st_size) > kMostJournalBytes) {
    journal.kind = JournalFile::TooBig;
    return journal;
  }
  std::string bytes(kMostJournalBytes + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      journal.kind = JournalFile::Unreadable;
      journal.reason = nameOf(path) + " cannot be read: " + std::strerror(errno);
      return journal;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > kMostJournalBytes) {  // it grew while it was read
    journal.kind = JournalFile::TooBig;
    return journal;
  }
  bytes.resize(got);
  journal.kind = JournalFile::Read;
  journal.text = parseAnswerJournal(bytes);
  journal.bytes = std::move(bytes);
  return journal;
}

std::string answerJournalFault(const JournalFile& journal, const std::string& name) {
  switch (journal.kind) {
    case JournalFile::None:
      return "";
    case JournalFile::NotRegular:
      return name + " is not a regular file";
    case JournalFile::TooBig:
      return name + " is larger than any list of answers";
    case JournalFile::Unreadable:
      return journal.reason;
    case JournalFile::Read:
      break;
  }
  if (journal.text.kind == JournalText::NewerVersion) return name + " was written by a newer version of KEYLARK";
  if (journal.text.kind == JournalText::NotAJournal) return name + " is not a list of answers";
  return "";
}

bool addToAnswerJournal(const std::string& path, const std::vector<Answer>& answers, std::string* reason) {
  if (answers.empty()) return true;
  // A link is followed: the file it names takes the answers, the link stays.
  std::error_code error;
  const std::filesystem::path target = std::filesystem::is_symlink(path, error)
                                           ? std::filesystem::weakly_canonical(path, error)
                                           : std::filesystem::path(path);
  const std::string name = nameOf(path);
  const JournalFile old = readAnswerJournal(target.string());
  if (const std::string fault = answerJournalFault(old, name); !fault.empty()) {
    *reason = fault;
    return false;
  }
  // What it holds stays as it is, a line cut short ended so that the next
  // one starts on a line of its own.
  std::string bytes = old.bytes;
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  if (bytes.empty()) bytes = answerJournalHeader();
  for (const Answer& a : answers) bytes += answerJournalLine(a);
  if (bytes.size() > kMostJournalBytes) {
    *reason = name + " would grow larger than any list of answers";
    return false;
  }
  return replaceWhole(target.string(), bytes, reason);
}

}  // namespace kl
