// The Save button's side in the display window: the pictures of the shown
// panes with video are copied before the name is asked for, and one saver
// per picture starts with the same name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>

#include "fakes/picture.h"
#include "fakes/screenowner.h"
#include "fakes/session.h"
#include "media/display/screenwnd.h"
#include "media/snapshot/snapshotsaver.h"
#include "ui/textprompt.h"

using namespace vidarc;

namespace {

VideoPicture Grey(int c, uint8_t y) {
  VideoPicture p;
  p.channel = c;
  p.width = 352;
  p.height = 240;
  p.order = PlaneOrder::kYv12;
  p.frameTime = 1242201600;  // 13 May 2009, 08:00:00
  p.buffer = NewPictureBuffer();
  std::memset(p.buffer.get(), y, 352 * 240);
  std::memset(p.buffer.get() + 352 * 240, 128, 352 * 240 / 2);
  return p;
}

}  // namespace

TEST(ShownPanes, EveryShownPaneWithVideoIsSavedUnderOneName) {
  QTemporaryDir dir;
  fakes::Session session;
  session.connected = true;
  session.liveOn = true;
  session.helloDone = true;
  fakes::ScreenOwner owner;
  owner.session = &session;
  CScreenWnd wnd(owner);
  wnd.CreateFrameBuffers(16);
  wnd.PlaceWindow(0, 0, 800, 600, 1, 0x969696);
  wnd.Layout().SetAvailableMask(0xFFFF, true);
  wnd.Layout().SetSignalMask(0xFFFF);
  wnd.Layout().SetLayout(1);  // 2 x 2: positions 0-3 on page 0
  // Channels 0 and 2 have pictures; channel 1 has none; channel 5 has one
  // but is not on the page.
  for (int c : {0, 2, 5}) {
    VideoPicture p = Grey(c, uint8_t(60 + 40 * c));
    wnd.Feed().Publish(p);
  }
  // The picture copied is the one of the press: a picture arriving while
  // the prompt is up is not the one saved.
  int prompts = 0;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* prompt = qobject_cast<CTextPromptDlg*>(QApplication::activeModalWidget());
    if (!prompt || !prompt->isVisible()) return;
    ++prompts;
    VideoPicture later = Grey(0, 250);
    wnd.Feed().Publish(later);
    prompt->m_edit.setText("yard");
    prompt->OnOK();
  });
  answer.start();
  CSnapshotSlots savers;
  ShownPanesSave how;
  how.format = kSnapshotBmp;
  how.folder = dir.path().toStdString();
  how.dateFormat = 2;
  EXPECT_EQ(wnd.SaveShownPanes(&savers, how), 2);
  EXPECT_EQ(prompts, 1);
  EXPECT_FALSE(savers.IsEmpty(0));
  EXPECT_TRUE(savers.IsEmpty(1));
  EXPECT_FALSE(savers.IsEmpty(2));
  EXPECT_TRUE(savers.IsEmpty(5));
  EXPECT_TRUE(savers.WaitAll().empty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"yard_01.bmp", "yard_03.bmp"}));
  // Channel 0's file holds the grey of the press (Y 60), not the later one.
  const QImage saved(dir.filePath("yard_01.bmp"));
  ASSERT_EQ(saved.size(), QSize(800, 600));
  const int grey = qGreen(saved.pixel(400, 200));
  EXPECT_NEAR(grey, int(1.164 * (60 - 16) + 0.5), 3);
}

TEST(ShownPanes, PicturesOfEveryLayoutBecomeSnapshotPictures) {
  const std::string caption = "13-05-2009  08:00:00";
  for (PlaneOrder order : {PlaneOrder::kI420, PlaneOrder::kYv12, PlaneOrder::kBgr24TopDown,
                           PlaneOrder::kBgr24BottomUp}) {
    VideoPicture p = fakes::NewPicture(3, 32, 16, order);
    uint8_t* px = p.buffer.get();
    if (IsPlanar(order)) {
      std::memset(px, 100, 32 * 16);
      // The U plane (first for I420, second for YV12) 200, V 50.
      std::memset(px + 32 * 16, order == PlaneOrder::kI420 ? 200 : 50, 32 * 16 / 4);
      std::memset(px + 32 * 16 * 5 / 4, order == PlaneOrder::kI420 ? 50 : 200, 32 * 16 / 4);
    } else {
      // The top row red, every other row blue.
      for (int row = 0; row < 16; ++row) {
        const bool top = order == PlaneOrder::kBgr24TopDown ? row == 0 : row == 15;
        for (int x = 0; x < 32; ++x) {
          uint8_t* d = px + (size_t(row) * 32 + x) * 3;
          d[0] = top ? 0 : 255;
          d[1] = 0;
          d[2] = top ? 255 : 0;
        }
      }
    }
    const SnapshotPicture s = SnapshotPictureOf(p, caption);
    EXPECT_EQ(s.caption, caption);
    ASSERT_EQ(s.width, 32);
    ASSERT_EQ(s.height, 16);
    if (IsPlanar(order)) {
      ASSERT_EQ(s.form, SnapshotPicture::Form::kYuv420);
      EXPECT_EQ(s.chroma, order == PlaneOrder::kI420 ? ChromaOrder::kUFirst : ChromaOrder::kVFirst);
      ASSERT_EQ(s.planes.size(), size_t(32 * 16 * 3 / 2));
    } else {
      ASSERT_EQ(s.form, SnapshotPicture::Form::kRgb);
      EXPECT_EQ(s.rgb.pixel(5, 0), qRgb(255, 0, 0));
      EXPECT_EQ(s.rgb.pixel(5, 15), qRgb(0, 0, 255));
    }
  }
  // No picture: nothing.
  EXPECT_EQ(SnapshotPictureOf(VideoPicture{}, caption).form, SnapshotPicture::Form::kNone);
}
