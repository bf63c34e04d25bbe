// SPDX-License-Identifier: GPL-3.0-or-later
// keylark-export as a user runs it: command lines against the audio files and
// messages they must produce. The audio is checked by decoding it again.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "export_runner.h"
#include "morse/synth.h"
#include "morse_decoder.h"
#include "runtime/text.h"

namespace kl::exporter::test {
namespace {

using Arguments = std::vector<std::string>;

Arguments with(Arguments arguments, const Arguments& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

double unitAt(int tempo) { return 8.4 / tempo; }  // [s]

// Runs an export of `text` (standard input) to out.wav and reads the file back.
struct Exported {
  ProgramRun run;
  Audio audio;
};

Exported exportText(const ScratchFolder& folder, const std::string& text, const Arguments& options = {},
                    const std::string& output = "out.wav") {
  Exported exported;
  exported.run = runExport(folder, with({"-o", output}, options), text);
  EXPECT_EQ(exported.run.exitCode, 0) << exported.run.err;
  if (exported.run.exitCode == 0) exported.audio = readAudio(folder.file(output));
  return exported;
}

TEST(ExportTiming, GivenParisWeShouldWriteExactlyFiftyUnitsAfterTheLeadIn) {
  struct Case {
    Arguments options;
    int sampleRate;          // [Hz]
    int tempo;
    std::int64_t morseFrames;  // 50 units [frames]
  };
  const Case cases[] = {
      {{}, 48000, 140, 144000},                    // 100 letters/min: 50 x 60 ms = 3.000 s
      {{"--lpm", "60"}, 48000, 84, 240000},        // 50 x 100 ms
      {{"--lpm", "150"}, 48000, 210, 96000},       // 50 x 40 ms
      {{"--lpm", "22.5"}, 48000, 32, 630000},      // the slowest speed the speed box takes
      {{"--rate", "44100"}, 44100, 140, 132300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    ScratchFolder folder;
    const Exported exported = exportText(folder, "PARIS ", c.options);
    EXPECT_EQ(exported.audio.sampleRate, c.sampleRate);
    // The first mark's edge starts on frame 0 and is centred half an edge in.
    EXPECT_EQ(static_cast<std::int64_t>(exported.audio.samples.size()), leadInFrames(c.sampleRate) + c.morseFrames);
    const Decoded decoded = decode(exported.audio, unitAt(c.tempo));
    EXPECT_EQ(decoded.elements, ".--. .- .-. .. ...");
    EXPECT_EQ(latinText(decoded.elements), "PARIS");
    EXPECT_NEAR(decoded.trailingUnits, 7, 0.3);  // the word space after S
    EXPECT_EQ(exported.run.err, "");             // no progress bar when standard error is not a terminal
  }
}

TEST(ExportTiming, GivenATextWeShouldSoundItCharacterAfterCharacterWithoutExtraGaps) {
  ScratchFolder folder;
  const Exported exported = exportText(folder, "cq cq de ja1zzz  k");
  // Lower-case letters sound as capitals; two spaces give 3 + 4 + 4 units.
  EXPECT_EQ(decode(exported.audio, unitAt(140)).elements,
            "-.-. --.- / -.-. --.- / -.. . / .--- .- .---- --.. --.. --.. [11] -.-");
}

TEST(ExportTone, GivenAToneOptionWeShouldSoundItsNote) {
  struct Case {
    Arguments options;
    double hz;  // the note's frequency
    std::string shown;
  };
  const Case cases[] = {
      {{}, 698.456, "tone 698 Hz (note 33)"},
      {{"--tone-note", "45"}, 1396.913, "tone 1396 Hz (note 45)"},
      {{"--hz", "440"}, 440.0, "tone 440 Hz (note 25)"},
      {{"--hz", "452"}, 440.0, "tone 440 Hz (note 25)"},    // less than half a semitone above 440
      {{"--hz", "454"}, 466.164, "tone 466 Hz (note 26)"},  // more than half a semitone above
      {{"--tone-note", "80", "--rate", "48000"}, 10548.082, "tone 10548 Hz (note 80)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    ScratchFolder folder;
    const Exported exported = exportText(folder, "TEST ", c.options);
    EXPECT_NEAR(toneHz(exported.audio), c.hz, 0.5);
    EXPECT_NE(exported.run.out.find(c.shown), std::string::npos) << exported.run.out;
    EXPECT_EQ(latinText(decode(exported.audio, unitAt(140)).elements), "TEST");
  }
}

TEST(ExportLanguage, GivenParenthesesWeShouldSoundTheRowsOfTheChosenEdition) {
  struct Case {
    Arguments options;
    std::string elements;
  };
  const Case cases[] = {
      {{}, "-.--. -.--.-"},
      {{"--japanese"}, "-.--.- .-..-."},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    EXPECT_EQ(decode(exportText(folder, "()", c.options).audio, unitAt(140)).elements, c.elements)
        << testing::PrintToString(c.options);
  }
}

TEST(ExportSignals, GivenSignalsWeShouldFrameEachSentenceAsTheReceivingModesDo) {
  // "@" is H R, 5 units, H R, 9 units; then a word space (4 more) before the
  // separator or the Wabun opening signal, and another before the text.
  const std::string hrhr = ".... .-. [5] .... .-. [13] ";
  struct Case {
    Arguments options;
    std::string text;
    std::string elements;
  };
  const Case cases[] = {
      {{"--signals"}, "E", hrhr + "-...- / . .-.-."},
      {{"--signals", "--japanese"}, "ｲ", hrhr + "-..--- / .- ...-."},
      // Sentences follow one another with a word space.
      {{"--signals"}, "E\nT\n", hrhr + "-...- / . .-.-. / " + hrhr + "-...- / - .-.-."},
      {{}, "E\r\n\r\nT", ". / -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScratchFolder folder;
    const Exported exported = exportText(folder, c.text, c.options);
    const Decoded decoded = decode(exported.audio, unitAt(140));
    EXPECT_EQ(decoded.elements, c.elements);
    EXPECT_NEAR(decoded.trailingUnits, 3, 0.3);  // a closing signal is followed by no space
  }
}

TEST(ExportKana, GivenTheSameKanaInAnyFormAndEncodingWeShouldWriteIdenticalAudio) {
  ScratchFolder folder;
  const std::string reference = sj("ｶﾞﾂｺｳ ﾊﾟﾘ");  // CP932 half-width katakana, as the trainer's own texts
  const Exported expected = exportText(folder, reference, {}, "reference.wav");
  EXPECT_EQ(decode(expected.audio, unitAt(140)).elements, ".-.. .. .--. ---- ..- / -... ..--. --.");

  const struct {
    const char* what;
    std::string bytes;
  } inputs[] = {
      {"UTF-8 hiragana", "がつこう ぱり"},
      {"UTF-8 full-width katakana", "ガツコウ　パリ"},
      {"UTF-8 half-width katakana", "ｶﾞﾂｺｳ ﾊﾟﾘ"},
      {"UTF-8 with a small kana, sent full-size", "がっこう ぱり"},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" "ガツコウ パリ"},
      {"CP932 full-width katakana", sj("ガツコウ パリ")},
      {"CP932 hiragana", sj("がつこう ぱり")},
      {"UTF-8 with the spacing sound marks", "か゛つこう は゜り"},
      {"UTF-8 half-width with a small tsu, sent full-size", "ｶﾞｯｺｳ ﾊﾟﾘ"},
      {"CP932 half-width with a small tsu", sj("ｶﾞｯｺｳ ﾊﾟﾘ")},
  };
  for (const auto& input : inputs) {
    const Exported exported = exportText(folder, input.bytes, {}, "kana.wav");
    EXPECT_TRUE(exported.audio.samples == expected.audio.samples) << input.what;
    EXPECT_NE(exported.run.out.find("9 characters"), std::string::npos) << input.what << "\n" << exported.run.out;
  }
}

TEST(ExportSummary, GivenAnExportWeShouldReportWhatWasWrittenAndWhatWasSkipped) {
  ScratchFolder folder;
  const Exported plain = exportText(folder, "PARIS ");
  EXPECT_EQ(plain.run.out,
            "out.wav: WAV, 48000 Hz, 0:03 (3.00 s), 288 kB\n"
            "6 characters at 100 letters per minute (tempo 140), tone 698 Hz (note 33)\n");

  // "-", "｡" and a kanji have no Morse code; the snowman is not in code page 932.
  const Exported skipping = exportText(folder, "SOS - SOS ｡ - 漢☃\n", {"--lpm", "60.5"}, "skip.wav");
  EXPECT_EQ(skipping.run.out,
            "skip.wav: WAV, 48000 Hz, 0:07 (7.91 s), 759 kB\n"
            "11 characters at 60.7 letters per minute (tempo 85), tone 698 Hz (note 33)\n"
            "skipped 4 characters without Morse code: \"-\" \"｡\" \"漢\"\n"
            "skipped 1 character that code page 932 lacks: \"☃\"\n");
  const Decoded decoded = decode(skipping.audio, unitAt(85));
  EXPECT_EQ(decoded.elements, "... --- ... [11] ... --- ...");  // a skipped character leaves no gap
  EXPECT_NEAR(decoded.trailingUnits, 15, 0.3);
}

TEST(ExportSummary, GivenASpeedWeShouldReportTheSpeedTheTempoSends) {
  struct Case {
    const char* lpm;
    std::string shown;
  };
  const Case cases[] = {
      {"181", "at 180.7 letters per minute (tempo 253)"},
      {"100.3", "at 100 letters per minute (tempo 140)"},
      {"23", "at 22.9 letters per minute (tempo 32)"},
      {"22.5", "at 22.9 letters per minute (tempo 32)"},
      {"181.78", "at 181.4 letters per minute (tempo 254)"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    const Exported exported = exportText(folder, "E", {"--lpm", c.lpm});
    EXPECT_NE(exported.run.out.find(c.shown), std::string::npos) << exported.run.out;
  }
}

TEST(ExportSummary, GivenACompressedFormatWeShouldForecastItsSizeBeforeRendering) {
  ScratchFolder folder;
  const Exported exported = exportText(folder, "PARIS ", {}, "out.flac");
  const std::string first = exported.run.out.substr(0, exported.run.out.find('\n'));
  EXPECT_EQ(first.substr(0, first.find(" about ")), "out.flac: FLAC, 48000 Hz, 0:03 (3.00 s),") << first;
  // A forecast errs on the large side, but not wildly.
  const double forecast = std::stod(first.substr(first.find(" about ") + 7));  // [kB]
  const auto actual = static_cast<double>(std::filesystem::file_size(folder.file("out.flac"))) / 1000;
  EXPECT_GE(forecast, actual);
  EXPECT_LT(forecast, 4 * actual + 10);
}

TEST(ExportSentenceFile, GivenASentenceFileInUtf8WeShouldReadItAsUtf8AndSaySo) {
  ScratchFolder folder;
  folder.write("MY.DAT", "いろは\r\n@コメント\r\n ABC\r\n");
  const ProgramRun run = runExport(folder, {"--sentences", "MY.DAT", "-o", "out.wav"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(decode(readAudio(folder.file("out.wav")), unitAt(140)).elements, ".- .-.- -... / .- -... -.-.");
  EXPECT_NE(run.out.find("note: MY.DAT is UTF-8, not code page 932 as FILES > LOAD reads a sentence file: it was read as UTF-8"),
            std::string::npos)
      << run.out;
}

TEST(ExportSentenceFile, GivenASentenceFileWeShouldSendItsSentencesByTheLoadRules) {
  ScratchFolder folder;
  // A comment, one leading blank removed, an LF alone ending a line, and an
  // empty line ending the list.
  folder.write("MY.DAT", "HELLO\r\n@COMMENT\r\n " + sj("ｲﾛﾊ") + "\nLF\r\n\r\nIGNORED\r\n");
  const ProgramRun run = runExport(folder, {"--sentences", "MY.DAT", "-o", "out.flac"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(decode(readAudio(folder.file("out.flac")), unitAt(140)).elements,
            ".... . .-.. .-.. --- / .- .-.- -... / .-.. ..-.");
  EXPECT_NE(run.out.find("note: the list ends at line 5 (an empty line or /E); the lines after it were not sent"),
            std::string::npos)
      << run.out;

  // The last line counts without a line end.
  folder.write("LAST.DAT", "E\r\nT");
  ASSERT_EQ(runExport(folder, {"--sentences", "LAST.DAT", "-o", "last.wav"}).exitCode, 0);
  EXPECT_EQ(decode(readAudio(folder.file("last.wav")), unitAt(140)).elements, ". / -");
}

TEST(ExportFormats, GivenAnExtensionWeShouldWriteThatFormat) {
  struct Case {
    const char* output;
    int majorFormat;
  };
  const Case cases[] = {
      {"out.wav", SF_FORMAT_WAV},
      {"OUT.FLAC", SF_FORMAT_FLAC},
      {"out.ogg", SF_FORMAT_OGG},
      {"out.mp3", SF_FORMAT_MPEG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = c.majorFormat == SF_FORMAT_MPEG ? SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III : c.majorFormat | SF_FORMAT_PCM_16;
    if (c.majorFormat == SF_FORMAT_OGG) info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (!sf_format_check(&info)) continue;  // this libsndfile cannot write it; the error case covers that
    ScratchFolder folder;
    const Exported exported = exportText(folder, "PARIS PARIS ", {}, c.output);
    EXPECT_EQ(exported.audio.format & SF_FORMAT_TYPEMASK, c.majorFormat);
    EXPECT_EQ(latinText(decode(exported.audio, unitAt(140)).elements), "PARIS PARIS");
    EXPECT_EQ(folder.names(), std::vector<std::string>{c.output});  // nothing else left in the folder
  }
}

TEST(ExportErrors, GivenAWrongCommandWeShouldSayWhyAndWriteNothing) {
  struct Case {
    Arguments arguments;
    std::string input;  // standard input
    int exitCode;
    std::string message;  // the first line of standard error
  };
  const Case cases[] = {
      {{"missing.txt", "-o", "out.wav"}, "", 1, "keylark-export: cannot read missing.txt: No such file or directory"},
      {{"--sentences", "missing.dat", "-o", "out.wav"}, "", 1,
       "keylark-export: cannot read missing.dat: No such file or directory"},
      {{"--speed", "20", "-o", "out.wav"}, "E", 2, "keylark-export: The following argument was not expected: --speed"},
      {{"-o", "out.wav", "--lpm", "22"}, "E", 2,
       "keylark-export: --lpm: 22 is out of range: give 22.5 to 181.78 letters per minute (what the speed box sends as 23 "
       "to 181)"},
      {{"-o", "out.wav", "--lpm", "182"}, "E", 2,
       "keylark-export: --lpm: 182 is out of range: give 22.5 to 181.78 letters per minute (what the speed box sends as 23 "
       "to 181)"},
      // Inside 22 to 182, but rounded to a tempo that sends more than 182 or
      // at most 22 letters per minute.
      {{"-o", "out.wav", "--lpm", "181.9"}, "E", 2,
       "keylark-export: --lpm: 181.9 is out of range: give 22.5 to 181.78 letters per minute (what the speed box sends as "
       "23 to 181)"},
      {{"-o", "out.wav", "--lpm", "22.0001"}, "E", 2,
       "keylark-export: --lpm: 22.0001 is out of range: give 22.5 to 181.78 letters per minute (what the speed box sends "
       "as 23 to 181)"},
      {{"-o", "out.wav", "--lpm", "fast"}, "E", 2, "keylark-export: --lpm: fast is not a number of letters per minute"},
      {{"-o", "out.wav", "--lpm", "0x50"}, "E", 2, "keylark-export: --lpm: 0x50 is not a number of letters per minute"},
      {{"-o", "out.wav", "--lpm", "1e2"}, "E", 2, "keylark-export: --lpm: 1e2 is not a number of letters per minute"},
      {{"-o", "out.wav", "--lpm", "1.2.3"}, "E", 2, "keylark-export: --lpm: 1.2.3 is not a number of letters per minute"},
      {{"-o", "out.wav", "--tone-note", "0x21"}, "E", 2, "keylark-export: --tone-note: 0x21 is not a whole number"},
      {{"--groups", "-o", "out.wav", "--seed", "18446744073709551616"}, "", 2,
       "keylark-export: --seed: 18446744073709551616 is out of range: give a whole number from 0 to 18446744073709551615"},
      {{"--groups", "-o", "out.wav", "--seed", "-1"}, "", 2, "keylark-export: --seed: -1 is not a whole number"},
      {{"-o", "out.wav", "--tone-note", "81"}, "E", 2,
       "keylark-export: --tone-note: 81 is out of range: give a note from 1 to 80"},
      {{"-o", "out.wav", "--tone-note", "0"}, "E", 2,
       "keylark-export: --tone-note: 0 is out of range: give a note from 1 to 80"},
      {{"-o", "out.wav", "--hz", "100"}, "E", 2,
       "keylark-export: --hz: 100 Hz is out of range: the tones run from 110 Hz (note 1) to 10548 Hz (note 80)"},
      {{"-o", "out.wav", "--hz", "440", "--tone-note", "37"}, "E", 2,
       "keylark-export: --tone-note excludes --hz"},
      {{"-o", "out.wav", "--rate", "4000"}, "E", 2,
       "keylark-export: --rate: 4000 is out of range: give a sample rate from 8000 to 192000"},
      {{"-o", "out.wav", "--rate", "8000", "--tone-note", "70"}, "E", 2,
       "keylark-export: a tone of 5919 Hz needs a higher --rate than 8000 (the highest tone at that rate is 3520 Hz)"},
      {{"in.txt"}, "", 2, "keylark-export: --output is required"},
      {{"in.txt", "--sentences", "in.txt", "-o", "out.wav"}, "", 2, "keylark-export: INPUT excludes --sentences"},
      {{"-o", "out.aiff"}, "E", 2,
       "keylark-export: the output's extension does not name an audio format: out.aiff (use one of .wav, .flac, .ogg, .mp3)"},
      {{"-o", "no/such/folder/out.wav"}, "E", 1,
       "keylark-export: cannot write no/such/folder/out.wav: No such file or directory"},
      {{"-o", "taken.wav"}, "E", 1, "keylark-export: cannot write taken.wav: Is a directory"},
      {{"-o", "out.wav"}, "--- ｡ ☃", 1,
       "keylark-export: nothing to send: the input has no character with Morse code"},
      {{"-o", "out.mp3", "--rate", "96000"}, "E", 2,
       "keylark-export: MP3 cannot carry a sample rate of 96000 Hz; give --rate 8000, 11025, 12000, 16000, 22050, 24000, "
       "32000, 44100, 48000"},
      {{"-o", "out.wav"}, std::string("E\0T", 3), 1,
       "keylark-export: standard input is not a text file: it holds NUL bytes (the first at byte 1); a UTF-16 text must "
       "be saved as UTF-8 or code page 932 first"},
      {{"-o", "out.wav"}, "漢字漢字漢字 OK", 1,
       "keylark-export: standard input is not a text to send: 6 of its 8 characters (75%) have no Morse code"},
      {{"-o", "out.wav"}, "E\x1b[1mT\x1b[0m", 1,
       "keylark-export: standard input is not a text file: 2 of its 10 characters (20%) are control characters or bytes "
       "that are no character"},
      {{"-o", "out.wav", "--ratio", "5,5,0"}, "E", 2, "keylark-export: --ratio needs --groups or --cram"},
      {{"-o", "out.wav", "--seed", "7"}, "E", 2,
       "keylark-export: --seed needs --groups, --cram or a band condition (--snr, --qsb, --qrm, --qrn)"},
      {{"-o", "out.wav", "--effective-lpm", "100"}, "E", 2,
       "keylark-export: --effective-lpm 100 is not below --lpm: the effective speed is slower than the characters'"},
      {{"-o", "out.wav", "--snr", "31"}, "E", 2,
       "keylark-export: --snr: 31 is out of range: give decibels from -10 to 30"},
      {{"-o", "out.wav", "--snr", "-11"}, "E", 2,
       "keylark-export: --snr: -11 is out of range: give decibels from -10 to 30"},
      {{"-o", "out.wav", "--snr", "--5"}, "E", 2, "keylark-export: --snr: --5 is not a whole number"},
      {{"-o", "out.wav", "--snr", "-"}, "E", 2, "keylark-export: --snr: - is not a whole number"},
      {{"-o", "out.wav", "--snr", "-1.5"}, "E", 2, "keylark-export: --snr: -1.5 is not a whole number"},
      {{"-o", "out.wav", "--qrn", "6", "--qrn-strength", "-11"}, "E", 2,
       "keylark-export: --qrn-strength: -11 is out of range: give decibels from -10 to 20"},
      // Only the options that may fall below zero take a sign.
      {{"-o", "out.wav", "--qrm", "-1"}, "E", 2, "keylark-export: --qrm: -1 is not a whole number"},
      {{"-o", "out.wav", "--filter", "300"}, "E", 2,
       "keylark-export: --filter: 300 is not a filter width: give 250, 500 or 2400"},
      {{"-o", "out.wav", "--qsb", "10"}, "E", 2, "keylark-export: --qsb: 10 is not DEPTH,PERIOD (decibels, seconds)"},
      {{"-o", "out.wav", "--qrm", "4"}, "E", 2, "keylark-export: --qrm: 4 is out of range: give stations from 0 to 3"},
      {{"--groups", "-o", "out.wav", "--ratio", "11,0,0"}, "", 2,
       "keylark-export: --ratio: 11,0,0 is out of range: give each weight from 0 to 10"},
      {{"--groups", "-o", "out.wav", "--ratio", "5,5"}, "", 2,
       "keylark-export: --ratio: 5,5 is not three weights L,N,S (letters, numbers, symbols)"},
      {{"--groups", "-o", "out.wav", "--space", "10"}, "", 2,
       "keylark-export: --space: 10 is not a SPACE setting: give 0 to 9 or random"},
      {{"--groups", "-o", "out.wav", "--minutes", "0"}, "", 2,
       "keylark-export: --minutes: 0 is out of range: give more than 0 and at most 1440 minutes"},
      {{"--cram", "ABいC", "-o", "out.wav"}, "", 2,
       "keylark-export: --cram: \"ｲ\" is not a character the cram lesson takes in ENGLISH (no kana)"},
      {{"--cram", "ABC", "--japanese", "-o", "out.wav"}, "", 2,
       "keylark-export: --cram: \"A\" is not a character the cram lesson takes in JAPANESE (kana, digits and ､｣())"},
      {{"--cram", "ｱ。", "--japanese", "-o", "out.wav"}, "", 2,
       "keylark-export: --cram: \"｡\" has no Morse code in JAPANESE"},
      {{"--cram", "A-", "-o", "out.wav"}, "", 2, "keylark-export: --cram: \"-\" has no Morse code in ENGLISH"},
      {{"--cram", "ABCDEFGHIJKLMNOPQRSTU", "-o", "out.wav"}, "", 2,
       "keylark-export: --cram: at most 20 characters, as the cram lesson takes"},
      {{"--groups", "in.txt", "-o", "out.wav"}, "", 2, "keylark-export: INPUT excludes --groups"},
      {{"-o", ""}, "E", 2,
       "keylark-export: the output's extension does not name an audio format:  (use one of .wav, .flac, .ogg, .mp3)"},
      {{"-o", "."}, "E", 2, "keylark-export: the output's extension does not name an audio format: . (use one of .wav, "
       ".flac, .ogg, .mp3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ScratchFolder folder;
    folder.write("in.txt", "E");
    std::filesystem::create_directory(folder.path() / "taken.wav");
    const ProgramRun run = runExport(folder, c.arguments, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.txt", "taken.wav"}));  // no output, no temporary file
  }
}

TEST(ExportConditions, GivenANegativeSignedOptionWeShouldTakeIt) {
  struct Case {
    Arguments options;
    std::string conditions;  // the summary's line
  };
  const Case cases[] = {
      {{"--snr", "-10"}, "conditions: SNR -10 dB in 500 Hz, filter 2400 Hz, seed 1"},
      {{"--snr", "-1"}, "conditions: SNR -1 dB in 500 Hz, filter 2400 Hz, seed 1"},
      {{"--snr=-5"}, "conditions: SNR -5 dB in 500 Hz, filter 2400 Hz, seed 1"},
      {{"--snr", "-0"}, "conditions: SNR 0 dB in 500 Hz, filter 2400 Hz, seed 1"},
      {{"--qrn", "6", "--qrn-strength", "-10"}, "conditions: 6 crashes a minute at -10 dB, filter 2400 Hz, seed 1"},
      {{"--qrn", "6", "--qrn-strength=-1"}, "conditions: 6 crashes a minute at -1 dB, filter 2400 Hz, seed 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    ScratchFolder folder;
    const Exported exported = exportText(folder, "E", with(c.options, {"--seed", "1"}));
    EXPECT_NE(exported.run.out.find(c.conditions + "\n"), std::string::npos) << exported.run.out;
  }
}

TEST(ExportErrors, GivenAnswersThatNameTheOutputItselfWeShouldRefuseAndReplaceNothing) {
  struct Case {
    Arguments arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--answers", "X.wav", "-o", "X.wav"}, "keylark-export: --answers X.wav is the same file as the output X.wav"},
      {{"--answers", "./X.wav", "-o", "X.wav"}, "keylark-export: --answers ./X.wav is the same file as the output X.wav"},
      {{"--answers", "link.txt", "-o", "X.wav"}, "keylark-export: --answers link.txt is the same file as the output X.wav"},
      {{"--answers", "hard.txt", "-o", "X.wav"}, "keylark-export: --answers hard.txt is the same file as the output X.wav"},
      // Neither there yet.
      {{"--answers", "new.wav", "-o", "sub/../new.wav"},
       "keylark-export: --answers new.wav is the same file as the output sub/../new.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ScratchFolder folder;
    folder.write("X.wav", "old audio");
    std::filesystem::create_directory(folder.path() / "sub");
    std::filesystem::create_symlink("X.wav", folder.path() / "link.txt");
    std::filesystem::create_hard_link(folder.path() / "X.wav", folder.path() / "hard.txt");
    const ProgramRun run = runExport(folder, with({"--groups", "--seed", "1"}, c.arguments));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_EQ(readBytes(folder.file("X.wav")), "old audio");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"X.wav", "hard.txt", "link.txt", "sub"}));
  }
}

TEST(ExportErrors, GivenRandomBytesWeShouldRefuseThemAsNoText) {
  std::mt19937 random(14);
  std::string bytes(4096, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  std::string withoutNul = bytes;
  std::replace(withoutNul.begin(), withoutNul.end(), '\0', '\x01');
  for (const std::string& input : {bytes, withoutNul}) {
    ScratchFolder folder;
    const ProgramRun run = runExport(folder, {"-o", "out.wav"}, input);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("keylark-export: standard input is not a text file: ")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(folder.names().empty());
  }
}

TEST(ExportErrors, GivenASentenceFileThatLoadRefusesAsNoTextWeShouldRefuseItWithTheSameFigures) {
  // The cases of LOAD's own test, with the figures LOAD's box gives.
  const struct {
    const char* what;
    std::string bytes;
    const char* share;  // "" when the file is sent
  } cases[] = {
      {"one in a hundred", std::string(99, 'A') + "\x07\r\n", ""},
      {"two in a hundred", std::string(98, 'A') + "\x07\x81\r\n", "2 of its 100 characters (2%)"},
      {"a kana text with a stray lead byte", "\xB1\xB2\xB3\x81\r\n", "1 of its 4 characters (25%)"},
      {"a lead byte before a space", "AAAAAAAA\x81 \r\n", "1 of its 9 characters (11%)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    folder.write("SOME.DAT", c.bytes);
    const ProgramRun run = runExport(folder, {"--sentences", "SOME.DAT", "-o", "out.wav"});
    if (*c.share) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.err, std::string("keylark-export: SOME.DAT is not a text file: ") + c.share +
                             " are control characters or bytes that are no character\n");
      EXPECT_EQ(folder.names(), std::vector<std::string>{"SOME.DAT"});
    } else {
      EXPECT_EQ(run.exitCode, 0) << run.err;
    }
  }
}

TEST(ExportErrors, GivenAnOutputItsFolderHasNoRoomForWeShouldRefuseBeforeWriting) {
  // Zeros at the slowest speed and the highest rate: 5.8 s and 2.2 MB of WAV
  // for each character.
  ScratchFolder folder;
  const std::string zeros(4'000'000, '0');
  struct statvfs space {};
  ASSERT_EQ(statvfs(folder.path().c_str(), &space), 0);
  if (static_cast<double>(space.f_bavail) * static_cast<double>(space.f_frsize) > 8e12) GTEST_SKIP() << "too much room";
  const ProgramRun run = runExport(folder, {"-o", "out.wav", "--lpm", "22.5", "--rate", "192000"}, zeros);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.starts_with("keylark-export: cannot write out.wav: it would take 8.87 TB and its folder has only "))
      << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(folder.names().empty());
}

TEST(ExportOutput, GivenAnExistingOutputWeShouldReplaceItAsTheUserKeptIt) {
  ScratchFolder folder;
  // Its permissions.
  folder.write("private.wav", "old");
  std::filesystem::permissions(folder.file("private.wav"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_EQ(runExport(folder, {"-o", "private.wav"}, "E").exitCode, 0);
  EXPECT_EQ(std::filesystem::status(folder.file("private.wav")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A symbolic link: the file it names is written, the link stays.
  std::filesystem::create_directory(folder.path() / "lessons");
  folder.write("lessons/today.wav", "old");
  std::filesystem::create_symlink("lessons/today.wav", folder.path() / "today.wav");
  ASSERT_EQ(runExport(folder, {"-o", "today.wav"}, "E").exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "today.wav"));
  EXPECT_EQ(latinText(decode(readAudio(folder.file("lessons/today.wav")), unitAt(140)).elements), "E");
  // A name as long as the file system allows.
  const std::string longest = std::string(251, 'x') + ".wav";
  ASSERT_EQ(runExport(folder, {"-o", longest}, "E").exitCode, 0);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"lessons", "private.wav", "today.wav", longest}));
  EXPECT_EQ(std::filesystem::directory_iterator(folder.path() / "lessons")->path().filename(), "today.wav");
}

TEST(ExportErrors, GivenAFailedExportWeShouldLeaveAnEarlierOutputAsItWas) {
  ScratchFolder folder;
  folder.write("out.wav", "an earlier file");
  const ProgramRun run = runExport(folder, {"-o", "out.wav"}, "---");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(readBytes(folder.file("out.wav")), "an earlier file");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"out.wav"});
}

TEST(ExportHelp, GivenHelpWeShouldShowTheUsageAndWriteNothing) {
  ScratchFolder folder;
  const ProgramRun run = runExport(folder, {"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("Usage: keylark-export [options] [INPUT] -o OUTPUT"), std::string::npos) << run.out;
  for (const char* option : {"--sentences", "--lpm", "--tone-note", "--hz", "--japanese", "--signals", "--rate", "--groups",
                             "--ratio", "--space", "--cram", "--minutes", "--seed", "--answers", "--style", "--calls", "--pause"})
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  EXPECT_TRUE(folder.names().empty());
}

}  // namespace
}  // namespace kl::exporter::test
