// SPDX-License-Identifier: GPL-3.0-or-later
// The fake window layer: controls as plain records, every operation logged.
#include <algorithm>
#include <cctype>

#include "runtime/failure.h"
#include "platform/fake/fake_state.h"
#include "runtime/text.h"
#include "seams/window.h"

namespace kl::fake {
namespace {

std::string upper(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return name;
}

FakeControl& find(platform::Control id) {
  auto it = state().controls.find(id);
  if (it == state().controls.end()) fail(errNoSuchControl, "no control #" + std::to_string(static_cast<int>(id)));
  return it->second;
}

// A control by the name a test gives it (the layout's routing name, case
// ignored), or nullptr.
FakeControl* named(const std::string& name) {
  for (auto& [id, c] : state().controls)
    if (upper(c.name) == upper(name)) return &c;
  return nullptr;
}

void addControls(const platform::WindowLayout& layout) {
  for (const platform::ControlLayout& c : layout.controls) {
    FakeControl control{c.name, c.kind, c.click, layout.id, {}, c.enterClicks};
    control.state.text = cp932FromUtf8(c.caption);
    control.state.enabled = c.enabledAtStart;
    control.state.fontPoints = c.fontFace[0] ? c.fontPoints : 9;
    if (c.fontFace[0]) control.state.font = {cp932FromUtf8(c.fontFace), c.fontPoints, false, false, false, false, c.fixedPitch};
    state().controls[c.id] = control;
  }
}

void addMenus(const std::vector<platform::MenuEntry>& entries) {
  for (const platform::MenuEntry& entry : entries) {
    if (entry.kind == platform::MenuEntry::Popup) state().menus[entry.popup] = {entry.routing, true};
    if (entry.kind == platform::MenuEntry::Item) state().menuItems.push_back({entry.routing, entry.handler});
    addMenus(entry.children);
  }
}

const char* windowName(platform::WindowId window) { return window == platform::WindowId::MainForm ? "MainForm" : "Form2"; }

}  // namespace

void record(std::string line) {
  state().log.push_back(line);
  state().logTimesUs.push_back(state().nowUs);
  auto& hooks = state().logHooks;
  for (auto it = hooks.begin(); it != hooks.end(); ++it) {
    if (line.rfind(it->first, 0) != 0) continue;
    auto action = std::move(it->second);
    hooks.erase(it);
    action();
    return;
  }
}

void onLog(const std::string& prefix, std::function<void()> action) {
  state().logHooks.emplace_back(prefix, std::move(action));
}

const std::vector<std::string>& log() { return state().log; }
void clearLog() {
  state().log.clear();
  state().logTimesUs.clear();
}

std::vector<std::string> logLines(const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : state().log)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

std::vector<TimedLine> timedLogLines(const std::string& prefix) {
  std::vector<TimedLine> lines;
  const State& s = state();
  for (std::size_t i = 0; i < s.log.size(); ++i)
    if (s.log[i].rfind(prefix, 0) == 0) lines.push_back({s.logTimesUs[i], s.log[i]});
  return lines;
}

ControlState& control(const std::string& name) {
  FakeControl* c = named(name);
  if (!c) throw ScriptError("the test names no control " + name);
  return c->state;
}

bool windowOpen(platform::WindowId window) { return state().windows.count(window) != 0; }
std::string focused() { return state().focus; }
std::vector<std::string> printedLines(platform::WindowId window) { return state().printed[window]; }

void click(const std::string& name, platform::WindowId window) {
  FakeControl* found = named(name);
  if (!found) throw ScriptError("the test clicks no control " + name);
  FakeControl& c = *found;
  if (!c.state.enabled) return;  // a disabled control takes no clicks
  if (state().clicksIgnored && c.window == platform::WindowId::MainForm) {
    record("ignored click " + c.name);
    return;
  }
  // Option buttons and check boxes change their own state before the handler runs.
  if (c.kind == platform::ControlKind::OptionButton) {
    for (auto& [key, other] : state().controls)
      if (other.kind == platform::ControlKind::OptionButton && other.window == c.window) other.state.checked = false;
    c.state.checked = true;
  } else if (c.kind == platform::ControlKind::CheckBox) {
    c.state.checked = !c.state.checked;
  }
  state().commands.push_back({platform::Command::Click, window, c.name, c.handler});
}

void typeInto(const std::string& name, const std::string& cp932Text) {
  FakeControl* found = named(name);
  if (!found || found->kind != platform::ControlKind::EditBox) throw ScriptError("the test types into no edit box " + name);
  if (!found->state.enabled) return;  // a disabled box takes no keys
  found->state.text = cp932Text;
  if (!cp932Text.empty() && cp932Text.back() == '\r') {
    found->state.text.pop_back();
    if (found->enterClicks) click(state().controls.at(*found->enterClicks).name, found->window);
  }
}

void setKanaLock(bool on) { state().kanaLock = on; }
bool runKeysOn() { return state().runKeys; }

void menu(const std::string& routing) {
  if (state().clicksIgnored) {
    record("ignored menu " + routing);
    return;
  }
  auto item = std::find_if(state().menuItems.begin(), state().menuItems.end(),
                           [&routing](const FakeMenuItem& i) { return upper(i.routing) == upper(routing); });
  if (item == state().menuItems.end()) throw ScriptError("the test chooses no menu item " + routing);
  state().commands.push_back({platform::Command::Menu, platform::WindowId::MainForm, item->routing, item->handler});
}

void command(platform::HandlerRef handler) {
  if (state().clicksIgnored) {
    record(std::string("ignored command ") + handler.name);
    return;
  }
  state().commands.push_back({platform::Command::Menu, platform::WindowId::MainForm, handler.name, handler});
}

}  // namespace kl::fake

