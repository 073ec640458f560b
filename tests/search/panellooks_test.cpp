// What the remote search window's panels look like, by the pixels they
// draw: the event lists' kind buttons on their own strips, the event lists'
// columns, and the skins of the month calendars and the go-to panel.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <array>
#include <functional>
#include <memory>

#include "../ui/uitest.h"
#include "search/downloadviews.h"
#include "search/panelhost.h"
#include "search/searchpanels.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"

namespace vidarc {
namespace {

class PanelLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadResourcePack());
    w.OnInitDialog();
  }
  CRemoteSearchDlg w{{}, 255};
};

// How many pixels of `got` in the columns [x0, x1) differ from `want`'s
// pixels at the same place.
int DifferentPixels(const QImage& got, const QImage& want, int x0, int x1) {
  int n = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (got.pixel(x, y) != want.pixel(x, y)) ++n;
  return n;
}

// Both event lists: each kind button draws, in every state, the cell of
// its own 133-pixel strip with the caption in the state's colour; the list
// gives start and end 180 pixels each and the channels 334.
TEST_F(PanelLooks, TheEventListsKindButtonsDrawTheirOwnStripsCellByCell) {
  struct Panel {
    const char* name;
    std::function<std::array<CSkinTextButton*, 3>()> make;
  };
  const Panel panels[] = {
      {"search", [&] {
         auto* p = new CRemoteEventDlg(&w);
         return std::array{p->KindButton(0), p->KindButton(1), p->KindButton(2)};
       }},
      {"download", [&] {
         auto* p = new CBackupEventDlg(&w);
         return std::array{p->KindButton(0), p->KindButton(1), p->KindButton(2)};
       }},
  };
  struct State {
    int state;
    COLORREF text;
  };
  const State states[] = {{0, 0xFFFFFF}, {1, 0x0DB861}, {2, 0x0DB861}, {3, 0xB2AEAB}};
  for (const Panel& panel : panels) {
    SCOPED_TRACE(panel.name);
    const std::array<CSkinTextButton*, 3> buttons = panel.make();
    auto* view = buttons[0]->parentWidget()->findChild<QTreeView*>();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(180, view->columnWidth(0));
    EXPECT_EQ(180, view->columnWidth(1));
    EXPECT_EQ(334, view->columnWidth(2));
    for (int i = 0; i < 3; ++i) {
      CSkinTextButton* b = buttons[size_t(i)];
      ASSERT_EQ(QSize(133, 24), b->size());
      const QImage strip = ResImage(kEventKindBitmaps[size_t(i)]).convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(QSize(532, 24), strip.size());
      for (const State& s : states) {
        SCOPED_TRACE(testing::Message() << "button " << i << " state " << s.state);
        if (s.state == 3)
          b->EnableButton(false);
        else {
          b->EnableButton(true);
          b->SetState(s.state);
        }
        const QImage got = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage cell = strip.copy(133 * s.state, 0, 133, 24);
        // The caption sits in the middle; the ends are the strip's cell.
        EXPECT_EQ(0, DifferentPixels(got, cell, 0, 30));
        EXPECT_EQ(0, DifferentPixels(got, cell, 103, 133));
        bool caption = false;
        for (int y = 0; y < 24 && !caption; ++y)
          for (int x = 30; x < 103 && !caption; ++x) caption = got.pixel(x, y) == ColorRef(s.text).rgb();
        EXPECT_TRUE(caption) << "the caption in " << std::hex << s.text;
      }
    }
  }
}

// The calendars and the go-to panel stand on their own skins: a pack whose
// panel pictures are each one plain colour tells them apart.
TEST_F(PanelLooks, TheCalendarsAndTheGoToPanelStandOnTheirOwnSkins) {
  CResPack pack = ResPack();
  const std::array<std::pair<uint32_t, QRgb>, 3> colours{{{1721, qRgb(200, 0, 0)},  // the plain panel skin
                                                         {1749, qRgb(0, 200, 0)},
                                                         {1752, qRgb(0, 0, 200)}}};
  for (const auto& [id, rgb] : colours) {
    QImage img(403, 417, QImage::Format_RGB32);
    img.fill(rgb);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "PNG"));
    pack.AddBitmapPng(id, png);
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plain.pack"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pack.Serialize());
  }
  ASSERT_TRUE(LoadResourcePack(path));
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
    QRgb skin;
  };
  const Case cases[] = {
      {"calendar", [&] { return new CRemoteCalendarDlg(&w); }, qRgb(0, 0, 200)},
      {"download calendar", [&] { return new CBackupCalendarDlg(&w); }, qRgb(0, 0, 200)},
      {"go-to date", [&] { return new CRemoteDateTimeDlg(&w); }, qRgb(0, 200, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QWidget> panel(c.make());
    test::Shot(panel.get(), (std::string("skin-") + c.name + ".png").c_str());
    const QImage got = panel->grab().toImage();
    // Spots no control covers.
    for (QPoint at : {QPoint(3, 250), QPoint(3, 300), QPoint(100, 330)})
      EXPECT_EQ(c.skin, got.pixel(at) | 0xFF000000u) << at.x() << "," << at.y();
  }
  ASSERT_TRUE(LoadResourcePack());
}

}  // namespace
}  // namespace vidarc
