// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of a window, built from its layout table, and the operations
// on them by name. Clicks only queue a command; no program code runs here.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "runtime/failure.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"
#include "seams/window.h"

namespace kl::platform {
namespace qt {
namespace {

// A label this tall holds more than a line: it wraps and starts at the top
// (the main display). Shorter ones are one centred line.
constexpr int kMultiLineHeight = 40;  // [design px]

std::vector<std::unique_ptr<BuiltControl>> registry;  // in layout order
std::map<WindowId, Scale> scales;

BuiltControl* lookUp(Control id) {
  for (auto& control : registry)
    if (control->widget && control->layout.id == id) return control.get();
  return nullptr;
}

BuiltControl& find(Control id) {
  BuiltControl* control = lookUp(id);
  if (!control) fail(errNoSuchControl, "no control #" + std::to_string(static_cast<int>(id)));
  return *control;
}

QColor colour(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// The style draws group frames in a translucent grey that all but vanishes
// on the navy window; the frame is drawn here in silver, which stands out
// from navy (7.6 : 1) as from the other backgrounds, and the title by the
// style as before.
class GroupFrame : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  static inline const QColor frameColour{0xC0, 0xC0, 0xC0};

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    option.subControls &= ~QStyle::SC_GroupBoxFrame;
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
    const int top = title().isEmpty() ? 0 : label.bottom() + 2;
    painter.setPen(QPen(frameColour, 1));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRect(QRect(0, top, width() - 1, height() - 1 - top));
  }
};

// Text colours stay as the layout says while the control is enabled; a
// disabled control shows its text half-way to its background, so that
// greyed-out is visible on every background.
void setColours(QWidget* w, const ControlLayout& c) {
  QPalette p = w->palette();
  const QColor text = colour(c.text), back = colour(c.background);
  const QColor dimmed((text.red() + back.red()) / 2, (text.green() + back.green()) / 2, (text.blue() + back.blue()) / 2);
  QList<QPalette::ColorRole> textRoles{QPalette::WindowText};
  QList<QPalette::ColorRole> backRoles{QPalette::Window};
  switch (c.kind) {
    case ControlKind::PushButton: textRoles = {QPalette::ButtonText}; backRoles = {QPalette::Button}; break;
    case ControlKind::EditBox:
    case ControlKind::TextArea: textRoles = {QPalette::Text}; backRoles = {QPalette::Base}; break;
    case ControlKind::GroupBox: textRoles = {QPalette::WindowText, QPalette::Text}; break;
    case ControlKind::OptionButton:
    case ControlKind::CheckBox: backRoles = {QPalette::Window, QPalette::Button}; break;
    default: break;
  }
  for (QPalette::ColorRole role : textRoles) {
    p.setColor(QPalette::Active, role, text);
    p.setColor(QPalette::Inactive, role, text);
    p.setColor(QPalette::Disabled, role, dimmed);
  }
  for (QPalette::ColorRole role : backRoles) p.setColor(role, back);
  if (c.kind != ControlKind::PushButton) p.setColor(QPalette::Window, back);
  w->setPalette(p);
  // Option buttons and check boxes lie on their group's frame, which must show
  // through them; their background is the window's own.
  w->setAutoFillBackground(c.kind != ControlKind::GroupBox && c.kind != ControlKind::OptionButton &&
                           c.kind != ControlKind::CheckBox);
}

Qt::Alignment alignment(const ControlLayout& c) {
  const Qt::Alignment across = c.align == Align::Right    ? Qt::AlignRight
                               : c.align == Align::Centre ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
  return across | (c.height > kMultiLineHeight ? Qt::AlignTop : Qt::AlignVCenter);
}

QWidget* makeWidget(QWidget* parent, const ControlLayout& c) {
  const QString caption = QString::fromUtf8(c.caption);
  switch (c.kind) {
    case ControlKind::PushButton: {
      auto* b = new QPushButton(caption, parent);
      b->setAutoDefault(false);  // plain buttons: none is the default
      return b;
    }
    case ControlKind::OptionButton: {
      auto* b = new QRadioButton(caption, parent);
      b->setAutoExclusive(false);  // the window keeps the four in step itself
      return b;
    }
    case ControlKind::CheckBox: return new QCheckBox(caption, parent);
    case ControlKind::Label: {
      auto* l = new QLabel(parent);
      l->setTextFormat(Qt::PlainText);  // a sentence such as "<b>CQ</b>" shows as typed
      l->setText(caption);
      l->setAlignment(alignment(c));
      l->setWordWrap(c.height > kMultiLineHeight);
      if (c.border) {
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setLineWidth(1);
      }
      return l;
    }
    case ControlKind::EditBox: {
      auto* e = new QLineEdit(parent);
      e->setAlignment(alignment(c) & Qt::AlignHorizontal_Mask);
      return e;
    }
    case ControlKind::GroupBox: return new GroupFrame(caption, parent);
    case ControlKind::TextArea: {
      auto* t = new QPlainTextEdit(parent);
      t->setReadOnly(true);
      return t;
    }
  }
  return nullptr;
}

// A click only queues the command; option buttons and check boxes have
// already changed their own state when it runs.
void connectClick(QAbstractButton* button, const ControlLayout& c, WindowId window) {
  const std::string name = c.name;
  const HandlerRef handler = c.click;
  const bool option = c.kind == ControlKind::OptionButton;
  QObject::connect(button, &QAbstractButton::clicked, button, [button, name, handler, window, option] {
    if (option) {
      // The option buttons of a window are one group: the clicked one is
      // checked, every other one unchecked.
      for (BuiltControl* other : controlsOf(window))
        if (other->kind == ControlKind::OptionButton)
          if (auto* b = qobject_cast<QAbstractButton*>(other->widget.data())) b->setChecked(b == button);
    }
    queueCommand({Command::Click, window, name, handler});
  });
}

QString captionOf(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  return {};
}

// The round and square boxes grow with the caption, or they would be dots
// beside large captions on a large screen.
QString indicatorSheet(const QFont& font) {
  const int box = std::max(13, static_cast<int>(QFontMetrics(font).ascent() * 0.9));
  return QStringLiteral("::indicator { width: %1px; height: %1px; }").arg(box);
}

// The width a caption needs in a control of this kind, beside its box,
// margins or frame [px].
int widthNeeded(const BuiltControl& c, const QFont& font) {
  const QFontMetrics metrics(font);
  int text = 0;
  for (const QString& line : captionOf(c.widget).split(QLatin1Char('\n')))
    text = std::max(text, metrics.horizontalAdvance(line));
  const QStyle* style = c.widget->style();
  switch (c.kind) {
    case ControlKind::PushButton: return text + 2 * style->pixelMetric(QStyle::PM_ButtonMargin) + 4;
    case ControlKind::OptionButton:
    case ControlKind::CheckBox: {
      // The style knows the rest, given the font and the box that goes with it.
      const QFont previousFont = c.widget->font();
      const QString previousSheet = c.widget->styleSheet();
      c.widget->setFont(font);
      c.widget->setStyleSheet(indicatorSheet(font));
      const int hint = c.widget->sizeHint().width();
      c.widget->setStyleSheet(previousSheet);
      c.widget->setFont(previousFont);
      return hint;
    }
    case ControlKind::GroupBox: return text + 12;
    case ControlKind::Label: return text + 2 * static_cast<const QLabel*>(c.widget.data())->frameWidth() + 2;
    default: return 0;
  }
}

// The font as the program set it, scaled with the window. A control in the
// system font shrinks it, down to two thirds, where its caption would not fit
// (the design's sizes were made for a narrower system font); a font the
// program chose is shown as chosen.
QFont fittedFont(const BuiltControl& c) {
  constexpr double kSmallestFit = 2.0 / 3;
  const Scale scale = scales.count(c.window) ? scales[c.window] : Scale{};
  QFont shown = c.programFont;
  const double points = std::max(1.0, c.programFont.pointSizeF() * scale.font);
  shown.setPointSizeF(points);
  if (!c.layout.fontFace[0] && c.kind != ControlKind::EditBox && c.kind != ControlKind::TextArea) {
    // The caption's text shrinks with the font, the margins do not: a few
    // steps find the size.
    const int available = c.widget->width();
    for (int step = 0; step < 4; ++step) {
      const int needed = widthNeeded(c, shown);
      if (needed <= available || shown.pointSizeF() <= points * kSmallestFit) break;
      shown.setPointSizeF(std::max(points * kSmallestFit, shown.pointSizeF() * available / needed * 0.98));
    }
  }
  return shown;
}

bool inside(const ControlLayout& inner, const ControlLayout& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool isChoice(const BuiltControl& c) { return c.kind == ControlKind::OptionButton || c.kind == ControlKind::CheckBox; }

// The option buttons or check boxes that one group box frames together with
// `c` (c itself included), so that they show their captions in one size;
// just `c` when no group box frames it or it has a font of its own.
std::vector<BuiltControl*> captionGroup(BuiltControl& c) {
  std::vector<BuiltControl*> group{&c};
  if (!isChoice(c) || c.layout.fontFace[0]) return group;
  for (BuiltControl* frame : controlsOf(c.window)) {
    if (frame->kind != ControlKind::GroupBox || !inside(c.layout, frame->layout)) continue;
    group.clear();
    for (BuiltControl* member : controlsOf(c.window))
      if (isChoice(*member) && !member->layout.fontFace[0] && inside(member->layout, frame->layout))
        group.push_back(member);
    break;
  }
  return group;
}

void showFont(BuiltControl& c, const QFont& shown) {
  if (shown != c.widget->font()) c.widget->setFont(shown);
  if (isChoice(c)) {
    const QString sheet = indicatorSheet(shown);
    if (c.widget->styleSheet() != sheet) c.widget->setStyleSheet(sheet);
  }
}

// Captions of one group share one size: the largest at which they all fit.
void applyFont(BuiltControl& c) {
  const std::vector<BuiltControl*> group = captionGroup(c);
  if (group.size() == 1) return showFont(c, fittedFont(c));
  double points = 0;
  for (BuiltControl* member : group) {
    const double fitted = fittedFont(*member).pointSizeF();
    points = points == 0 ? fitted : std::min(points, fitted);
  }
  for (BuiltControl* member : group) {
    QFont shown = fittedFont(*member);
    shown.setPointSizeF(points);
    showFont(*member, shown);
  }
}

int scaled(int designPx, double factor) { return static_cast<int>(std::lround(designPx * factor)); }

}  // namespace

void buildControls(QWidget* client, const WindowLayout& layout) {
  installOptionButtonAccessibility();
  QWidget* previousStop = nullptr;
  for (const ControlLayout& c : layout.controls) {
    QWidget* w = makeWidget(client, c);
    w->setObjectName(QString::fromUtf8(c.name));
    w->setGeometry(c.x, c.y, c.width, c.height);
    w->setEnabled(c.enabledAtStart);
    setColours(w, c);
    // A screen reader reads a label's shown text as its name (Qt does that
    // while no name is set), and every control's description.
    w->setAccessibleDescription(QString::fromUtf8(c.description));
    if (c.kind == ControlKind::EditBox) w->setAccessibleName(QString::fromUtf8(c.description));
    if (auto* button = qobject_cast<QAbstractButton*>(w)) connectClick(button, c, layout.id);

    auto control = std::make_unique<BuiltControl>();
    control->widget = w;
    control->kind = c.kind;
    control->window = layout.id;
    control->layout = c;
    control->programFont = c.fontFace[0] ? mappedFont(QString::fromUtf8(c.fontFace), c.fixedPitch) : QApplication::font();
    if (c.fontFace[0] && c.fontPoints > 0) control->programFont.setPointSizeF(c.fontPoints);
    control->programFace = c.fontFace[0] ? cp932FromUtf8(c.fontFace) : toCp932(QApplication::font().family());
    applyFont(*control);
    registry.push_back(std::move(control));

    // Buttons, option buttons, check boxes and edit boxes are tab stops, in
    // layout order; labels and group boxes are not.
    if (c.kind != ControlKind::Label && c.kind != ControlKind::GroupBox && c.kind != ControlKind::TextArea) {
      w->setFocusPolicy(Qt::StrongFocus);
      if (previousStop) QWidget::setTabOrder(previousStop, w);
      previousStop = w;
    } else {
      w->setFocusPolicy(Qt::NoFocus);
    }
  }
  // Enter in an edit box clicks its button, which gives the button's own
  // command (and nothing while the button is disabled).
  for (const ControlLayout& c : layout.controls) {
    if (!c.enterClicks) continue;
    auto* edit = qobject_cast<QLineEdit*>(lookUp(c.id) ? lookUp(c.id)->widget.data() : nullptr);
    BuiltControl* target = lookUp(*c.enterClicks);
    auto* button = qobject_cast<QAbstractButton*>(target ? target->widget.data() : nullptr);
    if (!edit || !button) fail(errNoSuchControl, std::string("Enter in ") + c.name + " clicks no button");
    QObject::connect(edit, &QLineEdit::returnPressed, button, [button] { button->click(); });
  }
  // A group box only frames the controls inside it: it lies beneath them, so
  // that they, not the frame, take the clicks. Now that the frames are known,
  // the captions they hold share their sizes.
  for (BuiltControl* c : controlsOf(layout.id)) {
    if (c->kind == ControlKind::GroupBox) c->widget->lower();
    applyFont(*c);
  }
}

void forgetControls(WindowId window) {
  std::erase_if(registry, [window](const std::unique_ptr<BuiltControl>& c) { return c->window == window; });
  scales.erase(window);
}

BuiltControl* findControl(Control id) { return lookUp(id); }

std::vector<BuiltControl*> controlsOf(WindowId window) {
  std::vector<BuiltControl*> found;
  for (auto& c : registry)
    if (c->window == window && c->widget) found.push_back(c.get());
  return found;
}

Scale scaleFor(QSize client) {
  // Positions and sizes follow the client area, a little wider than the
  // design at most (a very wide window centres the arrangement), and fonts
  // follow the smaller of the two factors so that captions always fit.
  constexpr double kMostStretch = 1.25;
  Scale s;
  s.x = client.width() / double(kDesignClientWidth);
  s.y = client.height() / double(kDesignClientHeight);
  if (s.x <= 0 || s.y <= 0) return Scale{};
  s.x = std::min(s.x, s.y * kMostStretch);
  s.y = std::min(s.y, s.x * kMostStretch);
  s.offsetX = std::max(0, static_cast<int>((client.width() - kDesignClientWidth * s.x) / 2));
  s.font = std::max(0.5, std::min(s.x, s.y));
  return s;
}

void placeControls(WindowId window, const Scale& scale) {
  scales[window] = scale;
  for (auto& c : registry) {
    if (c->window != window || !c->widget) continue;
    const ControlLayout& d = c->layout;
    // Edges are scaled, not sizes, so that controls that touch in the design
    // still touch.
    const int left = scale.offsetX + scaled(d.x, scale.x), right = scale.offsetX + scaled(d.x + d.width, scale.x);
    const int top = scaled(d.y, scale.y), bottom = scaled(d.y + d.height, scale.y);
    c->widget->setGeometry(left, top, right - left, bottom - top);
    applyFont(*c);
  }
}

QString withLineBreaks(const QString& text) {
  QString out = text;
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

}  // namespace qt

using qt::find;

bool controlExists(WindowId window, Control control) {
  const qt::BuiltControl* c = qt::findControl(control);
  return c && c->window == window;
}

void setText(Control control, const std::string& text) {
  qt::BuiltControl& c = find(control);
  const QString shown = qt::withLineBreaks(qt::fromCp932(text));
  if (auto* l = qobject_cast<QLabel*>(c.widget)) l->setText(shown);
  else if (auto* e = qobject_cast<QLineEdit*>(c.widget)) e->setText(shown);
  else if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) b->setText(shown);
  else if (auto* g = qobject_cast<QGroupBox*>(c.widget)) g->setTitle(shown);
  else if (auto* t = qobject_cast<QPlainTextEdit*>(c.widget)) t->setPlainText(shown);
  qt::applyFont(c);  // a longer caption may need a smaller system font
}

std::string getText(Control control) {
  qt::BuiltControl& c = find(control);
  if (auto* e = qobject_cast<QLineEdit*>(c.widget)) return qt::toCp932(e->text());
  if (auto* l = qobject_cast<QLabel*>(c.widget)) return qt::toCp932(l->text());
  if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) return qt::toCp932(b->text());
  if (auto* g = qobject_cast<QGroupBox*>(c.widget)) return qt::toCp932(g->title());
  if (auto* t = qobject_cast<QPlainTextEdit*>(c.widget)) return qt::toCp932(t->toPlainText());
  return {};
}

