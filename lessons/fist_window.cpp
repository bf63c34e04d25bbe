// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/fist_window.h"

#include <filesystem>
#include <optional>

#include "runtime/text.h"
#include "seams/files.h"
#include "seams/fist_dialog.h"

namespace kl {
namespace {

constexpr int kPictureWidth = 1600;  // [px] of a saved graph

platform::KeyingGraphView graphView(const std::vector<DecodedCharacter>& keyed, double unitUs) {
  const KeyingGraph g = keyingGraph(keyed, unitUs);
  platform::KeyingGraphView view;
  for (const GraphMark& m : g.ideal) view.ideal.push_back({m.fromUnits, m.toUnits});
  for (const GraphMark& m : g.sent) view.sent.push_back({m.fromUnits, m.toUnits});
  view.lengthUnits = g.lengthUnits;
  // Each character named under its first mark, in the graph's own units.
  std::int64_t originUs = -1;
  for (const DecodedCharacter& c : keyed) {
    if (c.text == " " || c.markUs.empty()) continue;
    if (originUs < 0) originUs = c.startUs;
    view.labels.push_back({static_cast<double>(c.startUs - originUs) / unitUs, c.text});
  }
  return view;
}

// Writes `bytes` to a path the user chooses; the outcome for the status line.
std::string save(const char* title, const char* typeName, const char* suffix, const char* suggested,
                 const std::string& bytes) {
  const std::optional<std::string> path =
      platform::saveFileDialog(platform::WindowId::MainForm, title, typeName, suffix, suggested);
  if (!path) return "";
  std::string temporary, message;
  if (platform::createFileBeside(*path, bytes, &temporary, &message) != 0 ||
      platform::replaceFile(temporary, *path, &message) != 0)
    return " Not saved: " + cp932FromUtf8(message);
  return " Saved " + cp932FromUtf8(std::filesystem::path(*path).filename().string()) + ".";
}

}  // namespace

std::string showFistWindow(const std::string& title, const std::vector<DecodedCharacter>& keyed,
                           const FistReport& report) {
  const platform::FistDialogRequest request{title, fistReportText(report), graphView(keyed, report.unitUs)};
  std::string outcome;
  for (;;) {
    switch (platform::fistDialog(platform::WindowId::MainForm, request)) {
      case platform::FistDialogAnswer::Close:
        return outcome;
      case platform::FistDialogAnswer::SaveGraph:
        outcome = save("Save the keying graph", "PNG picture", "png", "keying.png",
                       platform::keyingGraphPng(request.graph, kPictureWidth));
        break;
      case platform::FistDialogAnswer::SaveFigures:
        outcome = save("Save the fist's figures", "CSV", "csv", "fist.csv", fistFiguresCsv(report));
        break;
    }
  }
}

}  // namespace kl
