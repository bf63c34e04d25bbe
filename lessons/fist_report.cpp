// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/fist_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "morse/code_table.h"
#include "runtime/text.h"

namespace kl {
namespace {

// The ideal lengths [units]: a dit and the gap inside a character one, a dah
// and the gap between characters three, the gap between words seven.
constexpr double kIdealDit = 1, kIdealDah = 3, kIdealElementGap = 1;

struct Lengths {
  std::vector<double> us;
  void add(double v) { us.push_back(v); }
};

TimingFigure figureOf(const Lengths& lengths, double unitUs) {
  TimingFigure f;
  f.count = static_cast<int>(lengths.us.size());
  if (f.count == 0 || unitUs <= 0) return f;
  double sum = 0;
  for (double v : lengths.us) sum += v;
  const double mean = sum / f.count;
  f.meanUnits = mean / unitUs;
  if (f.count > 1 && mean > 0) {
    double squares = 0;
    for (double v : lengths.us) squares += (v - mean) * (v - mean);
    f.spread = std::sqrt(squares / (f.count - 1)) / mean;
  }
  return f;
}

bool isWordGap(const DecodedCharacter& c) { return c.text == " "; }

// The marks' lengths split by kind, and the gaps by where they fall.
struct Split {
  Lengths dits, dahs, elementGaps, characterGaps, wordGaps;
};

Split splitOf(const std::vector<DecodedCharacter>& sent) {
  Split s;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const DecodedCharacter& c = sent[i];
    if (isWordGap(c)) continue;
    for (std::size_t k = 0; k < c.markUs.size() && k < c.pattern.size(); ++k)
      (c.pattern[k] == '-' ? s.dahs : s.dits).add(static_cast<double>(c.markUs[k]));
    for (std::int64_t gap : c.gapUs) s.elementGaps.add(static_cast<double>(gap));
    if (c.gapAfterUs <= 0) continue;  // the last one, not closed by a key-down
    const bool beforeWord = i + 1 < sent.size() && isWordGap(sent[i + 1]);
    (beforeWord ? s.wordGaps : s.characterGaps).add(static_cast<double>(c.gapAfterUs));
  }
  return s;
}

// The sender's unit: what their dits and the gaps inside their characters
// last on the whole, both ideally one unit; the dahs (a third of them) only
// when there is neither, so that a heavy weight does not move the unit.
double unitOf(const Split& s) {
  double sum = 0;
  std::size_t n = 0;
  for (const Lengths* l : {&s.dits, &s.elementGaps})
    for (double v : l->us) sum += v, ++n;
  if (n > 0) return sum / static_cast<double>(n);
  for (double v : s.dahs.us) sum += v / kIdealDah, ++n;
  return n > 0 ? sum / static_cast<double>(n) : 0;
}

double deviationOf(const DecodedCharacter& c, double unitUs) {
  double squares = 0;
  int n = 0;
  for (std::size_t k = 0; k < c.markUs.size() && k < c.pattern.size(); ++k, ++n) {
    const double d = static_cast<double>(c.markUs[k]) / unitUs - (c.pattern[k] == '-' ? kIdealDah : kIdealDit);
    squares += d * d;
  }
  for (std::int64_t gap : c.gapUs) {
    const double d = static_cast<double>(gap) / unitUs - kIdealElementGap;
    squares += d * d;
    ++n;
  }
  return n > 0 ? std::sqrt(squares / n) : 0;
}

std::vector<CharacterTiming> furthestOf(const std::vector<DecodedCharacter>& sent, double unitUs) {
  std::map<std::string, CharacterTiming> by;
  std::map<std::string, double> squares;
  for (const DecodedCharacter& c : sent) {
    if (isWordGap(c) || c.markUs.empty()) continue;
    CharacterTiming& t = by[c.text];
    t.character = c.text;
    ++t.count;
    const double d = deviationOf(c, unitUs);
    squares[c.text] += d * d;
  }
  std::vector<CharacterTiming> all;
  for (auto& [text, t] : by) {
    t.deviationUnits = std::sqrt(squares[text] / t.count);
    all.push_back(t);
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const CharacterTiming& a, const CharacterTiming& b) { return a.deviationUnits > b.deviationUnits; });
  if (all.size() > kFurthestShown) all.resize(kFurthestShown);
  return all;
}

// A decoded character whose marks are those of two or more intended
// characters in a row: the gaps between them were swallowed.
std::vector<RunTogether> runTogetherOf(const std::vector<DecodedCharacter>& sent, const std::string& intended,
                                       int language) {
  std::vector<std::string> patterns;  // of the intended characters, "" for a blank or one without a code
  for (char ch : intended) {
    const CodeRow* row = ch == ' ' ? nullptr : findRow(std::string(1, ch), language);
    patterns.push_back(row && row->sound == RowSound::Pattern ? row->pattern : std::string());
  }
  std::vector<RunTogether> found;
  for (const DecodedCharacter& c : sent) {
    if (isWordGap(c) || c.pattern.empty()) continue;
    for (std::size_t from = 0; from < patterns.size(); ++from) {
      std::string joined;
      std::size_t to = from;
      while (to < patterns.size() && !patterns[to].empty() && joined.size() < c.pattern.size() &&
             c.pattern.compare(joined.size(), patterns[to].size(), patterns[to]) == 0)
        joined += patterns[to++];
      if (to - from >= 2 && joined == c.pattern) {
        found.push_back({intended.substr(from, to - from), c.text});
        break;
      }
    }
  }
  return found;
}

