// LOAD: appends the sentences of a file the user picks.
#include "platform/basic.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"
#include "sentences/sentence_file.h"
#include "sentences/sentence_handlers.h"
#include "sentences/store.h"

namespace kl {

namespace {

const char* const loadCaption = "LOAD";

// The chosen path is in the system's encoding (UTF-8); the box shows CP932.
std::string shownPath(const std::string& path) { return cp932FromUtf8(path); }

void showCounts() { platform::setText("Text10", countsText()); }

}  // namespace

void OP_ON(platform::WindowId) {
  const platform::OpenFileRequest request{"Open file", "*.DAT", "text (*.DAT) ", "*.DAT", true};
  const std::optional<std::string> path = platform::openFileDialog(platform::WindowId::MainForm, request);
  if (!path) return;

  // A file that cannot be read is the user's to fix, not a failure of the
  // program: say so and go on with what is stored.
  const platform::FileRead file = platform::readFile(*path);
  if (file.error != 0) {
    showCounts();
    platform::messageBox(platform::WindowId::MainForm, loadCaption,
                         "The sentence file cannot be read:\r" + shownPath(*path) + "\r" +
                             cp932FromUtf8(file.message) + "\rNo sentences were added.",
                         0, 2);
    return;
  }

  SentenceFileRead read = parseSentenceFile(file.bytes, sentenceStore.englishCount, sentenceStore.japaneseCount);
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
      platform::messageBox(platform::WindowId::MainForm, loadCaption,
                           "Line" + numberText(read.endLine) + " of the sentence file is longer than" +
                               numberText(static_cast<double>(maxSentenceBytes)) + " bytes:\r" + shownPath(*path) +
                               "\rThe sentences before it were added; the rest of the file was not read.",
                           0, 2);
      break;
  }
}

}  // namespace kl
