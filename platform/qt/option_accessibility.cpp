// SPDX-License-Identifier: GPL-3.0-or-later
// Option buttons read out as radio buttons. Qt calls a radio button that is
// not auto-exclusive a check box; the main window's four option buttons keep
// themselves in step (see controls.cpp), so they are not auto-exclusive.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QRadioButton>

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

QAccessibleInterface* optionButtonFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("QRadioButton") && object && object->isWidgetType())
    return new OptionButtonAccessible(static_cast<QRadioButton*>(object));
  return nullptr;
}

}  // namespace

void installOptionButtonAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(optionButtonFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace kl::platform::qt
