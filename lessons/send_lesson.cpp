// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/send_lesson.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lessons/callsigns.h"
#include "lessons/copy_blocks.h"
#include "lessons/copy_score.h"
#include "lessons/course_display.h"
#include "lessons/course_lesson.h"
#include "lessons/course_state.h"
#include "lessons/fist_report.h"
#include "lessons/fist_window.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "lessons/playback.h"
#include "lessons/random_groups.h"
#include "lessons/send_course.h"
#include "lessons/typed_key.h"
#include "morse/cwcode.h"
#include "morse/key_session.h"
#include "morse/key_settings.h"
#include "morse/settings.h"
#include "morse/signals.h"
#include "morse/sound_service.h"
#include "lessons/course_rules.h"
#include "record/record_db.h"
#include "record/recorder.h"
#include "record/send_store.h"
#include "runtime/basic.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "seams/clock.h"
#include "seams/window.h"

namespace kl {

using platform::Control;

namespace {

constexpr double kSendPoints = 16;  // [pt] of Text10: the text, the decode and the report together

// What a key typed while the lesson listens asks for: [G] the last item's
// report in its own window with the keying graph, [R] the run's.
using KeyAsked = std::function<void(unsigned char code)>;
KeyAsked& keyAsked() {
  static KeyAsked asked;
  return asked;
}

// While the lesson runs, the window's sending keys key; whichever way it is
// left (Enter, the window closed, a failure), they are typed again and the
// key is no longer listened to.
struct Listening {
  Listening(int language) {
    startKeySession(keySettings, language, settings.toneNote);
    platform::setSendingKeys(&keySessionSendingKey);
  }
  ~Listening() {
    keyAsked() = nullptr;
    platform::setSendingKeys(nullptr);
    stopKeySession();
    platform::setFontSize(Control::Display, lesson.savedFontSize);
  }
};

void leave() { endLesson(); }

bool leaves(const TypedKey& key) { return key.code == keyEnter || key.code == keyEsc; }

void status(const std::string& text) { platform::setText(Control::Status, text + lesson.quitPrompt); }

void display(const std::string& text) {
  platform::setFontSize(Control::Display, kSendPoints);
  platform::setText(Control::Display, text.empty() ? std::string("  ") : text);
}

// Sounds an item to be keyed back, as the course sounds its questions.
void soundItem(const std::string& text) {
  OpenSound();
  SetVoiceAccent(1, settings.tempo, 255, 1, 200);
  bool heard = true;
  for (char c : text) {
    settings.currentChar = std::string(1, c);
    if (!(heard = CWCODE(escIsNext))) break;
  }
  if (heard && CWEND(LessonMode::SendLesson, escIsNext)) waitUntilHeard(escIsNext);
  CloseSound();
}

// The decode as it stands, the character being keyed after it.
std::string liveText() {
  const KeyDecoder& d = keySessionDecoder();
  return d.text() + (d.openPattern().empty() ? std::string() : " " + d.openPattern());
}

// The text decoded, without the blank the last word gap leaves after it.
std::string decodedText() {
  std::string text = keySessionDecoder().text();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Listens until the key has stayed up `doneMs` after something was keyed,
// showing `above` and the live decode under it (or, given `eachChange`,
// calling it at every change instead of the window's own display). A key
// typed meanwhile: Enter or Esc leaves the lesson, any other is nothing.
void listen(const std::string& above, std::int64_t doneMs, const std::function<void()>& eachChange = {}) {
  std::string shown = "\x01";  // never a text: the first look always shows
  std::int64_t lastChangeUs = platform::monotonicUs();
  bool keyed = false;
  for (;;) {
    const std::int64_t nowUs = platform::monotonicUs();
    updateKeySession(nowUs);
    const std::string live = liveText();
    if (live != shown) {
      if (!live.empty()) keyed = true;
      shown = live;
      lastChangeUs = nowUs;
      if (eachChange)
        eachChange();
      else
        display(above + live);
    }
    if (!keySessionStatus().empty()) platform::setText(Control::Status, keySessionStatus());
    const bool open = !keySessionDecoder().openPattern().empty();
    const std::int64_t doneAtUs = lastChangeUs + doneMs * 1000;
    if (keyed && !open && nowUs >= doneAtUs && !keySessionRefreshAtUs()) return;
    if (platform::peekKey()) {
      const TypedKey key = waitTypedKey();
      if (leaves(key)) leave();
      if (keyAsked()) keyAsked()(key.code);
      shown = "\x01";  // a window shown meanwhile: the display again
      continue;
    }
    std::optional<std::int64_t> wakeUs = keySessionRefreshAtUs();
    if (keyed && (!wakeUs || *wakeUs > doneAtUs)) wakeUs = doneAtUs;
    const std::size_t seen = keySessionDecoder().characters().size();
    const std::string openBefore = keySessionDecoder().openPattern();
    waitUntil(
        [&] {
          updateKeySession(platform::monotonicUs());
          return platform::peekKey().has_value() || keySessionDecoder().characters().size() != seen ||
                 keySessionDecoder().openPattern() != openBefore;
        },
        wakeUs ? std::optional<std::int64_t>((*wakeUs + 999) / 1000) : std::nullopt);
  }
}

// What was meant and what was decoded, character by character, as the
// record keeps it: the decoded characters in order against the text's
// columns of the fewest-edits alignment.
std::vector<SentCharacter> sendsOf(const std::string& intended, const std::vector<DecodedCharacter>& decoded,
                                   int language, double unitUs, double lettersPerMinute) {
  std::vector<const DecodedCharacter*> keyed;
  for (const DecodedCharacter& c : decoded)
    if (c.text != " " && !c.markUs.empty()) keyed.push_back(&c);
  std::string decodedText;
  for (const DecodedCharacter* c : keyed) decodedText += c->text;
  std::vector<SentCharacter> sends;
  auto sendOf = [&](const DecodedCharacter& c, int meant) {
    SentCharacter s;
    s.language = language;
    s.intended = static_cast<std::uint8_t>(meant > 0 && meant < 256 ? meant : 0);
    s.decoded = c.text;
    s.right = meant > 0 && c.text.size() == 1 && static_cast<unsigned char>(c.text[0]) == meant;
    s.input = keySettings.input;
    s.keyer = keySettings.keyer;
    for (std::int64_t m : c.markUs) s.marksUnits.push_back(static_cast<double>(m) / unitUs);
    for (std::int64_t g : c.gapUs) s.gapsUnits.push_back(static_cast<double>(g) / unitUs);
    s.lettersPerMinute = lettersPerMinute;
    return s;
  };
  if (intended.empty()) {
    for (const DecodedCharacter* c : keyed) sends.push_back(sendOf(*c, 0));
    return sends;
  }
  std::size_t next = 0;
  for (const CopyColumn& column : alignCopy(intended, decodedText)) {
    if (column.copied == 0 || column.copied == ' ') continue;
    if (next >= keyed.size()) break;
    sends.push_back(sendOf(*keyed[next++], column.sent));
  }
  return sends;
}

// The run so far: every character keyed in it, for its own report.
struct Run {
  std::vector<DecodedCharacter> keyed;
  int items = 0, right = 0;
  std::vector<DecodedCharacter> lastItem;  // for its report's window
  std::string lastIntended;
  int language = 1;
  void add(const std::vector<DecodedCharacter>& item, const std::string& intended) {
    keyed.insert(keyed.end(), item.begin(), item.end());
    lastItem = item;
    lastIntended = intended;
  }
};

// [G] and [R] while the run listens.
void askWindowsOf(Run& run) {
  keyAsked() = [&run](unsigned char code) {
    std::string outcome;
    if ((code == 'G' || code == 'g') && !run.lastItem.empty())
      outcome = showFistWindow("FIST: THE LAST ITEM", run.lastItem, fistReport(run.lastItem, run.lastIntended, run.language));
    else if ((code == 'R' || code == 'r') && !run.keyed.empty())
      outcome = showFistWindow("FIST: THE RUN", run.keyed, fistReport(run.keyed));
    if (!outcome.empty()) platform::setText(Control::Status, outcome);
  };
}

std::string runText(const Run& run) {
  const FistReport r = fistReport(run.keyed);
  std::string text = "The run: " + std::to_string(run.right) + " of " + std::to_string(run.items) + " right";
  if (r.unitUs > 0) {
    char figures[64];
    std::snprintf(figures, sizeof figures, ", %.0f letters/min, dah:dit %.2f", r.lettersPerMinute, r.dahDitRatio);
    text += figures;
  }
  return text;
}

// A character of the learnt set to key back, drawn by the sending gate's
// weights over each one's last sends: the ones sent wrong, unevenly or
// seldom come more often. Without a record, evenly.
std::uint8_t sendQuestion(int language, const std::string& learnt) {
  std::vector<double> weights(learnt.size(), 1.0);
  if (sqlite3* db = recordDatabase()) {
    const SendGateRule rule = sendGateOf(db, language);
    try {
      for (std::size_t i = 0; i < learnt.size(); ++i)
        weights[i] = sendWeight(
            sendFigures(lastSendsOf(db, language, static_cast<std::uint8_t>(learnt[i]), kSendsJudged), rule), rule);
    } catch (const RecordFailure&) {
      // Held by another program for now: evenly this once.
    }
  }
  return pickByWeight(learnt, weights, rnd());
}

// An item to key back: a character of the learnt set, most often those
// sent worst; now and then a group of them or a word they spell.
std::string keyBackItem(int language, bool fromRatios) {
  if (fromRatios) {
    // A group of the random groups, mixed by LETTERS, NUMBERS, SYMBOLS and
    // RATIO as mode 2 mixes them.
    CWMAKE(LessonMode::ReceiveRandomLetters);
    const std::string& groups = lesson.playText;
    const std::size_t end = groups.find(' ');
    const std::string group = groups.substr(0, std::min<std::size_t>(end, 5));
    if (!group.empty()) return group;
  }
  const std::string learnt = learntText(courseOf(language));
  if (learnt.empty()) return "E";
  const int kind = randomChoice(4);
  if (kind == 3) {
    std::string group;
    for (int i = 0; i < 3; ++i) group += learnt[static_cast<std::size_t>(randomChoice(static_cast<int>(learnt.size())) - 1)];
    return group;
  }
  if (kind == 4) {
    const std::string block = buildCopyBlock(learnt, language, 1);
    if (!block.empty() && block.size() <= 8) return block;
  }
  return std::string(1, static_cast<char>(sendQuestion(language, learnt)));
}

void keyItBack(int language, bool fromRatios) {
  Run run;
  run.language = language;
  askWindowsOf(run);
  std::string report;  // the last item's, shown until the next is keyed
  for (;;) {
    const std::string item = keyBackItem(language, fromRatios);
    status(sj(" Key it back: listen, then key what you heard.  [G]GRAPH [R]RUN"));
    soundItem(item);
    clearKeySession();
    listen(std::string(), kItemDoneMs, [&report] {
      // The last item's report stays until this one is keyed.
      if (!liveText().empty()) report.clear();
      display(report.empty() ? liveText() : report);
    });
    const std::vector<DecodedCharacter> decoded = keySessionDecoder().characters();
    const FistReport r = fistReport(decoded, item, language);
    const bool right = normalCopy(decodedText()) == normalCopy(item);
    ++run.items;
    if (right) ++run.right;
    run.add(decoded, item);
    recordSends(sendsOf(item, decoded, language, r.unitUs, r.lettersPerMinute));
    report = sj("→") + decodedText() + (right ? sj("   You're right！") : sj("   Sent: ") + item) + "\r" +
             fistReportText(r) + runText(run);
    display(report);
  }
}

// The texts "send a text" offers, chosen by a digit.
std::string textToSend(int kind, int language) {
  switch (kind) {
    case 1:
      return chooseSentence() ? lesson.playText : std::string();
    case 2:
      CWMAKE(LessonMode::ReceiveRandomLetters);
      return lesson.playText;
    case 3: {
      static std::uint64_t draws = 0;
      CallsignDraw calls(language, 20270104 + ++draws);
      std::string line;
      for (int i = 0; i < 5; ++i) line += (line.empty() ? "" : " ") + calls.next();
      return line;
    }
    default:
      return buildCopyBlock(learntText(courseOf(language)), language, kCopyBlockItems);
  }
}

void sendTexts(int language) {
  status(sj(" Send a text:  [1]SENTENCE  [2]GROUPS  [3]CALLSIGNS  [4]COPY BLOCK"));
  int kind = 0;
  while (kind == 0) {
    const TypedKey key = waitTypedKey();
    if (leaves(key)) leave();
    if (key.code >= '1' && key.code <= '4') kind = key.code - '0';
  }
  Run run;
  run.language = language;
  askWindowsOf(run);
  for (;;) {
    const std::string text = textToSend(kind, language);
    if (text.empty()) return;  // nothing of that kind to send (said in its box)
    status(sj(" Send the text, then let the key rest."));
    clearKeySession();
    listen(text + "\r\r", kTextDoneMs);
    const std::vector<DecodedCharacter> decoded = keySessionDecoder().characters();
    const FistReport r = fistReport(decoded, text, language);
    const std::vector<CopyColumn> columns = alignCopy(text, decodedText());
    const CopyScore score = scoreOf(columns);
    ++run.items;
    if (score.right == score.sent && score.added == 0) ++run.right;
    run.add(decoded, text);
    recordSends(sendsOf(text, decoded, language, r.unitUs, r.lettersPerMinute));
    display(copyResultText(columns) + "\r" + fistReportText(r) + runText(run));
    status(copyScoreText(score, normalCopy(decodedText()).empty()) + sj("  [G]GRAPH [R]RUN [N]NEXT"));
    for (;;) {
      const TypedKey key = waitTypedKey();
      if (leaves(key)) leave();
      if (key.code == 'N' || key.code == 'n') break;
      keyAsked()(key.code);
    }
  }
}

void freeKeying(int language) {
  status(sj(" Free keying: the decode and your fist's figures.  [R]RUN"));
  Run run;
  run.language = language;
  askWindowsOf(run);
  std::size_t recorded = 0;
  for (;;) {
    clearKeySession();
    recorded = 0;
    listen("", kTextDoneMs, [&] {
      const std::vector<DecodedCharacter>& decoded = keySessionDecoder().characters();
      const FistReport r = fistReport(decoded);
      // Every character as it is closed, nothing meant.
      if (decoded.size() > recorded) {
        recordSends(sendsOf("", std::vector<DecodedCharacter>(decoded.begin() + static_cast<std::ptrdiff_t>(recorded),
                                                               decoded.end()),
                            language, r.unitUs, r.lettersPerMinute));
        recorded = decoded.size();
      }
      display(liveText() + "\r\r" + fistReportText(r));
    });
    run.add(keySessionDecoder().characters(), "");
  }
}

}  // namespace

void SENDLESSON() {
  OFBTN();
  platform::focusWindow(platform::WindowId::MainForm);
  const int language = settings.language;
  waitForCoursePlace(language);
  const Listening listening(language);
  for (;;) {
    status(sj(" 9:SEND  [1]KEY IT BACK  [2]SEND A TEXT  [3]FREE KEYING"));
    const TypedKey key = waitTypedKey();
    if (leaves(key)) leave();
    if (key.code == '1') {
      status(sj(" Key it back:  [C]THE COURSE'S CHARACTERS  [G]GROUPS BY THE RATIOS"));
      const TypedKey from = waitTypedKey();
      if (leaves(from)) leave();
      if (from.code == 'C' || from.code == 'c' || from.code == 'G' || from.code == 'g')
        keyItBack(language, from.code == 'G' || from.code == 'g');
    }
    if (key.code == '2') sendTexts(language);
    if (key.code == '3') freeKeying(language);
  }
}

}  // namespace kl
