// Snapshots end to end: the main window logged in to the simulated recorder
// saves the shown panes with the Save button in each format, standard tools
// read the files back and compare them with the pictures the recorder sent;
// a cancelled name saves nothing; a Saved folder that cannot be made is
// reported; the saved picture then opens in the viewer. Zoom by double
// click and full screen through the Full button, with a screenshot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/maindlg.h"
#include "app/mainlocal.h"
#include "app/mainskin.h"
#include "media/display/screenwnd.h"
#include "media/picturetools.h"
#include "media/snapshot/pictureview.h"
#include "media/snapshot/snapshotsaver.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorderfixture.h"
#include "ui/divisionpopup.h"
#include "ui/messagedlg.h"
#include "ui/textprompt.h"
#include "platform/paths.h"
#include "util/bytes.h"
#include "util/text.h"
#include "mainaccess.h"

using namespace vidarc;
using testutil::Pump;

namespace {

// An independent BT.601 conversion (studio range) of the I420 picture the
// recorder sent.
QImage I420ToRgb(const std::vector<uint8_t>& p, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  auto clip = [](double x) { return int(std::lround(std::clamp(x, 0.0, 255.0))); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double c = 1.164 * (p[size_t(y) * w + x] - 16);
      const double d = p[size_t(w) * h + size_t(y / 2) * (w / 2) + x / 2] - 128.0;
      const double e = p[size_t(w) * h * 5 / 4 + size_t(y / 2) * (w / 2) + x / 2] - 128.0;
      img.setPixel(x, y, qRgb(clip(c + 1.596 * e), clip(c - 0.392 * d - 0.813 * e), clip(c + 2.017 * d)));
    }
  return img;
}

class SnapshotEndToEnd : public test::RecorderFixture {
 protected:
  // The name prompt: typed and confirmed, or cancelled when m_cancel.
  bool OnDialog(QDialog* d) override {
    if (auto* prompt = qobject_cast<CTextPromptDlg*>(d)) {
      ++m_prompts;
      if (m_cancel) {
        prompt->done(IDCANCEL);
      } else {
        prompt->m_edit.setText(m_name);
        prompt->OnOK();
      }
      return true;
    }
    if (qobject_cast<CSkinMessageDlg*>(d)) {
      ++m_failureBoxes;
      d->done(IDOK);
      return true;
    }
    return false;
  }

  QString Saved() const {
    return QString::fromStdString(JoinPath(PartsOf(*dlg).LocalSetup().Settings().m_strLocation, "Saved"));
  }

  // Live video with every channel's last picture held, on the 2 x 2 layout.
  void LiveOnFourPanes() {
    LogIn();
    // Sixteen channels decoded under the sanitizers beside other test
    // programs: the first pictures of all of them can take well over the
    // usual wait.
    ASSERT_TRUE(Pump([&] {
      CScreenNet* net = dlg->Connection();
      if (!net || !net->Session().IsLiveOn()) return false;
      for (int c = 0; c < 16; ++c)
        if (m_sim.LiveLastIndex(c) < 4) return false;
      return true;
    }, 90000));
    Click(IDC_SPLIT_FIRST + 1);
    // The layout asks the recorder for its four channels. A stream stopped
    // before that request arrives would start again on it, with other
    // pictures than the ones the panes are checked against. The answer to
    // the request starts a new stream for the client, which shows nothing
    // new until a key frame: the stream runs on past the next one.
    ASSERT_TRUE(Pump([&] { return m_sim.LiveMask() == 0x000Fu; }, 30000));
    const int64_t asked = m_sim.LiveLastIndex(0) + m_sim.live().keyInterval + 1;
    ASSERT_TRUE(Pump([&] { return m_sim.LiveLastIndex(0) >= asked; }, 60000));
    // Live video stays on with nothing arriving: that silence is the
    // test's, and a save on a loaded machine may outlast the limit after
    // which a silent recorder counts as lost.
    dlg->Connection()->Intervals().silenceLimitMs = 3600000;
    m_sim.StopLiveStream();
    for (int c = 0; c < 4; ++c) {
      m_sent[c] = m_sim.LivePicture(c, uint64_t(m_sim.LiveLastIndex(c)));
      const QImage sent = I420ToRgb(m_sent[c], 352, 240);
      // Wait until the channel holds the last picture sent: exactly for a
      // planar picture, through the colour conversion for a 24-bit one.
      ASSERT_TRUE(Pump([&] {
        VideoPicture copy;
        if (!dlg->Display()->Pictures().CopyPicture(c, &copy)) return false;
        if (IsPlanar(copy.order)) {
          const size_t n = size_t(copy.width) * copy.height * 3 / 2;
          return n == m_sent[c].size() && std::equal(m_sent[c].begin(), m_sent[c].end(), copy.buffer.get());
        }
        const SnapshotPicture held = SnapshotPictureOf(copy, "");
        return held.rgb.size() == sent.size() &&
               test::Psnr(held.rgb.convertToFormat(QImage::Format_RGB32), sent, 0, 240) >= 35;
      }, 30000)) << c;
    }
  }

