// Downloads end to end: the main window logs in to the simulated recorder,
// the operator opens the remote search window's Backup strip, picks a day on
// the download calendar and a stretch on its time range, sizes it and backs
// it up under a name; the recorder sends its archive's records, the strip
// shows the progress and the file set on disk is read back and compared
// with what the recorder sent. The endings that do not finish are reported
// and keep what arrived.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cstring>
#include <ctime>
#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "app/maindownload.h"
#include "archive_sim.h"
#include "download_sim.h"
#include "fakes/psnr.h"
#include "ffdecode.h"
#include "media/decode/h264header.h"
#include "media/decode/mpeg4decoder.h"
#include "mpeg4gen.h"
#include "net/screennet.h"
#include "play_sim.h"
#include "pump.h"
#include "app/mainconnection.h"
#include "recorderfixture.h"
#include "recordings/recfixture.h"
#include "net/recformat.h"
#include "recordings/recset.h"
#include "search/downloadviews.h"
#include "search/searchtabs.h"
#include "net/requests.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skinlabel.h"
#include "ui/textprompt.h"
#include "util/bytes.h"
#include "mainaccess.h"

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
  bool opened = false, closed = false;
  RecCodec codec = RecCodec::kNone;
};

SetFrames ReadSet(const std::string& idx) {
  SetFrames out;
  CRecSet set;
  if (!set.Open(idx)) return out;
  out.opened = true;
  out.closed = set.Closed();
  out.codec = set.Codec();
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
    ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsLoggedIn(); }));
    PartsOf(*dlg).Downloads().SetFreeBytesForTest(std::optional<uint64_t>(uint64_t(1) << 40));
  }
  bool OnDialog(QDialog* d) override {
    // A box is read, then closed and counted.
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d)) {
      std::vector<std::string> lines;
      for (int i = 0; i < box->m_nLines && i < 3; ++i) lines.push_back(box->m_szText[size_t(i)].toStdString());
      boxes.push_back(lines);
      // Every row of a box shows whole.
      for (CSkinLabel* l : box->m_pLabel)
        if (l->isVisible() && (l->x() < 0 || l->geometry().right() >= box->width())) ++rowsCut;
      return false;
    }
    if (auto* prompt = qobject_cast<CTextPromptDlg*>(d)) {
      if (onPrompt) {
        ++prompts;
        onPrompt(prompt);
        return true;
      }
      prompt->m_edit.setText(QString::fromStdString(names.empty() ? std::string() : names.front()));
      if (!names.empty()) names.erase(names.begin());
      ++prompts;
      prompt->OnOK();
      return true;
    }
    return false;
  }
  int rowsCut = 0;
  std::unique_ptr<CRemoteSearchDlg> Open(uint32_t mask) {
    auto w = std::make_unique<CRemoteSearchDlg>(test::SearchWindowLinks(*dlg), 255);
    w->OnInitDialog();
    w->show();
    w->Recorder().SetChannelMask(mask);
    return w;
  }
  bool WaitPanel(CRemoteSearchDlg& w, int templateId) {
    return Pump([&] { return w.Panels().TemplateShown() == templateId && !w.Busy(); });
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
    w.Tabs().OnBackupTab();
    w.Recorder().SetChannelMask(mask);  // as the channel panel leaves it
    w.Tabs().Strip()->Press(2);
    if (!WaitPanel(w, kPanelBackupCalendar)) return nullptr;
    auto* cal = dynamic_cast<CBackupCalendarDlg*>(w.Panels().Panel());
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
        auto* tl = dynamic_cast<CBackupTimeLineDlg*>(w.Panels().Panel());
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

  // The event list of channel 1 on the Backup strip's event page (null
  // when it did not come). Until the interval page asks, the test asks for
  // the events itself.
  CBackupEventDlg* EventList(CRemoteSearchDlg& w) {
    SearchRangeBody ask;
    ask.channelMask = 0x1;
    const auto body = EncodeSearchRangeBody(ask);
    if (!w.Requests().SendRequest(INTERVAL_INFO_REQ, body.data(), body.size(), EVENT_INFO_ACK)) return nullptr;
    if (!WaitPanel(w, kPanelBackupEvent)) return nullptr;
    return dynamic_cast<CBackupEventDlg*>(w.Panels().Panel());
  }

  // The Backup strip with channel 1 alone chosen on its channel panel.
  void OnlyChannelOne(CRemoteSearchDlg& w) {
    w.Tabs().OnBackupTab();
    w.Tabs().Strip()->Press(3);
    auto* ch = dynamic_cast<CBackupChannelSelectDlg*>(w.Panels().Panel());
    ASSERT_NE(nullptr, ch);
    for (int r = 1; r < ch->Model().Rows(); ++r) ch->Off(r);
    ASSERT_EQ(0x1u, w.Recorder().ChannelMask());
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
      return dlg->Connection()
                 ? !dlg->Connection()->Transfer().HasTransferWriter() && !PartsOf(*dlg).Downloads().DownloadStrip()
                 : !PartsOf(*dlg).Downloads().DownloadStrip();
    });
  }
  std::vector<std::vector<uint8_t>> SentFrames(const sim::DownloadRange& r) {
    std::vector<std::vector<uint8_t>> out;
    for (auto& rec : archive.download()->Records(r))
      if (rec.size() >= 20 && GetBE32(rec.data() + 16) == kFrameRecordMagic) out.push_back(WithoutBackLink(rec));
    return out;
  }

  // What a set holds against what the recorder sent for `range`: every
  // frame, byte for byte and in order.
  void ExpectSetHolds(const std::string& idx, const sim::DownloadRange& range) {
    const SetFrames got = ReadSet(idx);
    EXPECT_TRUE(got.closed);
    const auto sent = SentFrames(range);
    ASSERT_FALSE(sent.empty()) << "nothing recorded in the range";
    ASSERT_EQ(sent.size(), got.frames.size());
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], got.frames[i]) << "frame " << i;
  }

  sim::CArchive archive{sim::TodaysArchive(11)};
  std::vector<std::string> names;
  // How the operator answers the name prompt (unset: the next of `names`, OK).
  std::function<void(CTextPromptDlg*)> onPrompt;
  int prompts = 0;
  std::vector<std::vector<std::string>> boxes;  // the lines of each box shown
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

