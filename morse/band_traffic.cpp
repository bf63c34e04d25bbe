// SPDX-License-Identifier: GPL-3.0-or-later
// The other stations' conversations, as steps of a small machine per kind:
// a ragchew (CQ, the partner's answer, reports, names, QTHs, rigs, 73) and a
// contest run (CQ TEST, a caller, the exchange with the serial number, TU).
// Each step has a few phrasings, written with placeholders that the sender
// of the over fills: %M its call, %U the other's, %N its name, %n the
// other's, %Q its QTH, %G its rig, %A its antenna, %W its weather, %R the
// report it gives, %X its serial number.
#include "morse/band_traffic.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace kl {
namespace {

enum Kind : std::uint8_t { kRagchew = 1, kContest = 2 };

// The ragchew's steps; even ones the station sends, odd ones its partner,
// except the short QSO's close (9 the station, 10 the partner).
enum RagchewStep : std::uint8_t {
  kCq = 0,
  kAnswer = 1,
  kFirstReport = 2,
  kSecondReport = 3,
  kNameQth = 4,
  kQthRig = 5,
  kStation = 6,
  kPartnerBye = 7,
  kLastWord = 8,
  kStationBye = 9,
  kPartnerLast = 10,
};

// The contest run's steps.
enum ContestStep : std::uint8_t { kCqTest = 0, kCaller = 1, kExchange = 2, kCallerExchange = 3, kThanks = 4 };

constexpr int kMostPhrasings = 5;
using Phrasings = const char* const[kMostPhrasings];

// By ragchew step.
constexpr Phrasings kRagchewOvers[] = {
    {"CQ CQ CQ DE %M %M K", "CQ CQ DE %M %M %M K", "CQ CQ CQ DE %M %M PSE K", "CQ CQ DE %M %M K"},
    {"%U DE %M %M K", "%U DE %M %M AR", "%U %U DE %M K", "%U DE %M %M %M K"},
    {"%U DE %M TNX FER CALL UR RST %R %R HW? K", "%U DE %M GE OM UR RST %R %R %R K", "%U DE %M GM TNX CALL UR %R %R K",
     "%U DE %M TNX FER CALL RST %R %R BK"},
    {"%U DE %M R R TNX UR RST %R %R NAME %N %N K", "%U DE %M R FB UR %R %R OP %N %N K",
     "R R UR RST %R %R NAME %N %N BK"},
    {"%U DE %M R FB %n NAME %N %N QTH %Q K", "%U DE %M R TNX %n OP %N QTH %Q %Q K", "BK R %n NAME %N %N QTH %Q %Q BK"},
    {"%U DE %M R %n QTH %Q %Q RIG %G K", "%U DE %M FB %n QTH %Q RIG %G ANT %A K", "BK R QTH %Q %Q RIG %G HW? BK"},
    {"%U DE %M R RIG %G ANT %A WX %W K", "BK RIG %G ES ANT %A HR WX %W BK", "%U DE %M FB %n RIG %G WX %W K"},
    {"%U DE %M R TNX %n FER QSO 73 ES GL SK", "%U DE %M FB %n TNX QSO HPE CUAGN 73 SK", "R WX %W TNX QSO %n 73 SK"},
    {"TU %n 73 E E", "%U DE %M TU 73 SK E E", "73 %n E E", "R TU 73 CUAGN E E"},
    {"%U DE %M R FB %n TNX FER QSO 73 SK", "%U DE %M R %n MNI TNX 73 ES GL SK", "R R %n TNX QSO CUAGN 73 SK"},
    // The station has not told its name in a short QSO.
    {"TU 73 SK E E", "73 CUAGN E E", "%U DE %M TU 73 E E", "R TU 73 E E"},
};

// By contest step; then the exchange again after "AGN?".
constexpr Phrasings kContestOvers[] = {
    {"CQ TEST %M %M", "CQ TEST %M", "TEST %M %M", "CQ %M TEST", "CQ TEST %M %M TEST"},
    {"%M", "%M %M", "%M", "%M"},
    {"%U 5NN %X", "%U 599 %X", "%U 5NN %X %X", "%U 5NN %X"},
    {"TU 5NN %X", "R 5NN %X", "5NN %X", "TU 599 %X", "5NN %X TU"},
    {"TU %M", "TU QRZ?", "TU %M TEST", "TU", "R TU %M"},
};
constexpr Phrasings kContestRepeat = {"%X %X", "5NN %X %X", "NR %X %X"};

constexpr const char* kPrefixes[] = {"K",  "W",  "N",  "AA", "KD", "G",  "M",  "F",  "DL", "DJ", "JA", "JH",
                                     "VK", "EA", "I",  "IK", "ON", "PA", "OH", "SM", "OK", "SP", "HA", "YO",
                                     "LZ", "UA", "VE", "ZL", "LU", "PY", "EI", "OZ", "LA", "S5", "9A", "YB"};
// At most five letters each, so that every phrasing fits an over.
constexpr const char* kNames[] = {"BOB",  "JIM",  "TOM",  "JOHN", "MIKE", "DAVE", "BILL", "PAUL", "MARK", "PETE",
                                  "HANS", "JENS", "UWE",  "JAN",  "LARS", "ERIK", "JUHA", "LUIS", "LUCA", "JEAN",
                                  "YURI", "IGOR", "TARO", "KEN",  "ANN",  "SUE",  "ALEX", "IVAN", "KARL", "MAX"};
constexpr const char* kQths[] = {"BOSTON", "DENVER", "DALLAS", "OMAHA",  "TULSA", "RENO",  "AUSTIN", "LONDON",
                                 "LEEDS",  "BERLIN", "MUNICH", "VIENNA", "PARIS", "LYON",  "MADRID", "ROME",
                                 "OSLO",   "BERGEN", "PRAGUE", "WARSAW", "SOFIA", "TOKYO", "OSAKA",  "SYDNEY",
                                 "PERTH",  "OTTAWA", "LISBON", "DUBLIN", "RIGA",  "BRNO",  "GRAZ",   "TURIN"};
constexpr const char* kRigs[] = {"IC7300", "IC7610", "FT991", "FTDX10", "K3", "K4", "TS590", "TS890", "FT450", "KX3"};
constexpr const char* kAntennas[] = {"DIPOLE", "INV V", "EFHW", "VERT", "GP", "YAGI", "LOOP", "WIRE", "BEAM", "QUAD"};
constexpr const char* kWeathers[] = {"SUNNY", "CLOUDY", "RAIN", "SNOW", "FOGGY", "WINDY", "CLEAR", "FINE"};
constexpr const char* kReports[] = {"599", "599", "579", "589", "569", "559", "549", "449", "599", "579"};

template <typename T, std::size_t n>
std::uint8_t anyIndex(const T (&)[n], BandRandom& r) {
  return static_cast<std::uint8_t>(randomBelow(r, static_cast<int>(n)));
}

// One of `other`'s index's neighbours when `index` is the same, so that the
// two sides never share it.
template <typename T, std::size_t n>
std::uint8_t otherIndex(const T (&table)[n], BandRandom& r, std::uint8_t other) {
  const std::uint8_t index = anyIndex(table, r);
  return index == other ? static_cast<std::uint8_t>((index + 1) % n) : index;
}

void makeCall(char (&out)[kTrafficCallBytes], BandRandom& r) {
  const char* prefix = kPrefixes[randomBelow(r, static_cast<int>(std::size(kPrefixes)))];
  int n = 0;
  for (; *prefix; ++prefix) out[n++] = *prefix;
  out[n++] = static_cast<char>('0' + randomBelow(r, 10));
  const int letters = 1 + randomBelow(r, 3);
  for (int k = 0; k < letters; ++k) out[n++] = static_cast<char>('A' + randomBelow(r, 26));
  out[n] = 0;
}

// The over's text, word by word: a word that would not fit is left out
// whole, never cut.
struct OverWriter {
  Over& over;
  char word[kTrafficTextBytes] = {};
  int wordLength = 0;

