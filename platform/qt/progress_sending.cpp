// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/progress_sending.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "platform/qt/progress_table.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"

namespace kl::platform::qt {
namespace {

// Builds and refills the SENDING group box of the progress window. makeSendingPart creates the
// widgets once, empty, and names those that are filled or read later; fillSendingPart finds them
// again by these names, so no pointers are kept between calls. The two must agree on the names,
// and the box handed to fillSendingPart must come from makeSendingPart. sendingChart draws the day
// figures as a fresh chart at each refill. The gate's button is connected by the dialog that holds
// the box.
constexpr int kPartHeight = 190;  // [px], as the callsign test's part

// The speed sent on the left axis, the dah:dit ratio on the right one.
QChart* sendingChart(const std::vector<ProgressSendDay>& days) {
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("Speed sent [letters/min] and dah:dit"));
  auto* speed = new QLineSeries(chart);
  speed->setName(QStringLiteral("letters/min"));
  speed->setPointsVisible(true);
  auto* ratio = new QLineSeries(chart);
  ratio->setName(QStringLiteral("dah:dit"));
  ratio->setPointsVisible(true);
  QDateTime first, last;
  double fastest = 0, heaviest = 0;
  for (const ProgressSendDay& d : days) {
    // Each day is placed at its noon, in milliseconds since the epoch, the unit a QDateTimeAxis
    // reads; a date that does not exist, such as 30 February, is left out.
    const QDateTime noon(QDate(d.year, d.month, d.day), QTime(12, 0));
    if (!noon.isValid()) continue;
    // The day axis runs from the first valid day in the list to the last, without comparing dates,
    // so the days must come oldest first.
    if (!first.isValid()) first = noon;
    last = noon;
    speed->append(static_cast<double>(noon.toMSecsSinceEpoch()), d.lettersPerMinute);
    fastest = std::max(fastest, d.lettersPerMinute);
    // A day without a ratio above 0 gets a speed point only, and the ratio line joins the days on
    // either side of it.
    if (d.dahDitRatio > 0) {
      ratio->append(static_cast<double>(noon.toMSecsSinceEpoch()), d.dahDitRatio);
      heaviest = std::max(heaviest, d.dahDitRatio);
    }
  }
  chart->addSeries(speed);
  chart->addSeries(ratio);
  auto* axisDays = new QDateTimeAxis(chart);
  axisDays->setFormat(QStringLiteral("MM-dd"));
  // With no valid day the axis still needs real dates, so it is centred on the present moment.
  if (!first.isValid()) first = last = QDateTime::currentDateTime();
  axisDays->setRange(first.addDays(-1), last.addDays(1));
  // The range is two days longer than the span, so this count puts the ticks one day apart: the
  // 1st to the 3rd spans 2 days, the axis 4, with 5 ticks. From a span of 4 days on, the cap of 6
  // holds and the ticks lie further apart.
  axisDays->setTickCount(std::min(6, static_cast<int>(first.daysTo(last)) + 3));
  auto* lpm = new QValueAxis(chart);
  // Rounded up to a full 50, with a tick at every 50: a fastest day of 120 gives ceil(2.4) * 50 =
  // 150 and 4 ticks. The floor of 50 keeps the axis from being empty when there are no speeds.
  const int top = std::max(50, static_cast<int>(std::ceil(fastest / 50)) * 50);
  lpm->setRange(0, top);
  lpm->setTickCount(top / 50 + 1);
  lpm->setLabelFormat(QStringLiteral("%d"));
  auto* weight = new QValueAxis(chart);
  weight->setRange(0, std::max(5.0, std::ceil(heaviest)));
  weight->setLabelFormat(QStringLiteral("%.1f"));
  chart->addAxis(axisDays, Qt::AlignBottom);
  chart->addAxis(lpm, Qt::AlignLeft);
  chart->addAxis(weight, Qt::AlignRight);
  speed->attachAxis(axisDays);
  speed->attachAxis(lpm);
  ratio->attachAxis(axisDays);
  ratio->attachAxis(weight);
  return chart;
}

}  // namespace

