// Local recordings through the real main window against the simulated
// recorder: live video backed up into the Download folder reads back as
// exactly the sent frames; a set left open by a dead program is closed at
// the next start and named in a status box.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <map>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "app/bookmarkdlg.h"
#include "app/localbackupdlg.h"
#include "app/locallogdlg.h"
#include "recordings/localplayhost.h"
#include "app/mainconnection.h"
#include "app/maindlg.h"
#include "app/mainremoteplay.h"
#include "app/mainskin.h"
#include "app/mainstate.h"
#include "app/mainwindowcmds.h"
#include "app/mainlivebackup.h"
#include "app/mainlocalplay.h"
#include "app/mainplaybar.h"
#include "app/playbardlg.h"
#include "app/bookmarks.h"
#include "media/display/screenwnd.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skinlabel.h"
#include "ui/skinlist.h"
#include "ui/skinbutton.h"
#include "ui/skinslider.h"
#include "app/maindownload.h"
#include "archive_sim.h"
#include "download_sim.h"
#include "ffdecode.h"
#include "media/decode/h264header.h"
#include "play_sim.h"
#include "fakes/psnr.h"
#include "fakes/video.h"
#include "mpeg4gen.h"
#include "platform/library.h"
#include "media/picture.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorderfixture.h"
#include "search/localsearchdlg.h"
#include "localsearchdrive.h"
#include "recordings/recscan.h"
#include "recordings/recset.h"
#include "search/download.h"
#include "net/requests.h"
#include "util/bytes.h"
#include "util/calendar.h"
#include "util/text.h"
#include "mainaccess.h"

using namespace vidarc;
using testutil::Pump;

namespace {

struct SentFrame {
  uint64_t index;
  std::vector<uint8_t> data;
  uint32_t time = 0;
  bool key = false;
};

class RecordingE2E : public test::RecorderFixture {
 protected:
  std::string Download() const { return root + "/Vidarc/Download"; }

  bool OnDialog(QDialog* d) override {
    if (qobject_cast<CConnectDlg*>(d)) return false;
    if (m_onDialog && m_onDialog(d)) return true;
    ++m_boxes;
    d->done(0);
    return true;
  }

  void RecordSome(const std::string& name, int frames) {
    ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsLiveOn(); }, 60000));
    ASSERT_TRUE(PartsOf(*dlg).LiveBackups().StartLiveBackup(name));
    EXPECT_TRUE(PartsOf(*dlg).LiveBackups().IsLiveBackupOn());
    EXPECT_FALSE(PartsOf(*dlg).LiveBackups().StartLiveBackup(name));  // one backup at a time
    const uint64_t until = m_sim.LiveFramesSent() + uint64_t(frames);
    ASSERT_TRUE(Pump([&] { return m_sim.LiveFramesSent() >= until; }, 120000));
    PartsOf(*dlg).LiveBackups().StopLiveBackup();
    EXPECT_FALSE(PartsOf(*dlg).LiveBackups().IsLiveBackupOn());
  }

  // Every channel's frames of a live backup and their first and last second.
  struct Backup {
    std::map<int, std::vector<SentFrame>> frames;
    int32_t first = 0, last = 0;
  };
  // Logs in, backs up `frames` live frames as set `name` and reads them back
  // (a test failure unless all sixteen channels come back).
  Backup LogInAndBackUp(const std::string& name, int frames, RecCodec codec = RecCodec::kH264) {
    Backup b;
    LogIn();
    RecordSome(name, frames);
    if (HasFatalFailure()) return b;
    b.frames = ReadBack(codec);
    EXPECT_EQ(b.frames.size(), 16u);
    if (!b.frames.empty()) SpanOf(b.frames, &b.first, &b.last);
    return b;
  }

  static std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }

  // The position slider as an operator uses it: a press on the thumb, a
  // drag to the second's place and a release there, or (drag false) a
  // click on that place.
  void SeekBySlider(int32_t second, bool drag) {
    CSkinSlider* s = PartsOf(*dlg).Skin().Slider(IDC_POS_SLIDER);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->isVisible());
    ASSERT_NE(PartsOf(*dlg).LocalPlay().LocalPlayer(), nullptr);
    const int pos = second - PartsOf(*dlg).LocalPlay().LocalPlayer()->RangeStart();
    ASSERT_TRUE(pos >= s->GetRangeMin() && pos <= s->GetRangeMax()) << pos;
    const int y = s->height() / 2;
    const QPoint to(s->PosToPixel(pos), y);
    if (drag) {
      const QPoint from(s->PosToPixel(s->GetPos()), y);
      QTest::mousePress(s, Qt::LeftButton, {}, from);
      QTest::mouseMove(s, QPoint((from.x() + to.x()) / 2, y));
      QTest::mouseMove(s, to);
    } else {
      QTest::mousePress(s, Qt::LeftButton, {}, to);
    }
    QTest::mouseRelease(s, Qt::LeftButton, {}, to);
    EXPECT_EQ(s->GetPos(), pos);
  }

  // The local search window shown as an operator opens it; with PressTab,
  // strip button `tab` pressed and its panel as P (null when another shows).
  // A panel that shows what the sets hold has them once they are read (off
  // the window's thread).
  static void Show(CLocalSearchDlg& w) {
    w.OnInitDialog();
    w.show();
    EXPECT_TRUE(Pump([&] { return !w.ReadingSets(); }, 60000));
  }
  static void Press(CLocalSearchDlg& w, int tab) {
    w.Strip()->Press(tab);
    EXPECT_TRUE(Pump([&] { return !w.ReadingSets(); }, 60000));
  }
  template <class P>
  static P* PressTab(CLocalSearchDlg& w, int tab) {
    Show(w);
    Press(w, tab);
    return dynamic_cast<P*>(w.Panel());
  }

  // The first and the last second of the frames read back.
  static void SpanOf(const std::map<int, std::vector<SentFrame>>& frames, int32_t* first, int32_t* last) {
    *first = INT32_MAX;
    *last = 0;
    for (const auto& [ch, list] : frames) {
      *first = std::min<int32_t>(*first, int32_t(list.front().time));
      *last = std::max<int32_t>(*last, int32_t(list.back().time));
    }
  }

  // Every frame of every set (or of the set named), by channel, with its
  // index in the stream.
  std::map<int, std::vector<SentFrame>> ReadBack(RecCodec codec = RecCodec::kH264, const std::string& only = "") {
    std::map<int, std::vector<SentFrame>> out;
    auto sets = ScanRecordingSets(Download());
    SortRecordingSets(sets, ByLatestEnd);
    const int fps = m_sim.live().fps;
    for (const auto& e : sets) {
      if (!only.empty() && e.name != only) continue;
      CRecSet set;
      EXPECT_TRUE(set.Open(e.idxPath));
      EXPECT_TRUE(set.Closed());
      EXPECT_EQ(set.Codec(), codec);
      for (const auto& s : set.Segments()) {
        uint32_t at = s.vidBegin;
        do {
          FrameRecordHeader h;
          std::vector<uint8_t> data;
          if (!set.ReadFrame(at, &h, &data)) {
            ADD_FAILURE() << "frame at " << at;
            break;
          }
          const uint32_t sec = GetLE32(h.descriptor + 20), sub = GetLE32(h.descriptor + 24);
          const uint64_t index =
              uint64_t(sec - m_sim.LiveStartTime()) * uint64_t(fps) + sub / (1000000u / uint32_t(fps));
          out[FrameChannel(h)].push_back({index, std::move(data), h.time, (h.descriptor[2] >> 6) == 0});
        } while (set.NextFrame(s, at, &at));
      }
    }
    return out;
  }

  // The I420 picture a channel's pane holds (empty when none, or when the
  // display draws from RGB pictures).
  std::vector<uint8_t> Planes(int c) {
    return fakes::I420Of(dlg->Display()->Pictures().Picture(c));
  }
  // Whether channel c's pane holds the I420 picture: exactly when the
  // display draws from planes, else through an independent BT.601
  // conversion (studio range) within 3 steps per colour.
  bool Shows(int c, const std::vector<uint8_t>& i420) {
    const VideoPicture& p = dlg->Display()->Pictures().Picture(c);
    if (!p.IsValid()) return false;
    if (IsPlanar(p.order)) return Planes(c) == i420;
    return SameAs(dlg->Display()->Pictures().RgbImage(c).copy(), i420);
  }
  // What a pane held, taken as it was: its planes, or its 32-bit image
  // when the display draws from RGB pictures.
  struct Held {
    std::vector<uint8_t> planes;
    QImage rgb;
  };
  Held Take(int c) {
    const VideoPicture& p = dlg->Display()->Pictures().Picture(c);
    if (!p.IsValid()) return {};
    if (IsPlanar(p.order)) return {Planes(c), {}};
    return {{}, dlg->Display()->Pictures().RgbImage(c).copy()};
  }
  static bool SameAs(const Held& held, const std::vector<uint8_t>& i420) {
    return held.rgb.isNull() ? held.planes == i420 : SameAs(held.rgb, i420);
  }
  static bool SameAs(const QImage& rgb, const std::vector<uint8_t>& i420) {
    const int w = 352, h = 240;
    if (rgb.size() != QSize(w, h) || i420.size() != size_t(w * h * 3 / 2)) return false;
    auto clip = [](double x) { return int(std::lround(std::clamp(x, 0.0, 255.0))); };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double yy = 1.164 * (i420[size_t(y * w + x)] - 16);
        const double u = i420[size_t(w * h + (y / 2) * (w / 2) + x / 2)] - 128.0;
        const double v = i420[size_t(w * h * 5 / 4 + (y / 2) * (w / 2) + x / 2)] - 128.0;
        const QRgb got = rgb.pixel(x, y);
        if (std::abs(qRed(got) - clip(yy + 1.596 * v)) > 3 || std::abs(qGreen(got) - clip(yy - 0.392 * u - 0.813 * v)) > 3 ||
            std::abs(qBlue(got) - clip(yy + 2.017 * u)) > 3)
          return false;
      }
    return true;
  }
  bool PlanarDisplay() {
    const VideoPicture& p = dlg->Display()->Pictures().Picture(0);
    return p.IsValid() && IsPlanar(p.order);
  }
  void Post(const char* name, int32_t from) {
    auto* e = new RecordingEntry;
    std::snprintf(e->baseName, sizeof e->baseName, "%s", name);
    e->playFrom = from;
    ASSERT_TRUE(PostMessage(dlg->GetSafeHwnd(), WM_OPEN_RECORDING, 0, LPARAM(e)));
  }

  // A left click of the mouse on a main-window button, as an operator makes
  // it (a disabled button takes none).
  void MouseClick(int id) {
    CSkinButton* b = PartsOf(*dlg).Skin().Button(id);
    ASSERT_NE(nullptr, b) << id;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  }
  // The index in `list` of the frame whose picture channel c's pane holds
  // (-1 when none).
  int ShownIndex(int c, const std::vector<SentFrame>& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (Shows(c, m_sim.LivePicture(c, list[i].index))) return int(i);
    return -1;
  }

  int m_boxes = 0;
  // A test's own handling of a dialog (true: taken).
  std::function<bool(QDialog*)> m_onDialog;
};

