// SPDX-License-Identifier: GPL-3.0-or-later
// keylark-export --style: plain as before, byte for byte; repeat and
// callsigns sounded as their answer keys say, each item where the key puts
// it in the audio; the options' refusals.
#include <gtest/gtest.h>

#include <sstream>

#include "export/drill_text.h"
#include "export_runner.h"
#include "lessons/callsigns.h"
#include "morse_decoder.h"

namespace kl::exporter::test {
namespace {

using Arguments = std::vector<std::string>;

// Takes the first list by value, so callers can reuse one base command for several runs. The
// additions come last on the command line.
Arguments with(Arguments arguments, const Arguments& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Works out at 0.06 s. The grouping and decoding in soundings() rest on it, so a drill measured
// that way has to be sent at the default speed.
constexpr double kUnit = 8.4 / 140;  // a dit at the default 100 letters per minute [s]

struct KeyLine {
  double seconds = 0;
  std::string item;
};

// "1:02.3  DL1ABC" lines back to times and items.
std::vector<KeyLine> keyLines(const std::string& key) {
  std::vector<KeyLine> lines;
  std::istringstream in(key);
  for (std::string line; std::getline(in, line);) {
    // The first double space ends the time, so an item may itself hold single spaces.
    const std::size_t gap = line.find("  ");
    EXPECT_NE(gap, std::string::npos) << line;
    // EXPECT_NE records the failure but does not leave the loop. Without this skip, npos + 2 would
    // wrap round to 1 and substr would store part of the broken line as an item.
    if (gap == std::string::npos) continue;
    int minutes = 0;
    double seconds = 0;
    // "1:02.3" gives 1 and 2.3, hence 62.3 s. A time with hours would be misread without a
    // failure: "1:02:03.4" also yields two values, 1 and 2. Keys read here must therefore stay
    // under an hour.
    EXPECT_EQ(std::sscanf(line.c_str(), "%d:%lf", &minutes, &seconds), 2) << line;
    lines.push_back({minutes * 60 + seconds, line.substr(gap + 2)});
  }
  return lines;
}

// The soundings of a drill: runs of marks apart by more than a word space,
// each with where its first mark starts [s] and what it sends.
struct Sounding {
  double seconds = 0;
  std::string text;
};

// Works in two passes: the first joins marks into spans by the silence between them, the second
// cuts each span out and decodes it alone. With the shortest pause, 0.5 s or about 8.3 units, two
// soundings lie some 15 units apart, well over the limit of 10, while the 7 of a word space stay
// below it.
std::vector<Sounding> soundings(const Audio& audio) {
  // Marks apart by more than 10 units are two soundings: a word space is 7,
  // the shortest pause after it 8.
  const auto apart = static_cast<std::int64_t>(10 * kUnit * audio.sampleRate);
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;  // first mark's start, last mark's end [frames]
  for (const KeyRun& run : keyRuns(audio)) {
    if (!run.down) continue;
    // A new span starts with its end at its own start; the next line then stretches it over this
    // mark, as it does for each later mark that joins. The test for empty has to come first,
    // because back() needs an element.
    if (spans.empty() || run.start - spans.back().second > apart) spans.emplace_back(run.start, run.start);
    spans.back().second = run.start + run.frames;
  }
  std::vector<Sounding> found;
  for (const auto& [start, end] : spans) {
    Audio piece;
    piece.sampleRate = audio.sampleRate;
    // Leaves a quarter of the limit, 2.5 units or 0.15 s, of silence on both sides. Neighbours are
    // more than 10 units apart, so no piece reaches into the next. The clamps keep the iterators
    // inside the samples when a sounding lies close to either end of the audio.
    piece.samples.assign(audio.samples.begin() + std::max<std::int64_t>(0, start - apart / 4),
                         audio.samples.begin() + std::min<std::int64_t>(static_cast<std::int64_t>(audio.samples.size()), end + apart / 4));
    // The time comes from the span's place in the whole recording, not in the cut piece, so it can
    // be compared directly with a key's time.
    found.push_back({static_cast<double>(start) / audio.sampleRate, latinText(decode(piece, kUnit).elements)});
  }
  return found;
}

// A call as the test's decoder reads it: "/" is no letter or digit to it.
std::string asDecoded(std::string call) {
  // Changes the by-value copy only, so the key's item keeps its slash: "DL/JA1ZZZ" is compared as
  // "DL?JA1ZZZ".
  for (char& c : call)
    if (c == '/') c = '?';
  return call;
}

TEST(ExportDrills, GivenStylePlainWeShouldWriteExactlyWhatWeWroteWithoutIt) {
  // The commands that draw at random fix their seed; otherwise the two runs would send different
  // text and could not match byte for byte.
  const Arguments commands[] = {
      {"in.txt"},
      {"--groups", "--seed", "7", "--answers", "sent.txt"},
      {"--cram", "KMRS", "--seed", "3", "--minutes", "0.2", "--answers", "sent.txt", "--snr", "6"},
  };
  for (const Arguments& command : commands) {
    SCOPED_TRACE(testing::PrintToString(command));
    // Two folders let both runs use the same file names, so neither overwrites the other's output
    // and the printed text can be equal too.
    ScratchFolder before, after;
    for (const ScratchFolder* folder : {&before, &after}) folder->write("in.txt", "CQ CQ DE JA1ZZZ K\nTEST TEST\n");
    const ProgramRun old = runExport(before, with(command, {"-o", "out.wav"}));
    const ProgramRun plain = runExport(after, with(command, {"-o", "out.wav", "--style", "plain"}));
    ASSERT_EQ(old.exitCode, 0) << old.err;
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, old.out);
    EXPECT_EQ(readBytes(after.file("out.wav")), readBytes(before.file("out.wav")));
    // Catches a file that only one of the two runs leaves behind.
    EXPECT_EQ(after.names(), before.names());
    // Length stands in for "has --answers sent.txt": only the bare in.txt command has a single
    // argument. A longer command added without that option would need a different condition.
    if (command.size() > 1) {
      EXPECT_EQ(readBytes(after.file("sent.txt")), readBytes(before.file("sent.txt")));
    }
  }
}

TEST(ExportDrills, GivenCallsignsWeShouldSoundEachCallOnceWhereItsKeySaysAndOnlyCallsOfThePrefixTable) {
  struct Case {
    int language;
    Arguments options;
  };
  // The rise time moves the first mark, the extra word space all the rest.
  for (const Case& c : {Case{1, {}}, Case{2, {"--japanese"}}, Case{1, {"--rise-ms", "10", "--word-space", "5"}}}) {
    const int language = c.language;
    SCOPED_TRACE(testing::PrintToString(c.options));
    ScratchFolder folder;
    const Arguments command = with({"--style", "callsigns", "--calls", "12", "--seed", "9", "--pause", "1.5", "--answers",
                                    "key.txt", "-o", "calls.wav"},
                                   c.options);
    const ProgramRun run = runExport(folder, command);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(language == 2 ? "callsigns: 12 Japanese calls, a pause of 1.5 s after each, seed 9\n"
                                         : "callsigns: 12 calls, a pause of 1.5 s after each, seed 9\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("the answer key is in key.txt\n"), std::string::npos);
    const std::vector<KeyLine> key = keyLines(readBytes(folder.file("key.txt")));
    // The calls of the draw, in its order, sent in the international code.
    CallsignDraw draw(language, 9);
    const std::vector<Sounding> heard = soundings(readAudio(folder.file("calls.wav")));
    // Both counts are asserted, not just expected, because the loop below indexes key and heard
    // with the same i.
    ASSERT_EQ(key.size(), 12u);
    ASSERT_EQ(heard.size(), 12u);
    for (std::size_t i = 0; i < key.size(); ++i) {
      SCOPED_TRACE(key[i].item);
      // next() moves the draw on, so it is called exactly once per item and in key order; a second
      // call in the loop would shift all later comparisons.
      EXPECT_EQ(key[i].item, draw.next());
      EXPECT_TRUE(wellFormedCall(key[i].item, language));
      EXPECT_EQ(heard[i].text, asDecoded(key[i].item));
      // The key's time is the tenth of a second the call's first mark starts in.
      EXPECT_GE(heard[i].seconds - key[i].seconds, -0.002);
      EXPECT_LT(heard[i].seconds - key[i].seconds, 0.1);
    }
  }
}

TEST(ExportDrills, GivenRepeatWeShouldSoundEachItemTwiceAndKeyItsFirstSounding) {
  ScratchFolder folder;
  // The double space, the blank line and the leading spaces check that runs of white space
  // separate items without creating empty ones.
  folder.write("in.txt", "CQ DE  JA1ZZZ\n\n  PSE K\n");
  const ProgramRun run = runExport(folder, {"in.txt", "--style", "repeat", "--pause", "1", "--answers", "key.txt", "-o", "r.wav"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("repeat: 5 items, each sounded twice, a pause of 1 s after each sounding\n"), std::string::npos)
      << run.out;
  const std::vector<KeyLine> key = keyLines(readBytes(folder.file("key.txt")));
  const std::vector<Sounding> heard = soundings(readAudio(folder.file("r.wav")));
  const std::vector<std::string> items{"CQ", "DE", "JA1ZZZ", "PSE", "K"};
  ASSERT_EQ(key.size(), items.size());
  ASSERT_EQ(heard.size(), 2 * items.size());
  // Item i is heard at 2i and 2i + 1, while the key has one line for it, timed by the first of the
  // two.
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]);
    EXPECT_EQ(key[i].item, items[i]);
    EXPECT_EQ(heard[2 * i].text, items[i]);
    EXPECT_EQ(heard[2 * i + 1].text, items[i]);
    EXPECT_GE(heard[2 * i].seconds - key[i].seconds, -0.002);
    EXPECT_LT(heard[2 * i].seconds - key[i].seconds, 0.1);
    // The pause after the word space, between the two soundings.
    if (i > 0) {
      // Measures from the start of the previous item's second sounding to the start of this item's
      // first. That span also includes the previous sounding itself, so it must exceed 1 + 0.42 s.
      EXPECT_GT(heard[2 * i].seconds - heard[2 * i - 1].seconds, 1 + 7 * kUnit);
    }
  }
}

TEST(ExportDrills, GivenRepeatOfRandomGroupsWeShouldKeyTheGroupsOfThePlainBuildAsTheDisplayShowsThem) {
  ScratchFolder folder;
  const Arguments groups{"--groups", "--japanese", "--space", "3", "--seed", "5"};
  ASSERT_EQ(runExport(folder, with(groups, {"--answers", "sent.txt", "-o", "p.wav"})).exitCode, 0);
  const ProgramRun run = runExport(folder, with(groups, {"--style", "repeat", "--pause", "0.5", "--answers", "key.txt", "-o", "g.wav"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string keyed;
  // Below any key time, so a first item at 0:00.0 still passes the strict comparison.
  double last = -1;
  for (const KeyLine& line : keyLines(readBytes(folder.file("key.txt")))) {
    keyed += (keyed.empty() ? "" : " ") + line.item;
    EXPECT_GT(line.seconds, last);
    last = line.seconds;
  }
  // The key has one group per line; joined by single spaces and closed with a newline, they must
  // give the plain run's answer file. Both runs share seed 5, which makes the draws comparable.
  EXPECT_EQ(keyed + "\n", readBytes(folder.file("sent.txt")));  // full-width kana, as the display shows them
}

TEST(ExportDrills, GivenAWrongDrillCommandWeShouldSayWhyAndWriteNothing) {
  struct Case {
    Arguments arguments;
    std::string message;  // standard error's first line
  };
  // The numeric cases sit just outside the limits, such as 0 and 1001 for 1 to 1000 calls, or 0.4
  // and 61 for 0.5 to 60 seconds. A negative pause gets a message of its own instead of the range
  // one.
  const Case cases[] = {
      {{"--style", "twice"}, "keylark-export: --style: twice is not a style: give plain, repeat or callsigns"},
      {{"--style", "callsigns"}, "keylark-export: --style callsigns needs --answers FILE for its answer key"},
      {{"--style", "callsigns", "in.txt", "--answers", "k.txt"},
       "keylark-export: --style callsigns sends calls of its own: no INPUT with it"},
      {{"--style", "callsigns", "--sentences", "in.txt", "--answers", "k.txt"},
       "keylark-export: --style callsigns sends calls of its own: no --sentences with it"},
      {{"--style", "callsigns", "--groups", "--answers", "k.txt"},
       "keylark-export: --style callsigns sends calls of its own: no --groups with it"},
      {{"--style", "callsigns", "--cram", "ABC", "--answers", "k.txt"},
       "keylark-export: --style callsigns sends calls of its own: no --cram with it"},
      {{"--style", "callsigns", "--answers", "k.txt", "--calls", "0"},
       "keylark-export: --calls: 0 is out of range: give calls from 1 to 1000"},
      {{"--style", "callsigns", "--answers", "k.txt", "--calls", "1001"},
       "keylark-export: --calls: 1001 is out of range: give calls from 1 to 1000"},
      {{"--style", "callsigns", "--answers", "k.txt", "--calls", "many"}, "keylark-export: --calls: many is not a whole number"},
      {{"--style", "callsigns", "--answers", "k.txt", "--minutes", "5"}, "keylark-export: --minutes needs --groups or --cram"},
      {{"--style", "repeat", "--calls", "10"}, "keylark-export: --calls needs --style callsigns"},
      {{"--calls", "10"}, "keylark-export: --calls needs --style callsigns"},
      {{"--pause", "2"}, "keylark-export: --pause needs --style repeat or callsigns"},
      {{"--style", "plain", "--pause", "2"}, "keylark-export: --pause needs --style repeat or callsigns"},
      {{"--style", "repeat", "--pause", "0.4"}, "keylark-export: --pause: 0.4 is out of range: give 0.5 to 60 seconds"},
      {{"--style", "repeat", "--pause", "61"}, "keylark-export: --pause: 61 is out of range: give 0.5 to 60 seconds"},
      {{"--style", "repeat", "--pause", "-1"}, "keylark-export: --pause: -1 is not a number of seconds"},
      {{"--style", "repeat", "--signals"}, "keylark-export: --signals goes only with --style plain"},
      {{"--style", "plain", "--answers", "k.txt"}, "keylark-export: --answers needs --groups or --cram"},
      {{"--style", "callsigns", "--answers", "out.wav"}, "keylark-export: --answers out.wav is the same file as the output out.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ScratchFolder folder;
    folder.write("in.txt", "E");
    const ProgramRun run = runExport(folder, with({"-o", "out.wav"}, c.arguments), "E");
    EXPECT_EQ(run.exitCode, 2);
    // Only the first line is compared, so more text may follow it. If there is no newline, find
    // gives npos and substr keeps the whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
    EXPECT_EQ(run.out, "");
    // The input must be the only file left: a refusal may create neither out.wav nor a key file.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"in.txt"});
  }
}

TEST(ExportDrills, GivenTimesInTheFileWeShouldKeyThemToTheTenthBelow) {
  struct Case {
    double seconds;
    const char* shown;
  };
  // Times are cut, not rounded: 59.99 would otherwise become a full minute. 0.3 is stored slightly
  // below three tenths, yet must not drop to 0:00.2. Hours appear only when needed: 720 s stays
  // 12:00.0, while 3723.45 s is 3600 + 120 + 3.45, shown as 1:02:03.4 with padded minutes.
  for (const Case& c : {Case{0, "0:00.0"}, Case{0.0025, "0:00.0"}, Case{0.3, "0:00.3"}, Case{7.55, "0:07.5"},
                        Case{59.99, "0:59.9"}, Case{720, "12:00.0"}, Case{3723.45, "1:02:03.4"}})
    EXPECT_EQ(keyTime(c.seconds), c.shown) << c.seconds;
}

}  // namespace
}  // namespace kl::exporter::test