namespace kl::platform {

using fake::record;
using fake::state;

void createMainWindow(const WindowLayout& layout, const std::vector<MenuEntry>& menu) {
  state().windows.insert(WindowId::MainForm);
  fake::addControls(layout);
  fake::addMenus(menu);
  record("create MainForm");
}

void createAndShowWindow(const WindowLayout& layout) {
  state().windows.insert(layout.id);
  fake::addControls(layout);
  state().printed[layout.id].clear();
  record(std::string("create ") + fake::windowName(layout.id));
}

bool windowExists(WindowId window) { return state().windows.count(window) != 0; }

void closeWindow(WindowId window) {
  if (window == WindowId::MainForm) {
    fake::closeMainWindow();
    return;
  }
  state().windows.erase(window);
  for (auto it = state().controls.begin(); it != state().controls.end();)
    it = it->second.window == window ? state().controls.erase(it) : std::next(it);
  record(std::string("close ") + fake::windowName(window));
}

void showMaximized(WindowId window) { record(std::string("maximize ") + fake::windowName(window)); }
void makeActive(WindowId window) { record(std::string("activate ") + fake::windowName(window)); }
void focusWindow(WindowId window) {
  state().focus.clear();
  record(std::string("focus ") + fake::windowName(window));
}

void printLine(WindowId window, const std::string& text) {
  state().printed[window].push_back(text);
}

bool controlExists(WindowId window, Control control) {
  auto it = state().controls.find(control);
  return it != state().controls.end() && it->second.window == window;
}

void setText(Control control, const std::string& text) {
  fake::FakeControl& c = fake::find(control);
  c.state.text = text;
  record("text " + c.name + "=" + utf8FromCp932(text));
}

std::string getText(Control control) { return fake::find(control).state.text; }

void setChecked(Control control, bool checked) {
  fake::FakeControl& c = fake::find(control);
  c.state.checked = checked;
  record("check " + c.name + "=" + (checked ? "1" : "0"));
}

bool isChecked(Control control) { return fake::find(control).state.checked; }

void setEnabled(Control control, bool enabled) {
  fake::FakeControl& c = fake::find(control);
  c.state.enabled = enabled;
  record("enable " + c.name + "=" + (enabled ? "1" : "0"));
}

void setFocus(Control control) {
  fake::FakeControl& c = fake::find(control);
  state().focus = c.name;
  record("focus " + c.name);
}

double fontSize(Control control) { return fake::find(control).state.fontPoints; }

void setFontSize(Control control, double points) {
  fake::FakeControl& c = fake::find(control);
  c.state.fontPoints = points;
  c.state.font.points = points;
  record("fontsize " + c.name + "=" + std::to_string(static_cast<int>(points)));
}

void setFont(Control control, const FontSpec& spec) {
  fake::FakeControl& c = fake::find(control);
  c.state.font = spec;
  c.state.fontPoints = spec.points;
  record("font " + c.name + "=" + utf8FromCp932(spec.face) + " " + std::to_string(static_cast<int>(spec.points)));
}

FontSpec font(Control control) { return fake::find(control).state.font; }

void enableMenu(MenuPopup popup, bool enabled) {
  auto it = state().menus.find(popup);
  if (it == state().menus.end()) fail(errNoSuchControl, "no menu #" + std::to_string(static_cast<int>(popup)));
  it->second.enabled = enabled;
  record("menu " + it->second.routing + "=" + (enabled ? "1" : "0"));
}

bool menuHoldsProgram() { return state().menuHeld; }

bool kanaLockOn() { return state().kanaLock; }

void setRunKeys(bool on) { state().runKeys = on; }

void ignoreClicks(bool on) {
  state().clicksIgnored = on;
  record(std::string("clicks ") + (on ? "ignored" : "taken"));
}

void beep() {
  ++state().beeps;
  record("beep");
}

// The fake's display has no paint of its own: a write is shown when made.
void paintNow() { ++state().paintsForced; }

std::optional<std::uint8_t> takeKey() {
  if (state().keys.empty()) return std::nullopt;
  std::uint8_t key = state().keys.front();
  state().keys.pop_front();
  state().lastKeyTypedUs.reset();
  if (!state().keyTimesUs.empty()) {
    state().lastKeyTypedUs = state().keyTimesUs.front();
    state().keyTimesUs.pop_front();
  }
  return key;
}

std::optional<std::uint8_t> peekKey() {
  if (state().keys.empty()) return std::nullopt;
  return state().keys.front();
}

std::optional<std::int64_t> lastKeyTypedUs() { return state().lastKeyTypedUs; }

void typeKeys(const std::string& cp932Keys) { fake::keys(cp932Keys); }

std::optional<Command> takeCommand() {
  if (state().commands.empty()) return std::nullopt;
  Command command = state().commands.front();
  state().commands.pop_front();
  return command;
}

}  // namespace kl::platform