TEST_F(RecordingE2E, LiveBackupFromTheMainWindowHoldsTheSentFrames) {
  LogIn();
  RecordSome("backup", 16 * 12);
  const auto frames = ReadBack();
  ASSERT_EQ(frames.size(), 16u);
  for (const auto& [ch, list] : frames) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    ASSERT_GE(list.size(), 3u);
    for (size_t i = 0; i < list.size(); ++i) {
      ASSERT_EQ(list[i].data, m_sim.LiveFrameData(ch, list[i].index)) << "frame " << list[i].index;
      if (i) {
        EXPECT_EQ(list[i].index, list[i - 1].index + 1);
      }
    }
  }
  EXPECT_TRUE(std::filesystem::exists(Download() + "/backup.idx"));
  EXPECT_EQ(m_boxes, 0);
}

TEST_F(RecordingE2E, UnsafeNamesAreRefusedWithABox) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLiveOn(); }, 60000));
  for (const char* name : {"../up", "a/b", "x\\y"}) {
    SCOPED_TRACE(name);
    const int before = m_boxes;
    EXPECT_FALSE(PartsOf(*dlg).LiveBackups().StartLiveBackup(name));
    EXPECT_FALSE(PartsOf(*dlg).LiveBackups().IsLiveBackupOn());
    EXPECT_EQ(m_boxes, before + 1);
  }
  EXPECT_FALSE(PartsOf(*dlg).LiveBackups().StartLiveBackup(std::string(101, 'n')));
  EXPECT_FALSE(std::filesystem::exists(root + "/Vidarc/up.idx"));
}

TEST_F(RecordingE2E, NoBackupWithoutLiveVideo) { EXPECT_FALSE(PartsOf(*dlg).LiveBackups().StartLiveBackup("x")); }

