// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window in Qt: the figures of the practice record in two
// tables, accuracy and median reaction by day as a chart, and the buttons.
// Its handlers only queue a request and wake the program thread.
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <deque>

#include "seams/progress_window.h"
#include "platform/qt/progress_callsigns.h"
#include "platform/qt/progress_pileup.h"
#include "platform/qt/progress_sending.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/window_internal.h"

namespace kl::platform {
namespace {

std::deque<ProgressRequest> requests;

void queueRequest(ProgressRequest request) {
  requests.push_back(request);
  qt::wakeProgramThread();
}

// A table cell that sorts by a number and shows a text.
class NumberItem : public QTableWidgetItem {
 public:
  NumberItem(const QString& text, double value) : QTableWidgetItem(text) {
    setData(Qt::UserRole, value);
    setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  bool operator<(const QTableWidgetItem& other) const override {
    return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
  }
};

// The main display's face, large enough to tell 0 from O.
QFont characterFont() {
  QFont font = qt::mappedFont(qt::fromCp932(sj("ＭＳ ゴシック")), true);
  font.setPointSizeF(13);
  return font;
}

QString percentText(int right, int answers) {
  return answers > 0 ? QString::number(100.0 * right / answers, 'f', 0) + QStringLiteral(" %") : QStringLiteral("–");
}
double percentOf(int right, int answers) { return answers > 0 ? 100.0 * right / answers : 0; }
QString reactionText(const std::optional<int>& ms) {
  return ms ? QString::number(*ms) + QStringLiteral(" ms") : QStringLiteral("–");
}

constexpr int kLeastChartHeight = 220;  // [px]

class ProgressDialog : public QDialog {
 public:
  explicit ProgressDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(QStringLiteral("PROGRESS"));
    setWindowModality(Qt::ApplicationModal);
    resize(900, 860);

