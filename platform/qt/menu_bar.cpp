// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar, built from the program's menu table. Choosing an item only
// queues its command; opening a popup runs nothing. A popup marked as
// holding the program (PAUSE) holds it for as long as it is open.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <utility>
#include <vector>

#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"
#include "seams/window.h"

namespace kl::platform {
namespace qt {
namespace {

std::vector<std::pair<MenuPopup, QPointer<QMenu>>> topLevelPopups;
int openHoldingPopups = 0;

void addEntries(QWidget* parent, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    const QString caption = QString::fromUtf8(entry.caption), routing = QString::fromUtf8(entry.routing);
    switch (entry.kind) {
      case MenuEntry::Popup: {
        QMenu* popup = nullptr;
        if (auto* bar = qobject_cast<QMenuBar*>(parent)) {
          popup = bar->addMenu(caption);
          topLevelPopups.emplace_back(entry.popup, popup);
        } else {
          popup = static_cast<QMenu*>(parent)->addMenu(caption);
        }
        popup->setObjectName(routing);
        popup->menuAction()->setObjectName(routing);
        if (entry.holdsProgram) {
          QObject::connect(popup, &QMenu::aboutToShow, popup, [] { ++openHoldingPopups; });
          QObject::connect(popup, &QMenu::aboutToHide, popup, [] {
            if (openHoldingPopups > 0) --openHoldingPopups;
            wakeProgramThread();
          });
        }
        addEntries(popup, entry.children);
        break;
      }
      case MenuEntry::Item: {
        QAction* item = static_cast<QMenu*>(parent)->addAction(caption);
        item->setObjectName(routing);
        item->setData(entry.command);
        const std::string name = entry.routing;
        const HandlerRef handler = entry.handler;
        QObject::connect(item, &QAction::triggered, item,
                         [name, handler] { queueCommand({Command::Menu, WindowId::MainForm, name, handler}); });
        break;
      }
      case MenuEntry::Separator: static_cast<QMenu*>(parent)->addSeparator()->setObjectName(routing); break;
    }
  }
}

}  // namespace

void buildMenuBar(QMenuBar* bar, const std::vector<MenuEntry>& menu) {
  forgetMenuBar();
  addEntries(bar, menu);
}

void forgetMenuBar() {
  topLevelPopups.clear();
  openHoldingPopups = 0;
}

}  // namespace qt

void enableMenu(MenuPopup wanted, bool enabled) {
  for (const auto& [id, popup] : qt::topLevelPopups)
    if (popup && id == wanted) popup->menuAction()->setEnabled(enabled);
}

bool menuHoldsProgram() { return qt::openHoldingPopups > 0; }

}  // namespace kl::platform
