// SPDX-License-Identifier: GPL-3.0-or-later
// The QSO grammar's data read into rules: a small template language of
// alternatives, optional parts, parts in any order, numbers, the stations'
// slots and the overs (docs/QSO-GRAMMAR.md). Reading checks everything that
// can be checked before a draw: every literal is sent by the language's code
// table, every rule named exists and none refers to itself; a fault is thrown
// as std::runtime_error "FILE:LINE: what".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

struct QsoNode {
  enum class Kind {
    Text,      // `text`: CP932, as sent
    Space,     // a word space
    Rule,      // `text`: the rule drawn
    Number,    // a whole number from `low` to `high`
    Slot,      // `text`: the slot's key; `mine`: the speaker's own, else the other station's;
               // `fresh`: the speaker's own, said only while not yet told
    Over,      // a new over, sent by `station` (0 A, 1 B)
    Sequence,  // `parts` one after the other
    Choice,    // one of `parts`
    Optional,  // one of `parts`, or nothing
    AllOf,     // every one of `parts`, in an order drawn
  };
  Kind kind = Kind::Sequence;
  std::string text;
  bool mine = false;
  bool fresh = false;
  int low = 0, high = 0;
  int station = 0;
  int line = 0;  // where it is written
  std::vector<QsoNode> parts;
};

struct QsoRule {
  QsoNode choice;  // a Choice of the rule's alternatives
  int line = 0;
};

struct QsoGrammar {
  std::string fileName;                     // as the faults name it
  int language = 1;                         // 1 ENGLISH, 2 JAPANESE
  bool wabunSignals = false;                // the kana runs framed by the Wabun opening and closing signals
  std::map<std::string, QsoRule> rules;     // by name
  std::map<std::string, std::string> asks;  // a fact's question by its key: CP932, "{call}" its station's call
  std::vector<std::string> distinct;        // the slots whose values the two stations never share
  std::vector<std::string> byCall;          // the slots drawn from a rule of the station's call ("qth_ja1")
};

// Reads a grammar of `language` from its UTF-8 text (kana folded to the
// trainer's kana in JAPANESE); throws std::runtime_error at the first fault.
std::shared_ptr<const QsoGrammar> readQsoGrammar(std::string_view text, const std::string& fileName, int language);

// The texts of a rule whose alternatives are all plain text (a list such as
// the names) or other such rules, CP932; empty for any other rule.
std::vector<std::string> qsoListEntries(const QsoGrammar& grammar, const std::string& rule);

// The keys by which a slot of @by-call is looked up for `call`, the most
// particular first: its prefix with the digit, the prefix, the prefix's
// first character with the digit, that character ("JA1ABC": "ja1", "ja",
// "j1", "j"). A host before a slash is where the station is ("DL/G4ABC":
// "dl", "d"), and a digit after one its area ("JA1ABC/3": "ja3", ...).
std::vector<std::string> callKeys(std::string_view call);

}  // namespace kl