    language_ = new QComboBox(this);
    language_->setObjectName(QStringLiteral("ProgressLanguage"));
    language_->addItems({QStringLiteral("ENGLISH"), QStringLiteral("JAPANESE")});
    language_->setAccessibleName(QStringLiteral("language"));
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("ProgressPeriod"));
    period_->addItems({QStringLiteral("today"), QStringLiteral("the last 7 days"), QStringLiteral("all")});
    period_->setAccessibleName(QStringLiteral("period"));
    answers_ = new QLabel(this);
    answers_->setObjectName(QStringLiteral("ProgressAnswers"));
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("Language:"), this));
    choice->addWidget(language_);
    choice->addSpacing(16);
    choice->addWidget(new QLabel(QStringLiteral("Period:"), this));
    choice->addWidget(period_);
    choice->addSpacing(16);
    choice->addWidget(answers_, 1);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("ProgressNotice"));
    notice_->setWordWrap(true);
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setMargin(40);

    characters_ = makeTable(QStringLiteral("ProgressCharacters"),
                            {QStringLiteral("Character"), QStringLiteral("Answers"), QStringLiteral("Accuracy"),
                             QStringLiteral("Median reaction (right answers)")});
    // By character at first; a click on a heading sorts by that column, and
    // the choice holds when other figures come.
    characters_->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    confusions_ = makeTable(QStringLiteral("ProgressConfusions"),
                            {QStringLiteral("Heard"), QStringLiteral("Typed"), QStringLiteral("Times")});
    chart_ = new QChartView(this);
    chart_->setObjectName(QStringLiteral("ProgressChart"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumHeight(kLeastChartHeight);

    auto* tables = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(tables);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Per character"), left));
    leftLayout->addWidget(characters_);
    auto* right = new QWidget(tables);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("The ten most frequent confusions"), right));
    rightLayout->addWidget(confusions_);
    tables->addWidget(left);
    tables->addWidget(right);
    tables->setStretchFactor(0, 3);
    tables->setStretchFactor(1, 2);
    auto* figures = new QSplitter(Qt::Vertical, this);
    figures->addWidget(tables);
    figures->addWidget(chart_);

    pages_ = new QStackedWidget(this);
    pages_->addWidget(notice_);
    pages_->addWidget(figures);

    cram_ = new QPushButton(QStringLiteral("Cram the weakest"), this);
    cram_->setObjectName(QStringLiteral("ProgressCram"));
    cramLetters_ = new QLabel(this);
    cramLetters_->setObjectName(QStringLiteral("ProgressCramLetters"));
    cramLetters_->setTextFormat(Qt::PlainText);
    cramLetters_->setFont(characterFont());
    cramNote_ = new QLabel(this);
    cramNote_->setObjectName(QStringLiteral("ProgressCramNote"));
    export_ = new QPushButton(QStringLiteral("Export CSV..."), this);
    export_->setObjectName(QStringLiteral("ProgressExport"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("ProgressClose"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("ProgressStatus"));
    status_->setTextFormat(Qt::PlainText);
    auto* cramRow = new QHBoxLayout;
    cramRow->addWidget(cram_);
    cramRow->addWidget(cramLetters_);
    cramRow->addWidget(cramNote_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(export_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(pages_, 1);
    layout->addWidget(makeCoursePart());
    callsigns_ = qt::makeCallsignPart(this);
    layout->addWidget(callsigns_);
    sending_ = qt::makeSendingPart(this);
    layout->addWidget(sending_);
    pileup_ = qt::makePileupPart(this);
    layout->addWidget(pileup_);
    layout->addLayout(cramRow);
    layout->addLayout(buttons);

    connect(language_, &QComboBox::activated, this, [this] { queueChoice(); });
    connect(period_, &QComboBox::activated, this, [this] { queueChoice(); });
    connect(cram_, &QPushButton::clicked, this, [] { queueRequest({ProgressAction::Cram}); });
    connect(export_, &QPushButton::clicked, this, [] { queueRequest({ProgressAction::Export}); });
    connect(close, &QPushButton::clicked, this, [] { queueRequest({ProgressAction::Close}); });
    connect(sending_->findChild<QPushButton*>(QStringLiteral("ProgressSetSendGate")), &QPushButton::clicked, this, [this] {
      ProgressRequest request{ProgressAction::SetSendGate};
      request.accuracyPercent = sending_->findChild<QSpinBox*>(QStringLiteral("ProgressSendGateAccuracy"))->value();
      request.spreadLimitPercent = sending_->findChild<QSpinBox*>(QStringLiteral("ProgressSendGateSpread"))->value();
      queueRequest(request);
    });
    connect(setGate_, &QPushButton::clicked, this, [this] {
      ProgressRequest request{ProgressAction::SetGate};
      request.accuracyPercent = gateAccuracy_->value();
      request.reactionLimitMs = gateReaction_->value();
      queueRequest(request);
    });
  }

  void show(const ProgressView& view) {
    language_->setCurrentIndex(view.language == 2 ? 1 : 0);
    period_->setCurrentIndex(view.period >= 0 && view.period <= 2 ? view.period : 2);
    answers_->setText(view.notice.empty() ? QString::number(view.answers) + QStringLiteral(" answers") : QString());
    status_->setText(qt::fromCp932(view.status));
    cram_->setEnabled(view.cramEnabled);
    cramLetters_->setText(qt::fromCp932(view.cramLetters));
    cramNote_->setText(qt::fromCp932(view.cramNote));
    export_->setEnabled(view.exportEnabled);
    fillCourse(view.course);
    qt::fillCallsignPart(callsigns_, view.callsigns);
    qt::fillSendingPart(sending_, view.sending);
    qt::fillPileupPart(pileup_, view.pileup);
    if (!view.notice.empty()) {
      notice_->setText(qt::withLineBreaks(qt::fromCp932(view.notice)));
      pages_->setCurrentWidget(notice_);
      return;
    }
    fillCharacters(view);
    fillConfusions(view);
    fillChart(view);
    pages_->setCurrentIndex(1);
  }

 protected:
  // The frame's close box and Escape ask the program to close it.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    queueRequest({ProgressAction::Close});
  }
  void reject() override { queueRequest({ProgressAction::Close}); }

 private:
  // The course of the language shown: its characters with the day each was
  // added and their figures, where the learner stands at the gate, and the
  // gate's two figures to change.
  QGroupBox* makeCoursePart() {
    auto* part = new QGroupBox(QStringLiteral("8:COURSE"), this);
    part->setObjectName(QStringLiteral("ProgressCourse"));
    courseNotice_ = new QLabel(part);
    courseNotice_->setObjectName(QStringLiteral("ProgressCourseNotice"));
    courseNotice_->setWordWrap(true);
    courseNotice_->setTextFormat(Qt::PlainText);
    courseCharacters_ = makeTable(QStringLiteral("ProgressCourseCharacters"),
                                  {QStringLiteral("Character"), QStringLiteral("Added"), QStringLiteral("Answers"),
                                   QStringLiteral("Accuracy"), QStringLiteral("Median reaction")});
    courseCharacters_->setMinimumHeight(120);
    gateState_ = new QLabel(part);
    gateState_->setObjectName(QStringLiteral("ProgressGateState"));
    gateState_->setTextFormat(Qt::PlainText);
    gateAccuracy_ = new QSpinBox(part);
    gateAccuracy_->setObjectName(QStringLiteral("ProgressGateAccuracy"));
    gateAccuracy_->setAccessibleName(QStringLiteral("gate accuracy"));
    gateAccuracy_->setSuffix(QStringLiteral(" %"));
    gateReaction_ = new QSpinBox(part);
    gateReaction_->setObjectName(QStringLiteral("ProgressGateReaction"));
    gateReaction_->setAccessibleName(QStringLiteral("gate reaction"));
    gateReaction_->setSuffix(QStringLiteral(" ms"));
    gateReaction_->setSingleStep(50);
    setGate_ = new QPushButton(QStringLiteral("Set the gate"), part);
    setGate_->setObjectName(QStringLiteral("ProgressSetGate"));
    auto* gateRow = new QHBoxLayout;
    gateRow->addWidget(new QLabel(QStringLiteral("Gate:"), part));
    gateRow->addWidget(gateAccuracy_);
    gateRow->addWidget(new QLabel(QStringLiteral("right, and the newest's median reaction under"), part));
    gateRow->addWidget(gateReaction_);
    gateRow->addWidget(setGate_);
    gateRow->addStretch(1);
    auto* layout = new QVBoxLayout(part);
    layout->addWidget(courseNotice_);
    layout->addWidget(courseCharacters_);
    layout->addWidget(gateState_);
    layout->addLayout(gateRow);
    return part;
  }

  void fillCourse(const ProgressCourse& c) {
    const bool begun = c.notice.empty();
    courseNotice_->setText(begun ? QString() : qt::withLineBreaks(qt::fromCp932(c.notice)));
    courseNotice_->setVisible(!begun);
    courseCharacters_->setVisible(begun);
    gateState_->setVisible(begun);
    courseCharacters_->setRowCount(static_cast<int>(c.learnt.size()));
    int row = 0;
    for (const ProgressCourseRow& r : c.learnt) {
      courseCharacters_->setItem(row, 0, characterItem(r.character));
      courseCharacters_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(r.addedOn)));
      courseCharacters_->setItem(row, 2, new NumberItem(QString::number(r.answers), r.answers));
      courseCharacters_->setItem(row, 3, new NumberItem(percentText(r.right, r.answers), percentOf(r.right, r.answers)));
      courseCharacters_->setItem(row, 4, new NumberItem(reactionText(r.medianReactionMs),
                                                        r.medianReactionMs ? *r.medianReactionMs : 1e9));
      ++row;
    }
    courseCharacters_->resizeColumnsToContents();
    courseCharacters_->setToolTip(QStringLiteral("Over each character's last %1 answers").arg(c.characterAnswers));
    gateState_->setText(qt::withLineBreaks(qt::fromCp932(c.gateState)));
    gateAccuracy_->setRange(c.lowestAccuracyPercent, 100);
    gateReaction_->setRange(c.lowestReactionLimitMs, c.highestReactionLimitMs);
    gateAccuracy_->setValue(c.accuracyPercent);
    gateReaction_->setValue(c.reactionLimitMs);
    for (QWidget* w : {static_cast<QWidget*>(gateAccuracy_), static_cast<QWidget*>(gateReaction_),
                       static_cast<QWidget*>(setGate_)})
      w->setEnabled(c.gateEditable);
  }

  QTableWidget* makeTable(const QString& name, const QStringList& headers) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), this);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
  }

  QTableWidgetItem* characterItem(const std::string& cp932) {
    auto* item = new QTableWidgetItem(qt::fromCp932(cp932));
    item->setFont(characterFont());
    item->setTextAlignment(Qt::AlignCenter);
    return item;
  }

  void fillCharacters(const ProgressView& view) {
    characters_->setSortingEnabled(false);
    characters_->setRowCount(static_cast<int>(view.characters.size()));
    int row = 0;
    for (const ProgressCharacterRow& c : view.characters) {
      characters_->setItem(row, 0, characterItem(c.character));
      characters_->setItem(row, 1, new NumberItem(QString::number(c.answers), c.answers));
      characters_->setItem(row, 2, new NumberItem(percentText(c.right, c.answers), percentOf(c.right, c.answers)));
      characters_->setItem(row, 3, new NumberItem(reactionText(c.medianReactionMs),
                                                  c.medianReactionMs ? *c.medianReactionMs : 1e9));
      ++row;
    }
    characters_->setSortingEnabled(true);
    characters_->resizeColumnsToContents();
  }

  void fillConfusions(const ProgressView& view) {
    confusions_->setRowCount(static_cast<int>(view.confusions.size()));
    int row = 0;
    for (const ProgressConfusionRow& c : view.confusions) {
      confusions_->setItem(row, 0, characterItem(c.heard));
      confusions_->setItem(row, 1, characterItem(c.typed));
      confusions_->setItem(row, 2, new NumberItem(QString::number(c.count), c.count));
      ++row;
    }
    confusions_->resizeColumnsToContents();
  }

  void fillChart(const ProgressView& view) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("By day"));
    auto* accuracy = new QLineSeries(chart);
    accuracy->setName(QStringLiteral("accuracy [%]"));
    accuracy->setPointsVisible(true);
    auto* reaction = new QLineSeries(chart);
    reaction->setName(QStringLiteral("median reaction [ms]"));
    reaction->setPointsVisible(true);
    int slowest = 0;
    QDateTime first, last;
    for (const ProgressDayRow& d : view.days) {
      const QDateTime noon(QDate(d.year, d.month, d.day), QTime(12, 0));
      if (!noon.isValid()) continue;
      if (!first.isValid()) first = noon;
      last = noon;
      const double x = static_cast<double>(noon.toMSecsSinceEpoch());
      accuracy->append(x, percentOf(d.right, d.answers));
      if (d.medianReactionMs) {
        reaction->append(x, *d.medianReactionMs);
        slowest = std::max(slowest, *d.medianReactionMs);
      }
    }
    chart->addSeries(accuracy);
    chart->addSeries(reaction);
    auto* days = new QDateTimeAxis(chart);
    days->setFormat(QStringLiteral("yyyy-MM-dd"));
    days->setTitleText(QStringLiteral("day"));
    // A single day still gets a day either side, so that its point shows.
    if (!first.isValid()) first = last = QDateTime::currentDateTime();
    days->setRange(first.addDays(-1), last.addDays(1));
    days->setTickCount(std::min(8, static_cast<int>(first.daysTo(last)) + 3));
    auto* percent = new QValueAxis(chart);
    percent->setRange(0, 100);
    percent->setTitleText(QStringLiteral("accuracy [%]"));
    percent->setLabelFormat(QStringLiteral("%d"));
    // Both value axes have five ticks, so the grid fits both: 0 to 100 % in
    // steps of 25, and 0 ms up in steps of a multiple of 50 ms.
    percent->setTickCount(5);
    const int step = std::max(50, (slowest + 199) / 200 * 50);  // [ms]
    auto* ms = new QValueAxis(chart);
    ms->setRange(0, 4 * step);
    ms->setTickCount(5);
    ms->setTitleText(QStringLiteral("reaction [ms]"));
    ms->setLabelFormat(QStringLiteral("%d"));
    // The value axes' titles are written up the plot's sides and cut to the
    // plot's height ("accur..."): the legend goes beside the plot, not over
    // it, and the chart stays tall enough for a plot that holds the longer
    // title whole with the chart's title, the day axis and the margins
    // around it (together about one and a half titles long at any font size).
    chart->legend()->setAlignment(Qt::AlignRight);
    const QFontMetrics titleMetrics(percent->titleFont());
    const int titleLength = std::max(titleMetrics.horizontalAdvance(percent->titleText()),
                                     titleMetrics.horizontalAdvance(ms->titleText()));  // [px]
    chart_->setMinimumHeight(std::max(kLeastChartHeight, 3 * titleLength));
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(percent, Qt::AlignLeft);
    chart->addAxis(ms, Qt::AlignRight);
    accuracy->attachAxis(days);
    accuracy->attachAxis(percent);
    reaction->attachAxis(days);
    reaction->attachAxis(ms);
    QChart* old = chart_->chart();
    chart_->setChart(chart);
    delete old;
  }

  void queueChoice() {
    ProgressRequest request{ProgressAction::Choose, language_->currentIndex() == 1 ? 2 : 1, period_->currentIndex()};
    queueRequest(request);
  }

  QGroupBox* callsigns_;
  QGroupBox* sending_;
  QGroupBox* pileup_;
  QComboBox* language_;
  QComboBox* period_;
  QLabel* answers_;
  QLabel* notice_;
  QTableWidget* characters_;
  QTableWidget* confusions_;
  QChartView* chart_;
  QStackedWidget* pages_;
  QPushButton* cram_;
  QLabel* cramLetters_;
  QLabel* cramNote_;
  QPushButton* export_;
  QLabel* status_;
  QLabel* courseNotice_;
  QTableWidget* courseCharacters_;
  QLabel* gateState_;
  QSpinBox* gateAccuracy_;
  QSpinBox* gateReaction_;
  QPushButton* setGate_;
};

