// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window on Qt's offscreen platform, driven by PROGRESS_ON over
// a prepared record: it opens, shows the figures, its chart and its notice,
// and its cram button starts the cram lesson with the expected letters.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>

#include "lessons/course_record.h"
#include "lessons/course_state.h"
#include "lessons/interactive_lessons.h"
#include "lessons/lesson_state.h"
#include "lessons/main_loop.h"
#include "morse/settings.h"
#include "record/pileup_store.h"
#include "record/recorder.h"
#include "shell/progress_on.h"
#include "tests/record/record_fixture.h"
#include "tests/runtime/when_open.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

template <class W>
W* find(const char* name) {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<W*>(w);
  return nullptr;
}

QStringList column(QTableWidget* table, int c) {
  QStringList cells;
  for (int r = 0; r < table->rowCount(); ++r) cells << table->item(r, c)->text();
  return cells;
}

class QtProgressWindow : public QtWindowFixture {
 protected:
  void SetUp() override {
    QtWindowFixture::SetUp();
    resetSettings();
    resetLessonState();
    resetRecorder();
    recorder.path = temp.pathOf("keylark.db");
    mainWindow()->show();
  }
  void TearDown() override {
    resetRecorder();
    QtWindowFixture::TearDown();
  }

  void prepare() {
    RecordFolder::addAnswers(recorder.path, {
             RecordFolder::answer("2026-12-18 21:00:00", 'E', 'E', 300),
             RecordFolder::answer("2026-12-19 21:00:04", 'T', 'T', 350),
             RecordFolder::answer("2026-12-19 21:00:08", 'Q', 'Y', 900),
             RecordFolder::answer("2026-12-20 09:00:00", 'E', 'E', 320),
             RecordFolder::answer("2026-12-20 09:00:07", 'Q', 'Q', 1100),
             RecordFolder::answer("2026-12-20 09:10:00", '\xC7', '\xD2', 700, 2),  // ﾇ heard as ﾒ
         });
  }

  TempFolder temp;
};

TEST_F(QtProgressWindow, GivenAPreparedRecordWeShouldShowItsFiguresAndCramTheWeakest) {
  prepare();
  bool looked = false;
  whenOpen<QDialog>([&looked](QDialog*) {
    looked = true;
    EXPECT_EQ(find<QLabel>("ProgressNotice"), nullptr);
    auto* characters = find<QTableWidget>("ProgressCharacters");
    ASSERT_NE(characters, nullptr);
    EXPECT_EQ(column(characters, 0), (QStringList{"E", "Q", "T"}));
    EXPECT_EQ(column(characters, 2), (QStringList{"100 %", "50 %", "100 %"}));
    EXPECT_EQ(column(characters, 3), (QStringList{"310 ms", "1100 ms", "350 ms"}));
    auto* confusions = find<QTableWidget>("ProgressConfusions");
    EXPECT_EQ(column(confusions, 0) + column(confusions, 1) + column(confusions, 2), (QStringList{"Q", "Y", "1"}));
    auto* chart = find<QChartView>("ProgressChart");
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->chart()->series().size(), 2);
    EXPECT_EQ(static_cast<QLineSeries*>(chart->chart()->series()[0])->count(), 3);  // accuracy on 3 days
    EXPECT_EQ(find<QLabel>("ProgressCramLetters")->text(), QString("QTE"));

    // JAPANESE: the kana full-width, as the display shows them.
    auto* language = find<QComboBox>("ProgressLanguage");
    language->setCurrentIndex(1);
    emit language->activated(1);
    QTimer::singleShot(50, [] {
      EXPECT_EQ(column(find<QTableWidget>("ProgressCharacters"), 0), QStringList{QString::fromUtf8("ヌ")});
      EXPECT_EQ(find<QLabel>("ProgressCramLetters")->text(), QString::fromUtf8("ヌ"));
      auto* language = find<QComboBox>("ProgressLanguage");
      language->setCurrentIndex(0);
      emit language->activated(0);
      QTimer::singleShot(50, [] {
        auto* cram = find<QPushButton>("ProgressCram");
        EXPECT_TRUE(cram->isEnabled());
        cram->click();
      });
    });
  });
  PROGRESS_ON(platform::WindowId::MainForm);
  EXPECT_TRUE(looked);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(find<QWidget>("ProgressWindow"), nullptr);
  EXPECT_EQ(lesson.lessonMode, 6);

  // The cram lesson, as it is, takes the letters as typed keys.
  platform::typeKeys("\x1b");  // ESC after them ends it
  bool ended = false;
  try {
    CRAMLESSON();
  } catch (const LessonEnd&) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  // What the display shows of the entry: the three letters, in order.
  EXPECT_EQ(qobject_cast<QLabel*>(widget("Text10"))->text(), QString("QTE"));
}

