// SPDX-License-Identifier: GPL-3.0-or-later
// PILEUP on the fake platform's virtual clock: the settings and their file,
// the stations' answers to what the learner sends, told by the air's
// observer, and whole runs worked by a robot that hears every station's
// over as the air was asked to key it and types its answers after it.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "lessons/callsigns.h"
#include "lessons/pileup.h"
#include "lessons/pileup_callers.h"
#include "lessons/pileup_record.h"
#include "lessons/pileup_result.h"
#include "lessons/pileup_run.h"
#include "lessons/pileup_sending.h"
#include "lessons/pileup_settings.h"
#include "morse/air.h"
#include "morse/speed_units.h"
#include "morse/synth.h"
#include "record/pileup_store.h"
#include "record/recorder.h"
#include "tests/lessons/interactive_lesson_fixture.h"
#include "tests/record/record_fixture.h"

namespace kl::test {
namespace {

TEST(PileupSettingsFile, GivenItsOwnTextWeShouldReadTheSameSettingsBack) {
  PileupSettings s;
  s.ownCall = "DL/K1ABC";
  s.callers = 6;
  s.minutes = 12;
  s.kind = ExchangeKind::RstSerial;
  s.cut = CutChoice::WithA;
  s.underConditions = false;
  const PileupSettings back = parsePileupSettings(pileupSettingsText(s), 1);
  EXPECT_EQ(back.ownCall, "DL/K1ABC");
  EXPECT_EQ(back.callers, 6);
  EXPECT_EQ(back.minutes, 12);
  EXPECT_EQ(back.cut, CutChoice::WithA);
  EXPECT_FALSE(back.underConditions);
}

TEST(PileupSettingsFile, GivenHostileBytesWeShouldKeepEachDefaultAndNameTheFirstLineNotUsed) {
  struct Case {
    std::string bytes;
    std::string note;
  };
  const Case cases[] = {
      {"callers=7\nminutes=5\n", "callers=7"},        // more than the air holds
      {"callers=0\n", "callers=0"},
      {"minutes=99999999999\n", "minutes=99999999999"},
      {"call=K1 ABC\r\n", "call=K1 ABC"},               // not a call
      {"call=\x82\xa0\x01\n", "call=???"},              // not text: shown as "?"
      {std::string("cut=\0usual\n", 11), "cut=?usual"},
      {"conditions=maybe\nexchange=zone\n", "conditions=maybe"},
      {"nonsense without an equals sign\n\n", ""},       // not a setting line: passed over
  };
  for (const Case& c : cases) {
    std::string note;
    const PileupSettings s = parsePileupSettings(c.bytes, 1, &note);
    EXPECT_EQ(note, c.note) << c.bytes;
    EXPECT_EQ(s.callers, kDefaultCallers) << c.bytes;
    EXPECT_EQ(s.minutes, kDefaultRunMinutes) << c.bytes;
    EXPECT_EQ(s.ownCall, "") << c.bytes;
  }
  // A Japanese run never takes an English exchange, whatever the file says.
  EXPECT_EQ(parsePileupSettings("exchange=zone\n", 2).kind, exchangeKinds(2).front());
}

TEST(PileupSettingsFile, GivenCallsTypedWeShouldFoldTheGoodOnesAndRefuseTheRest) {
  const std::pair<const char*, const char*> cases[] = {
      {"k1klk", "K1KLK"}, {"  JA1ABC ", "JA1ABC"}, {"dl/k1abc/p", "DL/K1ABC/P"}, {"K1", ""}, {"KLARK", ""},
      {"12345", ""},      {"K1 ABC", ""},          {"/K1ABC", ""},             {"K1ABC/", ""}, {"K1ABCDEFGHIJK", ""},
      {"\xb1K1ABC", ""},  {"", ""},
  };
  for (const auto& [typed, call] : cases) EXPECT_EQ(ownCallOf(typed), call) << typed;
  EXPECT_TRUE(wellFormedCall(defaultOwnCall(1), 1));
  EXPECT_TRUE(wellFormedCall(defaultOwnCall(2), 2));
}

TEST(PileupPartialCall, GivenPartsWithAQuestionMarkWeShouldMatchTheCallsTheyFit) {
  EXPECT_TRUE(PileupCallers::matchesPartial("JA1ABC", "JA1?"));
  EXPECT_TRUE(PileupCallers::matchesPartial("JA1ABC", "?ABC"));
  EXPECT_TRUE(PileupCallers::matchesPartial("JA1ABC", "JA?BC"));
  EXPECT_TRUE(PileupCallers::matchesPartial("JA1ABC", "?"));
  EXPECT_FALSE(PileupCallers::matchesPartial("JA1ABC", "JA2?"));
  EXPECT_FALSE(PileupCallers::matchesPartial("JA1ABC", "?ABD"));
  EXPECT_FALSE(PileupCallers::matchesPartial("JA1ABC", "JA1ABC1?"));
}

TEST(PileupResult, GivenALogLongerThanTheDisplayWeShouldListItInTwoColumnsWithWhatWasReallySentUnder) {
  PileupRunOutcome outcome;
  outcome.ranSeconds = 600;
  LogCheck check;
  for (int i = 0; i < 14; ++i) {
    CheckedQso q;
    q.logged = {"K" + std::to_string(i) + "AB", "5NN " + std::to_string(i), 30 * i, 0};
    q.verdict = i == 3 ? QsoVerdict::BustedExchange : QsoVerdict::Right;
    q.station = i;
    check.qsos.push_back(q);
    outcome.stations.push_back({"K" + std::to_string(i) + "AB", {ExchangeKind::RstSerial, {{"RST", "599"}, {"NR", std::to_string(i == 3 ? 33 : i)}}}, true});
  }
  check.right = 13;
  check.bustedExchange = 1;
  check.ratePerHour = 78;
  outcome.notWorked = {"W1AW"};
  const std::string text = pileupResultText(check, outcome);
  EXPECT_EQ(text,
            "14 QSOs in 10:00   13 right   78 QSOs/hour\r"
            "busted call 0   busted exchange 1   not in log 0   duplicates 0\r"
            "\r 1 K0AB       5NN 0      right             8 K7AB       5NN 7      right"
            "\r 2 K1AB       5NN 1      right             9 K8AB       5NN 8      right"
            "\r 3 K2AB       5NN 2      right            10 K9AB       5NN 9      right"
            "\r 4 K3AB       5NN 3      busted exchange  11 K10AB      5NN 10     right"
            "\r 5 K4AB       5NN 4      right            12 K11AB      5NN 11     right"
            "\r 6 K5AB       5NN 5      right            13 K12AB      5NN 12     right"
            "\r 7 K6AB       5NN 6      right            14 K13AB      5NN 13     right"
            "\r\rSent: 4 K3AB 599 33"
            "\r\rCalling, not worked: W1AW");
}

// One over a station was asked to key, and when it will have been heard.
struct Over {
  int slot;
  std::string text;
  std::int64_t endMs;
};

class PileupRun : public InteractiveLessonTest {
 protected:
  void SetUp() override {
    InteractiveLessonTest::SetUp();
    resetPileupRecord();
    setAirObserver([this](const AirCall& call) { onAir(call); });
    onSoundCall = [this](const SoundCall& call) { onSound(call); };
  }
  void TearDown() override {
    setAirObserver({});
    resetPileupRecord();
    InteractiveLessonTest::TearDown();
  }