QGroupBox* makeSendingPart(QWidget* owner) {
  auto* part = new QGroupBox(QStringLiteral("SENDING"), owner);
  part->setObjectName(QStringLiteral("ProgressSending"));
  auto* notice = new QLabel(part);
  notice->setObjectName(QStringLiteral("ProgressSendingNotice"));
  notice->setWordWrap(true);
  notice->setTextFormat(Qt::PlainText);
  auto* characters = progressTable(part, QStringLiteral("ProgressSentCharacters"),
                                   {QStringLiteral("Character"), QStringLiteral("Right [%]"),
                                    QStringLiteral("Spread [%]"), QStringLiteral("Sends"), QStringLiteral("Sendable")});
  auto* chart = new QChartView(part);
  chart->setObjectName(QStringLiteral("ProgressSendingChart"));
  chart->setRenderHint(QPainter::Antialiasing);
  auto* confusions = progressTable(part, QStringLiteral("ProgressSendConfusions"),
                                   {QStringLiteral("Sent as"), QStringLiteral("Times"), QStringLiteral("What the fist did")});
  // Both tables and the chart sit in one widget so that fillSendingPart can hide them together
  // while a notice is shown. Adding them to its layout makes them its children, where findChild
  // still reaches them from the box.
  auto* figures = new QWidget(part);
  figures->setObjectName(QStringLiteral("ProgressSendingFigures"));
  auto* row = new QHBoxLayout(figures);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(characters, 4);
  row->addWidget(chart, 4);
  row->addWidget(confusions, 4);
  // The sending gate, set as the course's is.
  auto* accuracy = new QSpinBox(part);
  accuracy->setObjectName(QStringLiteral("ProgressSendGateAccuracy"));
  accuracy->setAccessibleName(QStringLiteral("sending gate accuracy"));
  accuracy->setSuffix(QStringLiteral(" %"));
  accuracy->setRange(50, 100);
  auto* spread = new QSpinBox(part);
  spread->setObjectName(QStringLiteral("ProgressSendGateSpread"));
  spread->setAccessibleName(QStringLiteral("sending gate spread"));
  spread->setSuffix(QStringLiteral(" %"));
  spread->setRange(5, 100);
  auto* set = new QPushButton(QStringLiteral("Set the sending gate"), part);
  set->setObjectName(QStringLiteral("ProgressSetSendGate"));
  auto* gateRow = new QHBoxLayout;
  gateRow->addWidget(new QLabel(QStringLiteral("Sendable at:"), part));
  gateRow->addWidget(accuracy);
  gateRow->addWidget(new QLabel(QStringLiteral("of the last 20 right, every spread under"), part));
  gateRow->addWidget(spread);
  gateRow->addWidget(set);
  gateRow->addStretch(1);
  auto* layout = new QVBoxLayout(part);
  layout->addWidget(notice);
  layout->addWidget(figures);
  layout->addLayout(gateRow);
  part->setMaximumHeight(kPartHeight + 30);
  return part;
}

void fillSendingPart(QGroupBox* part, const ProgressSending& view) {
  auto* notice = part->findChild<QLabel*>(QStringLiteral("ProgressSendingNotice"));
  auto* figures = part->findChild<QWidget*>(QStringLiteral("ProgressSendingFigures"));
  auto* characters = part->findChild<QTableWidget*>(QStringLiteral("ProgressSentCharacters"));
  auto* confusions = part->findChild<QTableWidget*>(QStringLiteral("ProgressSendConfusions"));
  auto* chart = part->findChild<QChartView*>(QStringLiteral("ProgressSendingChart"));
  // An empty notice means there are figures to show. The gate's row lies outside the figures
  // widget and stays visible either way.
  const bool shown = view.notice.empty();
  // The view's gate replaces whatever stands in the boxes, also a value typed but not yet set;
  // setValue holds it within the ranges given in makeSendingPart.
  part->findChild<QSpinBox*>(QStringLiteral("ProgressSendGateAccuracy"))->setValue(view.gateAccuracyPercent);
  part->findChild<QSpinBox*>(QStringLiteral("ProgressSendGateSpread"))->setValue(view.gateSpreadLimitPercent);
  for (const char* name : {"ProgressSendGateAccuracy", "ProgressSendGateSpread", "ProgressSetSendGate"})
    part->findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(view.gateEditable);
  notice->setText(withLineBreaks(fromCp932(view.notice)));
  notice->setVisible(!shown);
  figures->setVisible(shown);
  characters->setRowCount(static_cast<int>(view.characters.size()));
  int r = 0;
  for (const ProgressSentCharacter& c : view.characters) {
    characters->setItem(r, 0, new QTableWidgetItem(fromCp932(c.character) + (c.learnt ? QString() : QStringLiteral(" (not learnt)"))));
    characters->setItem(r, 1, c.sends ? numberItem(c.rightPercent) : new QTableWidgetItem(QStringLiteral("-")));
    characters->setItem(r, 2, c.sends ? numberItem(c.spreadPercent) : new QTableWidgetItem(QStringLiteral("-")));
    characters->setItem(r, 3, numberItem(c.sends));
    characters->setItem(r, 4, new QTableWidgetItem(c.sendable ? QStringLiteral("yes") : QStringLiteral("not yet")));
    ++r;
  }
  characters->resizeColumnsToContents();
  confusions->setRowCount(static_cast<int>(view.confusions.size()));
  r = 0;
  for (const ProgressSendConfusion& c : view.confusions) {
    confusions->setItem(r, 0, new QTableWidgetItem(fromCp932(c.intended) + QStringLiteral(" sent as ") + fromCp932(c.decoded)));
    confusions->setItem(r, 1, numberItem(c.count));
    confusions->setItem(r, 2, new QTableWidgetItem(fromCp932(c.cause)));
    ++r;
  }
  confusions->resizeColumnsToContents();
  // setChart gives up ownership of the chart it replaces, so the old one is deleted here, once the
  // view no longer uses it; otherwise each refill would leave a chart behind.
  QChart* old = chart->chart();
  chart->setChart(sendingChart(view.days));
  delete old;
}

}  // namespace kl::platform::qt
