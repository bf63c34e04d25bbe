// SPDX-License-Identifier: GPL-3.0-or-later
// LOAD: appends the sentences of a file the user picks.
#include "runtime/basic.h"
#include "seams/dialogs.h"
#include "seams/files.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "sentences/sentence_file.h"
#include "sentences/sentence_handlers.h"
#include "sentences/store.h"
#include "sentences/text_check.h"

namespace kl {

using platform::Control;

namespace {

const char* const loadCaption = "LOAD";
constexpr std::size_t pieceBytes = 65536;  // read at a time

void showCounts() { platform::setText(Control::Display, countsText()); }

// A file that cannot be read is the user's to fix, not a failure of the
// program: say so and go on with what is stored.
void cannotRead(const std::string& path, const std::string& reason) {
  showCounts();
  platform::messageBoxWithPath(platform::WindowId::MainForm, loadCaption, "The sentence file cannot be read:\r", path,
                               "\r" + cp932FromUtf8(reason) + "\rNo sentences were added.", 0, 2);
}

// The file stays open only while it is read, whatever ends the reading.
struct OpenFile {
  int handle;
  ~OpenFile() { platform::closeFile(handle); }
};

// Reads only as far as the rules of a sentence file go, a piece at a time,
// so that neither the size of the file nor its end (there may be none)
// decides how much is kept or how long it takes. Returns false, with the
// reason, when a read fails.
bool readSentences(int handle, SentenceFileReading& reading, std::string& reason) {
  platform::FilePiece piece;
  for (;;) {
    // NUL bytes are dropped, so a hole of a sparse file is one NUL byte.
    platform::readFilePiece(handle, pieceBytes, piece, true);
    if (piece.error != 0) {
      reason = piece.message;
      return false;
    }
    if (piece.bytes.empty()) {
      endSentenceFile(reading);
      return true;
    }
    if (!feedSentenceFile(reading, piece.bytes)) return true;
    // A long file keeps the window alive; closing it ends the program here.
    letCommandsRun();
  }
}

}  // namespace

void OP_ON(platform::WindowId) {
  const platform::OpenFileRequest request{"Open file", "*.DAT", "text (*.DAT) ", "*.DAT", true};
  const std::optional<std::string> path = platform::openFileDialog(platform::WindowId::MainForm, request);
  if (!path) return;

  const platform::OpenedFile opened = platform::openFileForReading(*path);
  if (opened.error != 0) return cannotRead(*path, opened.message);
  SentenceFileReading reading = startSentenceFile(sentenceStore.englishCount, sentenceStore.japaneseCount);
  {
    const OpenFile file{opened.handle};
    std::string reason;
    if (!readSentences(file.handle, reading, reason)) return cannotRead(*path, reason);
  }

  SentenceFileRead& read = reading.read;
  // Random bytes or a binary file split into "sentences" as readily as a
  // text does: such a file adds nothing.
  TextTally tally;
  for (const std::string& sentence : read.all) tallyCp932(sentence, tally);
  if (!isText(tally)) return cannotRead(*path, "It is not a text file: " + notTextShare(tally) + ".");

  for (std::string& sentence : read.english) addEnglishSentence(std::move(sentence));
  for (std::string& sentence : read.japanese) addJapaneseSentence(std::move(sentence));

  switch (read.end) {
    case SentenceFileEnd::EndMarker:
      // The list ended where its writer ended it; the counts stay unshown.
      break;
    case SentenceFileEnd::EndOfFile:
    case SentenceFileEnd::FullRange:
      showCounts();
      break;
    case SentenceFileEnd::LineTooLong:
      showCounts();
      platform::messageBoxWithPath(platform::WindowId::MainForm, loadCaption,
                                   "Line" + numberText(read.endLine) + " of the sentence file is longer than" +
                                       numberText(static_cast<double>(maxSentenceBytes)) + " bytes:\r",
                                   *path, "\rThe sentences before it were added; the rest of the file was not read.", 0,
                                   2);
      break;
  }
}

}  // namespace kl