  // The form answered as `form` says, the call as `ownCall`, and after the
  // run Enter leaves.
  bool runPileup() {
    fake::answerForm([this](const platform::FormRequest& r) {
      shownForm = r;
      return std::optional<std::vector<int>>(form);
    });
    fake::answerInputBox(ownCall);
    return run(PILEUP);
  }

  // The over's length at its speed [ms].
  static std::int64_t overMs(const std::string& text, int lpm) {
    double units = 0;
    for (const VoiceNote& n : notesOfTransmission(text, tempoForSpeed(lpm))) units += 30.0 / n.length + n.extraUnits;
    return static_cast<std::int64_t>(units * unitSeconds(tempoForSpeed(lpm)) * 1000);
  }

  void onAir(const AirCall& call) {
    airCalls.push_back(call);
    if (call.kind == AirCall::SetCaller) speedOf[call.slot] = call.setting.speedLpm;
    if (call.kind == AirCall::SetCaller || call.kind == AirCall::RemoveCaller) callOf.erase(call.slot);
    if (call.kind != AirCall::Send) return;
    // Heard after the learner's over, the station's delay and its own length.
    const std::optional<std::int64_t> learnerEndUs = queueHeardAtUs();
    const std::int64_t from = learnerEndUs ? std::max(*learnerEndUs / 1000, fake::nowMs()) : fake::nowMs();
    const Over over{call.slot, call.text,
                    from + static_cast<std::int64_t>(call.delayS * 1000) + overMs(call.text, speedOf[call.slot])};
    overs.push_back(over);
    heardThisRound.push_back(over);
    roundEndMs = std::max(roundEndMs, over.endMs);
    const int round = rounds;
    fake::at(over.endMs + kThinkMs, [this, round] {
      if (round == rounds && fake::nowMs() >= roundEndMs + kThinkMs && !acted) {
        acted = true;
        // Copies: the robot may set its next step and start the next round.
        const auto step = robot;
        const std::vector<Over> heard = heardThisRound;
        if (step) step(heard);
      }
    });
  }

