// SPDX-License-Identifier: GPL-3.0-or-later
// The KEY dialog on the real Qt platform, offscreen: the form's fields, then
// the try area, reached by Tab; in it the key's keys key at the events' own
// times (a key's auto-repeat dropped, Left and Right Ctrl told apart) and
// move no focus; what it shows asked of the core after each key, at the time
// the core names and after a wake; Esc cancels.
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <stdexcept>

#include "seams/clock.h"
#include "seams/event_loop.h"
#include "seams/key_dialog.h"
#include "tests/runtime/when_open.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

using platform::SendingKey;

// What the dialog asked of the core, in order.
struct TryRecorder {
  // The defaulted comparison lets a whole vector of these be checked against the expected one in a
  // single EXPECT_EQ, order and times included.
  struct Sent {
    SendingKey key;
    bool down;
    std::int64_t atUs;
    bool operator==(const Sent&) const = default;
    // googletest finds this by argument-dependent lookup. Without it a mismatch would be printed
    // as raw bytes instead of, say, "0 down 1500000".
    friend void PrintTo(const Sent& s, std::ostream* os) {
      *os << static_cast<int>(s.key) << (s.down ? " down " : " up ") << s.atUs;
    }
  };
  std::vector<Sent> sent;
  std::vector<std::vector<int>> values;
  // A view is counted before it can fail, so a view that throws is in the count too.
  int views = 0, clears = 0, closes = 0;
  bool failOnView = false;  // the core's next view fails
  // Good for one view: the view that hands it over clears it, so one setting can lead to one timed
  // refresh and no chain of them.
  std::optional<std::int64_t> refreshAtUs;  // what the next view asks for

  // The lambdas capture nothing and reach the recorder through the user pointer alone. The
  // recorder must therefore stay where it is, and alive, until keyDialog has returned.
  platform::KeyTry tryArea() {
    platform::KeyTry t;
    t.valuesChanged = [](const std::vector<int>& v, void* u) { static_cast<TryRecorder*>(u)->values.push_back(v); };
    t.sendingKey = [](SendingKey key, bool down, std::int64_t atUs, void* u) {
      static_cast<TryRecorder*>(u)->sent.push_back({key, down, atUs});
    };
    t.view = [](void* u) {
      auto* r = static_cast<TryRecorder*>(u);
      ++r->views;
      if (r->failOnView) throw std::runtime_error("the view failed");
      platform::KeyTryView v;
      // The text carries the number of key changes sent so far, so the label tells whether the
      // view was asked after the last of them or earlier.
      v.decoded = "KEYED " + std::to_string(r->sent.size());
      v.openPattern = ".-";
      v.speed = "100 letters/min (20 WPM)";
      v.status = "no MIDI port";
      v.refreshAtUs = r->refreshAtUs;
      r->refreshAtUs.reset();
      return v;
    };
    t.clear = [](void* u) { ++static_cast<TryRecorder*>(u)->clears; };
    t.closed = [](void* u) { ++static_cast<TryRecorder*>(u)->closes; };
    t.user = this;
    return t;
  }
};

// The order of the fields matters: the answer is a vector in the same order, and the speed's
// widget is found as FormField1, counted from 0. The input's value is left unset and comes back as
// 0.
platform::FormRequest keyRequest() {
  platform::FormRequest request;
  request.title = "KEY";
  request.help = "Key in the area below.";
  platform::FormField input;
  input.kind = platform::FormField::Choice;
  input.caption = "&Input";
  input.description = "What the key is";
  input.choices = {"keyboard", "mouse"};
  platform::FormField speed;
  speed.caption = "&Speed";
  speed.description = "The keyer's speed";
  speed.value = 100;
  speed.lowest = 25;
  speed.highest = 250;
  speed.unit = " letters/min";
  request.fields = {input, speed};
  return request;
}

// A key event as the X server gives it: its stamp [ms] and its native codes.
void sendKey(QWidget* to, QEvent::Type type, Qt::Key key, std::int64_t stampMs, bool repeat = false,
             quint32 scanCode = 0, quint32 keysym = 0) {
  const Qt::KeyboardModifiers modifiers = key == Qt::Key_Control && type == QEvent::KeyPress
                                              ? Qt::ControlModifier
                                              : Qt::NoModifier;
  QKeyEvent event(type, key, modifiers, scanCode, keysym, 0, QString(), repeat);
  // The constructor takes no time, so the stamp is set apart. It is in milliseconds, while the
  // core is told microseconds.
  event.setTimestamp(static_cast<quint64>(stampMs));
  // sendEvent delivers before it returns, so the recorder is up to date on the next line and the
  // event can live on the stack.
  QApplication::sendEvent(to, &event);
}

class QtKeyDialog : public QtWindowFixture {};