  void put(char c) {
    if (wordLength + 1 < kTrafficTextBytes) word[wordLength++] = c;
  }
  void put(const char* s) {
    while (*s) put(*s++);
  }
  void endWord() {
    if (wordLength == 0) return;
    const int gap = over.length > 0 ? 1 : 0;
    if (over.length + gap + wordLength < kTrafficTextBytes) {
      if (gap) over.text[over.length++] = ' ';
      std::memcpy(over.text + over.length, word, static_cast<std::size_t>(wordLength));
      over.length += wordLength;
      over.text[over.length] = 0;
    }
    wordLength = 0;
  }
};

// Fills `over` from `form`, sent by side `me` (0 the station, 1 its partner).
void write(const Traffic& t, int me, const char* form, Over& over) {
  const int ur = 1 - me;
  const char* calls[2] = {t.call, t.partner};
  char serial[8];
  std::snprintf(serial, sizeof serial, "%03d", me == 0 ? t.serial % 1000 : t.partnerSerial % 1000);
  OverWriter w{over};
  for (const char* p = form; *p; ++p) {
    if (*p == ' ') {
      w.endWord();
      continue;
    }
    if (*p != '%' || !p[1]) {
      w.put(*p);
      continue;
    }
    switch (*++p) {
      case 'M':
        w.put(calls[me]);
        break;
      case 'U':
        w.put(calls[ur]);
        break;
      case 'N':
        w.put(kNames[t.name[me]]);
        break;
      case 'n':
        w.put(kNames[t.name[ur]]);
        break;
      case 'Q':
        w.put(kQths[t.qth[me]]);
        break;
      case 'G':
        w.put(kRigs[t.rig[me]]);
        break;
      case 'A':
        w.put(kAntennas[t.antenna[me]]);
        break;
      case 'W':
        w.put(kWeathers[t.weather[me]]);
        break;
      case 'R':
        w.put(kReports[t.report[me]]);
        break;
      case 'X':
        w.put(serial);
        break;
      default:
        w.put(*p);
    }
  }
  w.endWord();
}

const char* anyOf(const Phrasings& forms, BandRandom& r) {
  int count = 0;
  while (count < kMostPhrasings && forms[count]) ++count;
  return forms[randomBelow(r, count)];
}

// A new partner answers: its call, and what it will tell.
void meetPartner(Traffic& t, BandRandom& r) {
  do makeCall(t.partner, r);
  while (std::strcmp(t.partner, t.call) == 0);
  t.name[1] = otherIndex(kNames, r, t.name[0]);
  t.qth[1] = otherIndex(kQths, r, t.qth[0]);
  t.rig[1] = anyIndex(kRigs, r);
  t.antenna[1] = anyIndex(kAntennas, r);
  t.weather[1] = anyIndex(kWeathers, r);
  t.report[0] = anyIndex(kReports, r);
  t.report[1] = anyIndex(kReports, r);
  t.partnerSerial = 1 + randomBelow(r, 999);
  t.repeat = false;
}

// Back to calling CQ, after a few CQs that no one answers.
void callCqAgain(Traffic& t, BandRandom& r) {
  t.step = 0;
  t.cqsLeft = static_cast<std::uint8_t>(randomBelow(r, 3));
}

// [s] before an over: a CQ after a silence, an answer after a short one;
// the contest's overs follow each other at once.
double pauseBefore(const Traffic& t, BandRandom& r) {
  if (t.kind == kContest) return t.step == kCqTest ? randomUniform(r, 1.0, 3.0) : randomUniform(r, 0.1, 0.6);
  return t.step == kCq ? randomUniform(r, 2.0, 6.0) : randomUniform(r, 0.5, 1.8);
}

void ragchewNext(Traffic& t, BandRandom& r, Over& over) {
  // Now and then a QSO is short (straight from the names to 73), or leaves
  // out the station's gear.
  if (t.step == kNameQth && randomBelow(r, 4) == 0) t.step = kStationBye;
  if (t.step == kStation && randomBelow(r, 3) == 0) t.step = kPartnerBye;
  over.pauseS = pauseBefore(t, r);
  if (t.step == kCq) t.partner[0] = 0;
  if (t.step == kAnswer) meetPartner(t, r);
  const bool partnerSends = t.step == kPartnerLast || (t.step % 2 == 1 && t.step != kStationBye);
  over.byPartner = partnerSends;
  write(t, partnerSends ? 1 : 0, anyOf(kRagchewOvers[t.step], r), over);
  switch (t.step) {
    case kCq:
      if (t.cqsLeft > 0)
        --t.cqsLeft;
      else
        t.step = kAnswer;
      break;
    case kLastWord:
    case kPartnerLast:
      callCqAgain(t, r);
      break;
    case kPartnerBye:
      t.step = kLastWord;
      break;
    default:
      ++t.step;
  }
}

void contestNext(Traffic& t, BandRandom& r, Over& over) {
  over.pauseS = pauseBefore(t, r);
  if (t.step == kCqTest) t.partner[0] = 0;
  if (t.step == kCaller) meetPartner(t, r);
  over.byPartner = t.step == kCaller || t.step == kCallerExchange;
  if (t.step == kExchange && !t.repeat) ++t.serial;
  if (t.step == kCallerExchange && !t.repeat && randomBelow(r, 8) == 0) {
    write(t, 1, "AGN?", over);
    t.repeat = true;
    t.step = kExchange;
    return;
  }
  const bool again = t.step == kExchange && t.repeat;
  write(t, over.byPartner ? 1 : 0, anyOf(again ? kContestRepeat : kContestOvers[t.step], r), over);
  switch (t.step) {
    case kCqTest:
      if (t.cqsLeft > 0)
        --t.cqsLeft;
      else
        t.step = kCaller;
      break;
    case kExchange:
      t.step = kCallerExchange;
      t.repeat = false;
      break;
    case kThanks:
      // Another caller is waiting, or the run calls CQ again.
      if (randomBelow(r, 3) == 0)
        callCqAgain(t, r);
      else
        t.step = kCaller;
      break;
    default:
      ++t.step;
  }
}

}  // namespace

void trafficStart(Traffic& traffic, BandRandom& random) {
  traffic = Traffic{};
  makeCall(traffic.call, random);
  traffic.kind = randomBelow(random, 2) == 0 ? kRagchew : kContest;
  traffic.name[0] = anyIndex(kNames, random);
  traffic.qth[0] = anyIndex(kQths, random);
  traffic.rig[0] = anyIndex(kRigs, random);
  traffic.antenna[0] = anyIndex(kAntennas, random);
  traffic.weather[0] = anyIndex(kWeathers, random);
  traffic.serial = randomBelow(random, 200);
  callCqAgain(traffic, random);
}

void trafficNext(Traffic& traffic, BandRandom& random, Over& over) {
  over = Over{};
  if (traffic.kind == kContest)
    contestNext(traffic, random, over);
  else
    ragchewNext(traffic, random, over);
}

}  // namespace kl