  // What the learner sent: the notes between two starts.
  void onSound(const SoundCall& call) {
    if (call.kind == SoundCall::Note) pendingNotes.push_back({1, static_cast<std::int16_t>(call.value), static_cast<std::int16_t>(call.length), 1, call.extraUnits});
    if (call.kind == SoundCall::Start && !pendingNotes.empty()) {
      sentNotes.push_back(pendingNotes);
      pendingNotes.clear();
    }
    if (call.kind == SoundCall::Silence) ++silences;
  }

  // The robot types `keys` a moment after the stations' overs (or now).
  void type(const std::string& keys, std::int64_t afterMs = kThinkMs) {
    ++rounds;
    acted = false;
    heardThisRound.clear();
    roundEndMs = 0;
    fake::keysAt(fake::nowMs() + afterMs, keys);
  }

  void askAgnAfterTheExchange(const std::function<void()>& ask);

  // A station's call, from an answer to a CQ ("K1ABC" or "K1ABC K1ABC").
  static std::string callIn(const std::string& text) { return text.substr(0, text.find(' ')); }

  // Works every QSO right: the first station heard, its exchange as keyed.
  void workEveryQsoRight(const std::vector<Over>& heard) {
    if (heard.empty()) return type(std::string(1, static_cast<char>(keyF1)));
    const Over& first = heard.front();
    if (calling < 0 || first.slot != calling) {
      calling = first.slot;
      return type(callIn(first.text.rfind("DE ", 0) == 0 ? first.text.substr(3) : first.text) + "\r");
    }
    calling = -1;
    type(first.text + "\r");
  }

  std::vector<std::string> sendsOf(int slot) const {
    std::vector<std::string> texts;
    for (const AirCall& c : airCalls)
      if (c.kind == AirCall::Send && c.slot == slot) texts.push_back(c.text);
    return texts;
  }
  std::string result() const {
    const std::vector<std::string> display = texts("Text10");
    return display.empty() ? std::string() : display.back();
  }
  std::string firstLine() const { return result().substr(0, result().find('\r')); }

