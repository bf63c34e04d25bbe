// SPDX-License-Identifier: GPL-3.0-or-later
// Option buttons read out as radio buttons. Qt calls a radio button that is
// not auto-exclusive a check box; the main window's four option buttons keep
// themselves in step (see controls.cpp), so they are not auto-exclusive.
//
// List boxes named by their caption. On this platform Qt names a combo box
// by its current choice ("2400 Hz"), so a screen reader never said which
// setting it was; a list box with an accessible name carries that name, and
// its choice as its value and as its (read-only) text.
//
// A dialog's row of buttons does not claim the focus. Qt makes the default
// button the row's focus proxy, and a widget whose proxy has the focus
// reports it as its own: Tab to OK read out as an unnamed panel.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <algorithm>

#include "platform/qt/window_internal.h"

namespace kl::platform::qt {
namespace {

class OptionButtonAccessible : public QAccessibleWidget {
 public:
  explicit OptionButtonAccessible(QRadioButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {
    addControllingSignal(QStringLiteral("clicked(bool)"));
  }

  QRadioButton* button() const { return static_cast<QRadioButton*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && button()->accessibleName().isEmpty()) return button()->text();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }

  QStringList actionNames() const override { return {pressAction()}; }

  void doAction(const QString& action) override {
    if (action == pressAction() && button()->isEnabled()) button()->click();
  }
};

class ListBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ListBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
  QString choice() const { return box()->currentText(); }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    // A box without a name of its own is named by its choice, as Qt names it.
    if (t == QAccessible::Name) return box()->accessibleName().isEmpty() ? choice() : box()->accessibleName();
    if (t == QAccessible::Value) return choice();
    return QAccessibleWidget::text(t);
  }

  // Its one child is the list it opens.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == box()->view() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (box()->view()->isVisible())
      box()->hidePopup();
    else
      box()->showPopup();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // The text is the choice shown, which cannot be selected or edited.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QString text(int start, int end) const override {
    const QString shown = choice();
    start = std::clamp(start, 0, static_cast<int>(shown.size()));
    end = end < 0 ? static_cast<int>(shown.size()) : std::clamp(end, start, static_cast<int>(shown.size()));
    return shown.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(choice().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }
};

class ButtonRowAccessible : public QAccessibleWidget {
 public:
  explicit ButtonRowAccessible(QDialogButtonBox* row) : QAccessibleWidget(row, QAccessible::Grouping) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focused = QApplication::focusWidget() == widget();
    return s;
  }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  if (className == QLatin1String("QRadioButton")) return new OptionButtonAccessible(static_cast<QRadioButton*>(object));
  if (className == QLatin1String("QDialogButtonBox"))
    return new ButtonRowAccessible(static_cast<QDialogButtonBox*>(object));
  // An editable box (the program has none) stays as Qt has it.
  if (className == QLatin1String("QComboBox") && !static_cast<QComboBox*>(object)->isEditable())
    return new ListBoxAccessible(static_cast<QComboBox*>(object));
  return nullptr;
}

}  // namespace

void installOptionButtonAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(accessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace kl::platform::qt
