// Downloads end to end: the main window logs in to the simulated recorder,
// the operator opens the remote search window's Backup strip, picks a day on
// the download calendar and a stretch on its time range, sizes it and backs
// it up under a name; the recorder sends its archive's records, the strip
// shows the progress and the file set on disk is read back and compared
// with what the recorder sent. The endings that do not finish are reported
// and keep what arrived.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <algorithm>
#include <bit>
#include <cstring>
#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "app/maindownload.h"
#include "archive_sim.h"
#include "download_sim.h"
#include "ffdecode.h"
#include "media/decode/h264header.h"
#include "net/screennet.h"
#include "play_sim.h"
#include "pump.h"
#include "recorderfixture.h"
#include "recordings/recformat.h"
#include "recordings/recset.h"
#include "search/downloadviews.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/textprompt.h"
#include "util/bytes.h"

using namespace vidarc;

namespace {

using testutil::Pump;

// A frame record as the set keeps it: the back link (bytes 32-35) is the
// set's own.
std::vector<uint8_t> WithoutBackLink(std::vector<uint8_t> rec) {
  if (rec.size() >= 36) std::memset(rec.data() + 32, 0, 4);
  return rec;
}

struct SetFrames {
  std::vector<std::vector<uint8_t>> frames;  // header and data, back link zeroed
  size_t segments = 0;
  std::vector<uint8_t> kinds;  // byte 50 of each segment
  bool closed = false;
};

SetFrames ReadSet(const std::string& idx) {
  SetFrames out;
  CRecSet set;
  if (!set.Open(idx)) return out;
  out.closed = set.Closed();
  out.segments = set.Segments().size();
  for (const RecSegment& s : set.Segments()) {
    out.kinds.push_back(s.kind);
    IndexPair first;
    if (!set.PairAt(s, 0, &first)) continue;
    uint32_t at = first.vid;
    for (;;) {
      FrameRecordHeader h;
      std::vector<uint8_t> data;
      if (!set.ReadFrame(at, &h, &data)) break;
      std::vector<uint8_t> rec(kFrameRecordHeaderSize);
      EncodeFrameHeader(h, rec.data());
      rec.insert(rec.end(), data.begin(), data.end());
      out.frames.push_back(WithoutBackLink(std::move(rec)));
      uint32_t next = 0;
      if (!set.NextFrame(s, at, &next)) break;
      at = next;
    }
  }
  return out;
}

class DownloadE2E : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    LoadResourcePack();
    archive.Install(m_sim);
    LogIn();
    ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->IsLoggedIn(); }));
    dlg->Downloads()->SetFreeBytesForTest(std::optional<uint64_t>(uint64_t(1) << 40));
  }
  bool OnDialog(QDialog* d) override {
    if (auto* prompt = qobject_cast<CTextPromptDlg*>(d)) {
      prompt->m_edit.setText(QString::fromStdString(names.empty() ? std::string() : names.front()));
      if (!names.empty()) names.erase(names.begin());
      ++prompts;
      prompt->OnOK();
      return true;
    }
    return false;
  }
  std::unique_ptr<CRemoteSearchDlg> Open(uint32_t mask) {
    auto w = std::make_unique<CRemoteSearchDlg>(dlg.get(), 255);
    w->OnInitDialog();
    w->show();
    w->SetChannelMask(mask);
    return w;
  }
  bool WaitPanel(CRemoteSearchDlg& w, int templateId) {
    return Pump([&] { return w.PanelTemplateShown() == templateId && !w.Busy(); });
  }
  std::vector<std::string> SetsOnDisk() {
    std::vector<std::string> out;
    QDirIterator it(m_dir.path(), {QStringLiteral("*.idx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out.push_back(it.next().toStdString());
    std::sort(out.begin(), out.end());
    return out;
  }
  void Shot(QWidget& w, const char* name) {
    if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(dir));
      w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
    }
  }

  // The time range panel of a recorded day, with [from, to) of one of its
  // stretches on the channels of `mask` chosen. The stretch's bounds come
  // back in `range`.
  CBackupTimeLineDlg* TimeRange(CRemoteSearchDlg& w, uint32_t mask, int seconds, sim::DownloadRange* range) {
    w.OnBackupTab();
    w.SetChannelMask(mask);  // as the channel panel leaves it
    w.Strip()->Press(2);
    if (!WaitPanel(w, kPanelBackupCalendar)) return nullptr;
    auto* cal = dynamic_cast<CBackupCalendarDlg*>(w.Panel());
    const CalendarModel& m = cal->Model();
    const int year = m.ShownYear(), month = m.ShownMonth();
    // A marked day with a stretch on the channels that is long enough.
    for (int j = GetDaysInMonth(year, month) - 1; j >= 0; --j) {
      if (!m.Day(j).marked) continue;
      const uint32_t day0 = sim::ArchiveTime(year, month + 1, j + 1);
      for (const sim::ArchiveRecord& r : archive.DayRecords(year, month + 1, j + 1)) {
        if (!(r.channelMask & mask) || r.start < day0 || r.start + seconds + 60 > day0 + 86399 ||
            r.end < r.start + uint32_t(seconds) + 30)
          continue;
        cal->ClickDay(j);
        if (!WaitPanel(w, kPanelBackupTimeLine)) return nullptr;
        auto* tl = dynamic_cast<CBackupTimeLineDlg*>(w.Panel());
        // A few seconds before the stretch to its middle: the range opens
        // on a gap.
        const int from = int(r.start - day0) - 3;
        const int to = from + seconds;
        tl->CheckStart();
        tl->OnTimeSelected(1, from / 3600, from % 3600 / 60, from % 60);
        tl->CheckEnd();
        tl->OnTimeSelected(3, to / 3600, to % 3600 / 60, to % 60);
        range->channelMask = mask;
        range->typeMask = 63;
        range->start = day0 + uint32_t(from);
        range->end = day0 + uint32_t(to);
        return tl;
      }
    }
    return nullptr;
  }

  // Calculate, then Backup under `name`; true once the download started.
  bool SizeAndBackUp(CRemoteSearchDlg& w, CDownloadPanel* panel, const std::string& name) {
    panel->Calculate();
    if (!Pump([&] { return panel->BackupButton()->isEnabled(); })) return false;
    names = {name};
    panel->Backup();
    return Pump([&] { return !w.isVisible(); });
  }
  bool WaitDownloadEnd() {
    return Pump([&] {
      return dlg->Connection() ? !dlg->Connection()->HasTransferWriter() && !dlg->Downloads()->DownloadStrip()
                               : !dlg->Downloads()->DownloadStrip();
    });
  }
  std::vector<std::vector<uint8_t>> SentFrames(const sim::DownloadRange& r) {
    std::vector<std::vector<uint8_t>> out;
    for (auto& rec : archive.download()->Records(r))
      if (rec.size() >= 20 && GetBE32(rec.data() + 16) == kFrameRecordMagic) out.push_back(WithoutBackLink(rec));
    return out;
  }

  sim::CArchive archive{sim::TodaysArchive(11)};
  std::vector<std::string> names;
  int prompts = 0;
};