  static constexpr std::int64_t kThinkMs = 400;  // [ms] the robot's reaction after what it heard
  std::vector<int> form = {3, 5, 100, 0, 1, 0};  // 3 callers, 5 minutes, 100 letters/min, the first exchange, usual cuts, clean
  std::string ownCall = "K1KLK";
  std::string exchangeHeard, miscopied;
  std::vector<Over> replies;
  std::size_t sendsBefore = 0;
  bool keysWhileRunning = false;
  std::size_t waitingAtRelease = 0;
  platform::FormRequest shownForm;
  std::vector<AirCall> airCalls;
  std::vector<Over> overs, heardThisRound;
  std::map<int, int> speedOf;
  std::map<int, std::string> callOf;
  std::int64_t roundEndMs = 0;
  int rounds = 0;
  bool acted = false;
  int calling = -1;  // the slot the robot sent a call to
  std::function<void(const std::vector<Over>&)> robot;
  std::vector<VoiceNote> pendingNotes;
  std::vector<std::vector<VoiceNote>> sentNotes;
  int silences = 0;
};

TEST_F(PileupRun, GivenACqWeShouldHaveOneToThreeStationsAnswerAtOnceOnPitchesApartWithinFourHundredHertz) {
  type(std::string(1, static_cast<char>(keyF1)), 100);
  robot = [this](const std::vector<Over>&) {
    keysWhileRunning = fake::runKeysOn();
    type("\x1b\r");
  };
  EXPECT_TRUE(runPileup());
  EXPECT_TRUE(keysWhileRunning);
  std::vector<double> pitches;
  std::set<int> slots;
  for (const AirCall& c : airCalls)
    if (c.kind == AirCall::SetCaller) {
      pitches.push_back(c.setting.offsetHz);
      slots.insert(c.slot);
      EXPECT_LE(std::fabs(c.setting.offsetHz), 400);
      EXPECT_GE(c.setting.speedLpm, 75);
      EXPECT_LE(c.setting.speedLpm, 125);
    }
  EXPECT_EQ(slots, (std::set<int>{0, 1, 2}));
  std::sort(pitches.begin(), pitches.end());
  for (std::size_t i = 1; i < pitches.size(); ++i) EXPECT_GE(pitches[i] - pitches[i - 1], 60);
  ASSERT_GE(overs.size(), 1u);
  ASSERT_LE(overs.size(), 3u);
  std::set<int> answered;
  for (const Over& o : overs) {
    answered.insert(o.slot);
    EXPECT_TRUE(wellFormedCall(callIn(o.text), 1)) << o.text;
  }
  EXPECT_EQ(answered.size(), overs.size());  // each once, all at once
  // The learner's CQ at the learner's speed, whole, before them.
  ASSERT_GE(sentNotes.size(), 1u);
  EXPECT_EQ(sentNotes[0], notesOfTransmission("CQ TEST K1KLK", tempoForSpeed(100)));
  EXPECT_EQ(airCalls.front().kind, AirCall::Open);
  EXPECT_EQ(airCalls.back().kind, AirCall::Close);
  EXPECT_FALSE(fake::runKeysOn());  // F1 and F5 give nothing after the run
}

TEST_F(PileupRun, GivenTheRightCallWeShouldGetThatStationsExchangeAndTuShouldLogItRight) {
  type(std::string(1, static_cast<char>(keyF1)), 100);
  robot = [this](const std::vector<Over>& heard) {
    if (calling < 0 || heard.front().slot != calling) return workEveryQsoRight(heard);
    exchangeHeard = heard.front().text;
    workEveryQsoRight(heard);
    robot = [this](const std::vector<Over>&) { type("\x1b\r"); };
  };
  EXPECT_TRUE(runPileup());
  ASSERT_FALSE(exchangeHeard.empty());
  EXPECT_EQ(firstLine().rfind("1 QSOs in 0:", 0), 0u) << firstLine();
  EXPECT_NE(firstLine().find("   1 right   "), std::string::npos) << firstLine();
  EXPECT_NE(firstLine().find("(ended by Esc)"), std::string::npos) << firstLine();
  EXPECT_NE(result().find(" right"), std::string::npos) << result();
  EXPECT_NE(result().find(exchangeHeard), std::string::npos) << result();
  // The learner sent the call with their exchange, then TU and their call.
  ASSERT_GE(sentNotes.size(), 3u);
  EXPECT_EQ(sentNotes[2], notesOfTransmission("TU K1KLK", tempoForSpeed(100)));
}

TEST_F(PileupRun, GivenACallOneLetterWrongWeShouldHearItsOwnCallAgainAndNeverAnExchange) {
  type(std::string(1, static_cast<char>(keyF1)), 100);
  robot = [this](const std::vector<Over>& heard) {
    std::string call = callIn(heard.front().text);
    miscopied = call;
    call.back() = call.back() == 'Q' ? 'X' : 'Q';
    calling = heard.front().slot;
    sendsBefore = airCalls.size();
    type(call + "\r");
    robot = [this](const std::vector<Over>& again) {
      replies = again;
      type("\x1b\r");
    };
  };
  EXPECT_TRUE(runPileup());
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].slot, calling);
  EXPECT_EQ(replies[0].text, "DE " + miscopied);
  for (std::size_t i = sendsBefore; i < airCalls.size(); ++i) {
    if (airCalls[i].kind != AirCall::Send) continue;
    EXPECT_EQ(airCalls[i].text, "DE " + miscopied);
  }
}