// How a download that does not finish ends: the set is readable with every
// whole record that arrived, the strip is gone and the report names the
// ending and the set; a finished one says nothing. A disk that fills leaves
// no room for the trailers: the set stays open for the repair at the next
// start, whole to its last frame. A recorder that stops sending (while live
// video goes on), or sends nothing usable, is given up after the watch's
// time; one that says it is done before the size it announced says so.
struct EndingCase {
  const char* name;
  int64_t cutAfter, failAfter;
  bool stop;
  uint64_t diskBytes;  // room left on the disk for the frames (0: no limit)
  uint32_t report;     // the text that opens the report (0: none)
  bool closed;
  int64_t stopAfter = -1, doneAfter = -1;
  bool halfRecords = false;  // no record usable: no set at all
  int64_t halfAfter = 0;     // with halfRecords: records that go whole first
};

class DownloadEndings : public DownloadE2E, public ::testing::WithParamInterface<EndingCase> {
 protected:
  void SetUp() override {
    DownloadE2E::SetUp();
    if (GetParam().diskBytes) {
      // The files' heads and the empty index come first.
      fs.budget = kIndexPairsAt + 2 * kDataRecordsAt + GetParam().diskBytes;
      PartsOf(*dlg).Downloads().SetWriterFsForTest(&fs);
    }
  }
  rectest::TestFs fs;
};

