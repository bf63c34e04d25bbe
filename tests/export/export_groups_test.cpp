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

TEST(ExportGroups, GivenMinutesWeShouldAddBuildsUntilTheAudioLastsThatLong) {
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
  const std::vector<std::string> builds = trainerBuilds(s, 3, static_cast<int>(sent.size()));
  EXPECT_EQ(sent, builds);  // each build after the one before it, as successive STARTs build them

  // Half letters, half digits.
  long letters = 0, digits = 0;
  for (const std::string& line : sent)
    for (char c : line) (c >= 'A' && c <= 'Z' ? letters : c >= '0' && c <= '9' ? digits : letters) += c != ' ';
  EXPECT_GT(letters + digits, 2000);
  EXPECT_NEAR(static_cast<double>(letters) / static_cast<double>(letters + digits), 0.5, 0.03);

  // At least 20 minutes; one build fewer would not have been.
  EXPECT_GE(secondsOf(folder.file("long.flac")), 20 * 60);
  std::string allButLast;
  for (size_t i = 0; i + 1 < sent.size(); ++i) allButLast += sent[i] + "\n";
  folder.write("shorter.txt", allButLast);
  ASSERT_EQ(runExport(folder, {"shorter.txt", "--lpm", "181", "--rate", "8000", "-o", "shorter.flac"}).exitCode, 0);
  EXPECT_LT(secondsOf(folder.file("shorter.flac")), 20 * 60);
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