  // Save pressed; true once the savers are disposed of and Save is back.
  // Sixteen D1 pictures encoded under the sanitizers on a loaded machine
  // have taken over a minute, so the wait is long; the test's own limit
  // still ends a save that never finishes.
  bool SaveAndWait() {
    Click(IDC_SAVE);
    return Pump([&] { return PartsOf(*dlg).Skin().Button(IDC_SAVE)->isEnabled(); }, 180000);
  }

  QString m_name;
  bool m_cancel = false;
  int m_prompts = 0, m_failureBoxes = 0;
  std::vector<uint8_t> m_sent[4];
};

}  // namespace

TEST_F(SnapshotEndToEnd, SavesTheShownPanesInEachFormat) {
  ASSERT_NO_FATAL_FAILURE(LiveOnFourPanes());
  struct Format {
    int format;
    const char* ext;
    const char* magick;
    double minPsnr;  // rows above the caption against ImageMagick's crop and resize
  } formats[] = {{0, "jpg", "JPEG", 27.0}, {1, "bmp", "BMP3", 30.0}, {2, "tif", "TIFF", 30.0}};
  // ImageMagick's crop and resize of a picture the recorder sent on channel
  // 1. A 352 x 240 picture loses 6 pixels on the left and top, 5 on the
  // right and 4 at the bottom.
  auto reference = [&](uint64_t index) {
    const QString source = QDir(m_dir.path()).filePath("sent.ppm");
    if (!test::WritePpm(I420ToRgb(m_sim.LivePicture(0, index), 352, 240), source)) return QImage();
    return test::ToolRgb(source, {"-crop", "341x230+6+6", "+repage", "-resize", "800x600!"});
  };
  // The saved picture against the recent pictures the recorder sent (on a
  // loaded machine the stream's last pictures may still be on their way or
  // behind in decoding): the best match counts. A picture that is not one
  // of them, or is shifted or flipped, stays far below.
  auto bestPsnr = [&](const QImage& saved) {
    double best = 0;
    const int64_t last = m_sim.LiveLastIndex(0);
    for (int64_t i = std::max<int64_t>(0, last - 30); i <= last; ++i)
      best = std::max(best, test::Psnr(saved, reference(uint64_t(i)), 0, 565));
    return best;
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.ext);
    PartsOf(*dlg).LocalSetup().Settings().m_nSaveFormat = f.format;
    m_name = QStringLiteral("gate%1").arg(f.format);
    ASSERT_TRUE(SaveAndWait());
    // One file per shown pane with video, named by the name and the channel.
    QStringList files = QDir(Saved()).entryList({m_name + "_*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files, (QStringList{m_name + "_01." + f.ext, m_name + "_02." + f.ext, m_name + "_03." + f.ext,
                                  m_name + "_04." + f.ext}));
    for (const QString& file : files) {
      QByteArray info;
      ASSERT_EQ(test::RunTool("identify", {"-format", "%m %w %h", QDir(Saved()).filePath(file)}, &info), 0);
      EXPECT_EQ(info.trimmed().toStdString(), std::string(f.magick) + " 800 600");
    }
    const QString first = QDir(Saved()).filePath(files.front());
    const QImage saved = test::ToolRgb(first);
    ASSERT_EQ(saved.size(), QSize(800, 600));
    EXPECT_GE(bestPsnr(saved), f.minPsnr);
    // The caption: cyan text in the band at y 569-590.
    int cyan = 0;
    for (int y = 560; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const QRgb p = saved.pixel(x, y);
        if (qRed(p) < 90 && qGreen(p) > 180 && qBlue(p) > 180) {
          ++cyan;
          EXPECT_GE(y, 567);
          EXPECT_LE(y, 592);
        }
      }
    EXPECT_GT(cyan, 100);
    if (f.format == 1) EXPECT_EQ(QFileInfo(first).size(), 1440054);
    if (f.format == 2) {
      QFile t(first);
      ASSERT_TRUE(t.open(QIODevice::ReadOnly));
      EXPECT_EQ(t.read(2), QByteArray("MM"));
      QByteArray tiff;
      ASSERT_EQ(test::RunTool("tiffinfo", {first}, &tiff), 0);
      EXPECT_TRUE(tiff.contains("PackBits")) << tiff.toStdString();
      EXPECT_TRUE(tiff.contains("Rows/Strip: 1")) << tiff.toStdString();
      EXPECT_TRUE(tiff.contains("RGB color")) << tiff.toStdString();
    }
  }
  EXPECT_EQ(m_prompts, 3);
  EXPECT_EQ(m_failureBoxes, 0);
  // A snapshot shows its size in the preview and opens an 844 x 676 viewer.
  const QString first = QDir(Saved()).filePath("gate1_01.bmp");
  CPictureViewDlg viewer(dlg.get(), first);
  ASSERT_TRUE(viewer.OnInitDialog());
  EXPECT_EQ(viewer.size(), QSize(844, 676));
  CPictureStatic preview;
  preview.LoadPicture(first);
  EXPECT_EQ(preview.m_nWidth, 800);
  EXPECT_EQ(preview.m_nHeight, 600);
}