TEST_F(QtKeyDialog, GivenTheTryAreaWeShouldReachItByTabAndKeyTheKeysAtTheirOwnTimesWithoutRepeats) {
  TryRecorder recorder;
  const platform::KeyTry tryArea = recorder.tryArea();
  // Faults are gathered here and checked after the dialog has closed. A fatal assertion in the
  // callback would only leave the callback, with the dialog still open and keyDialog still
  // waiting.
  std::vector<std::string> faults;
  std::vector<TryRecorder::Sent> expected;
  std::string decodedShown, statusShown, areaName;
  int viewsBeforeTimer = 0, viewsAfterTimer = 0, viewsAfterWake = 0;
  whenOpen<QDialog>([&](QDialog* dialog) {
    dialog->activateWindow();
    // focusWidget gives null while no window is active, and the Tab presses below are sent to what
    // it returns.
    QApplication::setActiveWindow(dialog);
    auto* area = dialog->findChild<QWidget*>(QStringLiteral("KeyTryArea"));
    if (!area) {
      faults.push_back("no try area");
      // Each way out of the callback has to close the dialog, or keyDialog would not return and
      // the test would hang.
      dialog->reject();
      return;
    }
    areaName = area->accessibleName().toStdString();
    // Tab from the first field: the second, then the area.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() != area) faults.push_back("Tab did not reach the try area");

    // Half a second in the past, so that even the last stamp, t0 + 320, is about 180 ms old when
    // sent. A dialog that read the clock instead of the event's stamp would give other times.
    const std::int64_t t0 = platform::monotonicMs() - 500;
    sendKey(area, QEvent::KeyPress, Qt::Key_Space, t0);
    sendKey(area, QEvent::KeyRelease, Qt::Key_Space, t0 + 30, true);  // the window system's repeat
    sendKey(area, QEvent::KeyPress, Qt::Key_Space, t0 + 30, true);
    sendKey(area, QEvent::KeyRelease, Qt::Key_Space, t0 + 60);
    // Left Ctrl by its keysym, Right Ctrl by its scan code alone.
    sendKey(area, QEvent::KeyPress, Qt::Key_Control, t0 + 100, false, 37, 0xffe3);
    sendKey(area, QEvent::KeyPress, Qt::Key_Control, t0 + 110, false, 105, 0);
    sendKey(area, QEvent::KeyRelease, Qt::Key_Control, t0 + 150, false, 37, 0xffe3);
    // The codes are swapped against this key's press: now the keysym alone tells the side. Both
    // have to lead to RightControl, or the release would not match its press.
    sendKey(area, QEvent::KeyRelease, Qt::Key_Control, t0 + 160, false, 0, 0xffe4);
    sendKey(area, QEvent::KeyPress, Qt::Key_BracketLeft, t0 + 200);
    sendKey(area, QEvent::KeyRelease, Qt::Key_BracketLeft, t0 + 220);
    sendKey(area, QEvent::KeyPress, Qt::Key_BracketRight, t0 + 300);
    sendKey(area, QEvent::KeyRelease, Qt::Key_BracketRight, t0 + 320);
    // Twelve events give ten changes, as the repeated release and press are dropped. The stamps go
    // from milliseconds to microseconds: a release at t0 + 60 is expected at (t0 + 60) * 1000.
    expected = {{SendingKey::Space, true, t0 * 1000},
                {SendingKey::Space, false, (t0 + 60) * 1000},
                {SendingKey::LeftControl, true, (t0 + 100) * 1000},
                {SendingKey::RightControl, true, (t0 + 110) * 1000},
                {SendingKey::LeftControl, false, (t0 + 150) * 1000},
                {SendingKey::RightControl, false, (t0 + 160) * 1000},
                {SendingKey::LeftBracket, true, (t0 + 200) * 1000},
                {SendingKey::LeftBracket, false, (t0 + 220) * 1000},
                {SendingKey::RightBracket, true, (t0 + 300) * 1000},
                {SendingKey::RightBracket, false, (t0 + 320) * 1000}};
    if (QApplication::focusWidget() != area) faults.push_back("keying moved the focus");
    if (!dialog->isVisible()) faults.push_back("keying closed the dialog");

    // The mouse's buttons over the area, a quick second click included.
    QTest::mouseClick(area, Qt::LeftButton);
    QTest::mouseClick(area, Qt::RightButton);
    // Qt reports the second press of a quick pair as a double click in place of a press, so the
    // area has to take this type as a button going down.
    QMouseEvent again(QEvent::MouseButtonDblClick, QPointF(5, 5), area->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(area, &again);
    std::string buttons;
    // Starts behind the ten key changes, so only the buttons are spelt out: "v" for down, "^" for
    // up. Their times are not compared.
    for (std::size_t i = expected.size(); i < recorder.sent.size(); ++i)
      buttons += std::string(recorder.sent[i].key == SendingKey::MouseLeft ? "L" : "R") +
                 (recorder.sent[i].down ? "v" : "^");
    if (buttons != "LvL^RvR^Rv") faults.push_back("the buttons keyed " + buttons);
    // Lets the button go again, the sixth change by mouse. With the ten by key this makes the 16
    // in the decoded text.
    QTest::mouseRelease(area, Qt::RightButton);
    // Drops the button changes before the final comparison. The minimum keeps resize from filling
    // a list that is too short with empty entries.
    recorder.sent.resize(std::min(recorder.sent.size(), expected.size()));

    if (auto* decoded = dialog->findChild<QLabel*>(QStringLiteral("KeyTryDecoded")))
      decodedShown = decoded->text().toStdString();
    if (auto* status = dialog->findChild<QLabel*>(QStringLiteral("KeyTryStatus")))
      statusShown = status->text().toStdString();

    // The time the core names: asked again then, once.
    sendKey(area, QEvent::KeyPress, Qt::Key_Space, platform::monotonicMs());
    // Set between press and release so that the view after the release takes it. Set before the
    // press, it would be used up by the press's view, and the release's view would name no time.
    recorder.refreshAtUs = platform::monotonicUs() + 30'000;
    sendKey(area, QEvent::KeyRelease, Qt::Key_Space, platform::monotonicMs());
    recorder.sent.resize(expected.size());
    viewsBeforeTimer = recorder.views;
    // Far longer than the 30 ms asked for, so a refresh that repeated itself would show as more
    // than one view.
    QTest::qWait(200);
    viewsAfterTimer = recorder.views;
    // A wake posted for the program thread (from the audio thread, say).
    platform::postWake();
    QTest::qWait(50);
    viewsAfterWake = recorder.views;

    QTest::keyClick(area, Qt::Key_Escape);
    if (dialog->isVisible()) {
      faults.push_back("Esc did not close the dialog");
      dialog->reject();
    }
  });
  // Blocks until the dialog closes, so the whole callback above runs inside this call. No value
  // means cancelled.
  EXPECT_EQ(platform::keyDialog(platform::WindowId::MainForm, keyRequest(), tryArea), std::nullopt);
  EXPECT_EQ(faults, std::vector<std::string>{});
  // The list was cut back to ten before Esc was pressed, so this also shows that Esc keys nothing.
  EXPECT_EQ(recorder.sent, expected);
  EXPECT_EQ(areaName, "Sending area");
  EXPECT_EQ(decodedShown, "KEYED 16");
  EXPECT_EQ(statusShown, "no MIDI port");
  EXPECT_EQ(viewsAfterTimer, viewsBeforeTimer + 1);
  EXPECT_EQ(viewsAfterWake, viewsAfterTimer + 1);
  EXPECT_EQ(recorder.closes, 1);
}

TEST_F(QtKeyDialog, GivenAFieldChangedWeShouldHandTheValuesOnAndClearOnClearAndReturnThemOnOk) {
  TryRecorder recorder;
  const platform::KeyTry tryArea = recorder.tryArea();
  whenOpen<QDialog>([&](QDialog* dialog) {
    // The spin box signals only a real change, here from 100 to 120, which gives the one entry
    // expected in values.
    if (auto* speed = dialog->findChild<QSpinBox*>(QStringLiteral("FormField1"))) speed->setValue(120);
    if (auto* clear = dialog->findChild<QPushButton*>(QStringLiteral("KeyTryClear"))) clear->click();
    // A key held while the dialog closes goes up.
    if (auto* area = dialog->findChild<QWidget*>(QStringLiteral("KeyTryArea")))
      sendKey(area, QEvent::KeyPress, Qt::Key_Space, platform::monotonicMs());
    // No release was sent for Space, so the second change checked below can only come from the
    // closing itself.
    dialog->accept();
  });
  EXPECT_EQ(platform::keyDialog(platform::WindowId::MainForm, keyRequest(), tryArea), (std::vector<int>{0, 120}));
  EXPECT_EQ(recorder.values, (std::vector<std::vector<int>>{{0, 120}}));
  EXPECT_EQ(recorder.clears, 1);
  // Fatal, because the next line indexes the second entry.
  ASSERT_EQ(recorder.sent.size(), 2u);
  EXPECT_FALSE(recorder.sent[1].down);
  EXPECT_EQ(recorder.closes, 1);
}

TEST_F(QtKeyDialog, GivenTheCoreFailingInTheTryAreaWeShouldCloseTheDialogAndThrowTheFailureFromIt) {
  TryRecorder recorder;
  const platform::KeyTry tryArea = recorder.tryArea();
  whenOpen<QDialog>([&](QDialog* dialog) {
    // Set once the dialog is open, so that the failure comes from the view the Clear button leads
    // to and not from one made while opening.
    recorder.failOnView = true;
    if (auto* clear = dialog->findChild<QPushButton*>(QStringLiteral("KeyTryClear"))) clear->click();
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      dialog->reject();
    }
  });
  // An exception must not pass through Qt's event handling, so the click has to return normally
  // and the failure comes out of keyDialog once the dialog is closed.
  EXPECT_THROW(platform::keyDialog(platform::WindowId::MainForm, keyRequest(), tryArea), std::runtime_error);
  // The core is told of the closing once, after a failure as after OK or Esc.
  EXPECT_EQ(recorder.closes, 1);
}

}  // namespace
}  // namespace kl
