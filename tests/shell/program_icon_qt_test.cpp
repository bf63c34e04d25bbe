// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own icon on its windows (offscreen Qt platform).
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

#include "seams/window.h"
#include "shell/layout.h"
#include "tests/shell/qt_window_fixture.h"

namespace kl {
namespace {

using platform::WindowId;

class QtProgramIcon : public QtWindowFixture {};

// The drawing, not a blank or a stand-in: transparent outside the rounded
// square, navy sky at the top, the amber first dah of the K below the lark.
void expectTheLarkOnK(const QIcon& icon, const char* window) {
  SCOPED_TRACE(window);
  ASSERT_FALSE(icon.isNull());
  for (const int size : {16, 32, 48, 256}) EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
  const QImage image = icon.pixmap(QSize(256, 256)).toImage();
  ASSERT_EQ(image.size(), QSize(256, 256));
  EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
  const QColor sky = image.pixelColor(128, 24);
  EXPECT_GT(sky.blue(), 2 * sky.red());
  const QColor dah = image.pixelColor(70, 202);
  EXPECT_GT(dah.red(), 200);
  EXPECT_GT(dah.green(), 150);
  EXPECT_LT(dah.blue(), 120);
}

TEST_F(QtProgramIcon, GivenTheMainWindowAndTheHelpWindowWeShouldShowTheProgramsOwnIcon) {
  expectTheLarkOnK(mainWindow()->windowIcon(), "main window");
  platform::createAndShowWindow(form2Layout());
  QWidget* form2 = widget("Form2");
  ASSERT_NE(form2, nullptr);
  expectTheLarkOnK(form2->windowIcon(), "help window");
}

}  // namespace
}  // namespace kl