TEST_F(QtProgressWindow, GivenAnEmptyRecordWeShouldExplainHowToFillIt) {
  bool looked = false;
  whenOpen<QDialog>([&looked](QDialog* window) {
    looked = true;
    auto* notice = find<QLabel>("ProgressNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith("No answers in ENGLISH recorded yet.\n\nChoose MENU > \"5:ANSWER by typing\""))
        << notice->text().toStdString();
    EXPECT_EQ(find<QChartView>("ProgressChart"), nullptr);
    EXPECT_FALSE(find<QPushButton>("ProgressCram")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("ProgressExport")->isEnabled());
    window->close();  // the frame's close box
  });
  PROGRESS_ON(platform::WindowId::MainForm);
  EXPECT_TRUE(looked);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(find<QWidget>("ProgressWindow"), nullptr);
  EXPECT_EQ(lesson.lessonMode, 1);
}

TEST_F(QtProgressWindow, GivenACourseUnderWayWeShouldShowItAndSetItsGateFromTheWindow) {
  resetCourse();
  loadCourse(1);
  for (int i = 0; i < 30; ++i) courseAnswer(1, {'K', 'K', true, 400});
  for (int i = 0; i < 10; ++i) courseAnswer(1, {'M', static_cast<std::uint8_t>(i < 2 ? 'K' : 'M'), i >= 2, 700});
  bool looked = false;
  whenOpen<QDialog>([&looked](QDialog*) {
    looked = true;
    auto* part = find<QWidget>("ProgressCourse");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(find<QLabel>("ProgressCourseNotice"), nullptr);  // hidden: the course has begun
    auto* characters = find<QTableWidget>("ProgressCourseCharacters");
    ASSERT_NE(characters, nullptr);
    EXPECT_EQ(column(characters, 0), (QStringList{"K", "M"}));
    EXPECT_EQ(column(characters, 1).size(), 2);
    EXPECT_EQ(column(characters, 1)[0].size(), 10);  // YYYY-MM-DD
    EXPECT_EQ(column(characters, 2), (QStringList{"30", "10"}));
    EXPECT_EQ(column(characters, 3), (QStringList{"100 %", "80 %"}));
    EXPECT_EQ(column(characters, 4), (QStringList{"400 ms", "700 ms"}));
    EXPECT_EQ(find<QLabel>("ProgressGateState")->text(),
              QString("2 characters learnt.  Last 100 answers: 38 of 40 right (90 % needed).\n"
                      "Newest \"M\": 8 of its last 10 right (50 answers needed), median reaction 700 ms (under 1000 ms needed).\n"
                      "Next to learn: U."));
    auto* accuracy = find<QSpinBox>("ProgressGateAccuracy");
    auto* reaction = find<QSpinBox>("ProgressGateReaction");
    ASSERT_TRUE(accuracy && reaction);
    EXPECT_EQ(accuracy->value(), 90);
    EXPECT_EQ(reaction->value(), 1000);
    accuracy->setValue(85);
    reaction->setValue(1200);
    find<QPushButton>("ProgressSetGate")->click();
    QTimer::singleShot(50, [] {
      EXPECT_EQ(find<QLabel>("ProgressStatus")->text(),
                QString("The gate of the ENGLISH course: 85 % right and a median reaction under 1200 ms."));
      EXPECT_TRUE(find<QLabel>("ProgressGateState")->text().contains("(85 % needed)"));
      find<QPushButton>("ProgressClose")->click();
    });
  });
  PROGRESS_ON(platform::WindowId::MainForm);
  EXPECT_TRUE(looked);
  EXPECT_EQ(courseOf(1).gate.accuracyPercent, 85);
  EXPECT_EQ(courseOf(1).gate.reactionLimitMs, 1200);
  resetCourse();
}

TEST_F(QtProgressWindow, GivenAPileupRunWeShouldShowItAmongTheBestWithItsBustedCall) {
  {
    RecordDb db = openRecord(recorder.path);
    PileupRunRow run{0, "2027-01-04 06:10:00", 1, "K1ZZ", 4, 300, 272, 120, false, 3, 2, 1, 0, 0, 0, 2 * 3600.0 / 272};
    run.id = addPileupRun(db.get(), run);
    addPileupQso(db.get(), {run.id, 1, "2027-01-04 06:11:00", 60, "K1AC", "599 5", "K1AB", "599 5", "busted call", 0});
  }
  bool looked = false;
  whenOpen<QDialog>([&looked](QDialog* window) {
    looked = true;
    EXPECT_EQ(find<QLabel>("ProgressPileupNotice"), nullptr);
    auto* best = find<QTableWidget>("ProgressBestPileups");
    ASSERT_NE(best, nullptr);
    QStringList row;
    for (int c = 0; c < best->columnCount(); ++c) row << best->item(0, c)->text();
    EXPECT_EQ(row, (QStringList{"2027-01-04 06:10", "2 of 3", "26", "4", "4:32", "1/0", "0", "0"}));
    auto* busted = find<QTableWidget>("ProgressBustedCalls");
    EXPECT_EQ(column(busted, 0) + column(busted, 1) + column(busted, 2), (QStringList{"K1AB", "1", "1"}));
    auto* chart = find<QChartView>("ProgressPileupChart");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(static_cast<QLineSeries*>(chart->chart()->series()[0])->count(), 1);
    window->close();
  });
  PROGRESS_ON(platform::WindowId::MainForm);
  EXPECT_TRUE(looked);
}

}  // namespace
}  // namespace kl
