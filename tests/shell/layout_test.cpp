// SPDX-License-Identifier: GPL-3.0-or-later
// The layout and menu tables: every control and every menu item is declared
// once, and each one either has its handler or says that it has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "seams/window.h"
#include "shell/layout.h"

namespace kl {
namespace {

using platform::Control;
using platform::MenuEntry;
using platform::MenuPopup;

struct MenuWalk {
  std::map<MenuPopup, int> popups;  // identifier -> how often
  std::set<std::string> routings;
  std::set<int> commands;
  std::vector<std::string> faults;
};

void walk(const std::vector<MenuEntry>& entries, MenuWalk& found) {
  for (const MenuEntry& e : entries) {
    const std::string routing = e.routing;
    if (!found.routings.insert(routing).second) found.faults.push_back("routing name twice: " + routing);
    switch (e.kind) {
      case MenuEntry::Popup:
        ++found.popups[e.popup];
        if (e.popup == MenuPopup::None) found.faults.push_back("popup without identifier: " + routing);
        if (e.handler.run) found.faults.push_back("popup with a handler: " + routing);
        break;
      case MenuEntry::Item:
        if (!found.commands.insert(e.command).second) found.faults.push_back("command number twice: " + routing);
        if (!e.handler.run && !e.handler.noneByDesign) found.faults.push_back("item without handler: " + routing);
        if (e.handler.run && std::string(e.handler.name).empty()) found.faults.push_back("handler without name: " + routing);
        break;
      case MenuEntry::Separator:
        if (e.handler.run) found.faults.push_back("separator with a handler: " + routing);
        break;
    }
    walk(e.children, found);
  }
}

TEST(LayoutTables, GivenBothWindowsWeShouldFindEveryControlOnceWithItsHandlerOrNoneByDesign) {
  std::map<Control, int> seen;
  std::set<std::string> names;
  std::vector<std::string> faults;
  for (const platform::WindowLayout* layout : {&mainFormLayout(), &form2Layout()}) {
    for (const platform::ControlLayout& c : layout->controls) {
      ++seen[c.id];
      if (!names.insert(c.name).second) faults.push_back(std::string("routing name twice: ") + c.name);
      if (!c.click.run && !c.click.noneByDesign) faults.push_back(std::string("no handler and not marked so: ") + c.name);
      if (c.click.run && std::string(c.click.name).empty()) faults.push_back(std::string("handler without name: ") + c.name);
      if (c.click.run && (c.kind == platform::ControlKind::Label || c.kind == platform::ControlKind::GroupBox))
        faults.push_back(std::string("a handler that no click reaches: ") + c.name);
      if (c.enterClicks) {
        const auto& all = layout->controls;
        const auto target = std::find_if(all.begin(), all.end(), [&](const auto& t) { return t.id == *c.enterClicks; });
        if (c.kind != platform::ControlKind::EditBox || target == all.end() ||
            target->kind != platform::ControlKind::PushButton)
          faults.push_back(std::string("Enter clicks no push button of its window: ") + c.name);
      }
    }
  }
  for (int i = 0; i < platform::kControlCount; ++i)
    if (seen[static_cast<Control>(i)] != 1)
      faults.push_back("control #" + std::to_string(i) + " declared " + std::to_string(seen[static_cast<Control>(i)]) + " times");
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(mainFormLayout().controls.size() + form2Layout().controls.size(), std::size_t(platform::kControlCount));
}

TEST(LayoutTables, GivenTheMenuWeShouldFindEveryItemWithItsHandlerOrNoneByDesignAndEveryPopupOnce) {
  MenuWalk found;
  walk(formMenu(), found);
  for (int i = 1; i < platform::kMenuPopupCount; ++i)
    if (found.popups[static_cast<MenuPopup>(i)] != 1) found.faults.push_back("popup #" + std::to_string(i) + " not once");
  EXPECT_EQ(found.faults, std::vector<std::string>{});
  EXPECT_EQ(found.commands.size(), 75u);  // every item of the menu bar, "Now pausing..." included
}

}  // namespace
}  // namespace kl