TEST_F(DownloadE2E, ATimeRangeDownloadHoldsExactlyTheRecordersFramesAndPlays) {
  auto w = Open(0x3);
  sim::DownloadRange range;
  CBackupTimeLineDlg* tl = TimeRange(*w, 0x3, 40, &range);
  ASSERT_NE(nullptr, tl) << "no recorded stretch to download";
  EXPECT_TRUE(tl->CalculateButton()->isEnabled());
  EXPECT_FALSE(tl->BackupButton()->isEnabled());
  tl->Calculate();
  ASSERT_TRUE(Pump([&] { return tl->BackupButton()->isEnabled(); }));
  // The size request carries the window's channels, every type and the range.
  const auto sized = m_sim.MessagesOf(TRANS_ON_REQ);
  ASSERT_EQ(1u, sized.size());
  const sim::DownloadRange asked = sim::ParseDownloadRange(sized[0].payload);
  EXPECT_EQ(range.channelMask, asked.channelMask);
  EXPECT_EQ(63, asked.typeMask);
  EXPECT_EQ(range.start, asked.start);
  EXPECT_EQ(range.end, asked.end);
  const uint32_t kb = archive.download()->SizeKB(range);
  EXPECT_EQ(MakeSizeText(kb).text, tl->SizeText().toStdString());
  Shot(*w, "download-timerange.png");

  names = {"clip1"};
  tl->Backup();
  EXPECT_EQ(1, prompts);
  ASSERT_TRUE(Pump([&] { return !w->isVisible(); })) << "Backup closes the window";
  const auto data = m_sim.MessagesOf(TRANS_DATA_REQ);
  ASSERT_EQ(1u, data.size());
  EXPECT_EQ(sized[0].payload, data[0].payload) << "the same body twice";
  ASSERT_TRUE(WaitDownloadEnd());
  EXPECT_EQ(0, m_boxesClosed) << "a finished download says nothing";

  const auto sets = SetsOnDisk();
  ASSERT_EQ(1u, sets.size());
  EXPECT_NE(std::string::npos, sets[0].find("clip1"));
  const SetFrames got = ReadSet(sets[0]);
  EXPECT_TRUE(got.closed);
  const auto sent = SentFrames(range);
  ASSERT_FALSE(sent.empty());
  ASSERT_EQ(sent.size(), got.frames.size());
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], got.frames[i]) << "frame " << i;
  // Segments break at key changes and two-second gaps; each keeps the kind
  // of its frames at byte 50.
  size_t segments = 1;
  for (size_t i = 1; i < sent.size(); ++i)
    if (GetBE32(sent[i].data() + 40) != GetBE32(sent[i - 1].data() + 40) ||
        int32_t(GetBE32(sent[i].data() + 24) - GetBE32(sent[i - 1].data() + 24)) >= 2)
      ++segments;
  EXPECT_EQ(segments, got.segments);
  for (uint8_t k : got.kinds) EXPECT_NE(0, k);
  // Its H.264 decodes with FFmpeg to the recorder's pictures.
  const auto& first = got.frames.front();
  const FrameRecordHeader h = DecodeFrameHeader(first.data());
  const int channel = FrameChannel(h);
  const std::vector<uint8_t> pic(first.begin() + kFrameRecordHeaderSize, first.end());
  // The recorder sends no parameter sets: the client puts its own first.
  CH264HeaderWriter headers;
  uint8_t ps[CH264HeaderWriter::kMaxHeaderLength];
  size_t n = 0;
  ASSERT_TRUE(headers.MakeHeaders(m_sim.live().width, m_sim.live().height, ps, sizeof ps, &n));
  std::vector<uint8_t> packet(ps, ps + n);
  packet.insert(packet.end(), pic.begin(), pic.end());
  const auto decoded = streamgen::FfmpegDecode(AV_CODEC_ID_H264, {packet}, m_sim.live().width, m_sim.live().height);
  ASSERT_EQ(1u, decoded.size());
  const int64_t frame = int64_t(h.time % 86400);
  EXPECT_EQ(m_sim.playback().Picture(channel, frame), decoded[0]);
}