std::string number(double v, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string figureText(const char* name, const TimingFigure& f) {
  if (f.count == 0) return std::string(name) + " -";
  return std::string(name) + " " + number(f.meanUnits, "%.2f") + " (spread " + number(f.spread * 100, "%.0f") +
         " %)";
}

}  // namespace

FistReport fistReport(const std::vector<DecodedCharacter>& sent, const std::string& intended, int language) {
  FistReport r;
  const Split s = splitOf(sent);
  r.unitUs = unitOf(s);
  if (r.unitUs <= 0) return r;
  r.lettersPerMinute = 6e6 / r.unitUs;
  r.wordsPerMinute = r.lettersPerMinute / 5;
  r.dit = figureOf(s.dits, r.unitUs);
  r.dah = figureOf(s.dahs, r.unitUs);
  r.elementGap = figureOf(s.elementGaps, r.unitUs);
  r.characterGap = figureOf(s.characterGaps, r.unitUs);
  r.wordGap = figureOf(s.wordGaps, r.unitUs);
  if (r.dit.count > 0 && r.dah.count > 0) r.dahDitRatio = r.dah.meanUnits / r.dit.meanUnits;
  r.furthest = furthestOf(sent, r.unitUs);
  if (!intended.empty()) r.runTogether = runTogetherOf(sent, intended, language);
  return r;
}

std::string fistReportText(const FistReport& r) {
  if (r.unitUs <= 0) return "Nothing keyed yet.";
  std::string text = "Speed sent: " + number(r.lettersPerMinute, "%.0f") + " letters/min (" +
                     number(r.wordsPerMinute, "%.1f") + " WPM)\r";
  text += "Dah:dit " + (r.dahDitRatio > 0 ? number(r.dahDitRatio, "%.2f") : std::string("-")) + " (ideal 3)   " +
          figureText("dits", r.dit) + "   " + figureText("dahs", r.dah) + "\r";
  text += "Gaps in units (ideal 1 : 3 : 7): " + figureText("element", r.elementGap) + "   " +
          figureText("character", r.characterGap) + "   " + figureText("word", r.wordGap) + "\r";
  if (!r.furthest.empty()) {
    text += "Furthest from ideal:";
    for (const CharacterTiming& t : r.furthest)
      text += " " + t.character + " " + number(t.deviationUnits, "%.2f") + (t.count > 1 ? " (x" + std::to_string(t.count) + ")" : "");
    text += "\r";
  }
  for (const RunTogether& w : r.runTogether)
    text += "Ran together: \"" + w.intended + "\" sent as \"" + w.decoded + "\", the gaps between its characters swallowed\r";
  return text;
}

std::string fistFiguresCsv(const FistReport& r) {
  std::string csv = "figure,mean_units,spread,count\r\n";
  auto row = [&csv](const char* name, const TimingFigure& f) {
    csv += std::string(name) + "," + number(f.meanUnits, "%.3f") + "," + number(f.spread, "%.3f") + "," +
           std::to_string(f.count) + "\r\n";
  };
  row("dit", r.dit);
  row("dah", r.dah);
  row("element_gap", r.elementGap);
  row("character_gap", r.characterGap);
  row("word_gap", r.wordGap);
  csv += "letters_per_minute," + number(r.lettersPerMinute, "%.1f") + ",,\r\n";
  csv += "dah_dit_ratio," + number(r.dahDitRatio, "%.3f") + ",,\r\n";
  csv += "\r\ncharacter,deviation_units,count\r\n";
  for (const CharacterTiming& t : r.furthest) {
    // A character is written as the CSV quotes a text; CP932 is the window's,
    // the file is UTF-8 as every table KEYLARK writes.
    std::string quoted = "\"";
    for (char c : utf8FromCp932(t.character)) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    csv += quoted + "\"," + number(t.deviationUnits, "%.3f") + "," + std::to_string(t.count) + "\r\n";
  }
  return csv;
}

KeyingGraph keyingGraph(const std::vector<DecodedCharacter>& sent, double unitUs) {
  KeyingGraph g;
  if (unitUs <= 0) return g;
  std::int64_t originUs = -1;
  for (const DecodedCharacter& c : sent) {
    if (isWordGap(c) || c.markUs.empty()) continue;
    if (originUs < 0) originUs = c.startUs;
    double sentAt = static_cast<double>(c.startUs - originUs) / unitUs;
    double idealAt = sentAt;
    for (std::size_t k = 0; k < c.markUs.size(); ++k) {
      const double length = static_cast<double>(c.markUs[k]) / unitUs;
      g.sent.push_back({sentAt, sentAt + length});
      g.lengthUnits = std::max(g.lengthUnits, sentAt + length);
      const double ideal = k < c.pattern.size() && c.pattern[k] == '-' ? kIdealDah : kIdealDit;
      g.ideal.push_back({idealAt, idealAt + ideal});
      sentAt += length + (k < c.gapUs.size() ? static_cast<double>(c.gapUs[k]) / unitUs : 0);
      idealAt += ideal + kIdealElementGap;
    }
  }
  return g;
}

}  // namespace kl
