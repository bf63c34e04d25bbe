// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/progress_pileup.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "platform/qt/progress_table.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"

namespace kl::platform::qt {
namespace {

constexpr int kPartHeight = 190;  // [px], as the callsign test's part

QChart* rateChart(const std::vector<ProgressPileupDay>& days) {
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("Rate [QSOs/hour]"));
  chart->legend()->hide();
  auto* rate = new QLineSeries(chart);
  rate->setName(QStringLiteral("QSOs/hour"));
  rate->setPointsVisible(true);
  QDateTime first, last;
  double highest = 0;
  for (const ProgressPileupDay& d : days) {
    const QDateTime noon(QDate(d.year, d.month, d.day), QTime(12, 0));
    if (!noon.isValid() || !std::isfinite(d.ratePerHour)) continue;
    if (!first.isValid()) first = noon;
    last = noon;
    rate->append(static_cast<double>(noon.toMSecsSinceEpoch()), d.ratePerHour);
    highest = std::max(highest, d.ratePerHour);
  }
  chart->addSeries(rate);
  auto* axisDays = new QDateTimeAxis(chart);
  axisDays->setFormat(QStringLiteral("MM-dd"));
  if (!first.isValid()) first = last = QDateTime::currentDateTime();
  axisDays->setRange(first.addDays(-1), last.addDays(1));
  axisDays->setTickCount(std::min(6, static_cast<int>(first.daysTo(last)) + 3));
  auto* perHour = new QValueAxis(chart);
  // Ticks every 50 QSOs an hour, up to the next 50 above the highest.
  const int top = std::max(50, static_cast<int>(std::ceil(std::min(highest, 1e6) / 50)) * 50);
  perHour->setRange(0, top);
  perHour->setTickCount(std::min(11, top / 50 + 1));
  perHour->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(axisDays, Qt::AlignBottom);
  chart->addAxis(perHour, Qt::AlignLeft);
  rate->attachAxis(axisDays);
  rate->attachAxis(perHour);
  return chart;
}

// [s] as minutes and seconds: "5:00".
QString length(int seconds) {
  seconds = std::max(0, seconds);
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QGroupBox* makePileupPart(QWidget* owner) {
  auto* part = new QGroupBox(QStringLiteral("PILEUP"), owner);
  part->setObjectName(QStringLiteral("ProgressPileup"));
  auto* notice = new QLabel(part);
  notice->setObjectName(QStringLiteral("ProgressPileupNotice"));
  notice->setWordWrap(true);
  notice->setTextFormat(Qt::PlainText);
  auto* best = progressTable(part, QStringLiteral("ProgressBestPileups"),
                             {QStringLiteral("Best runs"), QStringLiteral("Right"), QStringLiteral("QSOs/hour"),
                              QStringLiteral("Callers"), QStringLiteral("Length"), QStringLiteral("Busted call/exch."),
                              QStringLiteral("NIL"), QStringLiteral("Dupes")});
  auto* chart = new QChartView(part);
  chart->setObjectName(QStringLiteral("ProgressPileupChart"));
  chart->setRenderHint(QPainter::Antialiasing);
  auto* busted = progressTable(part, QStringLiteral("ProgressBustedCalls"),
                               {QStringLiteral("Busted most"), QStringLiteral("Busted"), QStringLiteral("Logged")});
  auto* figures = new QWidget(part);
  figures->setObjectName(QStringLiteral("ProgressPileupFigures"));
  auto* row = new QHBoxLayout(figures);
  row->setContentsMargins(0, 0, 0, 0);
  // The best runs' eight columns take the most room.
  row->addWidget(best, 11);
  row->addWidget(chart, 3);
  row->addWidget(busted, 3);
  auto* layout = new QVBoxLayout(part);
  layout->addWidget(notice);
  layout->addWidget(figures);
  part->setMaximumHeight(kPartHeight);
  return part;
}

void fillPileupPart(QGroupBox* part, const ProgressPileup& view) {
  auto* notice = part->findChild<QLabel*>(QStringLiteral("ProgressPileupNotice"));
  auto* figures = part->findChild<QWidget*>(QStringLiteral("ProgressPileupFigures"));
  auto* best = part->findChild<QTableWidget*>(QStringLiteral("ProgressBestPileups"));
  auto* busted = part->findChild<QTableWidget*>(QStringLiteral("ProgressBustedCalls"));
  auto* chart = part->findChild<QChartView*>(QStringLiteral("ProgressPileupChart"));
  const bool shown = view.notice.empty();
  notice->setText(withLineBreaks(fromCp932(view.notice)));
  notice->setVisible(!shown);
  figures->setVisible(shown);
  best->setRowCount(static_cast<int>(view.best.size()));
  int r = 0;
  for (const ProgressPileupRun& run : view.best) {
    best->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(run.startedAt.substr(0, 16))));
    best->setItem(r, 1, new QTableWidgetItem(QStringLiteral("%1 of %2").arg(run.right).arg(run.logged)));
    auto* rate = new QTableWidgetItem(QString::number(run.ratePerHour, 'f', 0));
    rate->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    best->setItem(r, 2, rate);
    best->setItem(r, 3, numberItem(run.callers));
    auto* ran = new QTableWidgetItem(length(run.ranSeconds));
    ran->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    best->setItem(r, 4, ran);
    auto* calls = new QTableWidgetItem(QStringLiteral("%1/%2").arg(run.bustedCalls).arg(run.bustedExchanges));
    calls->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    best->setItem(r, 5, calls);
    best->setItem(r, 6, numberItem(run.notInLog));
    best->setItem(r, 7, numberItem(run.duplicates));
    ++r;
  }
  best->resizeColumnsToContents();
  busted->setRowCount(static_cast<int>(view.busted.size()));
  r = 0;
  for (const ProgressBustedCall& b : view.busted) {
    busted->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(b.call)));
    busted->setItem(r, 1, numberItem(b.busted));
    busted->setItem(r, 2, numberItem(b.logged));
    ++r;
  }
  busted->resizeColumnsToContents();
  QChart* old = chart->chart();
  chart->setChart(rateChart(view.days));
  delete old;
}

}  // namespace kl::platform::qt
