// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder of a key on a model sender: the character error rate (the
// fewest edits against the text sent, blanks counted, over the characters
// sent) for every sender of a table, and how many characters after a jump
// in speed the decode is right again.
//
// The table: jitter σ 10, 20, 30 % of a unit on every mark and gap; speed
// 25, 50, 100, 150, 200 letters/min drifting ±20 % over the text; dah:dit
// 2.5, 3.0, 3.5; the gaps plain or stretched to half the speed (Farnsworth);
// no speed given. Each sender keys `seeds` texts of 100 words.
//
//   keylark_bench_decoder [seeds]   (default 20)
//   keylark_bench_decoder show LPM RATIO SIGMA EFFECTIVE SEED
//       one sender's text and what was read, one above the other
#include <algorithm>
#include <chrono>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "morse/key_decoder.h"
#include "tests/support/fist_model.h"
#include "tests/support/read_errors.h"

namespace {

using kl::test::Fist;

struct Tally {
  std::size_t errors = 0, sent = 0;
  double rate() const { return sent ? 100.0 * static_cast<double>(errors) / static_cast<double>(sent) : 0; }
};

// The time the decoder takes over the table's texts, and their marks.
double decodingSeconds = 0;
std::size_t marksDecoded = 0;

Tally decodeRun(const std::string& text, int language, const Fist& fist) {
  const std::vector<kl::test::KeyedMark> marks = kl::test::keyText(text, language, fist);
  const auto start = std::chrono::steady_clock::now();
  kl::KeyDecoder decoder(language);
  kl::test::keyInto(decoder, marks);
  decodingSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  marksDecoded += marks.size();
  std::string read = decoder.text();
  if (!read.empty() && read.back() == ' ') read.pop_back();
  return {kl::test::editDistance(text, read), text.size()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "show") {
    Fist fist;
    fist.lettersPerMinute = std::atof(argv[2]);
    fist.dahDitRatio = std::atof(argv[3]);
    fist.jitterUnits = std::atof(argv[4]);
    fist.effectiveLettersPerMinute = std::atof(argv[5]);
    fist.drift = 0.2;
    fist.seed = std::strtoull(argv[6], nullptr, 10);
    const std::string text = kl::test::shuffledWords(kl::test::englishSample(), 100, fist.seed);
    kl::KeyDecoder decoder(1);
    kl::test::keyInto(decoder, kl::test::keyText(text, 1, fist));
    std::printf("%s\n%s\n%zu edits, read at %.1f letters/min\n", text.c_str(), decoder.text().c_str(),
                kl::test::editDistance(text, decoder.text()), decoder.lettersPerMinute());
    return 0;
  }
  const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const double sigmas[] = {0.1, 0.2, 0.3};
  const double speeds[] = {25, 50, 100, 150, 200};
  const double ratios[] = {2.5, 3.0, 3.5};
  std::printf("sigma  lpm  ratio  farnsworth  CER %%  (%d texts of 100 words each)\n", seeds);
  for (double sigma : sigmas) {
    Tally all, worst;
    for (double lpm : speeds)
      for (double ratio : ratios)
        for (bool stretched : {false, true}) {
          Tally row;
          for (int seed = 1; seed <= seeds; ++seed) {
            Fist fist;
            fist.lettersPerMinute = lpm;
            fist.drift = 0.2;
            fist.dahDitRatio = ratio;
            fist.jitterUnits = sigma;
            fist.effectiveLettersPerMinute = stretched ? lpm / 2 : 0;
            fist.seed = static_cast<std::uint64_t>(seed) * 7919 + static_cast<std::uint64_t>(lpm * 10 + ratio);
            const Tally t = decodeRun(kl::test::shuffledWords(kl::test::englishSample(), 100, fist.seed), 1, fist);
            row.errors += t.errors, row.sent += t.sent;
          }
          std::printf("%4.0f%%  %3.0f  %4.1f   %-10s  %6.3f\n", sigma * 100, lpm, ratio, stretched ? "half" : "off",
                      row.rate());
          all.errors += row.errors, all.sent += row.sent;
          if (row.rate() > worst.rate()) worst = row;
        }
    std::printf("sigma %.0f%%: CER %.3f %% over %zu characters, worst sender %.3f %%\n", sigma * 100, all.rate(),
                all.sent, worst.rate());
  }
  for (const auto& [language, name] : {std::pair{2, "Wabun"}, std::pair{1, "English"}}) {
    for (double sigma : sigmas) {
      Tally t;
      for (int seed = 1; seed <= seeds; ++seed) {
        Fist fist;
        fist.lettersPerMinute = 100;
        fist.drift = 0.2;
        fist.jitterUnits = sigma;
        fist.seed = static_cast<std::uint64_t>(seed);
        const std::string sample = language == 2 ? kl::test::japaneseSample() : kl::test::englishSample();
        const Tally r = decodeRun(kl::test::shuffledWords(sample, 100, fist.seed), language, fist);
        t.errors += r.errors, t.sent += r.sent;
      }
      std::printf("%s at 100 letters/min, sigma %.0f%%: CER %.3f %%\n", name, sigma * 100, t.rate());
    }
  }
  std::printf("decoding: %.1f us a mark (%zu marks, with their silences)\n", 1e6 * decodingSeconds / marksDecoded,
              marksDecoded);
  // The jump, also with the gaps heard at 40 letters/min on both sides of it
  // (a sender who speeds up the characters but not the text).
  struct Jump {
    double from, to, effective;
  };
  for (const Jump& jump : {Jump{75, 150, 0}, Jump{150, 75, 0}, Jump{75, 150, 40}}) {
    for (double sigma : sigmas) {
      std::size_t worst = 0, total = 0;
      for (int seed = 1; seed <= seeds; ++seed) {
        const std::string text = kl::test::shuffledWords(kl::test::englishSample(), 40, static_cast<std::uint64_t>(seed));
        Fist fist;
        fist.lettersPerMinute = jump.from;
        fist.jumpLettersPerMinute = jump.to;
        fist.jumpAt = text.find(' ', text.size() / 2) + 1;
        fist.effectiveLettersPerMinute = jump.effective;
        fist.jitterUnits = sigma;
        fist.seed = static_cast<std::uint64_t>(seed);
        const std::size_t r = kl::test::bytesUntilRightAgain(text, kl::test::readBack(text, 1, fist), fist.jumpAt);
        worst = std::max(worst, r);
        total += r;
      }
      std::printf("jump %.0f -> %.0f letters/min%s, sigma %.0f%%: right again after %.1f characters on average, %zu at worst\n",
                  jump.from, jump.to, jump.effective > 0 ? " (gaps at 40)" : "", sigma * 100,
                  static_cast<double>(total) / seeds, worst);
    }
  }
  return 0;
}
