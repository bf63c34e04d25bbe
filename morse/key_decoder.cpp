// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder of a sender's keying. The unit comes from the tracker (every
// mark and every gap); the sender's proportions (how long a dit, a dah and
// the gap inside a character are, how far characters and words are
// stretched apart) are read in units, so that they hold through a change of
// speed (the spacing also in microseconds, for a sender who keeps it). The
// dit and dah threshold, and the word gap's, lie halfway between the two
// lengths they tell apart; a character closes at twice the gap inside it.
#include "morse/key_decoder.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "morse/code_table.h"

namespace kl {
namespace {

// How fast the sender's proportions follow the sender once a few are known:
// each mark or gap moves them by this share of its difference.
constexpr double kProportionRate = 0.05;
// The gaps between characters and words that the spacing is read from.
constexpr std::size_t kLongGapsKept = 24;
// Two groups of long gaps are characters and words when the words' are at
// least this much longer (they are 7/3 as long in standard and stretched
// spacing); otherwise all are gaps between characters.
constexpr double kWordToCharacterGap = 1.8;
// How many characters back a change of speed is looked for.
constexpr std::size_t kRecentReadAgain = 8;
// The last long gaps that tell which way of keeping the spacing fits.
constexpr std::size_t kRecentLongGaps = 6;
// A pause longer than this many word gaps counts as this many.
constexpr double kLongestPause = 2.5;

using PatternTable = std::map<std::string, std::string>;

// What a learner can send in each language: in ENGLISH the letters, digits
// and signs; in JAPANESE the half-width kana, the sound marks, the digits and
// the signs Wabun has, as the kana lock types them. The small yu and yo
// sound as their full-size kana and the opening and closing signals are no
// characters of a text, so none of them is read. Where two rows share a
// pattern the first in table order is read.
bool readInEnglish(const CodeRow& row) {
  const auto byte = static_cast<unsigned char>(row.key[0]);
  return row.language != RowLanguage::Japanese && byte < 0x80 && row.key != "#" && row.key != "$";
}
bool readInJapanese(const CodeRow& row) {
  const auto byte = static_cast<unsigned char>(row.key[0]);
  if (row.language == RowLanguage::English) return false;
  if ((byte >= '0' && byte <= '9') || row.key == "(" || row.key == ")") return true;
  return byte >= 0xA1 && byte <= 0xDF && row.key != "\xAD" && row.key != "\xAE";  // not ｭ ｮ
}

PatternTable buildPatterns(bool (*read)(const CodeRow&)) {
  PatternTable table;
  for (const CodeRow& row : codeTable())
    if (row.sound == RowSound::Pattern && row.key.size() == 1 && read(row)) table.emplace(row.pattern, row.key);
  return table;
}

const PatternTable& patternsOf(int language) {
  static const PatternTable english = buildPatterns(readInEnglish);
  static const PatternTable japanese = buildPatterns(readInJapanese);
  return language == 2 ? japanese : english;
}

}  // namespace

KeyDecoder::KeyDecoder(int language) : language_(language) {}

void KeyDecoder::reset(int language) {
  language_ = language;
  text_.clear();
  open_.clear();
  characters_.clear();
  readAtUnitUs_.clear();
  current_ = {};
  lastUpUs_.reset();
  wordOpen_ = false;
  gapPendingFrom_ = 0;
  unit_.reset();
  dit_ = {1};
  dah_ = {3};
  elementGap_ = {1};
  characterGapUnits_ = 3;
  wordGapUnits_ = 7;
  recentLongGapsUnits_.clear();
  recentLongGapsUs_.clear();
  charactersGiven_ = 0;
}

void KeyDecoder::Proportion::learn(double sample, double lowest, double highest) {
  ++count;
  const double rate = std::max(kProportionRate, 1.0 / (count + 1));  // the starting value counts as one
  units = std::clamp(units + rate * (sample - units), lowest, highest);
}

double KeyDecoder::markThresholdUs() const { return unit_.unitUs() * (dit_.units + dah_.units) / 2; }
// Twice the gap inside a character as the sender keys it: those gaps are one
// unit however far characters are stretched apart, and those between
// characters three or more. (Halfway to the character gaps as read would
// let a run of long gaps inside characters, read as character gaps, pull
// the threshold down.)
double KeyDecoder::characterThresholdUs() const { return 2 * elementGap_.units * unit_.unitUs(); }
double KeyDecoder::wordThresholdUs() const { return unit_.unitUs() * (characterGapUnits_ + wordGapUnits_) / 2; }

void KeyDecoder::mark(std::int64_t downUs, std::int64_t upUs) {
  if (upUs < downUs || (lastUpUs_ && downUs < *lastUpUs_)) return;  // out of order: no mark
  // The mark and the gap before it tell the unit before the gap is read,
  // which matters when the sender has just sped up.
  unit_.addMark(static_cast<double>(upUs - downUs), dit_.units, dah_.units);
  if (lastUpUs_) gapEnded(downUs - *lastUpUs_);
  if (current_.markUs.empty()) current_.startUs = downUs;
  current_.markUs.push_back(upUs - downUs);
  lastUpUs_ = upUs;
  open_ = patternOf(current_.markUs);
}

void KeyDecoder::gapEnded(std::int64_t gapUs) {
  unit_.addGap(static_cast<double>(gapUs));
  if (!current_.markUs.empty()) {
    if (gapUs < characterThresholdUs()) {
      current_.gapUs.push_back(gapUs);
      if (unit_.settled()) elementGap_.learn(static_cast<double>(gapUs) / unit_.unitUs(), 0.6, 1.6);
      return;
    }
    closeCharacter(gapUs);
  }
  if (wordOpen_ && gapUs >= wordThresholdUs()) closeWord(gapUs);
  for (std::size_t i = gapPendingFrom_; i < characters_.size(); ++i) characters_[i].gapAfterUs = gapUs;
  gapPendingFrom_ = characters_.size();
  learnLongGap(static_cast<double>(gapUs));
  readAgainFrom(firstToReadAgain());
}

void KeyDecoder::silence(std::int64_t nowUs) {
  if (!lastUpUs_) return;
  const std::int64_t gapUs = nowUs - *lastUpUs_;
  const std::size_t given = characters_.size();
  if (!current_.markUs.empty() && gapUs >= characterThresholdUs()) closeCharacter(0);
  if (current_.markUs.empty() && wordOpen_ && gapUs >= wordThresholdUs()) closeWord(0);
  if (characters_.size() != given) readAgainFrom(firstToReadAgain());
}

std::optional<std::int64_t> KeyDecoder::nextDecisionUs() const {
  if (!current_.markUs.empty()) return *lastUpUs_ + static_cast<std::int64_t>(std::ceil(characterThresholdUs()));
  if (wordOpen_) return *lastUpUs_ + static_cast<std::int64_t>(std::ceil(wordThresholdUs()));
  return std::nullopt;
}

std::string KeyDecoder::patternOf(const std::vector<std::int64_t>& markUs) const {
  const double threshold = markThresholdUs();
  std::string pattern;
  for (std::int64_t m : markUs) pattern.push_back(static_cast<double>(m) < threshold ? '.' : '-');
  return pattern;
}

void KeyDecoder::closeCharacter(std::int64_t gapAfterUs) {
  current_.pattern = patternOf(current_.markUs);
  if (unit_.settled()) {
    const double unitUs = unit_.unitUs();
    for (std::size_t i = 0; i < current_.markUs.size(); ++i) {
      const double units = static_cast<double>(current_.markUs[i]) / unitUs;
      if (current_.pattern[i] == '.')
        dit_.learn(units, 0.5, 1.6);
      else
        dah_.learn(units, 1.8 * dit_.units, 6.0);
    }
  }
  current_.gapAfterUs = gapAfterUs;
  ++charactersGiven_;
  appendCharacter(std::move(current_));
  current_ = {};
  open_.clear();
  wordOpen_ = true;
}

// A character read from its marks (with their pattern), or a word gap, at
// the end of what has been read.
void KeyDecoder::appendCharacter(DecodedCharacter c) {
  const PatternTable& patterns = patternsOf(language_);
  const auto found = patterns.find(c.pattern);
  c.text = found != patterns.end() ? found->second : std::string(kUnreadable);
  text_ += c.text;
  characters_.push_back(std::move(c));
  readAtUnitUs_.push_back(unit_.unitUs());
}
void KeyDecoder::appendWordGap(std::int64_t startUs, std::int64_t gapAfterUs) {
  DecodedCharacter space;
  space.text = " ";
  space.startUs = startUs;
  space.gapAfterUs = gapAfterUs;
  text_ += space.text;
  characters_.push_back(std::move(space));
  readAtUnitUs_.push_back(unit_.unitUs());
}

void KeyDecoder::closeWord(std::int64_t gapAfterUs) {
  appendWordGap(lastUpUs_.value_or(0), gapAfterUs);
  wordOpen_ = false;
}

// The spacing of a window of long gaps: split in two where the sum of
// squared log differences from the two groups' means is least; two groups
// far enough apart are the characters' and the words' gaps, one group is the
// characters'. In the window's own measure.
namespace {

struct Spacing {
  double character, word;
};
Spacing spacingOf(const std::vector<double>& gaps) {
  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  std::vector<double> logSum(n + 1, 0), logSquares(n + 1, 0), linearSum(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const double l = std::log(std::max(sorted[i], 1e-3));
    logSum[i + 1] = logSum[i] + l;
    logSquares[i + 1] = logSquares[i] + l * l;
    linearSum[i + 1] = linearSum[i] + sorted[i];
  }
  const auto spread = [&](std::size_t from, std::size_t to) {  // [from, to)
    const double count = static_cast<double>(to - from), sum = logSum[to] - logSum[from];
    return logSquares[to] - logSquares[from] - sum * sum / count;
  };
  std::size_t best = 0;
  double bestSpread = 0;
  for (std::size_t split = 1; split < n; ++split) {
    const double s = spread(0, split) + spread(split, n);
    if (best == 0 || s < bestSpread) best = split, bestSpread = s;
  }
  if (best > 0) {
    const double low = linearSum[best] / static_cast<double>(best);
    const double high = (linearSum[n] - linearSum[best]) / static_cast<double>(n - best);
    // The character gaps are most of the long gaps: a few short ones below
    // them (a character split by a long gap inside it) are no group.
    if (high >= kWordToCharacterGap * low && 4 * best >= n) return {low, high};
  }
  const double mean = linearSum[n] / static_cast<double>(n);
  return {mean, mean * 7 / 3};
}

// How far the last few gaps of a window lie from the spacing drawn from it:
// the sum of their squared log distances from the nearer of its two gaps.
double misfitOfRecent(const std::vector<double>& gaps, const Spacing& spacing) {
  double sum = 0;
  for (std::size_t i = gaps.size() > kRecentLongGaps ? gaps.size() - kRecentLongGaps : 0; i < gaps.size(); ++i)
    sum += std::min(std::pow(std::log(gaps[i] / spacing.character), 2), std::pow(std::log(gaps[i] / spacing.word), 2));
  return sum;
}

}  // namespace

// The spacing from the recent long gaps, kept twice: in units, which holds
// when a sender changes speed and stretches the gaps with it, and in
// microseconds, which holds when the sender speeds up the characters but
// keeps the gaps (stretched spacing at one effective speed). Units are
// taken unless the microseconds fit the last few gaps much better (the
// last gaps in units may have been measured while a change was taken in);
// while the speed stays, both agree.
void KeyDecoder::learnLongGap(double gapUs) {
  if (!unit_.settled()) return;
  const double unitUs = unit_.unitUs();
  const double units = std::min(gapUs / unitUs, kLongestPause * wordGapUnits_);
  const auto keep = [](std::vector<double>& window, double value) {
    window.push_back(value);
    if (window.size() > kLongGapsKept) window.erase(window.begin());
  };
  keep(recentLongGapsUnits_, units);
  keep(recentLongGapsUs_, units * unitUs);
  const Spacing inUnits = spacingOf(recentLongGapsUnits_);
  const Spacing inUs = spacingOf(recentLongGapsUs_);
  const Spacing taken = misfitOfRecent(recentLongGapsUs_, inUs) < 0.5 * misfitOfRecent(recentLongGapsUnits_, inUnits)
                            ? Spacing{inUs.character / unitUs, inUs.word / unitUs}
                            : inUnits;
  characterGapUnits_ = std::max(taken.character, 2.0);
  wordGapUnits_ = std::max(taken.word, kWordToCharacterGap * characterGapUnits_);
}

// Which characters to read again when one has closed: all of them while
// few have been given (the first were keyed before the unit and the spacing
// were known: a first mark alone is a dit or a dah, the first long gap a
// stretched character gap or a word gap); those of the last few that were
// read at a unit a fifth or more away from the present one, once the
// tracker has settled on it, from the first whose marks fit the present
// unit better (the sender has just changed speed, and they were keyed at
// the new one: their gaps may have been misread).
std::size_t KeyDecoder::firstToReadAgain() const {
  if (charactersGiven_ <= kCharactersReadAgain) return 0;
  if (!unit_.settled()) return characters_.size();  // a change being taken in, or one odd mark
  const std::size_t last = characters_.size() - 1;
  const double unitUs = unit_.unitUs();
  for (std::size_t i = last >= kRecentReadAgain ? last - kRecentReadAgain : 0; i <= last; ++i)
    if (std::abs(std::log(readAtUnitUs_[i] / unitUs)) > std::log(1.2) && characters_[i].text != " " &&
        misfit(characters_[i], unitUs) < misfit(characters_[i], readAtUnitUs_[i]))
      return i;
  // The one that has closed: the gap before it was judged before its marks
  // were known, which tell the unit a sender who has sped up keys.
  return characters_[last].text == " " && last > 0 ? last - 1 : last;
}

// How badly a character's marks and the gaps inside it fit a unit: the sum
// of the squared distances [units] of each mark from a dit or a dah, and of
// each gap shorter than a character gap from the gap inside a character.
double KeyDecoder::misfit(const DecodedCharacter& c, double unitUs) const {
  double sum = 0;
  for (std::int64_t m : c.markUs) {
    const double units = static_cast<double>(m) / unitUs;
    sum += std::pow(std::min(std::abs(units - dit_.units), std::abs(units - dah_.units)), 2);
  }
  for (std::int64_t g : c.gapUs) {
    const double units = static_cast<double>(g) / unitUs;
    if (units < 2 * elementGap_.units) sum += std::pow(units - elementGap_.units, 2);
  }
  return sum;
}

// Reads the characters from `from` on again, from their marks and gaps, by
// what is known now. The end stays as it was closed: the last character, and
// the word gap after it if one was given; so does every gap before `from`,
// but the one just before it may now be a word gap.
void KeyDecoder::readAgainFrom(std::size_t from) {
  if (from >= characters_.size()) return;
  struct Keyed {
    std::int64_t downUs, upUs;
  };
  std::vector<Keyed> marks;
  for (std::size_t c = from; c < characters_.size(); ++c) {
    std::int64_t atUs = characters_[c].startUs;
    for (std::size_t i = 0; i < characters_[c].markUs.size(); ++i) {
      if (i > 0) atUs += characters_[c].gapUs[i - 1];
      marks.push_back({atUs, atUs + characters_[c].markUs[i]});
      atUs += characters_[c].markUs[i];
    }
  }
  if (marks.empty()) return;
  const std::int64_t lastGapUs = characters_.back().gapAfterUs;
  const bool wordClosed = characters_.back().text == " ";
  std::size_t tailBytes = 0;
  for (std::size_t c = from; c < characters_.size(); ++c) tailBytes += characters_[c].text.size();
  text_.resize(text_.size() - tailBytes);
  characters_.resize(from);
  readAtUnitUs_.resize(from);
  if (from > 0 && characters_.back().text != " " && characters_.back().gapAfterUs >= wordThresholdUs())
    appendWordGap(marks.front().downUs - characters_.back().gapAfterUs, characters_.back().gapAfterUs);
  DecodedCharacter open;
  const auto close = [&](std::int64_t endUs, std::int64_t gapAfterUs, bool word) {
    open.pattern = patternOf(open.markUs);
    open.gapAfterUs = gapAfterUs;
    appendCharacter(std::move(open));
    open = {};
    if (word) appendWordGap(endUs, gapAfterUs);
  };
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (open.markUs.empty()) open.startUs = marks[i].downUs;
    open.markUs.push_back(marks[i].upUs - marks[i].downUs);
    if (i + 1 == marks.size()) break;
    const std::int64_t gapUs = marks[i + 1].downUs - marks[i].upUs;
    if (gapUs < characterThresholdUs())
      open.gapUs.push_back(gapUs);
    else
      close(marks[i].upUs, gapUs, gapUs >= wordThresholdUs());
  }
  close(marks.back().upUs, lastGapUs, wordClosed);
  gapPendingFrom_ = characters_.size();
  if (lastGapUs == 0) gapPendingFrom_ -= wordClosed ? 2 : 1;
}

const std::string& KeyDecoder::text() const { return text_; }
const std::vector<DecodedCharacter>& KeyDecoder::characters() const { return characters_; }
const std::string& KeyDecoder::openPattern() const { return open_; }
// One unit is the length of a dit and of the gap inside a character: their
// mean as keyed, so that a heavy or light hand reads as its speed.
double KeyDecoder::lettersPerMinute() const {
  return unit_.settled() ? 6e6 / (unit_.unitUs() * (dit_.units + elementGap_.units) / 2) : 0;
}

}  // namespace kl
