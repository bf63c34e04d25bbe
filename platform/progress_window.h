// The progress window: what the practice record says about the learner, for
// one language over one period. The program builds the figures (CP932 texts,
// characters as the main display shows them) and hands them over whole; the
// window shows them and only queues what the user asks for, which the program
// takes with takeProgressRequest while it waits. It is modal: the main window
// takes no clicks or keys while it is open.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kl::platform {

struct ProgressCharacterRow {
  std::string character;                 // CP932, as the main display shows it
  int answers = 0;
  int right = 0;
  std::optional<int> medianReactionMs;   // [ms]
};

struct ProgressConfusionRow {
  std::string heard, typed;              // CP932, as shown
  int count = 0;
};

struct ProgressDayRow {
  int year = 0, month = 0, day = 0;      // local date
  int answers = 0;
  int right = 0;
  std::optional<int> medianReactionMs;   // [ms]
};

enum ProgressPeriod { periodToday = 0, periodLast7Days = 1, periodAll = 2 };

struct ProgressView {
  int language = 1;                      // 1 ENGLISH, 2 JAPANESE: the choice shown
  int period = periodAll;
  int answers = 0;                       // in the language and period
  // When not empty, shown in place of the figures: how to fill an empty
  // record, or why the record cannot be read (CP932; CR breaks lines).
  std::string notice;
  std::vector<ProgressCharacterRow> characters;
  std::vector<ProgressConfusionRow> confusions;  // most frequent first
  std::vector<ProgressDayRow> days;              // oldest first
  std::string cramLetters;               // CP932, as shown; what the cram button enters
  bool cramEnabled = false;
  std::string cramNote;                  // CP932; beside the cram button (why it is greyed)
  bool exportEnabled = false;
  std::string status;                    // CP932; the last export's result, or ""
};

enum class ProgressAction { Close, Choose, Cram, Export };

struct ProgressRequest {
  ProgressAction action = ProgressAction::Close;
  int language = 1;                      // Choose: the language and period chosen
  int period = periodAll;
};

// Opens the window with the view, or shows the new view in the open window.
void showProgressWindow(const ProgressView& view);
bool progressWindowOpen();
void closeProgressWindow();
// What the user asked for, oldest first; closing the window by its frame
// gives Close.
std::optional<ProgressRequest> takeProgressRequest();

// The save dialog of the CSV export, over the progress window: the chosen
// path (native bytes), or nothing on Cancel. Asks before replacing a file.
std::optional<std::string> exportFileDialog(const std::string& suggestedName);

}  // namespace kl::platform