QPointer<ProgressDialog> dialog;

}  // namespace

void showProgressWindow(const ProgressView& view) {
  if (!dialog) {
    requests.clear();
    dialog = new ProgressDialog(qt::mainWindowWidget());
    dialog->show(view);
    dialog->QDialog::show();
    dialog->raise();
    dialog->activateWindow();
    return;
  }
  dialog->show(view);
}

bool progressWindowOpen() { return dialog != nullptr; }

void closeProgressWindow() {
  requests.clear();
  if (!dialog) return;
  dialog->hide();
  dialog->deleteLater();
  dialog = nullptr;
}

std::optional<ProgressRequest> takeProgressRequest() {
  if (requests.empty()) return std::nullopt;
  const ProgressRequest request = requests.front();
  requests.pop_front();
  return request;
}

std::optional<std::string> exportFileDialog(const std::string& suggestedName) {
  QFileDialog save(dialog ? static_cast<QWidget*>(dialog.data()) : qt::mainWindowWidget(),
                   QStringLiteral("Export the practice record"), QDir::currentPath());
  save.setAcceptMode(QFileDialog::AcceptSave);
  save.setFileMode(QFileDialog::AnyFile);
  save.setNameFilter(QStringLiteral("CSV (*.csv)"));
  save.setDefaultSuffix(QStringLiteral("csv"));
  save.selectFile(qt::fromCp932(suggestedName));
  if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(save.selectedFiles().front()).toStdString();
}

}  // namespace kl::platform
