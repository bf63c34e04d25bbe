// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted fake platform that the core's tests link in place of Qt and the
// sound device.
//
// It runs on a virtual clock: time stands still while the program works and
// jumps ahead only when the program waits, to the next scripted action, the
// wait's deadline, or the moment the audio output wakes the program. The
// audio output runs the program's real sample source on that clock, so a
// whole lesson runs in milliseconds and always the same way.
//
// Everything the program does to the window is recorded: display writes,
// check marks, enabling, focus, message boxes, beeps, menus.
//
//   given a START click at 0 ms and a close at 30 s,
//   fake::clickAt(0, "Button1"); fake::closeMainWindowAt(30000);
//   ... run the main flow until it throws ProgramEnd ...
//   we should see  fake::log() contain "text Text10= 1:RECEIVE SENTENCE"
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "seams/audio_output.h"
#include "seams/dialogs.h"
#include "runtime/failure.h"
#include "seams/printing.h"
#include "seams/progress_window.h"
#include "seams/window.h"

namespace kl::fake {

// A wait that nothing can end (no script left, no audio, no deadline), or a
// dialog without a scripted answer: the test is wrong, not the program.
// It passes every handler and the error report untouched.
struct ScriptError : std::logic_error, HarnessError {
  using std::logic_error::logic_error;
};

// Back to the start: clock at 0, no windows, empty queues, empty files,
// empty records, audio stopped, default audio format.
void reset();

// --- the virtual clock -------------------------------------------------------
std::int64_t nowUs();                 // [us]
std::int64_t nowMs();                 // [ms]
void setLocalMidnightOffsetSeconds(int seconds);  // wall clock at virtual 0 [s since midnight]

// --- script: actions fire when the clock reaches their time ------------------
// Controls and menu items are named as the layout and the menu spell them
// ("Button1", "LTXT"; case ignored); a name the window does not have fails
// the test.
void at(std::int64_t ms, std::function<void()> action);
void clickAt(std::int64_t ms, const std::string& control, platform::WindowId window = platform::WindowId::MainForm);
void menuAt(std::int64_t ms, const std::string& routing);
// A command that runs `handler`, as a menu item of a test's own would give it.
void commandAt(std::int64_t ms, platform::HandlerRef handler);
void keysAt(std::int64_t ms, const std::string& cp932Keys);
// Text typed into an edit box (it replaces what the box held); a final CR is
// Enter, which clicks the box's button as the window layer does.
void typeIntoAt(std::int64_t ms, const std::string& control, const std::string& cp932Text);
void closeMainWindowAt(std::int64_t ms);
void menuHoldAt(std::int64_t ms, bool held);   // the PAUSE menu opened / closed
void setKanaLock(bool on);                     // the keyboard's kana lock (kanaLockOn)
bool runKeysOn();                              // F1 and F5 typed (setRunKeys)

// Immediate forms, for use inside `at` actions and dialog answers.
void click(const std::string& control, platform::WindowId window = platform::WindowId::MainForm);
void menu(const std::string& routing);
void command(platform::HandlerRef handler);
void keys(const std::string& cp932Keys);
void typeInto(const std::string& control, const std::string& cp932Text);
void closeMainWindow();

// --- dialog answers, consumed in order ----------------------------------------
// A dialog may also run an action while it is "open" (a command given while
// a modal box is up); pass it as `whileOpen`.
void answerMessageBox(int answer, std::function<void()> whileOpen = {});
void answerInputBox(const std::string& cp932Text);      // "\x1b" for Cancel
void answerOpenFile(std::optional<std::string> path);    // nullopt for Cancel
void answerFont(std::optional<platform::FontSpec> font);
// A form's answer from what it was shown: its fields' values, or nullopt
// for Cancel. Each request shown is kept (formRequests).
using FormAnswer = std::function<std::optional<std::vector<int>>(const platform::FormRequest&)>;
void answerForm(FormAnswer answer);
const std::vector<platform::FormRequest>& formRequests();
// `file`: the file that FileFailed could not write.
void answerPrint(platform::PrintResult result, std::string failure = {}, std::string file = {});

// --- the progress window ------------------------------------------------------
// What the user asks of the open window, taken in order; and the answers of
// its export dialog (nullopt for Cancel).
void answerProgress(platform::ProgressRequest request);
void answerExportFile(std::optional<std::string> path);
// Every view the window was shown with, in order (kept after it closed).
const std::vector<platform::ProgressView>& progressViews();
bool progressOpen();

// --- virtual file system --------------------------------------------------------
void putFile(const std::string& path, const std::string& bytes);
void putUnreadableFile(const std::string& path);   // exists, but reading fails
// Reading the file fails ("Input/output error") once `offset` bytes are read.
void failReadsAt(const std::string& path, std::size_t offset);
int openFileCount();                                 // opened and not yet closed
std::optional<std::string> fileBytes(const std::string& path);
void makeWritesFail(bool fail);                     // createFile and createFileBeside fail with 52
void makeReplaceFail(bool fail);                    // replaceFile fails with 52 ("Is a directory")
// Runs once, inside the next replaceFile, before anything is replaced: a test
// throws from it to stand for a program killed between writing and renaming.
void beforeReplace(std::function<void()> action);

// --- what the program did -----------------------------------------------------
// One line per operation, in order, e.g.
//   "text Text10= 15 13"   "check Radio1=1"   "enable Button1=0"
//   "focus Button1"        "beep"             "menu DUMMY2=0"
//   "msgbox PAUSE|Are you ready？|0|0 -> 0" (texts shown as UTF-8)
const std::vector<std::string>& log();
void clearLog();
// Runs `action` once, right after the first operation whose log line begins
// with `prefix` (a test throws from it to make that operation fail).
void onLog(const std::string& prefix, std::function<void()> action);
// The log lines that begin with `prefix`.
std::vector<std::string> logLines(const std::string& prefix);
// The same with the virtual time of each operation (display timing).
struct TimedLine {
  std::int64_t us = 0;  // [us]
  std::string line;
};
std::vector<TimedLine> timedLogLines(const std::string& prefix);

struct ControlState {
  std::string text;          // CP932
  bool checked = false;
  bool enabled = true;
  double fontPoints = 0;
  platform::FontSpec font;
};
ControlState& control(const std::string& name);   // fails the test for an unknown name
bool windowOpen(platform::WindowId window);
std::string focused();                             // control name, or "" for a window
std::vector<std::string> printedLines(platform::WindowId window);   // Form2's text area
std::vector<platform::PrintJob> printJobs();

// --- audio --------------------------------------------------------------------
// The format the fake output reports; the default is 8000 Hz, 40-frame
// buffers (5 ms), 40 frames of latency.
void setAudioFormat(platform::AudioFormat format);
bool audioRunning();
// When on, every sample the output pulled is kept (see audioSamples).
void captureAudio(bool on);
const std::vector<float>& audioSamples();
// How often the program dropped what the output held (dropQueuedAudio); the
// samples dropped read as silence in audioSamples.
int audioDrops();
int beepCount();

// The program thread answers whatever ends a wait (the audio output's
// wake-up, a deadline) this late, the output playing on meanwhile (a busy
// machine) [ms]. Default 0.
void setWakeDelayMs(std::int64_t ms);

}  // namespace kl::fake