TEST_F(PileupRun, GivenACallFarFromEveryStationsWeShouldHearSilence) {
  type(std::string(1, static_cast<char>(keyF1)), 100);
  robot = [this](const std::vector<Over>&) {
    sendsBefore = airCalls.size();
    type("QQ9QQQ\r");
    fake::keysAt(fake::nowMs() + 20000, "\x1b\r");
    robot = {};
  };
  EXPECT_TRUE(runPileup());
  for (std::size_t i = sendsBefore; i < airCalls.size(); ++i) EXPECT_NE(airCalls[i].kind, AirCall::Send) << airCalls[i].text;
}

TEST_F(PileupRun, GivenNoKeyForAWhileWeShouldSeeTheTimeLeftTickEverySecond) {
  fake::keysAt(5500, "\x1b\r");
  EXPECT_TRUE(runPileup());
  std::vector<std::string> lefts;
  for (const std::string& t : texts("Text9")) {
    const std::size_t at = t.find(" left ");
    if (t.starts_with(" PILEUP ") && at != std::string::npos && (lefts.empty() || lefts.back() != t.substr(at - 4, 4)))
      lefts.push_back(t.substr(at - 4, 4));
  }
  EXPECT_EQ(lefts, (std::vector<std::string>{"5:00", "4:59", "4:58", "4:57", "4:56", "4:55"}));
}

TEST_F(PileupRun, GivenAPartOfACallWithAQuestionMarkWeShouldHearThatStationsCallToCompleteIt) {
  type(std::string(1, static_cast<char>(keyF1)), 100);
  robot = [this](const std::vector<Over>& heard) {
    miscopied = callIn(heard.front().text);
    calling = heard.front().slot;
    type(miscopied.substr(0, miscopied.size() - 2) + "?\r");
    robot = [this](const std::vector<Over>& again) {
      replies = again;
      type(miscopied + "\r");
      robot = [this](const std::vector<Over>& exchange) {
        exchangeHeard = exchange.front().text;
        type("\x1b\r");
      };
    };
  };
  EXPECT_TRUE(runPileup());
  ASSERT_GE(replies.size(), 1u);
  bool itsCall = false;
  for (const Over& o : replies) itsCall = itsCall || (o.slot == calling && o.text == miscopied);
  EXPECT_TRUE(itsCall);
  EXPECT_FALSE(exchangeHeard.empty());
  EXPECT_EQ(sendsOf(calling).back(), exchangeHeard);
  ASSERT_GE(sentNotes.size(), 2u);
  EXPECT_EQ(sentNotes[1], notesOfTransmission(miscopied.substr(0, miscopied.size() - 2) + "?", tempoForSpeed(100)));
}

// AGN? asked after the exchange (by F5, or by the REPEAT button) is
// answered by the same exchange again, and the QSO then logged is right.
void PileupRun::askAgnAfterTheExchange(const std::function<void()>& ask) {
  type(std::string(1, static_cast<char>(keyF1)), 100);
  robot = [this, ask](const std::vector<Over>& heard) {
    calling = heard.front().slot;
    type(callIn(heard.front().text) + "\r");
    robot = [this, ask](const std::vector<Over>& exchange) {
      exchangeHeard = exchange.front().text;
      ++rounds;
      acted = false;
      heardThisRound.clear();
      roundEndMs = 0;
      fake::at(fake::nowMs() + kThinkMs, ask);
      robot = [this](const std::vector<Over>& again) {
        replies = again;
        type(again.front().text + "\r\x1b\r", kThinkMs);
      };
    };
  };
  EXPECT_TRUE(runPileup());
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].slot, calling);
  EXPECT_EQ(replies[0].text, exchangeHeard);
  EXPECT_NE(firstLine().find("   1 right   "), std::string::npos) << result();
  ASSERT_GE(sentNotes.size(), 3u);
  EXPECT_EQ(sentNotes[2], notesOfTransmission("AGN?", tempoForSpeed(100)));
}