// Of the sets in Download/ only the one a program left open (it carries the
// writer's open sign) is closed at the next start and named in the box; a
// set closed by its writer and damaged later stays as it is and still reads
// to its last whole frame.
TEST_F(RecordingE2E, ASetLeftOpenIsClosedAtTheNextStartAndNamed) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsLiveOn(); }, 60000));
  ASSERT_TRUE(PartsOf(*dlg).LiveBackups().StartLiveBackup("kept"));
  uint64_t until = m_sim.LiveFramesSent() + 16 * 6;
  ASSERT_TRUE(Pump([&] { return m_sim.LiveFramesSent() >= until; }, 120000));
  // The set as a program that died now leaves it: open, without trailers.
  ASSERT_TRUE(Pump(
      [&] {
        CRecSet k;
        return k.Open(Download() + "/kept.idx") && k.End() - k.Start() >= 2;
      },
      120000));
  for (const char* ext : {"idx", "vid", "aud"})
    std::filesystem::copy_file(Download() + "/kept." + ext, Download() + "/left." + ext);
  until = m_sim.LiveFramesSent() + 16 * 6;
  ASSERT_TRUE(Pump([&] { return m_sim.LiveFramesSent() >= until; }, 120000));
  PartsOf(*dlg).LiveBackups().StopLiveBackup();
  PartsOf(*dlg).MainConnection().Disconnect();
  // The closed set damaged later: its .vid cut by 100 bytes.
  const std::string keptVid = Download() + "/kept.vid";
  std::filesystem::resize_file(keptVid, std::filesystem::file_size(keptVid) - 100);
  std::map<std::string, std::vector<uint8_t>> kept;
  for (const char* ext : {"idx", "vid", "aud"}) kept[ext] = ReadBytes(Download() + "/kept." + ext);
  {
    CRecSet open;
    ASSERT_TRUE(open.Open(Download() + "/left.idx"));
    ASSERT_FALSE(open.Closed());
  }
  // Each box's lines, and whether every row of them lies inside its box.
  std::vector<std::vector<std::string>> boxes;
  bool inside = true;
  m_onDialog = [&](QDialog* d) {
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d)) {
      std::vector<std::string> lines;
      for (int i = 0; i < box->m_nLines && i < 3; ++i) lines.push_back(box->m_szText[size_t(i)].toStdString());
      boxes.push_back(lines);
      for (CSkinLabel* l : box->m_pLabel)
        if (l->isVisible()) inside = inside && l->x() >= 0 && l->geometry().right() < box->width();
    }
    return false;
  };
  m_boxes = 0;
  dlg.reset();
  dlg = std::make_unique<CMainDlg>();
  dlg->SetConnectAtStart(false);
  dlg->OnInitDialog();
  ASSERT_TRUE(Pump([&] { return m_boxes == 1; }, 30000));
  m_onDialog = nullptr;
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_EQ(boxes[0].size(), 2u);
  EXPECT_EQ(boxes[0][1].rfind("left: ", 0), 0u) << boxes[0][1];
  EXPECT_EQ(boxes[0][1].find("kept"), std::string::npos) << boxes[0][1];
  CRecSet closed;
  ASSERT_TRUE(closed.Open(Download() + "/left.idx"));
  EXPECT_TRUE(closed.Closed());
  EXPECT_GT(closed.Segments().size(), 0u);
  EXPECT_GT(closed.LastFrameTime(), 0u);
  // The set is named with the date and time of its last whole frame, as
  // the C library writes that date (recorder seconds are wall-clock time).
  const time_t last = time_t(closed.LastFrameTime());
  struct tm t {};
  gmtime_r(&last, &t);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &t);
  EXPECT_EQ(0u, boxes[0][1].find("left: " + ResText(5951).toStdString() + " " + when)) << boxes[0][1];
  EXPECT_TRUE(inside) << "every row shows whole";
  // The damaged set: untouched, read to its last whole frame.
  for (const char* ext : {"idx", "vid", "aud"})
    EXPECT_EQ(ReadBytes(Download() + "/kept." + ext), kept[ext]) << ext;
  CRecSet damaged;
  ASSERT_TRUE(damaged.Open(Download() + "/kept.idx"));
  EXPECT_FALSE(damaged.Closed());
  EXPECT_TRUE(damaged.Damaged());
  EXPECT_FALSE(closed.Damaged());
  EXPECT_GE(damaged.LastFrameTime(), closed.LastFrameTime());
  EXPECT_GT(damaged.VideoEnd(), 64u);
  EXPECT_LT(damaged.VideoEnd(), std::filesystem::file_size(keptVid));
  // Opened for playback, it plays, and a box says it is whole only so far;
  // the set that was closed at start plays without one.
  boxes.clear();
  m_onDialog = [&](QDialog* d) {
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d)) {
      std::vector<std::string> lines;
      for (int i = 0; i < box->m_nLines && i < 3; ++i) lines.push_back(box->m_szText[size_t(i)].toStdString());
      boxes.push_back(lines);
    }
    return false;
  };
  Post("left", closed.Start());
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() != nullptr; }, 30000));
  Post("kept", damaged.Start());
  ASSERT_TRUE(Pump([&] { return m_boxes == 2; }, 30000));
  m_onDialog = nullptr;
  ASSERT_NE(PartsOf(*dlg).LocalPlay().LocalPlayer(), nullptr);
  EXPECT_NE(PartsOf(*dlg).LocalPlay().PlayNodes().m_pPlayHead->vidPath.find("kept"), std::string::npos);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_EQ(boxes[0].size(), 2u);
  EXPECT_EQ(boxes[0][0], TextToBytes(ResText(5959)));
  EXPECT_EQ(boxes[0][1].rfind("kept " + TextToBytes(ResText(5957)) + " ", 0), 0u) << boxes[0][1];
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
}

TEST_F(RecordingE2E, AnOpenedRecordingPlaysInThePanesAndSeeks) {
  const auto [frames, first, last] = LogInAndBackUp("play", 16 * 14);
  ASSERT_EQ(frames.size(), 16u);
  Post("play", first);
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() != nullptr; }, 30000));
  EXPECT_FALSE(dlg->Connection()->Session().IsLiveOn());  // live video stopped first
  EXPECT_EQ(dlg->Display()->m_nDisplayMode, kDisplayLocalPlay);
  // It plays to the end and pauses on every channel's last frame.
  ASSERT_TRUE(Pump(
      [&] {
        return PartsOf(*dlg).LocalPlay().LocalPlayer() &&
               PartsOf(*dlg).LocalPlay().LocalPlayer()->State() == LPLAY_PAUSE;
      },
      60000));
  ASSERT_TRUE(Pump([&] { return dlg->Display()->Pictures().PictureTime() == uint32_t(last); }, 30000));
  // The slider and the pause button follow through posted notes.
  EXPECT_TRUE(Pump(
      [&] {
        return PartsOf(*dlg).Skin().Slider(IDC_POS_SLIDER)->GetPos() ==
               last - PartsOf(*dlg).LocalPlay().LocalPlayer()->RangeStart();
      },
      30000));
  EXPECT_TRUE(
      Pump([&] { return PartsOf(*dlg).Skin().Button(IDC_PLAY_PAUSE)->GetState() == int(ButtonLook::kLit); }, 30000));
  const bool planar = PlanarDisplay();
  RecordProperty("draw_mode", planar ? "yuv" : "rgb");
  for (const auto& [ch, list] : frames) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    const CVideoThread* t = PartsOf(*dlg).LocalPlay().LocalPlayHost()->Decoder(ch);
    ASSERT_TRUE(Pump([&] { return t->Stats().decoded.load() + t->Stats().skipped.load() >= list.size(); }, 30000));
    EXPECT_EQ(t->Stats().refused.load(), 0u);
    const auto want = m_sim.LivePicture(ch, list.back().index);
    EXPECT_TRUE(Pump([&] { return Shows(ch, want); }, 30000));
  }
  // A slider release while paused steps onto the key frame of that second.
  const int32_t target = first + 1;
  SeekBySlider(target, false);
  ASSERT_TRUE(Pump([&] { return dlg->Display()->Pictures().PictureTime() == uint32_t(target); }, 30000));
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer()->State() == LPLAY_PAUSE; }, 30000));
  {
    const auto& list = frames.at(0);
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const SentFrame& f) { return int32_t(f.time) == target && f.key; });
    ASSERT_NE(it, list.end());
    const auto want = m_sim.LivePicture(0, it->index);
    EXPECT_TRUE(Pump([&] { return Shows(0, want); }, 30000));
  }
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().LocalPlayer(), nullptr);
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().PlayNodes().Count(), 0);
  EXPECT_EQ(dlg->Display()->m_nDisplayMode, kDisplayIdle);
  EXPECT_EQ(m_boxes, 0);
}

// A recorder whose key frames do not fall on the second: a seek lands on
// the second's first frame, which is then not a key frame.
class OffSecondKeysE2E : public RecordingE2E {
 protected:
  void SetUp() override {
    RecordingE2E::SetUp();
    m_sim.live().keyInterval = 4;  // at 6 frames a second: key frames at .0, .67, .33 of a second
  }
};

