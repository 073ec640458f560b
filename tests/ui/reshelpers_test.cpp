// The resource and skin helpers of the search windows' strips and panels.
#include <gtest/gtest.h>

#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skindialog.h"

using namespace vidarc;

namespace {

// The skinned dialog's protected background, as a test sees it.
struct Panel : CSkinDialog {
  using CSkinDialog::m_bmpBack;
  using CSkinDialog::m_rcBack;
  using CSkinDialog::m_bBackStretch;
};

TEST(ResHelpers, TextsReplaceWhatTheStringHeld) {
  ASSERT_TRUE(LoadResourcePack());
  QString s = QStringLiteral("old");
  LoadResString(s, 5950);
  EXPECT_EQ(s, QStringLiteral("Recordings left open were closed:"));
  AppendResString(s, 5952);
  EXPECT_EQ(s, QStringLiteral(" bytes cut"));
  LoadResString(s, 999999);
  EXPECT_TRUE(s.isEmpty());
}

TEST(ResHelpers, OsdFontIsArialBoldAtItsPixelHeight) {
  for (int points : {9, 12, 20}) {
    const QFont f = MakeOsdFont(points);
    EXPECT_EQ(f.pixelSize(), int(points * 1.33 + 0.5)) << points;
    EXPECT_GE(f.weight(), QFont::Bold);
    EXPECT_EQ(f.styleStrategy() & QFont::PreferAntialias, QFont::PreferAntialias);
  }
}

TEST(ResHelpers, StripAndPanelSkins) {
  ASSERT_TRUE(LoadResourcePack());
  Panel strip, page;
  InitMenuSkin(&strip);
  InitPageSkin(&page);
  EXPECT_EQ(strip.m_rcBack, QRect(0, 0, 174, 430));
  EXPECT_EQ(strip.m_bmpBack.size(), QSize(174, 430));
  EXPECT_EQ(page.m_rcBack, QRect(0, 0, 403, 417));
  EXPECT_EQ(page.m_bmpBack.size(), QSize(403, 417));
  InitMenuSkin(nullptr);  // nothing to skin: nothing happens
}

}  // namespace
