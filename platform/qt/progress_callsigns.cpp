// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/progress_callsigns.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "platform/qt/progress_table.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"

namespace kl::platform::qt {
namespace {

constexpr int kPartHeight = 190;  // [px] under the lessons' figures and the course

QChart* speedChart(const std::vector<ProgressCallsignDay>& days) {
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("Top speed right [letters/min]"));
  chart->legend()->hide();
  auto* speed = new QLineSeries(chart);
  speed->setName(QStringLiteral("letters/min"));
  speed->setPointsVisible(true);
  QDateTime first, last;
  int fastest = 0;
  for (const ProgressCallsignDay& d : days) {
    const QDateTime noon(QDate(d.year, d.month, d.day), QTime(12, 0));
    if (!noon.isValid() || d.topLpm <= 0) continue;
    if (!first.isValid()) first = noon;
    last = noon;
    speed->append(static_cast<double>(noon.toMSecsSinceEpoch()), d.topLpm);
    fastest = std::max(fastest, d.topLpm);
  }
  chart->addSeries(speed);
  auto* axisDays = new QDateTimeAxis(chart);
  axisDays->setFormat(QStringLiteral("MM-dd"));
  if (!first.isValid()) first = last = QDateTime::currentDateTime();
  axisDays->setRange(first.addDays(-1), last.addDays(1));
  axisDays->setTickCount(std::min(6, static_cast<int>(first.daysTo(last)) + 3));
  auto* lpm = new QValueAxis(chart);
  // Ticks every 50 letters per minute, up to the next 50 above the fastest.
  const int top = std::max(50, (fastest + 49) / 50 * 50);
  lpm->setRange(0, top);
  lpm->setTickCount(top / 50 + 1);
  lpm->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(axisDays, Qt::AlignBottom);
  chart->addAxis(lpm, Qt::AlignLeft);
  speed->attachAxis(axisDays);
  speed->attachAxis(lpm);
  return chart;
}

}  // namespace

QGroupBox* makeCallsignPart(QWidget* owner) {
  auto* part = new QGroupBox(QStringLiteral("CALLSIGN SPEED TEST"), owner);
  part->setObjectName(QStringLiteral("ProgressCallsigns"));
  auto* notice = new QLabel(part);
  notice->setObjectName(QStringLiteral("ProgressCallsignNotice"));
  notice->setWordWrap(true);
  notice->setTextFormat(Qt::PlainText);
  auto* best = progressTable(part, QStringLiteral("ProgressBestRuns"),
                     {QStringLiteral("Best runs"), QStringLiteral("Score"), QStringLiteral("Top [letters/min]"),
                      QStringLiteral("Right")});
  auto* chart = new QChartView(part);
  chart->setObjectName(QStringLiteral("ProgressCallsignChart"));
  chart->setRenderHint(QPainter::Antialiasing);
  auto* missed = progressTable(part, QStringLiteral("ProgressMissedCalls"),
                       {QStringLiteral("Missed most"), QStringLiteral("Missed"), QStringLiteral("Sent")});
  auto* figures = new QWidget(part);
  figures->setObjectName(QStringLiteral("ProgressCallsignFigures"));
  auto* row = new QHBoxLayout(figures);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(best, 4);
  row->addWidget(chart, 4);
  row->addWidget(missed, 3);
  auto* layout = new QVBoxLayout(part);
  layout->addWidget(notice);
  layout->addWidget(figures);
  part->setMaximumHeight(kPartHeight);
  return part;
}

void fillCallsignPart(QGroupBox* part, const ProgressCallsigns& view) {
  auto* notice = part->findChild<QLabel*>(QStringLiteral("ProgressCallsignNotice"));
  auto* figures = part->findChild<QWidget*>(QStringLiteral("ProgressCallsignFigures"));
  auto* best = part->findChild<QTableWidget*>(QStringLiteral("ProgressBestRuns"));
  auto* missed = part->findChild<QTableWidget*>(QStringLiteral("ProgressMissedCalls"));
  auto* chart = part->findChild<QChartView*>(QStringLiteral("ProgressCallsignChart"));
  const bool shown = view.notice.empty();
  notice->setText(withLineBreaks(fromCp932(view.notice)));
  notice->setVisible(!shown);
  figures->setVisible(shown);
  best->setRowCount(static_cast<int>(view.best.size()));
  int r = 0;
  for (const ProgressCallsignRun& run : view.best) {
    best->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(run.startedAt.substr(0, 16))));
    best->setItem(r, 1, numberItem(run.score));
    best->setItem(r, 2, numberItem(run.topLpm));
    best->setItem(r, 3, new QTableWidgetItem(QStringLiteral("%1 of %2").arg(run.right).arg(run.calls)));
    ++r;
  }
  best->resizeColumnsToContents();
  missed->setRowCount(static_cast<int>(view.missed.size()));
  r = 0;
  for (const ProgressMissedCall& m : view.missed) {
    missed->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(m.call)));
    missed->setItem(r, 1, numberItem(m.missed));
    missed->setItem(r, 2, numberItem(m.sent));
    ++r;
  }
  missed->resizeColumnsToContents();
  QChart* old = chart->chart();
  chart->setChart(speedChart(view.days));
  delete old;
}

}  // namespace kl::platform::qt
