// SPDX-License-Identifier: GPL-3.0-or-later
// The course's word lists, built into the program from lessons/course_data/:
// UTF-8 text, one entry a line, "#" starting a comment line.
#pragma once

namespace kl::course_data {

extern const char* const englishWords;
extern const char* const abbreviations;
extern const char* const qCodes;
extern const char* const callsignPrefixes;
extern const char* const callPrefixes;  // the prefix table of the drills' calls (lessons/callsigns.h)
extern const char* const kanaWords;  // katakana, folded to the trainer's kana when read
extern const char* const qsoEnglish;   // QSO COPY's grammars (lessons/qso_template.h)
extern const char* const qsoJapanese;

}  // namespace kl::course_data