// A seek back while playing, by the slider: the decoders start again at
// the key frame after the landing; no picture decoded from the frames
// before it against the pictures from before the seek reaches the pane.
// Every picture the pane shows from the release on is one FFmpeg decodes
// from the recording's own frames from their key frame.
TEST_F(OffSecondKeysE2E, ASeekWhilePlayingShowsNothingBeforeTheNextKeyFrame) {
  const auto [frames, first, last] = LogInAndBackUp("keys", 16 * 66);
  ASSERT_EQ(frames.size(), 16u);
  const auto& list = frames.at(0);
  // The target: a second whose first frame is not a key frame, early
  // enough that the player has passed it well before the seek.
  int32_t target = 0;
  for (int32_t t = first + 1; t + 4 <= last && !target; ++t) {
    auto it = std::find_if(list.begin(), list.end(), [&](const SentFrame& f) { return int32_t(f.time) == t; });
    if (it != list.end() && !it->key) target = t;
  }
  ASSERT_NE(target, 0) << "no second starts with a frame that is not a key frame";
  // FFmpeg's pictures of channel 0, from the recording's first key frame,
  // behind the parameter sets the program writes.
  const size_t key0 = size_t(std::find_if(list.begin(), list.end(), [](const SentFrame& f) { return f.key; }) - list.begin());
  ASSERT_LT(key0, list.size());
  CH264HeaderWriter headers;
  uint8_t sets[CH264HeaderWriter::kMaxHeaderLength];
  size_t n = 0;
  ASSERT_TRUE(headers.MakeHeaders(352, 240, sets, sizeof sets, &n));
  std::vector<std::vector<uint8_t>> packets;
  for (size_t i = key0; i < list.size(); ++i) packets.push_back(list[i].data);
  packets[0].insert(packets[0].begin(), sets, sets + n);
  const auto refs = streamgen::FfmpegDecode(AV_CODEC_ID_H264, packets, 352, 240);
  ASSERT_EQ(refs.size(), packets.size());
  // The frames of the target second before its key frame: their pictures
  // could only come from a stream that did not start again.
  std::vector<size_t> beforeKey;
  for (size_t i = key0; i < list.size() && int32_t(list[i].time) <= target; ++i)
    if (int32_t(list[i].time) == target) {
      if (list[i].key) break;
      beforeKey.push_back(i - key0);
    }
  ASSERT_FALSE(beforeKey.empty());

  Post("keys", first);
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() != nullptr; }, 30000));
  // Played past the target (the player's clock: the display's newest
  // time may still be live video's).
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayHost()->PlayTimeNow() >= target + 2; }, 60000));
  ASSERT_EQ(PartsOf(*dlg).LocalPlay().LocalPlayer()->State(), LPLAY_FORWARD) << "still playing";
  // Every picture the pane takes from the release until the player pauses
  // at the end.
  SeekBySlider(target, true);
  if (HasFatalFailure()) return;
  std::vector<Held> seen;
  uint64_t serial = dlg->Display()->Pictures().Picture(0).serial;
  ASSERT_TRUE(Pump(
      [&] {
        const VideoPicture& p = dlg->Display()->Pictures().Picture(0);
        if (p.IsValid() && p.serial != serial) {
          serial = p.serial;
          seen.push_back(Take(0));
        }
        return PartsOf(*dlg).LocalPlay().LocalPlayer()->State() == LPLAY_PAUSE;
      },
      60000));
  ASSERT_FALSE(seen.empty());
  bool keyShown = false;
  for (size_t k = 0; k < seen.size(); ++k) {
    SCOPED_TRACE("picture " + std::to_string(k) + " after the release");
    int match = -1;
    for (size_t i = 0; i < refs.size() && match < 0; ++i)
      if (SameAs(seen[k], refs[i])) match = int(i);
    EXPECT_GE(match, 0) << "a picture FFmpeg does not make of any recorded frame";
    EXPECT_EQ(std::count(beforeKey.begin(), beforeKey.end(), size_t(match)), 0) << "a frame before the key frame";
    // Played on from the key frame (within the second after it).
    keyShown = keyShown || (match > int(beforeKey.back()) && match <= int(beforeKey.back()) + 6);
  }
  EXPECT_TRUE(keyShown) << "the pictures from the key frame after the landing";
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
  EXPECT_EQ(m_boxes, 0);
}

TEST_F(RecordingE2E, AfterLiveVideoPauseAndStepForwardWorkFromTheButtons) {
  // Long enough that the player still plays when the operator pauses it.
  const auto [frames, first, last] = LogInAndBackUp("steps", 16 * 36);
  ASSERT_EQ(frames.size(), 16u);
  Post("steps", first);
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() != nullptr; }, 30000));
  // Live video was stopped for the player; once channel 0's first picture
  // is on the screen every look live video posted has been taken.
  const auto& list = frames.at(0);
  ASSERT_TRUE(Pump([&] { return ShownIndex(0, list) >= 0; }, 30000));
  EXPECT_EQ(dlg->Display()->m_nDisplayMode, kDisplayLocalPlay);
  CLocalPlayThread* player = PartsOf(*dlg).LocalPlay().LocalPlayer();
  ASSERT_EQ(player->State(), LPLAY_FORWARD);
  for (int id : {int(IDC_PLAY_FIRST), IDC_PLAY_FIRST + 1, IDC_PLAY_FIRST + 2, int(IDC_PLAY_PAUSE), IDC_PLAY_FIRST + 5,
                 IDC_PLAY_FIRST + 6})
    EXPECT_TRUE(PartsOf(*dlg).Skin().Button(id)->IsButtonEnabled()) << id;
  MouseClick(IDC_PLAY_PAUSE);
  // The player takes the command on its next turn and tells its state: the
  // button takes the pause look from what it tells.
  ASSERT_TRUE(Pump([&] { return player->State() == LPLAY_PAUSE; }, 30000));
  EXPECT_TRUE(Pump([&] { return Look(IDC_PLAY_PAUSE) == int(ButtonLook::kLit); }, 30000));
  // Paused on a picture before the recording's last one: the one channel 0
  // keeps showing (a picture shown as the pause came may still be decoded).
  int at = -1, same = 0;
  ASSERT_TRUE(Pump(
      [&] {
        const int now = ShownIndex(0, list);
        same = now >= 0 && now == at ? same + 1 : 0;
        at = now;
        return same >= 3;
      },
      30000));
  ASSERT_LT(at + 2, int(list.size())) << "the player reached the end before the pause";
  // Each step forward shows the channel's next frame and pauses again; the
  // next press waits until the window knows (the buttons go by the state
  // the player tells, a moment after it paused).
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    MouseClick(IDC_PLAY_FIRST + 6);
    const auto want = m_sim.LivePicture(0, list[size_t(at + step)].index);
    EXPECT_TRUE(Pump([&] { return Shows(0, want); }, 30000));
    ASSERT_TRUE(Pump(
        [&] { return player->State() == LPLAY_PAUSE && PartsOf(*dlg).State().LocalPlay() == LPLAY_PAUSE; }, 30000));
  }
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
  EXPECT_EQ(m_boxes, 0);
}

TEST_F(RecordingE2E, NoMatchingRecordingGivesTheNoDataBox) {
  Post("none", 1000);
  ASSERT_TRUE(Pump([&] { return m_boxes == 1; }, 30000));
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().LocalPlayer(), nullptr);
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().PlayNodes().Count(), 0);
}

