// SPDX-License-Identifier: GPL-3.0-or-later
// QSO COPY. The form first; then a QSO drawn from the grammar sounds whole,
// nothing shown but that it sounds (head copy); its questions follow one
// after another, each typed and Enter; then the QSO is shown with the facts
// asked after marked, and kept in the record. "*" sounds the QSO again;
// Esc leaves at once, from the sounding or a question.
#include "lessons/qso_copy.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "lessons/answer_judgement.h"
#include "lessons/copy_score.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/qso_grammar.h"
#include "lessons/qso_questions.h"
#include "lessons/qso_settings.h"
#include "lessons/qso_sounding.h"
#include "lessons/typed_key.h"
#include "morse/settings.h"
#include "record/qso_store.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

bool goes = false;  // QSOCOPY is under way: REPEAT is its "*"

constexpr double kSoundingPoints = 18;  // [pt] of Text10 while the QSO sounds
constexpr double kQuestionPoints = 24;  // [pt] of a question and its answer
constexpr double kResultPoints = 10;    // [pt] of the QSO with the answers marked
constexpr std::size_t kLongestAnswer = 40;  // characters an answer keeps

// For tests: every QSO drawn from this seed, so that a test of the real
// program knows the QSO (and its questions) it will hear.
constexpr const char* kSeedVariable = "KEYLARK_QSO_SEED";

std::uint64_t qsoSeed() {
  if (const char* fixed = std::getenv(kSeedVariable); fixed && *fixed) {
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(fixed, &end, 10);
    if (end && *end == '\0') return seed;
  }
  return static_cast<std::uint64_t>(rnd() * 9007199254740992.0);  // 2^53
}

void leave() {
  platform::setFontSize(Control::Display, lesson.savedFontSize);
  endLesson();
}

// One QSO as the lesson works it.
struct Copying {
  Qso qso;
  std::string text;  // as sounded
  QsoCopySettings chosen;
  QsoCopyRow row;
  bool kept = false;  // the row is in the record (or waits for it)
};

// Keeps what was answered, once (Esc among the questions keeps the answers given).
void keep(Copying& c) {
  if (c.kept || c.row.answers.empty()) return;
  c.kept = true;
  recordQsoCopy(c.row);
}

// The QSO sounded whole; before its result only that it sounds is on the
// display (head copy), after it the result stays in sight, to be followed.
// Esc leaves, keeping the answers given if it was sounded again among the
// questions (a QSO left in its first sounding was never asked after:
// nothing is kept).
void sound(Copying& c, bool resultShown = false) {
  if (!resultShown) {
    platform::setFontSize(Control::Display, kSoundingPoints);
    platform::setText(Control::Display, sj("  The QSO is sounding: listen to the end."));
  }
  platform::setText(Control::Status, " QSO COPY  " + std::to_string(c.chosen.speedLpm) + " letters/min" +
                                         (c.chosen.effectiveLpm ? " (effective " + std::to_string(c.chosen.effectiveLpm) + ")" : "") +
                                         "   head copy: nothing is written while it sounds   [Esc] quit");
  if (soundQso(c.text, c.qso.language, c.chosen)) return;
  keep(c);
  leave();
}

void showQuestion(std::size_t number, std::size_t of, const QsoFact& fact, const std::string& typed) {
  platform::setFontSize(Control::Display, kQuestionPoints);
  platform::setText(Control::Display, "Question " + std::to_string(number) + " of " + std::to_string(of) + "\r\r" +
                                          fact.question + "\r" + sj("→") + typed);
  platform::setText(Control::Status, " Type the answer and [Enter]   [*]REPEAT the QSO   [Esc] quit");
}

