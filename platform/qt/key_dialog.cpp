// SPDX-License-Identifier: GPL-3.0-or-later
// The KEY dialog from Qt: the form's rows (form_fields.h), under them the
// try area, then the help text and OK / Cancel.
//
// The try area is a sending area that takes the focus (Tab reaches it):
// while it has it, Space, the Ctrl keys and "[" "]" key rather than move the
// focus or press a button, and the mouse's buttons key over it. A key's
// auto-repeat is dropped, so a held key is one key-down. Each edge carries
// the event's own time. What the area shows is asked of the core after each
// edge, after each wake posted for the program thread (a mark ended, an
// input's news) and at the moment the core names; nothing polls.
//
// These are the only calls into the core from inside Qt's handlers (the
// try area must answer while the dialog's own loop runs). A failure thrown
// by one closes the dialog and is thrown again once its loop has returned,
// so it reaches the error report as any other of the handler that opened it.
#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <exception>

#include "platform/qt/form_fields.h"
#include "platform/qt/key_event_time.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/sending_key_of.h"
#include "platform/qt/window_internal.h"
#include "seams/clock.h"
#include "seams/key_dialog.h"

namespace kl::platform {
namespace {

constexpr std::size_t kSendingKeys = 7;

// The sending area: takes the key's keys and buttons, and shows the view.
class SendingArea : public QFrame {
 public:
  SendingArea(const KeyTry& tryArea, QWidget* parent) : QFrame(parent), try_(tryArea) {
    setObjectName(QStringLiteral("KeyTryArea"));
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::PreventContextMenu);  // the right button is a paddle
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(120);
    setStyleSheet(QStringLiteral("#KeyTryArea:focus { border: 2px solid palette(highlight); }"));
    setAccessibleName(QStringLiteral("Sending area"));
    setAccessibleDescription(
        QStringLiteral("With the focus here the keys chosen above key, and the mouse's buttons key over it"));

    decoded_ = label("KeyTryDecoded", "Decoded text");
    QFont large = decoded_->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    decoded_->setFont(large);
    decoded_->setWordWrap(true);
    pattern_ = label("KeyTryPattern", "Pattern being keyed");
    speed_ = label("KeyTrySpeed", "Speed");
    status_ = label("KeyTryStatus", "Status");
    status_->setWordWrap(true);

    auto* line = new QHBoxLayout;
    line->addWidget(pattern_, 1);
    line->addWidget(speed_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(decoded_, 1);
    column->addLayout(line);
    column->addWidget(status_);

    refreshTimer_.setSingleShot(true);
    refreshTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&refreshTimer_, &QTimer::timeout, this, [this] { refresh(); });
    // A wake posted for the program thread (a mark ended, an input's news)
    // wakes the dialog's event loop; the count tells it from the others.
    wakesSeen_ = qt::wakesPosted();
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
      QObject::connect(d, &QAbstractEventDispatcher::awake, this, [this] {
        const std::uint64_t wakes = qt::wakesPosted();
        if (wakes == wakesSeen_) return;
        wakesSeen_ = wakes;
        refresh();
      });
  }

  // Runs `call` into the core; its failure closes the dialog, and nothing
  // more is asked of the core after it.
  template <typename Call>
  void guard(Call call) {
    if (failure_) return;
    try {
      call();
    } catch (...) {
      failure_ = std::current_exception();
      refreshTimer_.stop();
      if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->reject();
    }
  }
  const std::exception_ptr& failure() const { return failure_; }

  void refresh() {
    if (try_.view) guard([this] { present(try_.view(try_.user)); });
  }

