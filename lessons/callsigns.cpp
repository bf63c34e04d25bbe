// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/callsigns.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "lessons/course_data.h"

namespace kl {
namespace {

// One prefix of the table, with what its row gives.
struct Prefix {
  std::string prefix;
  std::string country;
  double weight = 0;         // its share of the row's weight [calls per thousand]
  std::string digits;        // the digits its calls use
  int shortest = 0;          // the suffix lengths it gives [letters]
  int longest = 0;
  bool draws[2] = {};        // in the world's draw (language 1), in the Japanese draw (language 2)
};

// A rare form: a host before a slash ("HOST/"), a digit after one ("/#"),
// or the letters after one ("/P").
struct RareForm {
  std::string form;
  bool draws[2] = {};
  int perThousand = 0;       // [calls per thousand]
};

// The order of the rows counts: a lookup returns the first entry that fits, and the draw walks
// prefixes and forms in this order, so moving a row changes what a given seed draws.
struct PrefixTable {
  std::vector<Prefix> prefixes;
  std::vector<RareForm> forms;
  std::vector<std::string> hosts;
};

[[noreturn]] void badLine(const std::string& line, const char* why) {
  throw std::logic_error("call_prefixes.txt: " + std::string(why) + ": " + line);
}

// An empty part at the front or in the middle is kept, one after a final separator is not: ",1"
// gives "" and "1", "1," gives just "1", and an empty text gives no parts.
std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Digits alone, so no sign, and at most six of them, which keeps std::stoi from throwing or
// overflowing.
int wholeOf(const std::string& text, const std::string& line) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    badLine(line, "not a whole number");
  return std::stoi(text);
}

// "KA-KG" is KA, KB, ... KG: the last character runs, the rest stays.
std::vector<std::string> expandPrefixes(const std::string& list, const std::string& line) {
  std::vector<std::string> prefixes;
  for (const std::string& item : splitAt(list, ',')) {
    const std::size_t dash = item.find('-');
    if (dash == std::string::npos) {
      if (item.empty()) badLine(line, "an empty prefix");
      prefixes.push_back(item);
      continue;
    }
    const std::string first = item.substr(0, dash), last = item.substr(dash + 1);
    // The ends must be equally long and differ at most in the last character, which must not run
    // backwards; "KA-KG" passes, "KA-LG" and "KG-KA" do not.
    if (first.size() != last.size() || first.empty() || first.substr(0, first.size() - 1) != last.substr(0, last.size() - 1) ||
        first.back() > last.back())
      badLine(line, "not a range of prefixes");
    for (char c = first.back(); c <= last.back(); ++c) prefixes.push_back(first.substr(0, first.size() - 1) + c);
  }
  return prefixes;
}

// "0-1,3,5-7" is 0, 1, 3, 5, 6, 7.
std::string expandDigits(const std::string& list, const std::string& line) {
  std::string digits;
  for (const std::string& item : splitAt(list, ',')) {
    const bool range = item.size() == 3 && item[1] == '-';
    // A single digit is its own front and back, so it passes the same tests as a range and the
    // loop below runs once for it.
    if (!(item.size() == 1 || range) || !std::isdigit(static_cast<unsigned char>(item.front())) ||
        !std::isdigit(static_cast<unsigned char>(item.back())) || item.front() > item.back())
      badLine(line, "not digits");
    // A digit named twice is kept once; a double would come up twice as often when next() picks by
    // position.
    for (char c = item.front(); c <= item.back(); ++c)
      if (digits.find(c) == std::string::npos) digits += c;
  }
  return digits;
}

// Only sets flags and clears none, so `draws` must come in all false.
void readDraws(const std::string& text, bool (&draws)[2], const std::string& line) {
  for (const std::string& item : splitAt(text, ',')) {
    if (item != "1" && item != "2") badLine(line, "draws are 1 and 2");
    draws[item[0] - '1'] = true;
  }
}

// The first word decides the kind of line: "host", "form", or else the prefix list of a row. A bad
// line throws, so no partly read table is ever returned.
PrefixTable readTable(const char* text) {
  PrefixTable table;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "host") {
      for (std::string host; words >> host;) table.hosts.push_back(host);
      continue;
    }
    if (first == "form") {
      RareForm form;
      std::string draws, perThousand;
      if (!(words >> form.form >> draws >> perThousand)) badLine(line, "a form is FORM DRAWS PER-THOUSAND");
      readDraws(draws, form.draws, line);
      form.perThousand = wholeOf(perThousand, line);
      table.forms.push_back(form);
      continue;
    }
    std::string weight, digits, suffix, draws, country;
    if (!(words >> weight >> digits >> suffix >> draws)) badLine(line, "a row is PREFIXES WEIGHT DIGITS SUFFIX DRAWS COUNTRY");
    // The country is the rest of the line and may hold blanks; with nothing left the read fails
    // and `country` stays empty, which the next check catches.
    std::getline(words >> std::ws, country);
    if (country.empty()) badLine(line, "no country");
    const std::vector<std::string> prefixes = expandPrefixes(first, line);
    Prefix made;
    made.country = country;
    // The row's weight is shared out evenly: a weight of 30 over KA, KB and KC gives each 10. The
    // list has at least one prefix here, since an empty one has already thrown.
    made.weight = static_cast<double>(wholeOf(weight, line)) / static_cast<double>(prefixes.size());
    made.digits = expandDigits(digits, line);
    // Without a dash both lengths are the same number: "3" gives 3 to 3, "1-3" gives 1 to 3.
    const std::size_t dash = suffix.find('-');
    made.shortest = wholeOf(suffix.substr(0, dash), line);
    made.longest = dash == std::string::npos ? made.shortest : wholeOf(suffix.substr(dash + 1), line);
    if (made.shortest < 1 || made.longest < made.shortest || made.longest > 4) badLine(line, "suffixes of 1 to 4 letters");
    readDraws(draws, made.draws, line);
    for (const std::string& prefix : prefixes) {
      made.prefix = prefix;
      table.prefixes.push_back(made);
    }
  }
  return table;
}

