// SPDX-License-Identifier: GPL-3.0-or-later
// keylark-export --groups: random groups built by the trainer's own CWMAKE,
// checked against CWMAKE run here with the same seed and settings.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <sstream>

#include "export_runner.h"
#include "lessons/lesson_state.h"
#include "lessons/random_groups.h"
#include "lessons/shown_form.h"
#include "morse/settings.h"
#include "morse_decoder.h"
#include "runtime/basic.h"
#include "runtime/text.h"

namespace kl::exporter::test {
namespace {

struct Settings {
  std::int16_t tempo = 140;
  std::int16_t language = 1;
  float spacing = 5;
  std::int16_t letters = 10, numbers = 0, symbols = 0;
  std::string cram;  // CP932
};

// The texts that successive STARTs build with these settings from `seed`.
std::vector<std::string> trainerBuilds(const Settings& s, std::uint64_t seed, int count) {
  resetLessonState();
  resetSettings();
  settings.tempo = s.tempo;
  settings.language = s.language;
  settings.spacing = s.spacing;
  lesson.lettersRatio = s.letters;
  lesson.numbersRatio = s.numbers;
  lesson.symbolsRatio = s.symbols;
  seedRandom(seed);
  std::vector<std::string> builds;
  for (int i = 0; i < count; ++i) {
    lesson.lessonMode = s.cram.empty() ? 2 : 6;
    if (!s.cram.empty()) lesson.playText = s.cram;
    CWMAKE();
    builds.push_back(lesson.playText);
  }
  return builds;
}

// A build as the display shows it, in UTF-8.
std::string shown(const std::string& build, int language) {
  std::string line;
  for (char c : build) line += shownForm(std::string(1, c), language);
  return utf8FromCp932(line);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

double secondsOf(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return -1;
  sf_close(file);
  return static_cast<double>(info.frames) / info.samplerate;
}

TEST(ExportGroups, GivenASeedWeShouldSendTheTextThatCwmakeBuildsFromIt) {
  ScratchFolder folder;
  const ProgramRun run = runExport(folder, {"--groups", "--seed", "7", "--answers", "sent.txt", "-o", "groups.wav"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string expected = trainerBuilds({}, 7, 1).front();
  EXPECT_EQ(expected.size(), 199u + 39u);  // 199 letters, a blank after every fifth
  EXPECT_EQ(latinText(decode(readAudio(folder.file("groups.wav")), 8.4 / 140).elements), expected);
  EXPECT_EQ(readBytes(folder.file("sent.txt")), expected + "\n");
  EXPECT_NE(run.out.find("random groups: 1 build, ratio 10,0,0, space 5, seed 7\n"), std::string::npos) << run.out;
  // The same seed, the same file.
  ASSERT_EQ(runExport(folder, {"--groups", "--seed", "7", "-o", "again.wav"}).exitCode, 0);
  EXPECT_EQ(readBytes(folder.file("again.wav")), readBytes(folder.file("groups.wav")));
}

// The sent text without its last group (and the blank before it); in a text
// without blanks (SPACE 0), without its last character.
std::string withoutLastGroup(std::vector<std::string> lines) {
  std::string& last = lines.back();
  const size_t blank = last.find_last_of(' ');
  if (last.size() <= 1) lines.pop_back();
  else last.erase(blank == std::string::npos ? last.size() - 1 : blank);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(ExportGroups, GivenMinutesWeShouldSendGroupsUntilTheAudioLastsThatLong) {
  ScratchFolder folder;
  const ProgramRun run = runExport(folder, {"--groups", "--ratio", "5,5,0", "--space", "random", "--minutes", "20", "--lpm",
                                            "181", "--rate", "8000", "--seed", "3", "--answers", "sent.txt", "-o", "long.flac"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> sent = lines(readBytes(folder.file("sent.txt")));
  Settings s;
  s.tempo = 253;
  s.spacing = 10;
  s.letters = 5;
  s.numbers = 5;
  std::vector<std::string> builds = trainerBuilds(s, 3, static_cast<int>(sent.size()));
  // Each build after the one before it, as successive STARTs build them;
  // the last one cut short after a group.
  ASSERT_TRUE(builds.back().starts_with(sent.back()));
  EXPECT_LT(sent.back().size(), builds.back().size());
  builds.back() = sent.back();
  EXPECT_EQ(sent, builds);

  // Half letters, half digits.
  long letters = 0, digits = 0;
  for (const std::string& line : sent)
    for (char c : line) (c >= 'A' && c <= 'Z' ? letters : c >= '0' && c <= '9' ? digits : letters) += c != ' ';
  EXPECT_GT(letters + digits, 2000);
  EXPECT_NEAR(static_cast<double>(letters) / static_cast<double>(letters + digits), 0.5, 0.03);

  // At least 20 minutes; one group fewer would not have been.
  EXPECT_GE(secondsOf(folder.file("long.flac")), 20 * 60);
  folder.write("shorter.txt", withoutLastGroup(sent));
  ASSERT_EQ(runExport(folder, {"shorter.txt", "--lpm", "181", "--rate", "8000", "-o", "shorter.flac"}).exitCode, 0);
  EXPECT_LT(secondsOf(folder.file("shorter.flac")), 20 * 60);
}

TEST(ExportGroups, GivenMinutesShorterThanOneBuildWeShouldStopWithinAGroupOfThem) {
  // One build of 48 groups lasts 144 s at 100 letters per minute.
  struct Case {
    std::string minutes;
    std::vector<std::string> groupOptions;
    std::vector<std::string> textOptions;  // for the text and its groups alike
  };
  const Case cases[] = {{"1", {}, {}},
                        {"5", {}, {}},
                        {"1", {}, {"--signals"}},
                        {"0.5", {"--space", "0"}, {}},
                        {"1", {}, {"--effective-lpm", "60"}},
                        {"1", {}, {"--word-space", "20"}},
                        {"0.5", {"--space", "0"}, {"--effective-lpm", "20", "--word-space", "3"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes + testing::PrintToString(c.groupOptions) + testing::PrintToString(c.textOptions));
    ScratchFolder folder;
    std::vector<std::string> arguments{"--groups", "--minutes", c.minutes, "--lpm", "100", "--seed", "8", "--answers", "sent.txt",
                                       "-o", "out.wav"};
    arguments.insert(arguments.end(), c.groupOptions.begin(), c.groupOptions.end());
    arguments.insert(arguments.end(), c.textOptions.begin(), c.textOptions.end());
    ASSERT_EQ(runExport(folder, arguments).exitCode, 0);
    const double asked = std::stod(c.minutes) * 60;  // [s]
    EXPECT_GE(secondsOf(folder.file("out.wav")), asked);
    // Sent again without its last group, the text is shorter than asked.
    std::vector<std::string> shorter{"shorter.txt", "-o", "shorter.wav"};
    shorter.insert(shorter.end(), c.textOptions.begin(), c.textOptions.end());
    folder.write("shorter.txt", withoutLastGroup(lines(readBytes(folder.file("sent.txt")))));
    ASSERT_EQ(runExport(folder, shorter).exitCode, 0);
    EXPECT_LT(secondsOf(folder.file("shorter.wav")), asked);
  }
}

TEST(ExportGroups, GivenMinutesWithStretchedGapsWeShouldCountTheGapsAsHeard) {
  // The stretched gaps are heard: the minutes asked are minutes of audio, and
  // the group that reaches them (a few seconds) stays within 2 %.
  struct Case {
    double minutes;
    std::vector<std::string> options;
  };
  const Case cases[] = {{10, {"--effective-lpm", "60"}},
                        {10, {"--effective-lpm", "20", "--space", "3"}},
                        {10, {"--word-space", "20"}},
                        {20, {"--effective-lpm", "40", "--word-space", "10", "--space", "random"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    ScratchFolder folder;
    std::vector<std::string> arguments{"--groups", "--minutes", std::to_string(static_cast<int>(c.minutes)), "--lpm", "100",
                                       "--rate", "8000", "--seed", "5", "-o", "out.flac"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramRun run = runExport(folder, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GE(secondsOf(folder.file("out.flac")), c.minutes * 60);
    EXPECT_LT(secondsOf(folder.file("out.flac")), c.minutes * 60 * 1.02);
  }
}

TEST(ExportGroups, GivenTheSentTextAsATextWeShouldRenderTheSameAudio) {
  ScratchFolder folder;
  ASSERT_EQ(runExport(folder, {"--groups", "--minutes", "4", "--signals", "--seed", "11", "--answers", "sent.txt", "-o", "groups.wav"})
                .exitCode,
            0);
  ASSERT_EQ(runExport(folder, {"sent.txt", "--signals", "-o", "text.wav"}).exitCode, 0);
  EXPECT_TRUE(readAudio(folder.file("groups.wav")).samples == readAudio(folder.file("text.wav")).samples);
}

TEST(ExportGroups, GivenJapaneseOrCramLettersWeShouldDrawFromThosePools) {
  struct Case {
    std::vector<std::string> options;
    Settings settings;
  };
  Settings japanese;
  japanese.language = 2;
  japanese.symbols = 3;
  Settings cram;
  cram.cram = "ABC";
  cram.spacing = 3;
  Settings kanaCram;
  kanaCram.language = 2;
  kanaCram.cram = sj("ｱｲｳ");
  const Case cases[] = {
      {{"--groups", "--japanese", "--ratio", "10,0,3"}, japanese},
      {{"--cram", "ABCA", "--space", "3"}, cram},
      {{"--cram", "あいう", "--japanese"}, kanaCram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    ScratchFolder folder;
    std::vector<std::string> arguments = c.options;
    for (const char* more : {"--seed", "5", "--answers", "sent.txt", "-o", "out.wav"}) arguments.push_back(more);
    const ProgramRun run = runExport(folder, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string expected = shown(trainerBuilds(c.settings, 5, 1).front(), c.settings.language);
    EXPECT_EQ(readBytes(folder.file("sent.txt")), expected + "\n");
    EXPECT_EQ(expected.find("。"), std::string::npos) << "\"｡\" has no Morse code and is never drawn";
  }
  // In JAPANESE the display shows full-width kana, and wi as "ヰ".
  EXPECT_EQ(shown(sj("ｱｨ1 ､"), 2), "アヰ１ 、");
}

}  // namespace
}  // namespace kl::exporter::test