// One answer typed as a line and Enter: Backspace takes back a character,
// "*" sounds the QSO again, Esc leaves with the answers given kept; a key
// the kana lock made into what the answer cannot hold beeps and says so.
std::string readAnswer(Copying& c, std::size_t number, std::size_t of, const QsoFact& fact) {
  std::string typed;
  showQuestion(number, of, fact, typed);
  for (;;) {
    const TypedKey key = waitTypedKey();
    if (key.code == keyEsc) {
      keep(c);
      leave();
    }
    if (key.code == keyEnter) return typed;
    const std::string keyIn = foldedAnswer(key.text, key.code);
    if (keyIn == "*") {
      ++c.row.repeats;
      sound(c);
    } else if (key.code == 8) {  // a key of the main window is one byte, so one byte is one character
      if (!typed.empty()) typed.pop_back();
    } else if (const Judgement lock = qsoKeyLock(fact.answer, key.code, c.qso.language); lock != judgedRight) {
      platform::beep();
      showQuestion(number, of, fact, typed + (lock == kanaLockNeeded ? sj("   かなキーを押してください！") : sj("   かなキーを解除してください")));
      continue;
    } else if (key.code >= 32 && typed.size() < kLongestAnswer) {
      typed += keyIn;
    }
    showQuestion(number, of, fact, typed);
  }
}

// One QSO: sounded, asked after, shown marked and kept.
void copyQso(const QsoCopySettings& chosen) {
  const std::uint64_t seed = qsoSeed();
  Copying c;
  c.qso = drawQso(settings.language, seed);
  c.text = qsoText(c.qso);
  c.chosen = chosen;
  c.row.language = c.qso.language;
  c.row.sent = c.text;
  c.row.speedLpm = chosen.speedLpm;
  c.row.effectiveLpm = chosen.effectiveLpm;
  c.row.underConditions = chosen.underConditions;
  const std::vector<std::size_t> questions = chooseQsoQuestions(c.qso, chosen.questions, seed);
  c.row.questionsPlanned = static_cast<int>(questions.size());
  sound(c);
  std::vector<AskedFact> asked;
  try {
    for (std::size_t q = 0; q < questions.size(); ++q) {
      const QsoFact& fact = c.qso.facts[questions[q]];
      const std::string typed = readAnswer(c, q + 1, questions.size(), fact);
      const bool right = judgeQsoAnswer(fact.answer, typed);
      asked.push_back({questions[q], typed, right});
      c.row.answers.push_back({fact.key, fact.question, fact.answer, normalCopy(typed), right});
    }
  } catch (const ProgramEnd&) {
    // The window closed among the questions: the answers given are kept, as Esc keeps them.
    try {
      keep(c);
    } catch (const ProgramEnd&) {
      // A box about the record cannot be shown any more; the program ends all the same.
    }
    throw;
  }
  keep(c);
  const std::string result = qsoResultText(c.qso, asked);
  platform::setFontSize(Control::Display, kResultPoints);
  platform::setText(Control::Display, result);
  for (;;) {
    platform::setText(Control::Status, sj(" [*]REPEAT the QSO   [Enter] quit   any other key: the next QSO"));
    const TypedKey key = waitTypedKey();
    if (key.code == keyEnter || key.code == keyEsc) leave();
    if (foldedAnswer(key.text, key.code) != "*") return;
    sound(c, true);  // heard again with its text in sight
  }
}

}  // namespace

bool qsoCopyGoes() { return goes; }

void QSOCOPY() {
  const struct Going {
    Going() { goes = true; }
    ~Going() { goes = false; }
  } going;
  OFBTN();
  platform::setEnabled(Control::Repeat, true);  // sounds the QSO again, as "*" does
  platform::focusWindow(platform::WindowId::MainForm);
  const std::optional<std::vector<int>> values =
      platform::formDialog(platform::WindowId::MainForm, qsoSettingsRequest(defaultQsoCopySettings()));
  if (!values) leave();
  const QsoCopySettings chosen = qsoSettingsOfAnswer(*values);
  platform::focusWindow(platform::WindowId::MainForm);
  for (;;) copyQso(chosen);
}

void QSO_ON(platform::WindowId) {
  lesson.lessonMode = LessonMode::QsoCopy;
  platform::setText(platform::Control::ModeName, " QSO COPY");
}

}  // namespace kl
