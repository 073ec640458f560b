// Local recordings through the real main window against the simulated
// recorder: live video backed up into the Download folder reads back as
// exactly the sent frames; a set left open by a dead program is closed at
// the next start and named in a status box.
#include <gtest/gtest.h>

#include <QDialog>
#include <filesystem>
#include <map>

#include "app/maindlg.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorderfixture.h"
#include "recordings/recscan.h"
#include "recordings/recset.h"
#include "util/bytes.h"
#include "util/text.h"

using namespace vidarc;
using testutil::Pump;

namespace {

struct SentFrame {
  uint64_t index;
  std::vector<uint8_t> data;
};

class RecordingE2E : public test::RecorderFixture {
 protected:
  std::string Download() const { return root + "/Vidarc/Download"; }

  bool OnDialog(QDialog* d) override {
    if (qobject_cast<CConnectDlg*>(d)) return false;
    ++m_boxes;
    d->done(0);
    return true;
  }

  void RecordSome(const std::string& name, int frames) {
    ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->IsLiveOn(); }, 60000));
    ASSERT_TRUE(dlg->StartLiveBackup(name));
    EXPECT_TRUE(dlg->IsLiveBackupOn());
    EXPECT_FALSE(dlg->StartLiveBackup(name));  // one backup at a time
    const uint64_t until = m_sim.LiveFramesSent() + uint64_t(frames);
    ASSERT_TRUE(Pump([&] { return m_sim.LiveFramesSent() >= until; }, 120000));
    dlg->StopLiveBackup();
    EXPECT_FALSE(dlg->IsLiveBackupOn());
  }

  // Every frame of every set, by channel, with its index in the stream.
  std::map<int, std::vector<SentFrame>> ReadBack() {
    std::map<int, std::vector<SentFrame>> out;
    auto sets = ScanRecordingSets(Download());
    SortRecordingSets(sets, ByLatestEnd);
    const int fps = m_sim.live().fps;
    for (const auto& e : sets) {
      CRecSet set;
      EXPECT_TRUE(set.Open(e.idxPath));
      EXPECT_TRUE(set.Closed());
      EXPECT_EQ(set.Codec(), RecCodec::kH264);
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
          out[FrameChannel(h)].push_back({index, std::move(data)});
        } while (set.NextFrame(s, at, &at));
      }
    }
    return out;
  }

  int m_boxes = 0;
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
      if (i) EXPECT_EQ(list[i].index, list[i - 1].index + 1);
    }
  }
  EXPECT_TRUE(std::filesystem::exists(Download() + "/backup.idx"));
  EXPECT_EQ(m_boxes, 0);
}

TEST_F(RecordingE2E, UnsafeNamesAreRefusedWithABox) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->IsLiveOn(); }, 60000));
  for (const char* name : {"../up", "a/b", "x\\y"}) {
    SCOPED_TRACE(name);
    const int before = m_boxes;
    EXPECT_FALSE(dlg->StartLiveBackup(name));
    EXPECT_FALSE(dlg->IsLiveBackupOn());
    EXPECT_EQ(m_boxes, before + 1);
  }
  EXPECT_FALSE(dlg->StartLiveBackup(std::string(101, 'n')));
  EXPECT_FALSE(std::filesystem::exists(root + "/Vidarc/up.idx"));
}

TEST_F(RecordingE2E, NoBackupWithoutLiveVideo) { EXPECT_FALSE(dlg->StartLiveBackup("x")); }

TEST_F(RecordingE2E, ASetLeftOpenIsClosedAtTheNextStartAndNamed) {
  LogIn();
  RecordSome("left", 16 * 6);
  dlg->Disconnect();
  // A dead writer leaves no trailers: cut them off every file.
  for (const char* ext : {"idx", "vid", "aud"}) {
    const std::string p = Download() + "/left." + ext;
    if (!std::filesystem::exists(p)) continue;
    std::filesystem::resize_file(p, std::filesystem::file_size(p) - 64);
  }
  {
    CRecSet open;
    ASSERT_TRUE(open.Open(Download() + "/left.idx"));
    ASSERT_FALSE(open.Closed());
  }
  m_boxes = 0;
  dlg.reset();
  dlg = std::make_unique<CMainDlg>();
  dlg->SetConnectAtStart(false);
  dlg->OnInitDialog();
  ASSERT_TRUE(Pump([&] { return m_boxes == 1; }, 30000));
  CRecSet closed;
  ASSERT_TRUE(closed.Open(Download() + "/left.idx"));
  EXPECT_TRUE(closed.Closed());
  EXPECT_GT(closed.Segments().size(), 0u);
}

}  // namespace