TEST_F(RecordingE2E, AFailedWriterIsStoppedAndNamed) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLiveOn(); }, 60000));
  ASSERT_TRUE(PartsOf(*dlg).LiveBackups().StartLiveBackup("fail"));
  RecWriteFailure f;
  f.setName = "fail";
  f.error = 28;
  std::thread([&] { PartsOf(*dlg).LiveBackups().RecWriterFailed(f); }).join();
  ASSERT_TRUE(Pump([&] { return m_boxes == 1; }, 30000));
  EXPECT_FALSE(PartsOf(*dlg).LiveBackups().IsLiveBackupOn());
}

// A recording of a Kestra recorder's live MPEG-4 video plays back through
// xvidcore: each pane shows what FFmpeg's own decoder makes of the same
// pictures, within rounding.
class KestraRecordingE2E : public RecordingE2E {
 protected:
  void SetUp() override {
    m_sim.profile() = sim::MakeProfile(1, 16);
    RecordingE2E::SetUp();
  }
  // FFmpeg's decode of live frame `index` of a channel: the encoder's
  // packets from the key frame before it.
  std::vector<uint8_t> Reference(int c, uint64_t index) {
    const sim::LiveConfig& live = m_sim.live();
    const auto stream = streamgen::Mpeg4TestLoop(c, live.width, live.height, live.loopFrames, live.keyInterval);
    const size_t loop = stream->packets.size();
    if (loop == 0) return {};
    uint64_t first = index;
    while (first > 0 && !stream->key[size_t(first % loop)]) --first;
    std::vector<std::vector<uint8_t>> packets;
    for (uint64_t i = first; i <= index; ++i) packets.push_back(stream->packets[size_t(i % loop)]);
    auto pictures = streamgen::DecodeMpeg4(packets, live.width, live.height);
    return pictures.size() == packets.size() ? pictures.back() : std::vector<uint8_t>{};
  }
  double Likeness(int c, const std::vector<uint8_t>& want) {
    return fakes::PlanesPsnr(fakes::I420Of(dlg->Display()->Pictures().Picture(c)), want, 352, 240);
  }
};

TEST_F(KestraRecordingE2E, AnOpenedMpeg4RecordingShowsWhatFfmpegDecodes) {
  HMODULE xvid = LoadLibrary("mp4core.dll");
  if (!xvid) GTEST_SKIP() << "xvidcore (libxvidcore.so.4) is not installed: MPEG-4 pictures cannot be decoded";
  FreeLibrary(xvid);
  const auto [frames, first, last] = LogInAndBackUp("kestra", 16 * 14, RecCodec::kMpeg4);
  ASSERT_TRUE(m_sim.LiveIsMpeg4());
  ASSERT_EQ(frames.size(), 16u);
  Post("kestra", first);
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() != nullptr; }, 30000));
  ASSERT_TRUE(Pump(
      [&] {
        return PartsOf(*dlg).LocalPlay().LocalPlayer() &&
               PartsOf(*dlg).LocalPlay().LocalPlayer()->State() == LPLAY_PAUSE;
      },
      60000));
  ASSERT_TRUE(Pump([&] { return dlg->Display()->Pictures().PictureTime() == uint32_t(last); }, 30000));
  for (const auto& [ch, list] : frames) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    const CVideoThread* t = PartsOf(*dlg).LocalPlay().LocalPlayHost()->Decoder(ch);
    ASSERT_TRUE(Pump([&] { return t->Stats().decoded.load() + t->Stats().skipped.load() >= list.size(); }, 30000));
    EXPECT_EQ(t->Stats().refused.load(), 0u);
    const auto want = Reference(ch, list.back().index);
    ASSERT_FALSE(want.empty());
    double psnr = 0;
    EXPECT_TRUE(Pump([&] { return (psnr = Likeness(ch, want)) > 40.0; }, 30000))
        << "PSNR " << psnr << " dB against FFmpeg's decode of frame " << list.back().index;
    // Not the neighbouring channel's picture.
    EXPECT_LT(fakes::PlanesPsnr(fakes::I420Of(dlg->Display()->Pictures().Picture(ch)), Reference((ch + 1) % 16, list.back().index),
                                352, 240),
              30.0);
  }
  // A seek while paused lands on the key frame of that second.
  const int32_t target = first + 1;
  SeekBySlider(target, true);
  ASSERT_TRUE(Pump([&] { return dlg->Display()->Pictures().PictureTime() == uint32_t(target); }, 30000));
  const auto& list = frames.at(0);
  auto it = std::find_if(list.begin(), list.end(), [&](const SentFrame& f) { return int32_t(f.time) == target && f.key; });
  ASSERT_NE(it, list.end());
  const auto want = Reference(0, it->index);
  double psnr = 0;
  EXPECT_TRUE(Pump([&] { return (psnr = Likeness(0, want)) > 40.0; }, 30000)) << "PSNR " << psnr;
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
  EXPECT_EQ(dlg->Display()->m_nDisplayMode, kDisplayIdle);
}