TEST_F(PileupRun, GivenF5AfterTheExchangeWeShouldHearTheSameExchangeAgainAndLogItRight) {
  askAgnAfterTheExchange([] { fake::keys(std::string(1, static_cast<char>(keyF5))); });
}

TEST_F(PileupRun, GivenRepeatClickedAfterTheExchangeWeShouldHearTheSameExchangeAgain) {
  askAgnAfterTheExchange([] { fake::click("Button9"); });
}

TEST_F(PileupRun, GivenAStationLoggedTwiceAndAnExchangeLoggedToACallNobodyAnsweredWeShouldCheckThemAsTheLogCheckerDoes) {
  type(std::string(1, static_cast<char>(keyF1)), 100);
  robot = [this](const std::vector<Over>& heard) {
    miscopied = callIn(heard.front().text);
    calling = heard.front().slot;
    type(miscopied + "\r");
    robot = [this](const std::vector<Over>& exchange) {
      exchangeHeard = exchange.front().text;
      type(exchangeHeard + "\r");
      robot = [this](const std::vector<Over>&) {
        robot = {};
        // The same station again, from memory, and a call nobody has.
        type(miscopied + "\r");
        fake::keysAt(fake::nowMs() + 10000, exchangeHeard + "\r");
        fake::keysAt(fake::nowMs() + 20000, "QQ9QQQ\r");
        fake::keysAt(fake::nowMs() + 30000, "5NN 1\r");
        fake::keysAt(fake::nowMs() + 40000, "\x1b\r");
      };
    };
  };
  EXPECT_TRUE(runPileup());
  const std::string list = result();
  EXPECT_NE(firstLine().find("3 QSOs in "), std::string::npos) << list;
  EXPECT_NE(firstLine().find("   1 right   "), std::string::npos) << list;
  EXPECT_NE(list.find("busted call 0   busted exchange 0   not in log 1   duplicates 1"), std::string::npos) << list;
  EXPECT_NE(list.find(" 3 QQ9QQQ       5NN 1          not in log"), std::string::npos) << list;
}

TEST_F(PileupRun, GivenOnlyCqsForMinutesWeShouldSeeStationsGiveUpAndNewOnesJoinUntilTheTimeEndsTheRun) {
  form = {3, 4, 150, 0, 1, 0};
  robot = [this](const std::vector<Over>&) {
    if (fake::nowMs() < 4 * 60000 - 20000) type(std::string(1, static_cast<char>(keyF1)));
  };
  type(std::string(1, static_cast<char>(keyF1)), 100);
  fake::keysAt(4 * 60000 + 3000, "\r");
  EXPECT_TRUE(runPileup());
  int gaveUp = 0, joined = 0;
  for (const AirCall& c : airCalls) {
    gaveUp += c.kind == AirCall::RemoveCaller;
    joined += c.kind == AirCall::SetCaller;
  }
  EXPECT_GE(gaveUp, 1) << rounds << " rounds " << result();
  EXPECT_GE(joined, 3 + gaveUp / 2);
  EXPECT_LE(joined, 3 + gaveUp);  // never more than three at once
  EXPECT_EQ(firstLine(), "0 QSOs in 4:00   0 right   0 QSOs/hour");
  EXPECT_NE(result().find("Calling, not worked: "), std::string::npos);
}

TEST_F(PileupRun, GivenARobotRightEveryTimeForFiveMinutesWeShouldLogEveryQsoRight) {
  robot = [this](const std::vector<Over>& heard) {
    if (fake::nowMs() < 5 * 60000 - 30000) workEveryQsoRight(heard);
  };
  type(std::string(1, static_cast<char>(keyF1)), 100);
  fake::keysAt(5 * 60000 + 3000, "\r");
  EXPECT_TRUE(runPileup());
  const std::string first = firstLine();
  const int logged = std::stoi(first);
  EXPECT_GE(logged, 8) << result();

  EXPECT_EQ(first.rfind(std::to_string(logged) + " QSOs in 5:00   " + std::to_string(logged) + " right   ", 0), 0u) << first;
  EXPECT_NE(result().find("busted call 0   busted exchange 0   not in log 0   duplicates 0"), std::string::npos) << result();
  EXPECT_EQ(pileupRunsWaiting(), 0u);
  EXPECT_TRUE(controlsEnabled());
}

