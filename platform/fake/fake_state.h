// SPDX-License-Identifier: GPL-3.0-or-later
// The fake platform's state, shared by its source files only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "seams/audio_output.h"
#include "platform/fake/fake_key_dialog.h"
#include "platform/fake/fake_platform.h"
#include "seams/printing.h"
#include "seams/progress_window.h"
#include "seams/window.h"

namespace kl::fake {

struct FakeControl {
  std::string name;   // the routing name, as the layout spells it: the log's and the tests' name
  platform::ControlKind kind;
  platform::HandlerRef handler;
  platform::WindowId window;
  ControlState state;
  std::optional<platform::Control> enterClicks;  // an edit box's button for Enter
};

struct FakePopup {
  std::string routing;
  bool enabled = true;
};

struct FakeMenuItem {
  std::string routing;
  platform::HandlerRef handler;
};

struct MessageBoxAnswer {
  int answer;
  std::function<void()> whileOpen;
};

struct State {
  // clock and script
  std::int64_t nowUs = 0;
  int midnightOffsetS = 10 * 3600;
  // How long the clock may run with nothing scripted before a wait counts
  // as endless (virtual time) [us].
  std::int64_t idleLimitUs = std::int64_t{15} * 60 * 1000000;
  std::map<std::pair<std::int64_t, long>, std::function<void()>> script;  // (time, order) -> action
  long scriptSequence = 0;
  bool wakePosted = false;
  std::int64_t wakeDelayUs = 0;  // the program thread answers a wake-up this late
  bool ended = false;
  bool menuHeld = false;
  bool kanaLock = false;
  bool runKeys = false;  // setRunKeys: F1 and F5 typed (tests type their bytes either way)
  bool clicksIgnored = false;

  // windows
  std::set<platform::WindowId> windows;
  std::map<platform::Control, FakeControl> controls;
  std::map<platform::MenuPopup, FakePopup> menus;
  std::vector<FakeMenuItem> menuItems;
  std::map<platform::WindowId, std::vector<std::string>> printed;
  std::string focus;
  std::deque<std::uint8_t> keys;
  std::deque<std::int64_t> keyTimesUs;              // when each of `keys` was typed
  std::optional<std::int64_t> lastKeyTypedUs;
  std::deque<platform::Command> commands;
  std::vector<std::string> log;
  std::vector<std::int64_t> logTimesUs;             // when each line of `log` was made
  std::vector<std::pair<std::string, std::function<void()>>> logHooks;
  int beeps = 0;
  int paintsForced = 0;  // paintNow calls

  // dialogs
  std::deque<MessageBoxAnswer> messageBoxAnswers;
  std::deque<std::string> inputBoxAnswers;
  std::deque<std::optional<std::string>> openFileAnswers;
  std::deque<std::optional<platform::FontSpec>> fontAnswers;
  std::deque<FormAnswer> formAnswers;
  std::vector<platform::FormRequest> formRequests;
  struct PrintAnswer {
    platform::PrintResult result;
    std::string failure, file;
  };
  std::deque<PrintAnswer> printAnswers;
  std::vector<platform::PrintJob> printJobs;
  std::deque<KeyDialogAnswer> keyDialogAnswers;
  std::vector<platform::FormRequest> keyDialogRequests;
  std::vector<platform::KeyTryView> keyTryViews;

  // the progress window
  bool progressOpen = false;
  std::deque<platform::ProgressRequest> progressRequests;
  std::vector<platform::ProgressView> progressViews;
  std::deque<std::optional<std::string>> exportFileAnswers;

  // files
  std::map<std::string, std::string> files;
  std::set<std::string> unreadable;
  std::map<std::string, std::size_t> readFailsAt;   // path -> offset at which a read fails
  struct OpenFile {
    std::string path;
    std::size_t position = 0;
  };
  std::map<int, OpenFile> openFiles;               // handle -> file
  int nextHandle = 3;
  std::size_t pieceBytes = 5;                      // the most one read returns: every rule meets piece boundaries
  bool writesFail = false;
  bool replaceFails = false;
  std::function<void()> beforeReplace;
  int tempFiles = 0;

  // audio
  platform::AudioFormat audioFormat{8000, 40, 40, false};
  platform::AudioFill audioFill = nullptr;
  void* audioUser = nullptr;
  std::int64_t audioFramePosition = 0;  // the clock, in frames since the output started
  std::int64_t audioPulledEnd = 0;      // where what the device has pulled from the source ends [frames]
  std::int64_t audioStartUs = 0;
  std::vector<float> audioBuffer;
  bool capture = false;
  std::vector<float> captured;
  int audioDrops = 0;                    // dropQueuedAudio calls
};

State& state();
void record(std::string line);

// A form's answer checked against its request (a value for each field,
// each within its field's range), and its log line's end ("1,2,3" or
// "(cancel)"); a wrong answer fails the test.
std::string checkedFormAnswer(const platform::FormRequest& request, const std::optional<std::vector<int>>& values);
// "form CONDITIONS|&Effective speed=0|...": a form as the log shows it.
std::string shownForm(const std::string& kind, const platform::FormRequest& request);

}  // namespace kl::fake