// How a download that does not finish ends: the set is closed and readable
// with every whole record that arrived, the strip is gone and the report
// names the ending; a finished one says nothing.
struct EndingCase {
  const char* name;
  int64_t cutAfter, failAfter;
  bool stop;
  bool reported;
};

class DownloadEndings : public DownloadE2E, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(DownloadEndings, TheSetKeepsWhatArrivedAndTheEndingIsReported) {
  const EndingCase c = GetParam();
  {
    sim::DownloadScript& s = archive.download()->script();
    s.cutAfter = c.cutAfter;
    s.failAfter = c.failAfter;
    if (c.stop) s.bytesPerSecond = 400000;  // slow enough to stop it midway
  }
  auto w = Open(0x1);
  sim::DownloadRange range;
  CBackupTimeLineDlg* tl = TimeRange(*w, 0x1, 30, &range);
  ASSERT_NE(nullptr, tl);
  ASSERT_TRUE(SizeAndBackUp(*w, tl, "end"));
  if (c.stop) {
    ASSERT_TRUE(Pump([&] { return dlg->Downloads()->DownloadStrip() && archive.download()->RecordsSent() >= 3; }));
    Shot(*dlg->Downloads()->DownloadStrip(), "download-strip.png");
    dlg->Downloads()->DownloadStrip()->OnStop();
  }
  ASSERT_TRUE(WaitDownloadEnd());
  if (c.reported)
    EXPECT_TRUE(Pump([&] { return m_boxesClosed >= 1 && !dlg->Downloads()->ReportsWaiting(); })) << c.name;
  else
    EXPECT_EQ(0, m_boxesClosed);
  const auto sets = SetsOnDisk();
  ASSERT_EQ(1u, sets.size());
  const SetFrames got = ReadSet(sets[0]);
  EXPECT_TRUE(got.closed) << c.name;
  // Every frame kept is the recorder's, in order, from the first.
  const auto sent = SentFrames(range);
  ASSERT_LE(got.frames.size(), sent.size());
  for (size_t i = 0; i < got.frames.size(); ++i) EXPECT_EQ(sent[i], got.frames[i]) << c.name << " frame " << i;
  if (c.cutAfter > 0) EXPECT_GT(got.frames.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(All, DownloadEndings,
                         ::testing::Values(EndingCase{"done", -1, -1, false, false},
                                           EndingCase{"recorder fails", -1, 4, false, true},
                                           EndingCase{"cut", 5, -1, false, true},
                                           EndingCase{"stop", -1, -1, true, true}),
                         [](const auto& i) {
                           std::string n = i.param.name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

}  // namespace