TEST_F(PileupRun, GivenEscWhileTheCqSoundsWeShouldSilenceItAtOnceAndShowTheEmptyLog) {
  type(std::string(1, static_cast<char>(keyF1)) + "\x1b\r", 100);
  EXPECT_TRUE(runPileup());
  EXPECT_EQ(silences, 1);
  EXPECT_EQ(firstLine(), "0 QSOs in 0:00   0 right   0 QSOs/hour   (ended by Esc)");
}

TEST_F(PileupRun, GivenTheJapaneseEditionWeShouldCallWithJapaneseCallsAndKeepTheCallForTheNextRun) {
  settings.language = 2;
  ownCall = "jh1xyz";
  type(std::string(1, static_cast<char>(keyF1)), 100);
  robot = [this](const std::vector<Over>&) { type("\x1b\r"); };
  EXPECT_TRUE(runPileup());
  ASSERT_FALSE(overs.empty());
  for (const Over& o : overs) EXPECT_TRUE(wellFormedCall(callIn(o.text), 2)) << o.text;
  EXPECT_EQ(sentNotes[0], notesOfTransmission("CQ TEST JH1XYZ", tempoForSpeed(100)));
  EXPECT_EQ(settings.language, 2);
  const std::optional<std::string> file = fake::fileBytes(pileupFileName);
  ASSERT_TRUE(file.has_value());
  EXPECT_NE(file->find("call=JH1XYZ\n"), std::string::npos) << *file;
  EXPECT_EQ(readPileupSettings(2).ownCall, "JH1XYZ");
  EXPECT_EQ(shownForm.fields.size(), 6u);
}

TEST_F(PileupRun, GivenTheWindowClosedMidRunWeShouldEndTheProgramWithTheAirClosed) {
  type(std::string(1, static_cast<char>(keyF1)), 100);
  robot = [this](const std::vector<Over>& heard) { workEveryQsoRight(heard); };
  fake::closeMainWindowAt(60000);
  EXPECT_FALSE(runPileup());
  ASSERT_FALSE(airCalls.empty());
  EXPECT_EQ(airCalls.back().kind, AirCall::Close);
  EXPECT_FALSE(airIsOpen());
}

TEST_F(PileupRun, GivenAnUnreadableFileAFullDiskAndANonCallTypedWeShouldSayEachAndRunWithTheCallRetyped) {
  fake::putUnreadableFile(pileupFileName);
  fake::makeWritesFail(true);
  fake::answerMessageBox(0);  // the file not read
  fake::answerForm([](const platform::FormRequest& r) {
    EXPECT_EQ(r.fields[0].value, kDefaultCallers);  // the defaults
    return std::optional<std::vector<int>>(std::vector<int>{2, 1, 120, 0, 1, 0});
  });
  fake::answerInputBox("K1 ABC");
  fake::answerMessageBox(0);  // not a call
  fake::answerInputBox("dl/k1abc");
  fake::answerMessageBox(0);  // the file not written
  type(std::string(1, static_cast<char>(keyF1)), 100);
  robot = [this](const std::vector<Over>&) { type("\x1b\r"); };
  EXPECT_TRUE(run(PILEUP));
  const std::vector<std::string> boxes = fake::logLines("msgbox PILEUP|");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].rfind("msgbox PILEUP|pileup.ini could not be read (", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("): PILEUP starts from its defaults."), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes[1], "msgbox PILEUP|That is not a call: 3 to 12 letters, digits and \"/\", a letter and a digit among "
                      "them.|0|2 -> 0");
  EXPECT_EQ(boxes[2].rfind("msgbox PILEUP|pileup.ini could not be written (", 0), 0u) << boxes[2];
  ASSERT_FALSE(sentNotes.empty());
  EXPECT_EQ(sentNotes[0], notesOfTransmission("CQ TEST DL/K1ABC", tempoForSpeed(120)));
  EXPECT_EQ(settings.tempo, 140);  // the speed box's 100 kept
  std::set<int> slots;
  for (const AirCall& c : airCalls)
    if (c.kind == AirCall::SetCaller) slots.insert(c.slot);
  EXPECT_EQ(slots, (std::set<int>{0, 1}));
}