TEST_P(DownloadEndings, TheSetKeepsWhatArrivedAndTheEndingIsReported) {
  const EndingCase c = GetParam();
  {
    sim::DownloadScript& s = archive.download()->script();
    s.cutAfter = c.cutAfter;
    s.failAfter = c.failAfter;
    if (c.stop) s.bytesPerSecond = 400000;  // slow enough to stop it midway
    s.stopAfter = c.stopAfter;
    s.doneAfter = c.doneAfter;
    s.halfRecords = c.halfRecords;
    s.halfAfter = c.halfAfter;
  }
  // The watch gives up on a silent download sooner than an operator's minute.
  if (c.stopAfter >= 0 || c.halfRecords) PartsOf(*dlg).Downloads().SetNoDataLimit(1500);
  auto w = Open(0x1);
  sim::DownloadRange range;
  CBackupTimeLineDlg* tl = TimeRange(*w, 0x1, 30, &range);
  ASSERT_NE(nullptr, tl);
  // Unusable records keep coming for longer than the watch waits.
  if (c.halfRecords)
    archive.download()->script().bytesPerSecond = std::max<uint64_t>(archive.download()->SizeKB(range) * 1024 / 10, 1);
  ASSERT_TRUE(SizeAndBackUp(*w, tl, "end"));
  if (c.stop) {
    ASSERT_TRUE(
        Pump([&] { return PartsOf(*dlg).Downloads().DownloadStrip() && archive.download()->RecordsSent() >= 3; }));
    Shot(*PartsOf(*dlg).Downloads().DownloadStrip(), "download-strip.png");
    PartsOf(*dlg).Downloads().DownloadStrip()->OnStop();
  }
  ASSERT_TRUE(WaitDownloadEnd());
  EXPECT_EQ(nullptr, PartsOf(*dlg).Downloads().DownloadStrip()) << c.name;
  const auto sets = SetsOnDisk();
  if (c.halfRecords && c.halfAfter == 0) {
    // Nothing could be written: no set, and the report says so.
    EXPECT_TRUE(sets.empty()) << c.name;
    const std::string opening = ResText(c.report).toStdString();
    ASSERT_TRUE(Pump([&] { return !boxes.empty() && !PartsOf(*dlg).Downloads().ReportsWaiting(); })) << c.name;
    EXPECT_EQ((std::vector<std::string>{opening, ResText(kTextNothingKept).toStdString()}), boxes.back());
    EXPECT_EQ(1u, boxes.size());
    EXPECT_GT(archive.download()->RecordsSent(), 0u);
    EXPECT_EQ(1u, m_sim.MessagesOf(TRANS_OFF_REQ).size()) << "the recorder is told to stop";
    return;
  }
  ASSERT_EQ(1u, sets.size());
  const std::string setName = QFileInfo(QString::fromStdString(sets[0])).completeBaseName().toStdString();
  if (c.report) {
    const std::string opening = ResText(c.report).toStdString();
    ASSERT_TRUE(Pump([&] {
      return !boxes.empty() && !boxes.back().empty() && boxes.back()[0] == opening &&
             !PartsOf(*dlg).Downloads().ReportsWaiting();
    })) << c.name;
    // The report comes last (after the recorder's reason box, if any): its
    // ending, then the set and how far it is whole.
    const auto& report = boxes.back();
    ASSERT_GE(report.size(), 2u) << c.name;
    // The recorder's failure keeps its reason box, the lost connection its
    // own, before the report.
    EXPECT_EQ(c.failAfter >= 0 || c.cutAfter >= 0 ? 2u : 1u, boxes.size()) << c.name;
    EXPECT_EQ(0u, report[1].find(setName)) << c.name << ": " << report[1];
    EXPECT_NE(std::string::npos, report[1].find(ResText(kTextWholeTo).toStdString())) << c.name << ": " << report[1];
    EXPECT_EQ(0, rowsCut) << c.name;
  } else {
    EXPECT_EQ(0, m_boxesClosed);
  }
  const SetFrames got = ReadSet(sets[0]);
  EXPECT_TRUE(got.opened) << c.name;
  EXPECT_EQ(c.closed, got.closed) << c.name;
  // Every frame kept is the recorder's, in order, from the first.
  const auto sent = SentFrames(range);
  ASSERT_LE(got.frames.size(), sent.size());
  for (size_t i = 0; i < got.frames.size(); ++i) EXPECT_EQ(sent[i], got.frames[i]) << c.name << " frame " << i;
  if (c.cutAfter > 0 || c.diskBytes || c.stopAfter > 0 || c.doneAfter > 0 || c.halfAfter > 0) {
    EXPECT_GT(got.frames.size(), 0u) << c.name;
  }
  if (c.stopAfter > 0 || c.doneAfter > 0 || c.halfAfter > 0) {
    // Every whole record the recorder sent is in the set, and no more.
    const int64_t sentRecords = c.stopAfter > 0 ? c.stopAfter : c.doneAfter > 0 ? c.doneAfter : c.halfAfter;
    if (c.halfAfter > 0)
      EXPECT_GT(archive.download()->RecordsSent(), uint64_t(sentRecords)) << c.name << ": halves came after";
    else
      EXPECT_EQ(uint64_t(sentRecords), archive.download()->RecordsSent()) << c.name;
    size_t framesSent = 0;
    const auto all = archive.download()->Records(range);
    for (int64_t i = 0; i < sentRecords && size_t(i) < all.size(); ++i)
      framesSent += all[size_t(i)].size() >= 20 && GetBE32(all[size_t(i)].data() + 16) == kFrameRecordMagic;
    EXPECT_EQ(framesSent, got.frames.size()) << c.name;
    EXPECT_LT(got.frames.size(), sent.size()) << c.name;
  }
  if (c.stopAfter >= 0) {
    EXPECT_EQ(1u, m_sim.MessagesOf(TRANS_OFF_REQ).size()) << "the recorder is told to stop";
    EXPECT_TRUE(dlg->Connection() != nullptr) << "the connection stays";
  }
  if (c.diskBytes) {
    EXPECT_LT(got.frames.size(), sent.size()) << c.name;
  }
  if (c.report && c.closed && !got.frames.empty()) {
    // "whole to" names the date and time of the last frame kept, as the C
    // library writes that date (the recorder's seconds are wall-clock time).
    const time_t last = time_t(DecodeFrameHeader(got.frames.back().data()).time);
    struct tm t {};
    gmtime_r(&last, &t);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &t);
    const auto& report = boxes.back();
    ASSERT_GE(report.size(), 2u);
    EXPECT_NE(std::string::npos, report[1].find(std::string(ResText(kTextWholeTo).toStdString()) + " " + when))
        << c.name << ": " << report[1];
  }
  if (!c.report) {
    EXPECT_EQ(sent.size(), got.frames.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    All, DownloadEndings,
    ::testing::Values(EndingCase{"done", -1, -1, false, 0, 0, true},
                      EndingCase{"recorder fails", -1, 4, false, 0, kTextDownloadFailed, true},
                      EndingCase{"cut", 5, -1, false, 0, kTextDownloadCut, true},
                      EndingCase{"stop", -1, -1, true, 0, kTextDownloadStopped, true},
                      // Room for two of the recorder's pictures and a little.
                      EndingCase{"disk full", -1, -1, false, 300000, 5956, false},
                      EndingCase{"recorder stops sending", -1, -1, false, 0, kTextDownloadNoData, true, 6},
                      EndingCase{"recorder ends early", -1, -1, false, 0, kTextDownloadEndedEarly, true, -1, 6},
                      EndingCase{"nothing usable", -1, -1, false, 0, kTextDownloadNoData, true, -1, -1, true},
                      // The frames that came cut short after six whole
                      // records are not in the set: the report's time is
                      // that of the last frame the set holds.
                      EndingCase{"cut short after six", -1, -1, false, 0, kTextDownloadNoData, true, -1, -1, true, 6}),
    [](const auto& i) {
      std::string n = i.param.name;
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

// The event list of the Backup strip: the event's size is asked for its
// kind alone, its download for every type, both with the window's channels
// and the event's times; the window closes at once.
TEST_F(DownloadE2E, AnEventDownloadHoldsTheRecordersFramesOfTheEvent) {
  // An event of motion inside a stretch with motion on channel 1.
  sim::ArchiveRecord event;
  {
    std::lock_guard<std::mutex> g(archive.lock());
    for (const sim::ArchiveRecord& r : archive.Stretches())
      if ((r.channelMask & 1) && (r.typeBits & 4) && r.end > r.start + 120) {
        event.channelMask = 1;
        event.typeBits = 2;
        event.start = r.start + 30;
        event.end = r.start + 50;
        event.id1 = {1, 2, 3, 4};
        break;
      }
  }
  ASSERT_NE(0u, event.start) << "no stretch with motion on channel 1";
  archive.AddEvent(event);

  auto w = Open(0xFFFF);
  OnlyChannelOne(*w);
  w->Tabs().Strip()->Press(1);
  ASSERT_EQ(kPanelEventInterval, w->Panels().TemplateShown());
  Shot(*w, "download-event-interval.png");
  auto* ev = EventList(*w);
  ASSERT_NE(nullptr, ev);
  EXPECT_FALSE(ev->CalculateButton()->isEnabled());
  EXPECT_FALSE(ev->BackupButton()->isEnabled());
  ev->Filter(EventKind::kMotion);
  int row = -1;
  for (int r = 0; r < ev->Model().List().rowCount() && row < 0; ++r) {
    ev->SelectRow(r);
    const EventEntry* e = ev->Model().ChosenEvent();
    if (e && e->start == event.start && e->end == event.end) row = r;
  }
  ASSERT_GE(row, 0) << "the event is listed under motion";
  EXPECT_TRUE(ev->CalculateButton()->isEnabled());
  Shot(*w, "download-event.png");
  ev->Calculate();
  ASSERT_TRUE(Pump([&] { return ev->BackupButton()->isEnabled(); }));
  const auto sized = m_sim.MessagesOf(TRANS_ON_REQ);
  ASSERT_EQ(1u, sized.size());
  // Typed from the request table: mask, type 1 << kind, ids zero, times.
  std::vector<uint8_t> want(24, 0);
  PutBE32(want.data(), 0x1);
  want[4] = 1 << 2;
  PutBE32(want.data() + 16, event.start);
  PutBE32(want.data() + 20, event.end);
  EXPECT_EQ(want, sized[0].payload);

  names = {"event"};
  ev->Backup();
  ASSERT_TRUE(Pump([&] { return !w->isVisible(); }));
  // The request reaches the recorder on its own time: the window does not
  // wait for it.
  ASSERT_TRUE(Pump([&] { return !m_sim.MessagesOf(TRANS_DATA_REQ).empty(); }));
  const auto data = m_sim.MessagesOf(TRANS_DATA_REQ);
  ASSERT_EQ(1u, data.size());
  want[4] = 0;  // the download takes every type
  EXPECT_EQ(want, data[0].payload);
  ASSERT_TRUE(WaitDownloadEnd());
  EXPECT_EQ(0, m_boxesClosed);
  const auto sets = SetsOnDisk();
  ASSERT_EQ(1u, sets.size());
  EXPECT_NE(std::string::npos, sets[0].find("event"));
  ExpectSetHolds(sets[0], sim::ParseDownloadRange(data[0].payload));
}

// An event with nothing recorded in its time: the recorder sizes it 0
// KByte, Backup stays off, and a box says that there is nothing to back up
// (an operator pressing the dark Backup button would otherwise learn
// nothing).
TEST_F(DownloadE2E, AnEventWithNothingRecordedSaysSo) {
  sim::ArchiveRecord event;
  {
    std::lock_guard<std::mutex> g(archive.lock());
    uint32_t first = UINT32_MAX;
    for (const sim::ArchiveRecord& r : archive.Stretches()) first = std::min(first, r.start);
    ASSERT_GT(first, 2000u);
    // An alarm before anything was recorded.
    event.channelMask = 1;
    event.typeBits = 1;
    event.start = first - 1000;
    event.end = first - 900;
    event.id1 = {5, 6, 7, 8};
  }
  archive.AddEvent(event);
  auto w = Open(0xFFFF);
  OnlyChannelOne(*w);
  w->Tabs().Strip()->Press(1);
  auto* ev = EventList(*w);
  ASSERT_NE(nullptr, ev);
  ev->Filter(EventKind::kAlarm);
  int row = -1;
  for (int r = 0; r < ev->Model().List().rowCount() && row < 0; ++r) {
    ev->SelectRow(r);
    const EventEntry* e = ev->Model().ChosenEvent();
    if (e && e->start == event.start) row = r;
  }
  ASSERT_GE(row, 0) << "the event is listed under alarm";
  boxes.clear();
  QTest::mouseClick(ev->CalculateButton(), Qt::LeftButton);
  ASSERT_TRUE(Pump([&] { return !boxes.empty(); }));
  EXPECT_EQ((std::vector<std::string>{ResText(kTextNothingRecorded).toStdString()}), boxes.back());
  EXPECT_EQ(QStringLiteral("0 KByte"), ev->SizeText());
  EXPECT_FALSE(ev->BackupButton()->isEnabled());
  QTest::mouseClick(ev->BackupButton(), Qt::LeftButton);
  Pump([] { return false; }, 200);
  EXPECT_TRUE(w->isVisible()) << "nothing started";
  EXPECT_TRUE(m_sim.MessagesOf(TRANS_DATA_REQ).empty());
  EXPECT_EQ(0, rowsCut) << "the box shows its line whole";
}

// The name prompt of Backup closed without a name (Escape, or closed as a
// window) asks for nothing: no data is asked for, nothing is written, the
// window stays open with its size and Backup ready, and Backup asks again.
// Enter takes the typed name and starts the download as OK does.
TEST_F(DownloadE2E, ThePromptClosedWithoutANameStartsNothingAndEnterStarts) {
  auto w = Open(0x1);
  sim::DownloadRange range;
  CBackupTimeLineDlg* tl = TimeRange(*w, 0x1, 30, &range);
  ASSERT_NE(nullptr, tl) << "no recorded stretch to download";
  QTest::mouseClick(tl->CalculateButton(), Qt::LeftButton);
  ASSERT_TRUE(Pump([&] { return tl->BackupButton()->isEnabled(); }));
  const QString size = tl->SizeText();
  struct Way {
    const char* name;
    std::function<void(CTextPromptDlg*)> answer;
  };
  const Way ways[] = {
      {"Escape",
       [](CTextPromptDlg* p) {
         QTest::keyClicks(&p->m_edit, "unwanted");
         QTest::keyClick(&p->m_edit, Qt::Key_Escape);
       }},
      {"closed", [](CTextPromptDlg* p) { p->close(); }},
  };
  int asked = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    onPrompt = way.answer;
    QTest::mouseClick(tl->BackupButton(), Qt::LeftButton);
    EXPECT_EQ(++asked, prompts) << "Backup asks for the name";
    Pump([] { return false; }, 300);
    EXPECT_TRUE(w->isVisible()) << "the window stays";
    EXPECT_EQ(tl, w->Panels().Panel()) << "with its panel";
    EXPECT_TRUE(m_sim.MessagesOf(TRANS_DATA_REQ).empty()) << "no data asked for";
    EXPECT_FALSE(PartsOf(*dlg).Downloads().DownloadStrip());
    EXPECT_FALSE(dlg->Connection()->Transfer().HasTransferWriter());
    EXPECT_TRUE(SetsOnDisk().empty()) << "nothing written";
    EXPECT_TRUE(tl->BackupButton()->isEnabled()) << "Backup stays ready";
    EXPECT_EQ(size, tl->SizeText());
  }

  // Enter in the prompt: the typed name, and the download runs.
  onPrompt = [](CTextPromptDlg* p) {
    QTest::keyClicks(&p->m_edit, "entered");
    QTest::keyClick(&p->m_edit, Qt::Key_Return);
  };
  QTest::mouseClick(tl->BackupButton(), Qt::LeftButton);
  EXPECT_EQ(++asked, prompts);
  ASSERT_TRUE(Pump([&] { return !w->isVisible(); })) << "Backup closes the window";
  ASSERT_EQ(1u, m_sim.MessagesOf(TRANS_DATA_REQ).size());
  ASSERT_TRUE(WaitDownloadEnd());
  const auto sets = SetsOnDisk();
  ASSERT_EQ(1u, sets.size());
  EXPECT_NE(std::string::npos, sets[0].find("entered")) << sets[0];
  ExpectSetHolds(sets[0], range);
}

// Backup cannot be pressed before a size serves the range, nor after the
// size said that nothing is recorded there: both times it shows the pack's
// disabled face with its caption greyed, as it does when a panel is opened,
// and its usable face once a size serves.
TEST_F(DownloadE2E, AnUnusableBackupLooksDisabled) {
  // The disabled face of the button's strip at points off the caption, and
  // the caption's colours.
  auto looksDisabled = [&](CSkinTextButton* b) {
    const QImage strip = b->Strip().toImage();
    const QImage shown = b->grab().toImage();
    const int w = b->width();
    for (const QPoint at : {QPoint(3, b->height() / 2), QPoint(w - 4, b->height() / 2), QPoint(w / 2, 2)})
      if (shown.pixelColor(at) != strip.pixelColor(3 * w + at.x(), at.y())) return false;
    // The caption in the disabled colour, none in the usable one.
    int grey = 0, white = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb c = shown.pixel(x, y) & 0xFFFFFF;
        grey += c == (ColorRef(0xBEB9B3).rgb() & 0xFFFFFF);
        white += c == 0xFFFFFF;
      }
    return grey > 0 && white == 0;
  };

  // Before Calculate.
  auto w = Open(0x1);
  sim::DownloadRange range;
  CBackupTimeLineDlg* tl = TimeRange(*w, 0x1, 30, &range);
  ASSERT_NE(nullptr, tl);
  ASSERT_FALSE(tl->BackupButton()->isEnabled());
  EXPECT_TRUE(looksDisabled(tl->BackupButton())) << "before Calculate";
  Shot(*tl, "backup-before-calculate.png");
  QTest::mouseClick(tl->CalculateButton(), Qt::LeftButton);
  ASSERT_TRUE(Pump([&] { return tl->BackupButton()->isEnabled(); }));
  EXPECT_FALSE(looksDisabled(tl->BackupButton())) << "with a size";
  EXPECT_TRUE(looksDisabled(tl->CalculateButton())) << "Calculate, pressed";
  Shot(*tl, "backup-sized.png");

  // After a range with nothing recorded: the box, then the same look.
  const uint32_t day0 = range.start - range.start % 86400;
  const sim::DownloadRange empty{0x1, 63, day0, day0 + 1};
  if (archive.download()->SizeKB(empty) == 0) {
    tl->CheckStart();
    tl->OnTimeSelected(1, 0, 0, 0);
    tl->CheckEnd();
    tl->OnTimeSelected(3, 0, 0, 1);
    boxes.clear();
    QTest::mouseClick(tl->CalculateButton(), Qt::LeftButton);
    ASSERT_TRUE(Pump([&] { return !boxes.empty(); }));
    EXPECT_EQ((std::vector<std::string>{ResText(kTextNothingRecorded).toStdString()}), boxes.back());
    EXPECT_FALSE(tl->BackupButton()->isEnabled());
    EXPECT_TRUE(looksDisabled(tl->BackupButton())) << "after nothing recorded";
    Shot(*tl, "backup-nothing-recorded.png");
  } else {
    ADD_FAILURE() << "the archive holds the day's first second";
  }
}

// The date and time panel: a range across midnight, chosen through the
// popups' answers, goes out as the recorder times of its fields, and the
// set holds both days' frames.
TEST_F(DownloadE2E, ADateAndTimeDownloadAcrossMidnight) {
  auto w = Open(0xFFFF);
  OnlyChannelOne(*w);
  w->Tabs().Strip()->Press(0);
  auto* dt = dynamic_cast<CBackupDateTimeDlg*>(w->Panels().Panel());
  ASSERT_NE(nullptr, dt);
  // The archive's stretch across midnight three days before today, on
  // channel 1: ten seconds either side of midnight.
  const sim::ArchiveOptions& o = archive.options();
  const uint32_t midnight = sim::ArchiveTime(o.year, o.month, o.day) - 2 * 86400;
  const uint32_t from = midnight - 10, to = midnight + 10;
  // The start first (it only moves back), then the end: its day before its
  // month, so that no step passes the start.
  auto choose = [&](int end, uint32_t t) {
    const std::time_t tt = std::time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    const int base = end * 4;  // year, month, day in the default order
    for (int pass = 0; pass < 3; ++pass) {
      dt->OnListSelected(base + 2, tm.tm_mday - 1);
      dt->OnListSelected(base + 1, tm.tm_mon);
      dt->OnListSelected(base + 0, tm.tm_year + 1900 - kFirstYear);
      dt->OnTimeSelected(base + 3, tm.tm_hour, tm.tm_min, tm.tm_sec);
    }
  };
  choose(0, from);
  choose(1, to);
  ASSERT_EQ(from, dt->Model().Range().StartTime());
  ASSERT_EQ(to, dt->Model().Range().EndTime());
  Shot(*w, "download-datetime.png");
  ASSERT_TRUE(dt->CalculateButton()->isEnabled());
  ASSERT_TRUE(SizeAndBackUp(*w, dt, "midnight"));
  const auto sized = m_sim.MessagesOf(TRANS_ON_REQ);
  const auto data = m_sim.MessagesOf(TRANS_DATA_REQ);
  ASSERT_EQ(1u, sized.size());
  ASSERT_EQ(1u, data.size());
  std::vector<uint8_t> want(24, 0);
  PutBE32(want.data(), 0x1);
  want[4] = 63;
  PutBE32(want.data() + 16, from);
  PutBE32(want.data() + 20, to);
  EXPECT_EQ(want, sized[0].payload);
  EXPECT_EQ(want, data[0].payload) << "the same body twice";
  ASSERT_TRUE(WaitDownloadEnd());
  EXPECT_EQ(0, m_boxesClosed);
  const auto sets = SetsOnDisk();
  ASSERT_EQ(1u, sets.size());
  const sim::DownloadRange range = sim::ParseDownloadRange(data[0].payload);
  ExpectSetHolds(sets[0], range);
  const SetFrames got = ReadSet(sets[0]);
  ASSERT_FALSE(got.frames.empty());
  EXPECT_LT(GetBE32(got.frames.front().data() + 24), midnight);
  EXPECT_GE(GetBE32(got.frames.back().data() + 24), midnight);
}

// A Kestra recorder's download is MPEG-4: the set says so, holds the
// recorder's frames and FFmpeg decodes them, behind the client's own
// stream header, to the recorder's pictures.
class KestraDownloadE2E : public DownloadE2E {
 protected:
  void SetUp() override {
    m_sim.profile() = sim::MakeProfile(1, 16);
    DownloadE2E::SetUp();
  }
};

TEST_F(KestraDownloadE2E, TheSetReadsBackAsMpeg4AndDecodesToTheRecordersPictures) {
  ASSERT_TRUE(m_sim.LiveIsMpeg4());
  auto w = Open(0x1);
  sim::DownloadRange range;
  CBackupTimeLineDlg* tl = TimeRange(*w, 0x1, 12, &range);
  ASSERT_NE(nullptr, tl);
  ASSERT_TRUE(SizeAndBackUp(*w, tl, "kestra"));
  ASSERT_TRUE(WaitDownloadEnd());
  EXPECT_EQ(0, m_boxesClosed);
  const auto sets = SetsOnDisk();
  ASSERT_EQ(1u, sets.size());
  ExpectSetHolds(sets[0], range);
  const SetFrames got = ReadSet(sets[0]);
  EXPECT_EQ(RecCodec::kMpeg4, got.codec);
  ASSERT_FALSE(got.frames.empty());

  const int width = m_sim.live().width, height = m_sim.live().height;
  const int loop = m_sim.playback().config().loop;
  uint8_t vol[kVolHeaderSize];
  MakeVolHeader(width, height, vol);
  int checked = 0;
  for (const auto& rec : got.frames) {
    const FrameRecordHeader h = DecodeFrameHeader(rec.data());
    const int channel = FrameChannel(h);
    std::vector<uint8_t> packet(vol, vol + kVolHeaderSize);
    packet.insert(packet.end(), rec.begin() + kFrameRecordHeaderSize, rec.end());
    const auto decoded = streamgen::FfmpegDecode(AV_CODEC_ID_MPEG4, {packet}, width, height);
    ASSERT_EQ(1u, decoded.size()) << "frame " << checked;
    // The recorder's picture, as FFmpeg decodes what its encoder wrote.
    const int64_t frame = int64_t(h.time % 86400);
    const auto stream = streamgen::Mpeg4TestLoop(channel, width, height, loop, 1);
    const auto want = streamgen::DecodeMpeg4({stream->packets[size_t(frame % loop)]}, width, height);
    ASSERT_EQ(1u, want.size());
    EXPECT_GT(fakes::PlanesPsnr(decoded[0], want[0], width, height), 40.0) << "frame " << checked;
    // Not another moment's picture.
    const auto other = streamgen::DecodeMpeg4({stream->packets[size_t((frame + 1) % loop)]}, width, height);
    EXPECT_LT(fakes::PlanesPsnr(decoded[0], other[0], width, height), 30.0) << "frame " << checked;
    if (++checked == 3) break;
  }
}

}  // namespace
