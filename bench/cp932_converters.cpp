// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 932 through glibc's iconv (what the program uses) and through
// ICU's converters, side by side: which bytes each converts, rejects or maps
// differently, both ways, and how fast.
//
//   keylark_bench_cp932 [ICU converter names...]   (default: windows-31j ibm-943_P130-1999)
//
// To Unicode: every one-byte and every two-byte sequence, then the loader's
// fuzz corpus (files made the way the sentence loader's fuzz test makes
// them, and random bytes) whole. From Unicode: every code point of the
// Basic Multilingual Plane. The speed is over the built-in sentences and
// the fuzz corpus, converted whole, best of five.
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "runtime/text.h"
#include "runtime/utf8.h"
#include "sentences/builtin_sentences.h"

namespace {

using kl::bench::seconds;

constexpr const char* kReplacement = "\xEF\xBF\xBD";

struct Icu {
  UConverter* stop = nullptr;        // fails on a byte it cannot convert
  UConverter* substitute = nullptr;  // puts in its substitute
};

Icu openIcu(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  Icu icu;
  icu.stop = ucnv_open(name, &status);
  if (U_FAILURE(status)) return {};
  ucnv_setToUCallBack(icu.stop, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(icu.stop, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  icu.substitute = ucnv_open(name, &status);
  return icu;
}

// Bytes to UTF-8; empty and false when the converter refuses them.
bool icuToUtf8(UConverter* converter, const std::string& bytes, std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(converter);
  std::u16string u16(bytes.size() * 2 + 4, u'\0');
  const int32_t n = ucnv_toUChars(converter, u16.data(), static_cast<int32_t>(u16.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return false;
  utf8.assign(static_cast<size_t>(n) * 3 + 4, '\0');
  int32_t length = 0;
  u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &length, u16.data(), n, &status);
  utf8.resize(static_cast<size_t>(length));
  return U_SUCCESS(status);
}

bool icuFromCodePoint(UConverter* converter, char32_t c, std::string& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(converter);
  char16_t u16[2];
  int32_t units = 0;
  u_strFromUTF32(u16, 2, &units, reinterpret_cast<const UChar32*>(&c), 1, &status);
  char out[8];
  const int32_t n = ucnv_fromUChars(converter, out, sizeof out, u16, units, &status);
  if (U_FAILURE(status)) return false;
  bytes.assign(out, static_cast<size_t>(n));
  return true;
}

std::string hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X", c);
    out += b;
  }
  return out;
}

std::string codePoints(const std::string& utf8) {
  std::string out;
  char b[12];
  for (char32_t c : kl::utf8::decode(utf8)) {
    std::snprintf(b, sizeof b, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += b;
  }
  return out;
}

// The loader fuzz test's way of making a file: the bytes that matter to the
// rules often, any byte now and then.
std::string fuzzFile(std::mt19937& random) {
  static const std::string interesting{"\r\n\0\x1a @/EA\xA0\xB1\x81\xE0", 14};
  std::uniform_int_distribution<int> length(0, 400), pick(0, 9), anyByte(0, 255), which(0, 13);
  std::string bytes;
  const int n = length(random);
  for (int i = 0; i < n; ++i)
    bytes.push_back(pick(random) < 7 ? interesting[which(random)] : static_cast<char>(anyByte(random)));
  return bytes;
}

// Which kind of two-byte area a lead byte opens.
const char* areaOf(unsigned char lead) {
  if (lead == 0x87) return "NEC row 13";
  if (lead >= 0xED && lead <= 0xEE) return "NEC-selected IBM";
  if (lead >= 0xF0 && lead <= 0xF9) return "user-defined";
  if (lead >= 0xFA && lead <= 0xFC) return "IBM extension";
  return "JIS X 0208";
}

void compareToUnicode(const char* name, const Icu& icu) {
  std::map<std::string, int> tally;  // what happened, by area
  std::vector<std::string> examples;
  auto note = [&](const std::string& bytes, const std::string& area, const std::string& iconvText, bool icuOk,
                  const std::string& icuText) {
    const bool iconvOk = iconvText.find(kReplacement) == std::string::npos;
    std::string what;
    if (iconvOk && icuOk) what = iconvText == icuText ? "same" : "different";
    else if (!iconvOk && !icuOk) what = "both reject";
    else what = iconvOk ? "only iconv converts" : "only ICU converts";
    ++tally[area + ": " + what];
    if (what != "same" && what != "both reject" && examples.size() < 40)
      examples.push_back("  " + hex(bytes) + " (" + area + ") iconv " + (iconvOk ? codePoints(iconvText) : "rejects") +
                         ", ICU " + (icuOk ? codePoints(icuText) : "rejects"));
  };
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    std::string icuText;
    const bool icuOk = icuToUtf8(icu.stop, one, icuText);
    note(one, lead ? "lead byte alone" : byte < 0x80 ? "ASCII" : byte >= 0xA1 && byte <= 0xDF ? "half-width kana" : "other single byte",
         kl::utf8FromCp932(one), icuOk && !lead, icuText);
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string two{static_cast<char>(lead), static_cast<char>(trail)};
      std::string icuText;
      const bool icuOk = icuToUtf8(icu.stop, two, icuText);
      note(two, areaOf(static_cast<unsigned char>(lead)), kl::utf8FromCp932(two), icuOk, icuText);
    }
  }
  std::printf("\n[%s] to Unicode, every sequence of one or two bytes:\n", name);
  for (const auto& [what, n] : tally) std::printf("  %-40s %6d\n", what.c_str(), n);
  for (const std::string& e : examples) std::printf("%s\n", e.c_str());

  // Whole files: the same UTF-8 from both, with each one's replacement for
  // what it cannot convert?
  std::mt19937 random(20261220);
  int files = 0, same = 0, sameWhereValid = 0, sameWithoutControls = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string file = fuzzFile(random);
    if (round % 2) {  // every other one: random bytes only
      std::uniform_int_distribution<int> anyByte(0, 255);
      for (char& c : file) c = static_cast<char>(anyByte(random));
    }
    std::string icuText;
    icuToUtf8(icu.substitute, file, icuText);
    const std::string iconvText = kl::utf8FromCp932(file);
    ++files;
    same += icuText == iconvText;
    // Valid CP932 from the file: both should agree exactly.
    std::string valid;
    for (size_t i = 0; i < file.size();) {
      const auto b = static_cast<unsigned char>(file[i]);
      const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
      const size_t length = lead && i + 1 < file.size() ? 2 : 1;
      const std::string piece = file.substr(i, length);
      if (kl::utf8FromCp932(piece).find(kReplacement) == std::string::npos) valid += piece;
      i += length;
    }
    std::string icuValid;
    sameWhereValid += icuToUtf8(icu.substitute, valid, icuValid) && icuValid == kl::utf8FromCp932(valid);
    // ... and with the control bytes the two place differently left out too.
    valid.erase(std::remove_if(valid.begin(), valid.end(), [](char c) { return c == 0x1A || c == 0x1C || c == 0x7F; }),
                valid.end());
    sameWithoutControls += icuToUtf8(icu.substitute, valid, icuValid) && icuValid == kl::utf8FromCp932(valid);
  }
  std::printf("  fuzz corpus: %d files; the same UTF-8 from both: %d; the same once the bytes iconv rejects are "
              "left out: %d; and the bytes 1A 1C 7F: %d\n",
              files, same, sameWhereValid, sameWithoutControls);
}