TEST_F(SnapshotEndToEnd, CancelWritesNothingAndAnUnwritableFolderIsReported) {
  ASSERT_NO_FATAL_FAILURE(LiveOnFourPanes());
  PartsOf(*dlg).LocalSetup().Settings().m_nSaveFormat = 1;
  m_cancel = true;
  ASSERT_TRUE(SaveAndWait());
  EXPECT_EQ(m_prompts, 1);
  EXPECT_TRUE(QDir(Saved()).entryList(QDir::Files).isEmpty());

  // A Saved folder that cannot be made (a file stands in its place): one box
  // names the pictures not saved, and the program goes on.
  m_cancel = false;
  m_name = QStringLiteral("door");
  ASSERT_TRUE(QDir(Saved()).removeRecursively());
  {
    QFile block(Saved());
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(SaveAndWait());
  EXPECT_EQ(m_failureBoxes, 1);
  EXPECT_EQ(QFileInfo(Saved()).size(), 0);
  ASSERT_TRUE(QFile::remove(Saved()));
  ASSERT_TRUE(SaveAndWait());
  EXPECT_EQ(m_failureBoxes, 1);
  EXPECT_EQ(QDir(Saved()).entryList({"door_*"}, QDir::Files).size(), 4);
  EXPECT_TRUE(dlg->Connection()->Session().IsLiveOn());
}

TEST_F(SnapshotEndToEnd, ZoomFullScreenAndTheConnectionEndBringsItBack) {
  ASSERT_NO_FATAL_FAILURE(LiveOnFourPanes());
  CScreenWnd* d = dlg->Display();
  auto lastMask = [&] {
    auto reqs = m_sim.MessagesOf(LIVE_REQ);
    return reqs.empty() || reqs.back().payload.size() != 4 ? 0xDEADBEEFu : GetBE32(reqs.back().payload.data());
  };
  // A double click on the pane of channel 3 (position 2 of the 2 x 2
  // layout) asks the recorder for that channel alone; the next one for the
  // four again.
  auto doubleClick = [&](QPoint pt) {
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::LeftButton;
      QMouseEvent e(t, QPointF(pt), QPointF(d->mapToGlobal(pt)), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(d, &e);
    }
  };
  const PaneRect r = d->Layout().Geometry().PositionRect(2);
  doubleClick(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  EXPECT_TRUE(Pump([&] { return lastMask() == 0x4u; })) << std::hex << lastMask();
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 2), 1);
  doubleClick(QPoint(100, 100));
  EXPECT_TRUE(Pump([&] { return lastMask() == 0xFu; })) << std::hex << lastMask();
  EXPECT_EQ(Look(IDC_SPLIT_FIRST + 1), 1);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 2), 0);

  const QRect normal = d->geometry();
  Click(IDC_FULL);
  ASSERT_TRUE(d->FullScreen().IsFullScreen());
  ASSERT_NE(d->FullScreen().DivisionPopup(), nullptr);
  EXPECT_TRUE(Pump([&] { return d->FullScreen().DivisionPopup()->isVisible(); }));
  if (const char* shots = std::getenv("VIDARC_SCREENSHOTS")) {
    QImage shot = d->RenderToImage();
    QPainter p(&shot);
    const QPoint at = d->FullScreen().DivisionPopup()->pos() - d->pos();
    d->FullScreen().DivisionPopup()->render(&p, at);
    p.end();
    shot.save(QDir(shots).filePath("fullscreen.png"));
  }
  // A layout from the popup goes through the split buttons' command: the
  // recorder is asked for the nine channels.
  d->FullScreen().DivisionPopup()->OnCommand(405);
  EXPECT_TRUE(Pump([&] { return lastMask() == 0x1FFu; })) << std::hex << lastMask();
  EXPECT_EQ(Look(IDC_SPLIT_FIRST + 5), 1);
  // The connection ends: full screen is left.
  Click(IDC_BTN_CONNECT);
  EXPECT_TRUE(Pump([&] { return !d->FullScreen().IsFullScreen(); }));
  EXPECT_EQ(d->geometry(), normal);
  EXPECT_EQ(d->parentWidget(), dlg.get());
}