  // Every key and button still down goes up now (the focus left, the
  // dialog closes), so that nothing stays keyed.
  void releaseAll() {
    const std::int64_t nowUs = monotonicUs();
    for (std::size_t k = 0; k < kSendingKeys; ++k)
      if (held_[k]) send(static_cast<SendingKey>(k), false, nowUs);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!takeKey(*event, true)) QFrame::keyPressEvent(event);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (!takeKey(*event, false)) QFrame::keyReleaseEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (!takeButton(*event, true)) QFrame::mousePressEvent(event);
  }
  // A quick second click comes as a double click in place of its press.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (!takeButton(*event, true)) QFrame::mouseDoubleClickEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!takeButton(*event, false)) QFrame::mouseReleaseEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    releaseAll();
    QFrame::focusOutEvent(event);
  }

 private:
  void present(const KeyTryView& v) {
    setText(decoded_, v.decoded);
    setText(pattern_, v.openPattern);
    setText(speed_, v.speed);
    setText(status_, v.status);
    if (!v.refreshAtUs) {
      refreshTimer_.stop();
      return;
    }
    const std::int64_t inUs = *v.refreshAtUs - monotonicUs();
    refreshTimer_.start(static_cast<int>(std::clamp<std::int64_t>((inUs + 999) / 1000, 0, 1 << 30)));
  }

  QLabel* label(const char* name, const char* description) {
    auto* l = new QLabel(this);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);  // the area's buttons key over its texts too
    l->setAccessibleDescription(QLatin1String(description));
    return l;
  }
  static void setText(QLabel* label, const std::string& cp932) {
    const QString text = qt::fromCp932(cp932);
    if (label->text() != text) label->setText(text);
  }

  bool takeKey(const QKeyEvent& event, bool down) {
    const std::optional<SendingKey> key = qt::sendingKeyOf(event);
    if (!key) return false;
    if (!event.isAutoRepeat()) send(*key, down, qt::keyEventTimeUs(event));
    return true;
  }
  bool takeButton(const QMouseEvent& event, bool down) {
    const std::optional<SendingKey> key = qt::sendingKeyOf(event.button());
    if (!key) return false;
    if (down && !hasFocus()) setFocus(Qt::MouseFocusReason);
    send(*key, down, qt::keyEventTimeUs(event));
    return true;
  }

  // One edge to the core, and only a change: a key already down (a repeat
  // the window system did not mark) is not down again.
  void send(SendingKey key, bool down, std::int64_t atUs) {
    bool& held = held_[static_cast<std::size_t>(key)];
    if (held == down) return;
    held = down;
    if (try_.sendingKey) guard([&] { try_.sendingKey(key, down, atUs, try_.user); });
    refresh();
  }

  const KeyTry& try_;
  QLabel *decoded_ = nullptr, *pattern_ = nullptr, *speed_ = nullptr, *status_ = nullptr;
  std::array<bool, kSendingKeys> held_{};
  QTimer refreshTimer_;
  std::uint64_t wakesSeen_ = 0;
  std::exception_ptr failure_;
};

}  // namespace

std::optional<std::vector<int>> keyDialog(WindowId owner, const FormRequest& request, const KeyTry& tryArea) {
  QWidget* parent = owner == WindowId::Form2 && qt::form2Widget() ? qt::form2Widget() : qt::mainWindowWidget();
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("KeyDialog"));
  dialog.setWindowTitle(qt::fromCp932(request.title));

  const qt::FormFields form = qt::buildFormFields(request, &dialog);
  auto* tryBox = new QGroupBox(QStringLiteral("Try the key"), &dialog);
  auto* area = new SendingArea(tryArea, tryBox);
  qt::onFormValuesChanged(form, [&] {
    if (!tryArea.valuesChanged) return;
    area->guard([&] { tryArea.valuesChanged(qt::formValues(request, form), tryArea.user); });
    area->refresh();
  });
  auto* clear = new QPushButton(QStringLiteral("C&lear"), tryBox);
  clear->setObjectName(QStringLiteral("KeyTryClear"));
  clear->setAutoDefault(false);  // Enter stays OK
  clear->setAccessibleDescription(QStringLiteral("Clears the decoded text"));
  QObject::connect(clear, &QPushButton::clicked, area, [&tryArea, area] {
    if (tryArea.clear) area->guard([&] { tryArea.clear(tryArea.user); });
    area->refresh();
  });
  auto* tryRow = new QHBoxLayout(tryBox);
  tryRow->addWidget(area, 1);
  tryRow->addWidget(clear, 0, Qt::AlignTop);

  QLabel* help = qt::buildFormHelp(request, &dialog);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);  // Enter in any field is OK
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* column = new QVBoxLayout(&dialog);
  column->addLayout(form.rows);
  column->addWidget(tryBox, 1);
  column->addWidget(help);
  column->addWidget(buttons);
  dialog.setMinimumWidth(480);
  // The Tab order: the fields, the sending area, Clear, OK and Cancel.
  std::vector<QWidget*> order = form.fields;
  order.insert(order.end(), {area, clear, buttons->button(QDialogButtonBox::Ok),
                             buttons->button(QDialogButtonBox::Cancel)});
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  order.front()->setFocus();
  area->refresh();

  const int answer = dialog.exec();
  area->releaseAll();
  if (tryArea.closed) tryArea.closed(tryArea.user);
  if (area->failure()) std::rethrow_exception(area->failure());
  qt::endIfCloseRequested();  // the box was closed by the main window's close box
  if (answer != QDialog::Accepted) return std::nullopt;
  return qt::formValues(request, form);
}

}  // namespace kl::platform