// The local search window over a live backup: found by the calendar, the
// time line, the file list and the date panel; Play stops live video and the
// panes show the recorded pictures; the window reopens on the file list's
// played row.
TEST_F(RecordingE2E, TheLocalSearchWindowFindsAndPlaysALiveBackup) {
  const auto [frames, first, last] = LogInAndBackUp("found", 16 * 14);
  ASSERT_EQ(frames.size(), 16u);
  const DateTimeFields day = WallFields(first);
  {
    CLocalSearchDlg w(&PartsOf(*dlg).LocalPlay(), 255);
    Show(w);
    EXPECT_EQ(w.PanelTemplateShown(), kLocalDateTime);
    // Calendar: the recording's day is marked; its time line holds it.
    Press(w, 2);
    auto* cal = dynamic_cast<CLocalCalendarDlg*>(w.Panel());
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->Model().ShownYear(), day.year);
    EXPECT_EQ(cal->Model().ShownMonth(), day.month);
    EXPECT_TRUE(cal->Model().Day(day.day).marked);
    cal->ClickDay(day.day);
    auto* tl = dynamic_cast<CLocalTimeLineDlg*>(w.Panel());
    ASSERT_NE(tl, nullptr);
    uint32_t channels = 0;
    for (const DaySegmentNode* n = tl->Segments().Head(); n; n = n->next) channels |= n->channelMask;
    EXPECT_EQ(channels, 0xFFFFu);
    // File list: the set is a row.
    Press(w, 4);
    auto* fl = dynamic_cast<CLocalFileListDlg*>(w.Panel());
    ASSERT_NE(fl, nullptr);
    ASSERT_GE(fl->RowCount(), 1);
    EXPECT_EQ(fl->RowTexts(0)[0], "found");
    // Date and time: Play at the first recorded second.
    w.Strip()->Press(0);
    auto* dt = dynamic_cast<CLocalDateTimeDlg*>(w.Panel());
    ASSERT_NE(dt, nullptr);
    const DateTimeFields f = WallFields(first);
    test::ChooseMoment(dt, first);
    ASSERT_EQ(dt->Model().Year(), f.year);
    ASSERT_EQ(dt->Model().Day(), f.day);
    dt->Play();
    ASSERT_TRUE(Pump([&] { return w.Ended(); }, 30000));
  }
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() != nullptr; }, 30000));
  EXPECT_FALSE(dlg->Connection()->Session().IsLiveOn());
  ASSERT_TRUE(Pump(
      [&] {
        return PartsOf(*dlg).LocalPlay().LocalPlayer() &&
               PartsOf(*dlg).LocalPlay().LocalPlayer()->State() == LPLAY_PAUSE;
      },
      60000));
  ASSERT_TRUE(Pump([&] { return dlg->Display()->Pictures().PictureTime() == uint32_t(last); }, 30000));
  for (const auto& [ch, list] : frames) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    const auto want = m_sim.LivePicture(ch, list.back().index);
    EXPECT_TRUE(Pump([&] { return Shows(ch, want); }, 30000));
  }
  // Played from the file list, the window reopens on that row.
  {
    CLocalSearchDlg w(&PartsOf(*dlg).LocalPlay(), 255);
    auto* fl = PressTab<CLocalFileListDlg>(w, 4);
    ASSERT_NE(fl, nullptr);
    fl->SelectRow(0);
    fl->Play();
    ASSERT_TRUE(Pump([&] { return w.Ended(); }, 30000));
  }
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() != nullptr; }, 30000));
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().PlayNodes().m_pPlayHead->playFrom, first);
  {
    CLocalSearchDlg w(&PartsOf(*dlg).LocalPlay(), 255);
    Show(w);
    EXPECT_EQ(w.PanelTemplateShown(), kLocalFileList);
    auto* fl = dynamic_cast<CLocalFileListDlg*>(w.Panel());
    ASSERT_NE(fl, nullptr);
    EXPECT_EQ(fl->Selection(), fl->RowCount() - 1);
    if (const char* shots = std::getenv("VIDARC_SCREENSHOT_DIR"))
      w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/local-search-e2e.png"));
  }
  // The bookmark, log, information and copy slots hold their panels, and the
  // copy panel offers the backup just made.
  {
    CLocalSearchDlg w(&PartsOf(*dlg).LocalPlay(), 255);
    Show(w);
    w.OpenBookmark();
    EXPECT_NE(w.Panel()->findChild<CBookmarkDlg*>(), nullptr);
    w.OpenLogPanel();
    EXPECT_NE(w.Panel()->findChild<CLocalLogDlg*>(), nullptr);
    w.OpenInfoPanel();
    EXPECT_NE(w.Panel()->findChild<CLocalInfoDlg*>(), nullptr);
    w.OpenBackupPanel();
    auto* backup = w.Panel()->findChild<CLocalBackupDlg*>();
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->Entries().size(), 1u);
  }
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
  EXPECT_EQ(m_boxes, 0);
}

// The sub-toolbar of a local playback: a bookmark made at a second, then
// its list button opens the local search window on the bookmark panel alone,
// and the bookmark played from there starts the player at that second.
TEST_F(RecordingE2E, ABookmarkFromTheSubToolbarPlaysFromTheBookmarkPanelAtItsSecond) {
  const auto [frames, first, last] = LogInAndBackUp("marked", 16 * 30);
  ASSERT_EQ(frames.size(), 16u);
  ASSERT_GE(last - first, 3);
  Post("marked", first);
  ASSERT_TRUE(
      Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() && PartsOf(*dlg).RemotePlay().SubBar(); }, 30000))
      << (PartsOf(*dlg).LocalPlay().LocalPlayer() != nullptr) << (PartsOf(*dlg).RemotePlay().SubBar() != nullptr)
      << " boxes " << m_boxes;
  CPlaybackSubBarDlg* bar = PartsOf(*dlg).RemotePlay().SubBar();
  EXPECT_TRUE(bar->IsLocal());
  EXPECT_FALSE(bar->IsListPlay());
  EXPECT_EQ(bar->width(), 248);
  // Stand paused at a second inside the recording and mark it.
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer()->State() == LPLAY_PAUSE; }, 60000));
  const int32_t mark = first + 2;
  SeekBySlider(mark, true);
  ASSERT_TRUE(Pump(
      [&] {
        return dlg->Display()->Pictures().PictureTime() == uint32_t(mark) &&
               PartsOf(*dlg).PlayBar().PlayBarTime() == mark;
      },
      30000));
  bar->OnButton(kBarBookmark);
  ASSERT_TRUE(bar->IsNaming());
  bar->NameEdit()->setText(QStringLiteral("door"));
  bar->OnButton(kBarBookmark);
  EXPECT_FALSE(bar->IsNaming());
  CBookmarkTable table;
  ASSERT_TRUE(table.Load(PartsOf(*dlg).PlayBar().LogFolder() + "/" + kBookmarkFileName));
  ASSERT_EQ(table.Rows(), 1);
  EXPECT_EQ(table.Row(0).name, "door");
  EXPECT_EQ(table.Row(0).time, uint32_t(mark));
  EXPECT_TRUE(std::filesystem::equivalent(table.Row(0).path, Download() + "/marked.vid")) << table.Row(0).path;
  // The player moves on to the end before the bookmark is played.
  SeekBySlider(last, true);
  ASSERT_TRUE(Pump([&] { return dlg->Display()->Pictures().PictureTime() == uint32_t(last); }, 30000));

  // Sub 05: the window opens on the bookmark panel, the rest switched off;
  // its Play plays the bookmark and closes it.
  bool seen = false;
  m_onDialog = [&](QDialog* d) {
    auto* w = dynamic_cast<CLocalSearchDlg*>(d);
    if (!w || seen) return false;
    seen = true;
    EXPECT_EQ(PartsOf(*dlg).WindowCommands().LocalSearchWindow(), w);
    EXPECT_EQ(w->m_byBookmarkMode, 1);
    EXPECT_EQ(w->PanelTemplateShown(), kLocalBookmark);
    for (LocalTab t : {LocalTab::kLog, LocalTab::kInfo, LocalTab::kBackup})
      EXPECT_FALSE(w->TabButton(t)->IsButtonEnabled()) << int(t);
    for (int r : {0, 1, 2, 4}) EXPECT_FALSE(w->Strip()->Button(r)->IsButtonEnabled()) << r;
    auto* panel = w->Panel()->findChild<CBookmarkDlg*>();
    if (!panel) {
      ADD_FAILURE() << "no bookmark panel";
      d->done(0);
      return true;
    }
    auto* list = test::Control<CSkinListCtrl>(panel, CBookmarkDlg::kList);
    EXPECT_EQ(list->GetItemCount(), 1);
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(0));
    test::Control<CSkinTextButton>(panel, CBookmarkDlg::kPlay)->click();
    return true;
  };
  bar->OnButton(kBarBookmarkList);
  ASSERT_TRUE(Pump([&] { return seen && !PartsOf(*dlg).WindowCommands().LocalSearchWindow(); }, 30000));
  m_onDialog = nullptr;
  // The player starts at the bookmark's second, with a bar of its own.
  ASSERT_TRUE(
      Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() && PartsOf(*dlg).RemotePlay().SubBar(); }, 30000));
  const PlayNode* head = PartsOf(*dlg).LocalPlay().PlayNodes().m_pPlayHead;
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->playFrom, mark);
  CRecSet set;
  ASSERT_TRUE(set.Open(head->IdxPath()));
  FrameRecordHeader h;
  ASSERT_TRUE(set.ReadFrame(head->vidStart, &h));
  EXPECT_EQ(int32_t(h.time), mark);
  ASSERT_TRUE(Pump([&] { return dlg->Display()->Pictures().PictureTime() >= uint32_t(mark); }, 30000));
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().PlayOrigin().panel, kPlayPanelBookmark);
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().PlayOrigin().listRow, 0);
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
  EXPECT_EQ(PartsOf(*dlg).RemotePlay().SubBar(), nullptr);
  EXPECT_EQ(m_boxes, 0);
}

