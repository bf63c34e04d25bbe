// SPDX-License-Identifier: GPL-3.0-or-later
// The fake's dialogs answer from the script; an unscripted dialog fails the test.
#include "seams/dialogs.h"
#include "platform/fake/fake_state.h"
#include "seams/printing.h"
#include "runtime/text.h"

namespace kl::fake {

void answerMessageBox(int answer, std::function<void()> whileOpen) {
  state().messageBoxAnswers.push_back({answer, std::move(whileOpen)});
}
void answerInputBox(const std::string& cp932Text) { state().inputBoxAnswers.push_back(cp932Text); }
void answerOpenFile(std::optional<std::string> path) { state().openFileAnswers.push_back(std::move(path)); }
void answerFont(std::optional<platform::FontSpec> font) { state().fontAnswers.push_back(std::move(font)); }
void answerForm(FormAnswer answer) { state().formAnswers.push_back(std::move(answer)); }
const std::vector<platform::FormRequest>& formRequests() { return state().formRequests; }
void answerPrint(platform::PrintResult result, std::string failure, std::string file) {
  state().printAnswers.push_back({result, std::move(failure), std::move(file)});
}
std::vector<platform::PrintJob> printJobs() { return state().printJobs; }

std::string shownForm(const std::string& kind, const platform::FormRequest& request) {
  std::string shown = kind + " " + utf8FromCp932(request.title);
  for (const platform::FormField& f : request.fields)
    shown += "|" + utf8FromCp932(f.caption) + "=" + std::to_string(f.value);
  return shown;
}

std::string checkedFormAnswer(const platform::FormRequest& request, const std::optional<std::vector<int>>& values) {
  if (!values) return "(cancel)";
  if (values->size() != request.fields.size())
    throw ScriptError("a form answer of " + std::to_string(values->size()) + " values for " +
                      std::to_string(request.fields.size()) + " fields");
  // The dialog keeps every value within its field's range.
  std::string got;
  for (std::size_t i = 0; i < values->size(); ++i) {
    const platform::FormField& f = request.fields[i];
    const int highest = f.kind == platform::FormField::Choice ? static_cast<int>(f.choices.size()) - 1 : f.highest;
    const int lowest = f.kind == platform::FormField::Choice ? 0 : f.lowest;
    if ((*values)[i] < lowest || (*values)[i] > highest)
      throw ScriptError("a form answer out of range for " + utf8FromCp932(f.caption));
    got += (got.empty() ? "" : ",") + std::to_string((*values)[i]);
  }
  return got;
}

}  // namespace kl::fake

namespace kl::platform {

using fake::record;
using fake::state;

namespace {

int answerBox(const std::string& caption, const std::string& utf8Text, int buttons, int icon) {
  const std::string shown =
      "msgbox " + utf8FromCp932(caption) + "|" + utf8Text + "|" + std::to_string(buttons) + "|" + std::to_string(icon);
  if (state().messageBoxAnswers.empty()) throw fake::ScriptError("unscripted " + shown);
  fake::MessageBoxAnswer answer = std::move(state().messageBoxAnswers.front());
  state().messageBoxAnswers.pop_front();
  if (answer.whileOpen) answer.whileOpen();
  record(shown + " -> " + std::to_string(answer.answer));
  return answer.answer;
}

}  // namespace

int messageBox(WindowId, const std::string& caption, const std::string& text, int buttons, int icon) {
  return answerBox(caption, utf8FromCp932(text), buttons, icon);
}

int messageBoxWithPath(WindowId, const std::string& caption, const std::string& before, const std::string& path,
                       const std::string& after, int buttons, int icon) {
  return answerBox(caption, utf8FromCp932(before) + shownFileName(path) + utf8FromCp932(after), buttons, icon);
}

std::string inputBox(WindowId, const std::string& caption, const std::string& prompt, const std::string& defaultText) {
  const std::string shown = "inputbox " + utf8FromCp932(caption) + "|" + utf8FromCp932(prompt) + "|" + utf8FromCp932(defaultText);
  if (state().inputBoxAnswers.empty()) throw fake::ScriptError("unscripted " + shown);
  std::string answer = state().inputBoxAnswers.front().substr(0, 64);
  state().inputBoxAnswers.pop_front();
  record(shown + " -> " + utf8FromCp932(answer));
  return answer;
}

std::optional<std::string> openFileDialog(WindowId, const OpenFileRequest& request) {
  const std::string shown = "openfile " + utf8FromCp932(request.title) + "|" + utf8FromCp932(request.initialName) + "|" +
                            utf8FromCp932(request.typeDescription) + "|" + utf8FromCp932(request.typePattern);
  if (state().openFileAnswers.empty()) throw fake::ScriptError("unscripted " + shown);
  std::optional<std::string> answer = state().openFileAnswers.front();
  state().openFileAnswers.pop_front();
  record(shown + " -> " + (answer ? *answer : std::string("(cancel)")));
  return answer;
}

std::optional<FontSpec> fontDialog(WindowId) {
  if (state().fontAnswers.empty()) throw fake::ScriptError("unscripted font dialog");
  std::optional<FontSpec> answer = state().fontAnswers.front();
  state().fontAnswers.pop_front();
  record(std::string("fontdialog -> ") + (answer ? utf8FromCp932(answer->face) : std::string("(cancel)")));
  return answer;
}

std::optional<std::vector<int>> formDialog(WindowId, const FormRequest& request) {
  const std::string shown = fake::shownForm("form", request);
  if (state().formAnswers.empty()) throw fake::ScriptError("unscripted " + shown);
  fake::FormAnswer answer = std::move(state().formAnswers.front());
  state().formAnswers.pop_front();
  state().formRequests.push_back(request);
  std::optional<std::vector<int>> values = answer(request);
  record(shown + " -> " + fake::checkedFormAnswer(request, values));
  return values;
}

PrintResult printDocument(const PrintJob& job, std::string* failure, std::string* failedFile) {
  if (state().printAnswers.empty()) throw fake::ScriptError("unscripted print dialog");
  auto [result, reason, file] = state().printAnswers.front();
  state().printAnswers.pop_front();
  if (result == PrintResult::Printed) state().printJobs.push_back(job);
  if ((result == PrintResult::Failed || result == PrintResult::FileFailed) && failure) *failure = reason;
  if (result == PrintResult::FileFailed && failedFile) *failedFile = file;
  record("print " + utf8FromCp932(job.documentName) + " -> " +
         (result == PrintResult::Printed     ? "printed"
          : result == PrintResult::Cancelled ? "cancelled"
          : result == PrintResult::Failed    ? "failed"
                                             : "file failed"));
  return result;
}

}  // namespace kl::platform