TEST_F(PileupRun, GivenTheFormCancelledWeShouldLeaveWithNothingOnTheAir) {
  fake::answerForm([](const platform::FormRequest&) { return std::optional<std::vector<int>>(); });
  EXPECT_TRUE(run(PILEUP));
  EXPECT_TRUE(airCalls.empty());
  EXPECT_TRUE(controlsEnabled());
}


// What the record holds of the runs: one text per run and per QSO.
std::vector<std::string> recordRows(const std::string& path, const char* sql) {
  RecordDb db = openRecord(path);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr);
  std::vector<std::string> rows;
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const unsigned char* text = sqlite3_column_text(s, c);
      row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(s);
  return rows;
}

class PileupRecord : public PileupRun {
 protected:
  void SetUp() override {
    PileupRun::SetUp();
    recorder.path = folder.pathOf("keylark.db");
  }
  void TearDown() override {
    lock.reset();
    resetRecorder();
    PileupRun::TearDown();
  }
  // One QSO worked right, then Esc; `then` the key after the result.
  void workOneQso(const std::string& then) {
    type(std::string(1, static_cast<char>(keyF1)), 100);
    robot = [this, then](const std::vector<Over>& heard) {
      miscopied = callIn(heard.front().text);
      type(miscopied + "\r");
      robot = [this, then](const std::vector<Over>& exchange) {
        exchangeHeard = exchange.front().text;
        type(exchangeHeard + "\r");
        robot = [this, then](const std::vector<Over>&) {
          robot = {};
          type("\x1b");
          fake::at(fake::nowMs() + 1000, [this, then] {
            const auto once = after;  // the next run's own, if any, set by it
            after = {};
            if (once) once();
            fake::keys(then);
          });
        };
      };
    };
  }
  TempFolder folder;
  std::unique_ptr<OtherProgramsLock> lock;
  std::function<void()> after;
};

TEST_F(PileupRecord, GivenARunWeShouldKeepItsRowAndEveryQsoWithWhatTheStationReallySent) {
  workOneQso("\r");
  EXPECT_TRUE(runPileup());
  RecordDb db = openRecord(recorder.path);
  const std::vector<PileupRunRow> best = bestPileupRuns(db.get(), 1, 5);
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0].ownCall, "K1KLK");
  EXPECT_EQ(best[0].callers, 3);
  EXPECT_EQ(best[0].plannedSeconds, 300);
  EXPECT_EQ(best[0].speedLpm, 100);
  EXPECT_EQ(best[0].logged, 1);
  EXPECT_EQ(best[0].right, 1);
  const std::vector<std::string> qsos =
      recordRows(recorder.path, "SELECT position, call, exchange, station_call, verdict, repeats FROM pileup_qsos");
  ASSERT_EQ(qsos.size(), 1u);
  EXPECT_EQ(qsos[0], "1|" + miscopied + "|" + exchangeHeard + "|" + miscopied + "|right|0");
}

TEST_F(PileupRecord, GivenARecordHeldByAnotherProgramWeShouldKeepTheRunWaitingAndWriteItWithTheNext) {
  { RecordDb made = openRecord(recorder.path); }
  lock = std::make_unique<OtherProgramsLock>(recorder.path);
  after = [this] {
    waitingAtRelease = pileupRunsWaiting();
    lock->release();
    // The second run: one QSO again, then Enter leaves.
    fake::answerForm([this](const platform::FormRequest&) { return std::optional<std::vector<int>>(form); });
    fake::answerInputBox(ownCall);
    workOneQso("\r");
  };
  workOneQso("n");
  EXPECT_TRUE(runPileup());
  EXPECT_EQ(waitingAtRelease, 1u);
  EXPECT_EQ(pileupRunsWaiting(), 0u);
  RecordDb db = openRecord(recorder.path);
  EXPECT_EQ(pileupRunCount(db.get()), 2);
  EXPECT_EQ(recordRows(recorder.path, "SELECT run_id FROM pileup_qsos").size(), 2u);
  EXPECT_TRUE(fake::logLines("msgbox").empty());
}

}  // namespace
}  // namespace kl::test
