// SPDX-License-Identifier: GPL-3.0-or-later
// The CONDITIONS dialog on the real Qt platform, offscreen: every field
// named for a screen reader by its caption, reached by Tab (then OK, then
// Cancel) and by its mnemonic, Enter is OK with the values set, Esc is Cancel.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QSpinBox>

#include "morse/conditions.h"
#include "morse/settings.h"
#include "runtime/text.h"
#include "shell/conditions_on.h"
#include "tests/runtime/when_open.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

class QtConditionsDialog : public QtWindowFixture {
 protected:
  // The first object under `top`, parents before their children, whose
  // state says it has the focus: the one a screen reader's look finds.
  static QAccessibleInterface* focusedIn(QAccessibleInterface* top) {
    if (!top) return nullptr;
    if (top->state().focused) return top;
    for (int i = 0; i < top->childCount(); ++i)
      if (QAccessibleInterface* found = focusedIn(top->child(i))) return found;
    return nullptr;
  }
  // The dialog's fields in their order (FormField0, FormField1, ...).
  static std::vector<QWidget*> fieldsOf(QDialog* dialog) {
    std::vector<QWidget*> fields;
    for (int i = 0;; ++i) {
      auto* w = dialog->findChild<QWidget*>(QStringLiteral("FormField%1").arg(i));
      if (!w) return fields;
      fields.push_back(w);
    }
  }
};

TEST_F(QtConditionsDialog, GivenTheDialogWeShouldNameEveryFieldReachItByTabAndByItsMnemonicAndReturnTheValuesSetOnEnter) {
  const platform::FormRequest request = conditionsRequest(Conditions{}, settings.tempo);
  std::vector<std::string> faults;
  std::vector<std::string> names;
  whenOpen<QDialog>([&](QDialog* dialog) {
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    const std::vector<QWidget*> fields = fieldsOf(dialog);
    if (fields.size() != request.fields.size()) faults.push_back("fields: " + std::to_string(fields.size()));
    for (QWidget* f : fields) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f);
      // A list box too is named by its caption, not by its choice, which
      // is its value and its text.
      const QString name = a ? a->text(QAccessible::Name) : QString();
      if (a && a->role() == QAccessible::ComboBox) {
        const QString choice = static_cast<QComboBox*>(f)->currentText();
        QAccessibleTextInterface* text = a->textInterface();
        if (a->text(QAccessible::Value) != choice || !text || text->text(0, text->characterCount()) != choice)
          faults.push_back("the choice of " + name.toStdString() + " is not its value and its text");
      }
      const QString description = a ? a->text(QAccessible::Description) : QString();
      names.push_back(name.toStdString());
      if (description.isEmpty()) faults.push_back("no description: " + name.toStdString());
    }
    // Tab from the first field visits every field in order, then OK, then
    // Cancel, and comes back to the first field.
    if (QApplication::focusWidget() != fields.front()) faults.push_back("the first field has not the focus");
    std::vector<std::string> tabbedTo;
    for (std::size_t i = 0; i < fields.size() + 2; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QAccessibleInterface* a = focusedIn(QAccessible::queryAccessibleInterface(dialog));
      tabbedTo.push_back(a ? a->text(QAccessible::Name).toStdString() : "");
      if (a && a->object() != QApplication::focusWidget()) tabbedTo.back() += " (not the focus widget)";
    }
    std::vector<std::string> order(names.begin() + 1, names.end());
    order.insert(order.end(), {"OK", "Cancel", names.front()});
    if (tabbedTo != order) {
      std::string seen;
      for (const std::string& n : tabbedTo) seen += "|" + n;
      faults.push_back("Tab went " + seen);
    }
    // Each caption's mnemonic moves the focus to its field.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::string caption = request.fields[i].caption;
      const char key = caption[caption.find('&') + 1];
      QTest::keyClick(dialog, static_cast<Qt::Key>(QChar(key).toUpper().unicode()), Qt::AltModifier);
      if (QApplication::focusWidget() != fields[i]) faults.push_back("Alt+" + std::string(1, key) + " missed " + names[i]);
    }
    // Values typed and chosen from the keyboard, then Enter in a field.
    auto* noise = static_cast<QSpinBox*>(fields[3]);
    noise->setFocus();
    noise->selectAll();
    QTest::keyClicks(noise, "20");
    fields[4]->setFocus();
    QTest::keyClick(fields[4], Qt::Key_Up);  // 2400 -> 500 Hz
    fields[10]->setFocus();
    QTest::keyClick(fields[10], Qt::Key_Down);  // after the play
    static_cast<QSpinBox*>(fields[0])->setValue(25);
    static_cast<QSpinBox*>(fields[5])->setValue(10);
    fields[2]->setFocus();
    QTest::keyClick(fields[2], Qt::Key_Return);
    if (dialog->isVisible()) {
      faults.push_back("Enter did not close the dialog");
      dialog->accept();
    }
  });
  const std::optional<std::vector<int>> values = platform::formDialog(platform::WindowId::MainForm, request);
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(names, (std::vector<std::string>{"Effective speed", "Extra word space", "Rise and fall time", "Noise",
                                             "Receiver filter", "Fading depth", "Fading period", "Other stations",
                                             "Static crashes", "Static strength", "Show the text"}));
  ASSERT_TRUE(values.has_value());
  Conditions expected;
  expected.effectiveLpm = 25;
  expected.noise = true;
  expected.snrDb = 20;
  expected.filterHz = 500;
  expected.qsbDepthDb = 10;
  expected.headCopy = true;
  EXPECT_EQ(conditionsOfAnswer(Conditions{}, settings.tempo, *values), expected);
}

TEST_F(QtConditionsDialog, GivenTheStoredValuesWeShouldShowThemOffAsOffAndTheHelpAndCancelOnEscape) {
  Conditions c;
  c.noise = true;
  c.snrDb = -10;
  c.qrmStations = 3;
  const platform::FormRequest request = conditionsRequest(c, settings.tempo);
  std::vector<std::string> shown;
  std::string help;
  bool stillUp = true;
  whenOpen<QDialog>([&](QDialog* dialog) {
    for (QWidget* f : fieldsOf(dialog)) {
      if (auto* spin = qobject_cast<QAbstractSpinBox*>(f)) shown.push_back(spin->text().toStdString());
      if (auto* list = qobject_cast<QComboBox*>(f)) shown.push_back(list->currentText().toStdString());
    }
    if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("FormHelp"))) help = label->text().toStdString();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
    stillUp = dialog->isVisible();
    if (stillUp) dialog->reject();
  });
  EXPECT_EQ(platform::formDialog(platform::WindowId::MainForm, request), std::nullopt);
  EXPECT_FALSE(stillUp);
  EXPECT_EQ(shown, (std::vector<std::string>{"off", "0 units", "5 ms", "-10 dB SNR", "2400 Hz", "off", "10 s", "3",
                                             "off", "6 dB", "as heard"}));
  EXPECT_NE(help.find("in 500 Hz centred on the tone"), std::string::npos) << help;
  EXPECT_NE(help.find("The speed test \"0:SPEED TEST\" always sounds the plain code"), std::string::npos) << help;
}

}  // namespace
}  // namespace kl