// A local playback from an event list: the bar's Previous and Next play the
// neighbouring recording of the play list, the bar kept across the switch;
// at the list's first recording Previous does nothing.
TEST_F(RecordingE2E, PreviousAndNextOfALocalEventPlaybackPlayTheNeighbouringRecording) {
  LogIn();
  // "one" lasts some seconds, so that it is still playing when looked at
  // (the player goes on into "two" at its end).
  RecordSome("one", 16 * 30);
  RecordSome("two", 16 * 6);
  // As the local event panel's Play leaves it.
  PartsOf(*dlg).RemotePlay().DisplayEvents().on = true;
  PartsOf(*dlg).RemotePlay().DisplayEvents().kind = 1;
  CRecSet one;
  ASSERT_TRUE(one.Open(Download() + "/one.idx"));
  ASSERT_FALSE(one.Segments().empty());
  Post("one", one.Segments().front().start);
  ASSERT_TRUE(
      Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() && PartsOf(*dlg).RemotePlay().SubBar(); }, 30000));
  PartsOf(*dlg).LocalPlay().LocalPlayer()->Control(LPLAY_PAUSE);
  auto playing = [&] {
    const PlayNode* n =
        PartsOf(*dlg).LocalPlay().LocalPlayer() ? PartsOf(*dlg).LocalPlay().LocalPlayer()->CurrentNode() : nullptr;
    return n ? std::filesystem::path(n->vidPath).stem().string() : std::string();
  };
  ASSERT_EQ(playing(), "one");
  CPlaybackSubBarDlg* bar = PartsOf(*dlg).RemotePlay().SubBar();
  EXPECT_TRUE(bar->IsListPlay());
  EXPECT_EQ(bar->width(), 390);
  const CLocalPlayThread* before = PartsOf(*dlg).LocalPlay().LocalPlayer();
  bar->OnButton(kBarPrevious);
  Pump([] { return false; }, 200);
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().LocalPlayer(), before) << "no recording before the first";
  bar->OnButton(kBarNext);
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().LocalPlayer(), nullptr);
  EXPECT_EQ(PartsOf(*dlg).RemotePlay().SubBar(), bar) << "the bar stays for the next recording";
  ASSERT_TRUE(Pump([&] { return playing() == "two" && PartsOf(*dlg).RemotePlay().SubBar(); }, 30000));
  EXPECT_TRUE(PartsOf(*dlg).RemotePlay().SubBar()->IsListPlay());
  PartsOf(*dlg).RemotePlay().SubBar()->OnButton(kBarPrevious);
  ASSERT_TRUE(Pump([&] { return playing() == "one" && PartsOf(*dlg).RemotePlay().SubBar(); }, 30000));
  // Stop ends the playback and empties the display's list of what it played.
  PartsOf(*dlg).RemotePlay().DisplayEvents().entries.resize(2);
  Click(IDC_PLAY_FIRST + 5);
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().LocalPlayer(), nullptr);
  EXPECT_EQ(PartsOf(*dlg).RemotePlay().SubBar(), nullptr);
  EXPECT_FALSE(PartsOf(*dlg).RemotePlay().DisplayEvents().on);
  EXPECT_TRUE(PartsOf(*dlg).RemotePlay().DisplayEvents().entries.empty());
  EXPECT_EQ(m_boxes, 0);
}