// Read at the first use and then kept unchanged to the end of the program, so the pointers the
// lookups below return stay valid.
const PrefixTable& prefixTable() {
  static const PrefixTable table = readTable(course_data::callPrefixes);
  return table;
}

// A special-event row is its country's all the same.
std::string_view countryOf(const Prefix& p) {
  // A view into `p`, not a copy: the result must not outlive the row. Without " (" the find gives
  // npos and the whole name is returned.
  const std::string_view country = p.country;
  return country.substr(0, country.find(" ("));
}

bool inDraw(const bool (&draws)[2], int language) { return draws[language == 2 ? 1 : 0]; }

bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The prefix of the table that `call` (no slash) is made of, or none.
const Prefix* prefixOf(std::string_view call, int language) {
  // A row that fails on digit or suffix does not end the search, because a longer or later prefix
  // may still fit the same call.
  for (const Prefix& p : prefixTable().prefixes) {
    // The length test comes before the digit is read: a call that is nothing but the prefix has no
    // character there.
    if (!inDraw(p.draws, language) || !call.starts_with(p.prefix) || call.size() <= p.prefix.size()) continue;
    const char digit = call[p.prefix.size()];
    const std::string_view suffix = call.substr(p.prefix.size() + 1);
    if (p.digits.find(digit) == std::string::npos || !std::ranges::all_of(suffix, isLetter)) continue;
    const int length = static_cast<int>(suffix.size());
    if (length >= p.shortest && length <= p.longest) return &p;
  }
  return nullptr;
}

// The country a host prefix (as sent before a slash, perhaps with its
// digit: "DL", "EA8") belongs to, or none.
const Prefix* hostCountry(std::string_view host) {
  // The draws are not looked at, so a host is found even when its prefix belongs to the other
  // language's draw.
  for (const Prefix& p : prefixTable().prefixes)
    if (host == p.prefix || (host.size() == p.prefix.size() + 1 && host.starts_with(p.prefix) &&
                             p.digits.find(host.back()) != std::string::npos))
      return &p;
  return nullptr;
}

const RareForm* formOf(std::string_view form, int language) {
  for (const RareForm& f : prefixTable().forms)
    if (inDraw(f.draws, language) && f.form == form) return &f;
  return nullptr;
}

}  // namespace

CallsignDraw::CallsignDraw(int language, std::uint64_t seed) : language_(language == 2 ? 2 : 1), state_(seed) {}

