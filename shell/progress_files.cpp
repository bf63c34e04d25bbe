// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/progress_files.h"

#include <cstdio>
#include <filesystem>

#include "runtime/text.h"
#include "seams/files.h"

namespace kl {

bool recordDay(const std::string& text, int& year, int& month, int& day) {
  return std::sscanf(text.c_str(), "%4d-%2d-%2d", &year, &month, &day) == 3 && month >= 1 && month <= 12 && day >= 1 &&
         day <= 31;
}

std::string csvBeside(const std::string& answersPath, const char* what) {
  std::filesystem::path p(answersPath);
  const std::string stem = p.extension() == ".csv" ? p.stem().string() : p.filename().string();
  return (p.parent_path() / (stem + "-" + what + ".csv")).string();
}

bool writeCsvWhole(const std::string& path, const std::string& text, std::string* message) {
  std::string temporary;
  return platform::createFileBeside(path, text, &temporary, message) == 0 &&
         platform::replaceFile(temporary, path, message) == 0;
}

std::string exportCsvFiles(int count, const char* noun, const CsvFile* files, int fileCount) {
  if (count == 0) return "";
  std::string message, names;
  for (int k = 0; k < fileCount; ++k) {
    if (!writeCsvWhole(files[k].path, files[k].text, &message)) return "The export failed: " + cp932FromUtf8(message);
    names += (k == 0 ? "" : " and ") + cp932FromUtf8(std::filesystem::path(files[k].path).filename().string());
  }
  return " " + std::to_string(count) + " " + noun + (count == 1 ? "" : "s") + " to " + names + ".";
}

}  // namespace kl
