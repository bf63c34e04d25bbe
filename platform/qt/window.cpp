// A first window layer: builds windows from their layouts, queues clicks as
// commands and typed characters as keys. (The full main window comes later.)
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <deque>
#include <map>

#include "platform/audio_output.h"
#include "platform/failure.h"
#include "platform/qt/qt_internal.h"
#include "platform/window.h"

namespace kl::platform {
namespace {

std::deque<Command> commands;
std::deque<std::uint8_t> keys;

class MainWindow : public QMainWindow {
 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    qt::requestEnd();
  }
  void keyPressEvent(QKeyEvent* event) override {
    const QString text = event->text();
    if (!text.isEmpty()) {
      for (char c : qt::toCp932(text)) keys.push_back(static_cast<std::uint8_t>(c));
      qt::wakeProgramThread();
    }
  }
};

struct Built {
  QWidget* widget;
  ControlKind kind;
};

MainWindow* mainWindow = nullptr;
std::map<QString, Built> controls;  // lower-case name -> widget

QString key(const std::string& name) { return QString::fromStdString(name).toLower(); }

Built& find(const std::string& name) {
  auto it = controls.find(key(name));
  if (it == controls.end()) fail(errNoSuchControl, "no control " + name);
  return it->second;
}

void build(QWidget* parent, const WindowLayout& layout, WindowId id) {
  for (const ControlLayout& c : layout.controls) {
    const QString caption = QString::fromUtf8(c.caption);
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::PushButton: w = new QPushButton(caption, parent); break;
      case ControlKind::OptionButton: {
        auto* b = new QRadioButton(caption, parent);
        b->setAutoExclusive(false);
        w = b;
        break;
      }
      case ControlKind::CheckBox: w = new QCheckBox(caption, parent); break;
      case ControlKind::Label: {
        auto* l = new QLabel(caption, parent);
        l->setTextFormat(Qt::PlainText);
        w = l;
        break;
      }
      case ControlKind::EditBox: w = new QLineEdit(parent); break;
      case ControlKind::GroupBox: w = new QGroupBox(caption, parent); break;
      case ControlKind::TextArea: w = new QTextEdit(parent); break;
    }
    w->setObjectName(c.name);
    w->setGeometry(c.x, c.y, c.width, c.height);
    w->setEnabled(c.enabledAtStart);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      const std::string name = c.name, handler = c.clickHandler;
      QObject::connect(button, &QAbstractButton::clicked, [name, handler, id] {
        commands.push_back({Command::Click, id, name, handler});
        qt::wakeProgramThread();
      });
    }
    controls[key(c.name)] = {w, c.kind};
  }
}

}  // namespace

void createMainWindow(const WindowLayout& layout, const std::vector<MenuEntry>&) {
  mainWindow = new MainWindow;
  mainWindow->setWindowTitle(QString::fromUtf8(layout.caption));
  auto* client = new QWidget(mainWindow);
  mainWindow->setCentralWidget(client);
  mainWindow->resize(layout.width, layout.height);
  build(client, layout, WindowId::MainForm);
}

void createAndShowWindow(const WindowLayout&) {}
bool windowExists(WindowId window) { return window == WindowId::MainForm && mainWindow; }
void closeWindow(WindowId window) {
  if (window == WindowId::MainForm && mainWindow) mainWindow->close();
}
void showMaximized(WindowId) { if (mainWindow) mainWindow->showMaximized(); }
void makeActive(WindowId) { if (mainWindow) mainWindow->activateWindow(); }
void focusWindow(WindowId) { if (mainWindow) mainWindow->setFocus(); }
void printLine(WindowId, const std::string&) {}

bool controlExists(WindowId, const std::string& name) { return controls.count(key(name)) != 0; }

void setText(const std::string& name, const std::string& text) {
  Built& c = find(name);
  const QString t = qt::fromCp932(text);
  if (auto* l = qobject_cast<QLabel*>(c.widget)) l->setText(t);
  else if (auto* e = qobject_cast<QLineEdit*>(c.widget)) e->setText(t);
  else if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) b->setText(t);
}

std::string getText(const std::string& name) {
  Built& c = find(name);
  if (auto* e = qobject_cast<QLineEdit*>(c.widget)) return qt::toCp932(e->text());
  if (auto* l = qobject_cast<QLabel*>(c.widget)) return qt::toCp932(l->text());
  return {};
}

void setChecked(const std::string& name, bool checked) {
  if (auto* b = qobject_cast<QAbstractButton*>(find(name).widget)) b->setChecked(checked);
}
bool isChecked(const std::string& name) {
  auto* b = qobject_cast<QAbstractButton*>(find(name).widget);
  return b && b->isChecked();
}
void setEnabled(const std::string& name, bool enabled) { find(name).widget->setEnabled(enabled); }
void setFocus(const std::string& name) { find(name).widget->setFocus(); }
double fontSize(const std::string& name) { return find(name).widget->font().pointSizeF(); }
void setFontSize(const std::string& name, double points) {
  QWidget* w = find(name).widget;
  QFont f = w->font();
  f.setPointSizeF(points);
  w->setFont(f);
}
void setFont(const std::string& name, const FontSpec& spec) {
  QWidget* w = find(name).widget;
  QFont f(qt::fromCp932(spec.face));
  f.setPointSizeF(spec.points > 0 ? spec.points : 9);
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  f.setStrikeOut(spec.strikeout);
  w->setFont(f);
}
FontSpec font(const std::string& name) {
  QFont f = find(name).widget->font();
  return {qt::toCp932(f.family()), f.pointSizeF(), f.bold(), f.italic(), f.underline(), f.strikeOut(), f.fixedPitch()};
}
void enableMenu(const std::string&, bool) {}
bool menuHoldsProgram() { return false; }
void beep() { audioBeep(); }

std::optional<std::uint8_t> takeKey() {
  if (keys.empty()) return std::nullopt;
  std::uint8_t k = keys.front();
  keys.pop_front();
  return k;
}

std::optional<Command> takeCommand() {
  if (commands.empty()) return std::nullopt;
  Command c = commands.front();
  commands.pop_front();
  return c;
}

}  // namespace kl::platform