// splitmix64: every seed, 0 too, starts a full-length sequence.
std::uint64_t CallsignDraw::random() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// Scales the 64 random bits to the range by taking the upper half of the product: bits at half
// their range with n = 26 give 13. Each call uses up one random number, whatever n is.
int CallsignDraw::below(int n) {
  return static_cast<int>((static_cast<unsigned __int128>(random()) * static_cast<unsigned>(n)) >> 64);
}

// The same seed gives the same calls only while the random numbers are taken in the same order and
// number; one more or one fewer shifts everything after it.
std::string CallsignDraw::next() {
  const PrefixTable& table = prefixTable();
  double total = 0;
  for (const Prefix& p : table.prefixes)
    if (inDraw(p.draws, language_)) total += p.weight;
  std::string call;
  for (;;) {
    // A prefix by its weight: a point in [0, total) and the prefix it falls in.
    double point = static_cast<double>(random() >> 11) * 0x1p-53 * total;
    // Holds the last prefix of this draw passed so far, so one is chosen even if rounding leaves
    // `point` at zero or above after the last weight. With weights 10, 20 and 5, a point of 12
    // goes to 2, then to -18, and the second is taken.
    const Prefix* chosen = nullptr;
    for (const Prefix& p : table.prefixes) {
      if (!inDraw(p.draws, language_)) continue;
      chosen = &p;
      if ((point -= p.weight) < 0) break;
    }
    call = chosen->prefix;
    call += chosen->digits[static_cast<std::size_t>(below(static_cast<int>(chosen->digits.size())))];
    const int letters = chosen->shortest + below(chosen->longest - chosen->shortest + 1);
    for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + below(26));
    // The same station portable is the same call: the form is not told apart.
    if (!given_.insert(call).second) continue;
    // One roll serves all the forms, each taking its share off it: with shares of 5 and 10, a roll
    // of 12 goes to 7, then to -3, and the second form is used. A roll that outlasts them leaves
    // the call plain.
    int roll = below(1000);
    for (const RareForm& form : table.forms) {
      // The draw is tested first, so a form of the other language takes nothing off the roll.
      if (!inDraw(form.draws, language_) || (roll -= form.perThousand) >= 0) continue;
      if (form.form == "HOST/") {
        const std::string& host = table.hosts[static_cast<std::size_t>(below(static_cast<int>(table.hosts.size())))];
        // Worked from abroad: a host of the call's own country is no host.
        if (countryOf(*hostCountry(host)) != countryOf(*chosen)) call = host + "/" + call;
      } else if (form.form == "/#") {
        const char home = call[chosen->prefix.size()];
        // One of the nine digits other than the call's own: with home 3, the values 0 to 2 stay
        // and 3 to 8 become 4 to 9.
        const char area = static_cast<char>('0' + below(9));
        call += std::string("/") + static_cast<char>(area >= home ? area + 1 : area);
      } else {
        // The form carries its own slash, as in "/P".
        call += form.form;
      }
      break;
    }
    return call;
  }
}

bool wellFormedCall(std::string_view call, int language) {
  if (language != 2) language = 1;
  const std::size_t slash = call.find('/');
  if (slash == std::string_view::npos) return prefixOf(call, language) != nullptr;
  if (call.find('/', slash + 1) != std::string_view::npos) return false;  // one rare form at most
  const std::string_view before = call.substr(0, slash), after = call.substr(slash + 1);
  // The part before the slash is tried as the call first; only if it is none can it be a host,
  // with the call after it.
  if (const Prefix* home = prefixOf(before, language)) {
    if (after.size() == 1 && isDigit(after[0]))
      return formOf("/#", language) && after[0] != before[home->prefix.size()];
    // "/#" is the table's name for the digit form, so a literal "#" after the slash would
    // otherwise be found there and pass.
    return after != "#" && formOf("/" + std::string(after), language);
  }
  const Prefix* home = prefixOf(after, language);
  const std::vector<std::string>& hosts = prefixTable().hosts;
  // The host must stand in the host list exactly as written; being a known prefix is not enough.
  if (!home || !formOf("HOST/", language) || std::find(hosts.begin(), hosts.end(), before) == hosts.end()) return false;
  const Prefix* host = hostCountry(before);
  return host && countryOf(*host) != countryOf(*home);
}

}  // namespace kl