// A download from the recorder beside a live backup: the calendar with its
// time line, the event list, the file list and the date panel each find
// both sets, and each plays the download from where it was asked; the panes
// show the recorder's pictures of that second.
TEST_F(RecordingE2E, EveryLocalSearchPanelFindsAndPlaysADownloadBesideALiveBackup) {
  sim::CArchive archive{sim::TodaysArchive(11)};
  archive.Install(m_sim);
  LogIn();
  PartsOf(*dlg).Downloads().SetFreeBytesForTest(std::optional<uint64_t>(uint64_t(1) << 40));
  RecordSome("found", 16 * 14);
  const auto live = ReadBack(RecCodec::kH264, "found");
  ASSERT_EQ(live.size(), 16u);
  int32_t liveFirst = INT32_MAX;
  for (const auto& [ch, list] : live) liveFirst = std::min<int32_t>(liveFirst, int32_t(list.front().time));

  // Eight seconds of channel 1 from a stretch of an event kind, inside one day.
  const uint32_t now = uint32_t(std::time(nullptr));
  const sim::ArchiveRecord* pick = nullptr;
  for (const sim::ArchiveRecord& r : archive.Stretches())
    if ((r.channelMask & 1) && (r.typeBits == 1 || r.typeBits == 2 || r.typeBits == 4) && r.end > r.start + 20 &&
        r.start / 86400 == (r.start + 12) / 86400 && r.start + 12 < now) {
      pick = &r;
      break;
    }
  ASSERT_NE(pick, nullptr) << "no stretch to download";
  SearchRangeBody body;
  body.channelMask = 1;
  body.typeMask = kAllRecordTypes;
  body.start = pick->start + 2;
  body.end = pick->start + 10;
  const sim::DownloadRange range{body.channelMask, body.typeMask, body.start, body.end};
  BackupStart start;
  start.start = true;
  start.baseName = "fetched";
  start.sizeKB = archive.download()->SizeKB(range);
  start.request = DataRequest(body);
  ASSERT_TRUE(PartsOf(*dlg).Downloads().StartDownload(start));
  ASSERT_TRUE(Pump(
      [&] { return !dlg->Connection()->Transfer().HasTransferWriter() && !PartsOf(*dlg).Downloads().DownloadStrip(); },
      60000));

  std::map<std::string, SetSummary> sets;
  for (const auto& e : ScanRecordingSets(Download())) ASSERT_TRUE(ReadSetSummary(e.idxPath, &sets[e.name]));
  ASSERT_EQ(sets.size(), 2u);
  ASSERT_TRUE(sets.count("fetched") && sets.count("found"));
  const SetSummary& fetched = sets["fetched"];
  ASSERT_FALSE(fetched.segments.empty());
  EXPECT_EQ(uint32_t(fetched.start), body.start);
  const int format = PartsOf(*dlg).LocalPlay().DateFormatSetting();

  // The node the play list plays from: the set named, entered at t.
  auto playsFrom = [&](const char* name, int32_t t) {
    return Pump([&] {
      const PlayNode* h = PartsOf(*dlg).LocalPlay().PlayNodes().m_pPlayHead;
      return PartsOf(*dlg).LocalPlay().LocalPlayer() && h && h->vidPath.find(name) != std::string::npos &&
             h->playFrom == t;
    }, 30000);
  };

  // Calendar: both days are marked, and each day's time line holds its set
  // on its channels. The download plays from the time line's cursor (last:
  // a played time line is what the Calendar button shows next).
  const int32_t target = int32_t(body.start) + 3;
  for (const std::string name : {"found", "fetched"}) {
    SCOPED_TRACE(name);
    const SetSummary& set = sets[name];
    CLocalSearchDlg w(&PartsOf(*dlg).LocalPlay(), 255);
    auto* cal = PressTab<CLocalCalendarDlg>(w, 2);
    ASSERT_NE(cal, nullptr);
    const DateTimeFields day = WallFields(set.start);
    if (cal->Model().ShownYear() != day.year) cal->OnListSelected(0, day.year - 2000);
    cal->ClickMonth(day.month);
    ASSERT_EQ(cal->Model().ShownYear(), day.year);
    ASSERT_EQ(cal->Model().ShownMonth(), day.month);
    EXPECT_TRUE(cal->Model().Day(day.day).marked);
    cal->ClickDay(day.day);
    auto* tl = dynamic_cast<CLocalTimeLineDlg*>(w.Panel());
    ASSERT_NE(tl, nullptr);
    uint32_t channels = 0, want = 0;
    bool covered = false;
    for (const DaySegmentNode* n = tl->Segments().Head(); n; n = n->next) {
      channels |= n->channelMask;
      covered = covered || (n->start <= set.start && set.start <= n->end);
    }
    for (const SegmentSummary& g : set.segments) want |= g.channels;
    EXPECT_EQ(channels & want, want);
    EXPECT_TRUE(covered);
    if (name != "fetched") continue;
    const DateTimeFields at = WallFields(target);
    tl->OnTimeSelected(1, at.hour, at.minute, at.second);
    tl->Play();
    ASSERT_TRUE(Pump([&] { return w.Ended(); }, 30000));
  }
  ASSERT_TRUE(playsFrom("fetched", target));
  EXPECT_FALSE(dlg->Connection()->Session().IsLiveOn());
  // Played to the end and paused; a seek back shows the recorder's picture
  // of that second.
  ASSERT_TRUE(Pump(
      [&] {
        return PartsOf(*dlg).LocalPlay().LocalPlayer() &&
               PartsOf(*dlg).LocalPlay().LocalPlayer()->State() == LPLAY_PAUSE;
      },
      60000));
  PartsOf(*dlg).LocalPlay().LocalPlayer()->SliderPressed();
  PartsOf(*dlg).LocalPlay().LocalPlayer()->SliderReleased(target -
                                                          PartsOf(*dlg).LocalPlay().LocalPlayer()->RangeStart());
  ASSERT_TRUE(Pump([&] { return dlg->Display()->Pictures().PictureTime() == uint32_t(target); }, 30000));
  const auto picture = m_sim.playback().Picture(0, int64_t(target % 86400));
  EXPECT_TRUE(Pump([&] { return Shows(0, picture); }, 30000));

  // Event list: every segment of kinds 1, 2 and 4 is a row under its kind;
  // the download's first plays from its start.
  {
    CLocalSearchDlg w(&PartsOf(*dlg).LocalPlay(), 255);
    auto* ev = PressTab<CLocalEventDlg>(w, 1);
    ASSERT_NE(ev, nullptr);
    auto rowOf = [&](const SegmentSummary& g) {
      ev->Filter(g.kind);
      const std::vector<std::string> texts = {FormatLocalTime(g.start, format), FormatLocalTime(g.end, format)};
      for (int r = 0; r < ev->RowCount(); ++r)
        if (ev->RowTexts(r) == texts) return r;
      return -1;
    };
    for (const auto& [name, set] : sets)
      for (const SegmentSummary& g : set.segments)
        if ((g.kind == 1 || g.kind == 2 || g.kind == 4) && g.start < g.end) {
          EXPECT_GE(rowOf(g), 0) << name << " " << g.start;
        }
    const SegmentSummary& g = fetched.segments.front();
    ASSERT_TRUE(g.kind == pick->typeBits);
    const int row = rowOf(g);
    ASSERT_GE(row, 0);
    ev->SelectRow(row);
    ev->Play();
    ASSERT_TRUE(Pump([&] { return w.Ended(); }, 30000));
  }
  ASSERT_TRUE(playsFrom("fetched", fetched.segments.front().start));

  // File list: both sets are rows, newest first; the download plays from
  // its start.
  {
    CLocalSearchDlg w(&PartsOf(*dlg).LocalPlay(), 255);
    auto* fl = PressTab<CLocalFileListDlg>(w, 4);
    ASSERT_NE(fl, nullptr);
    ASSERT_EQ(fl->RowCount(), 2);
    EXPECT_EQ(fl->RowTexts(0)[0], "found");
    ASSERT_EQ(fl->RowTexts(1)[0], "fetched");
    EXPECT_EQ(fl->RowTexts(1)[1], FormatLocalTime(fetched.start, format));
    fl->SelectRow(1);
    fl->Play();
    ASSERT_TRUE(Pump([&] { return w.Ended(); }, 30000));
  }
  ASSERT_TRUE(playsFrom("fetched", fetched.start));

  // Date and time: a second of the download, then the live backup's first.
  for (const auto& [name, t] : {std::pair<const char*, int32_t>{"fetched", target + 2}, {"found", liveFirst}}) {
    SCOPED_TRACE(name);
    {
      CLocalSearchDlg w(&PartsOf(*dlg).LocalPlay(), 255);
      auto* dt = PressTab<CLocalDateTimeDlg>(w, 0);
      ASSERT_NE(dt, nullptr);
      const DateTimeFields f = WallFields(t);
      const auto order = DateFieldOrder(format);
      for (int pos = 0; pos < 3; ++pos) {
        if (order[size_t(pos)] == DateField::kYear) dt->OnListSelected(pos, f.year - 2000);
        if (order[size_t(pos)] == DateField::kMonth) dt->OnListSelected(pos, f.month);
      }
      for (int pos = 0; pos < 3; ++pos)
        if (order[size_t(pos)] == DateField::kDay) dt->OnListSelected(pos, f.day);
      dt->OnTimeSelected(1, f.hour, f.minute, f.second);
      dt->Play();
      ASSERT_TRUE(Pump([&] { return w.Ended(); }, 30000));
    }
    ASSERT_TRUE(playsFrom(name, t));
  }
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
  EXPECT_EQ(m_boxes, 0);
}

// A Kestra (MPEG-4) backup is listed and played from the file list.
TEST_F(KestraRecordingE2E, TheLocalSearchWindowPlaysAKestraBackup) {
  HMODULE xvid = LoadLibrary("mp4core.dll");
  if (!xvid) GTEST_SKIP() << "xvidcore (libxvidcore.so.4) is not installed: MPEG-4 pictures cannot be decoded";
  FreeLibrary(xvid);
  LogIn();
  RecordSome("kfound", 16 * 14);
  const auto frames = ReadBack(RecCodec::kMpeg4);
  ASSERT_EQ(frames.size(), 16u);
  uint32_t last = 0;
  for (const auto& [ch, list] : frames) last = std::max(last, list.back().time);
  {
    CLocalSearchDlg w(&PartsOf(*dlg).LocalPlay(), 255);
    auto* fl = PressTab<CLocalFileListDlg>(w, 4);
    ASSERT_NE(fl, nullptr);
    ASSERT_EQ(fl->RowCount(), 1);
    fl->SelectRow(0);
    fl->Play();
    ASSERT_TRUE(Pump([&] { return w.Ended(); }, 30000));
  }
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() != nullptr; }, 30000));
  ASSERT_TRUE(Pump([&] { return dlg->Display()->Pictures().PictureTime() == last; }, 60000));
  const auto& list = frames.at(0);
  const auto want = Reference(0, list.back().index);
  double psnr = 0;
  EXPECT_TRUE(Pump([&] { return (psnr = Likeness(0, want)) > 40.0; }, 30000)) << "PSNR " << psnr;
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
}

}  // namespace
