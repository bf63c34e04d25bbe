// SPDX-License-Identifier: GPL-3.0-or-later
// The fist report's window: the figures in a read-only text a screen reader
// reads, the keying graph painted under them, and the save buttons.
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"
#include "seams/fist_dialog.h"

namespace kl::platform {
namespace {

constexpr int kGraphHeight = 120;       // [px] of the two rows and their labels
constexpr int kMargin = 12;             // [px]
constexpr double kMostPixelsPerUnit = 24;

// The ideal row above, the keyed row under it, the characters' names at
// the bottom; the time line scaled to `width`.
void paintGraph(QPainter& p, const KeyingGraphView& g, int width) {
  p.fillRect(0, 0, width, kGraphHeight, Qt::white);
  const double scale =
      g.lengthUnits > 0 ? std::min(kMostPixelsPerUnit, (width - 2 * kMargin) / g.lengthUnits) : kMostPixelsPerUnit;
  auto x = [scale](double units) { return kMargin + units * scale; };
  const int idealTop = 18, sentTop = 58, rowHeight = 22;
  p.setPen(Qt::black);
  p.drawText(kMargin, idealTop - 4, QStringLiteral("ideal"));
  p.drawText(kMargin, sentTop - 4, QStringLiteral("keyed"));
  for (const auto& m : g.ideal)
    p.fillRect(QRectF(x(m.fromUnits), idealTop, std::max(1.0, (m.toUnits - m.fromUnits) * scale), rowHeight),
               QColor(150, 150, 150));
  for (const auto& m : g.sent)
    p.fillRect(QRectF(x(m.fromUnits), sentTop, std::max(1.0, (m.toUnits - m.fromUnits) * scale), rowHeight),
               QColor(0, 70, 160));
  for (const auto& l : g.labels) p.drawText(QPointF(x(l.atUnits), sentTop + rowHeight + 16), qt::fromCp932(l.text));
}

class GraphView : public QWidget {
 public:
  GraphView(const KeyingGraphView& graph, QWidget* parent) : QWidget(parent), graph_(graph) {
    setMinimumSize(480, kGraphHeight);
    setAccessibleName(QStringLiteral("keying graph"));
    setAccessibleDescription(QStringLiteral("the ideal marks above the marks as keyed; the figures above say the same"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintGraph(p, graph_, width());
  }

 private:
  KeyingGraphView graph_;
};

}  // namespace

FistDialogAnswer fistDialog(WindowId, const FistDialogRequest& request) {
  QDialog dialog(qt::mainWindowWidget());
  dialog.setWindowTitle(qt::fromCp932(request.title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* report = new QPlainTextEdit(&dialog);
  report->setReadOnly(true);
  report->setPlainText(qt::fromCp932(request.report).replace(QChar('\r'), QChar('\n')));
  report->setAccessibleName(QStringLiteral("fist report"));
  report->setMinimumHeight(110);
  layout->addWidget(report);
  layout->addWidget(new GraphView(request.graph, &dialog));
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* graph = buttons->addButton(QStringLiteral("Save the &graph..."), QDialogButtonBox::ActionRole);
  QPushButton* figures = buttons->addButton(QStringLiteral("Save the &figures..."), QDialogButtonBox::ActionRole);
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setDefault(true);
  layout->addWidget(buttons);
  FistDialogAnswer answer = FistDialogAnswer::Close;
  QObject::connect(graph, &QPushButton::clicked, &dialog, [&] {
    answer = FistDialogAnswer::SaveGraph;
    dialog.accept();
  });
  QObject::connect(figures, &QPushButton::clicked, &dialog, [&] {
    answer = FistDialogAnswer::SaveFigures;
    dialog.accept();
  });
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
  dialog.resize(720, 360);
  dialog.exec();
  return answer;
}

std::string keyingGraphPng(const KeyingGraphView& graph, int width) {
  QImage image(std::max(width, 2 * kMargin + 1), kGraphHeight, QImage::Format_RGB32);
  {
    QPainter p(&image);
    paintGraph(p, graph, image.width());
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

std::optional<std::string> saveFileDialog(WindowId, const std::string& title, const std::string& typeName,
                                          const std::string& suffix, const std::string& suggestedName) {
  QFileDialog save(qt::mainWindowWidget(), qt::fromCp932(title), QDir::currentPath());
  save.setAcceptMode(QFileDialog::AcceptSave);
  save.setFileMode(QFileDialog::AnyFile);
  save.setNameFilter(qt::fromCp932(typeName) + QStringLiteral(" (*.") + qt::fromCp932(suffix) + QStringLiteral(")"));
  save.setDefaultSuffix(qt::fromCp932(suffix));
  save.selectFile(qt::fromCp932(suggestedName));
  if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(save.selectedFiles().front()).toStdString();
}

}  // namespace kl::platform
