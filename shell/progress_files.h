// SPDX-License-Identifier: GPL-3.0-or-later
// What the PROGRESS parts share of the record's days and of the CSV export:
// a day read from the record, and a part's tables written beside the
// answers' CSV under names of their own.
#pragma once

#include <string>

namespace kl {

// The record's local date "YYYY-MM-DD" as a day of a chart; false for a
// time that is no date (a file written by hand or by another program).
bool recordDay(const std::string& text, int& year, int& month, int& day);

// NAME.csv -> NAME-what.csv beside it.
std::string csvBeside(const std::string& answersPath, const char* what);

// Writes `text` as `path` whole (beside it first, then put in its place, so
// that a failure leaves an earlier file as it was); false with the reason.
bool writeCsvWhole(const std::string& path, const std::string& text, std::string* message);

// The status text of an export of `count` `noun`s (its plural with an "s")
// written to the files at `paths` (one or two), or of its failure
// ("" when there is nothing to export).
struct CsvFile {
  std::string path, text;
};
std::string exportCsvFiles(int count, const char* noun, const CsvFile* files, int fileCount);

}  // namespace kl