void setChecked(Control control, bool checked) {
  if (auto* b = qobject_cast<QAbstractButton*>(find(control).widget)) b->setChecked(checked);
}

bool isChecked(Control control) {
  auto* b = qobject_cast<QAbstractButton*>(find(control).widget);
  return b && b->isChecked();
}

void setEnabled(Control control, bool enabled) { find(control).widget->setEnabled(enabled); }

void setFocus(Control control) { find(control).widget->setFocus(Qt::OtherFocusReason); }

// Sizes are the program's points. The window shows them scaled with the
// client area like every other font, so that a 120-point character fills the
// main display as it does at the design size.
double fontSize(Control control) { return find(control).programFont.pointSizeF(); }

void setFontSize(Control control, double points) {
  qt::BuiltControl& c = find(control);
  if (points <= 0) return;
  c.programFont.setPointSizeF(points);
  qt::applyFont(c);
}

void setFont(Control control, const FontSpec& spec) {
  qt::BuiltControl& c = find(control);
  QFont f = qt::mappedFont(qt::fromCp932(spec.face), spec.fixedPitch);
  f.setPointSizeF(spec.points > 0 ? spec.points : c.programFont.pointSizeF());
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  f.setStrikeOut(spec.strikeout);
  c.programFont = f;
  c.programFace = spec.face;
  qt::applyFont(c);
}

FontSpec font(Control control) {
  qt::BuiltControl& c = find(control);
  const QFont& f = c.programFont;
  // A Japanese Gothic has half- and full-width characters of two fixed
  // widths, which the font database does not call fixed pitch.
  return {c.programFace, f.pointSizeF(), f.bold(), f.italic(), f.underline(), f.strikeOut(),
          f.fixedPitch() || QFontInfo(c.widget->font()).fixedPitch()};
}

}  // namespace kl::platform