void compareFromUnicode(const char* name, const Icu& icu) {
  std::map<std::string, int> tally;
  std::vector<std::string> examples;
  for (char32_t c = 0x01; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = kl::utf8::encode(c);
    const std::string viaIconv = kl::cp932FromUtf8(utf8);
    const bool iconvOk = viaIconv != "?" || c == U'?';
    std::string viaIcu;
    const bool icuOk = icuFromCodePoint(icu.stop, c, viaIcu);
    std::string what;
    if (iconvOk && icuOk) what = viaIconv == viaIcu ? "same" : "different";
    else if (!iconvOk && !icuOk) what = "neither has it";
    else what = iconvOk ? "only iconv converts" : "only ICU converts";
    ++tally[what];
    if (what != "same" && what != "neither has it" && examples.size() < 40) {
      char b[16];
      std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(c));
      examples.push_back(std::string("  ") + b + " iconv " + (iconvOk ? hex(viaIconv) : "lacks it") + ", ICU " +
                         (icuOk ? hex(viaIcu) : "lacks it"));
    }
  }
  std::printf("[%s] from Unicode, every code point U+0001..U+FFFF:\n", name);
  for (const auto& [what, n] : tally) std::printf("  %-40s %6d\n", what.c_str(), n);
  for (const std::string& e : examples) std::printf("%s\n", e.c_str());
}

template <typename Convert>
double bestMegabytesPerSecond(const std::string& text, Convert convert) {
  double best = 1e300;
  for (int run = 0; run < 5; ++run) {
    const double start = seconds(CLOCK_MONOTONIC);
    convert(text);
    best = std::min(best, seconds(CLOCK_MONOTONIC) - start);
  }
  return static_cast<double>(text.size()) / 1e6 / best;
}

void compareSpeed(const char* name, const Icu& icu) {
  std::string sentences;
  for (const char* const* s : {kl::builtinEnglish, kl::builtinJapanese})
    for (int i = 0; s[i]; ++i) sentences += kl::cp932FromUtf8(s[i]) + "\r\n";
  std::string corpus;
  while (corpus.size() < (8u << 20)) corpus += sentences;
  std::mt19937 random(7);
  std::string fuzz;
  while (fuzz.size() < (8u << 20)) fuzz += fuzzFile(random);
  const std::string utf8 = kl::utf8FromCp932(corpus);
  for (const auto& [what, text] : {std::pair{"sentences", &corpus}, std::pair{"fuzz corpus", &fuzz}}) {
    const double viaIconv = bestMegabytesPerSecond(*text, [](const std::string& t) { return kl::utf8FromCp932(t).size(); });
    const double viaIcu = bestMegabytesPerSecond(*text, [&icu](const std::string& t) {
      std::string out;
      icuToUtf8(icu.substitute, t, out);
      return out.size();
    });
    std::printf("[%s] %s to UTF-8, %.1f MB: iconv %.0f MB/s, ICU %.0f MB/s\n", name, what,
                static_cast<double>(text->size()) / 1e6, viaIconv, viaIcu);
  }
}

}  // namespace

int main(int argc, char** argv) {
  static const char* const kDefaultNames[] = {"windows-31j", "ibm-943_P130-1999"};
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) names.emplace_back(argv[i]);
  if (names.empty()) names.assign(std::begin(kDefaultNames), std::end(kDefaultNames));
  for (const std::string& named : names) {
    const char* name = named.c_str();
    const Icu icu = openIcu(name);
    if (!icu.stop) {
      std::printf("[%s] ICU has no such converter\n", name);
      continue;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::printf("=== %s (ICU's name: %s)\n", name, ucnv_getName(icu.stop, &status));
    compareToUnicode(name, icu);
    compareFromUnicode(name, icu);
    compareSpeed(name, icu);
    ucnv_close(icu.stop);
    ucnv_close(icu.substitute);
  }
}
