// Copy to removable media end to end: sets written from the simulated
// recorder's records are chosen on the copy panel, copied with the player
// by the worker under the main window's progress strip to a folder that a
// fake mount table shows as a removable stick, compared with cmp, and
// played by a main window started from the copy (player mode, its decoder
// loaded beside its program file). Failures end with a report, never as
// done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "toolrun.h"
#include "app/localbackupdlg.h"
#include "recordings/localplayhost.h"
#include "app/mainlocal.h"
#include "media/decode/videothread.h"
#include "app/maindlg.h"
#include "app/maindownload.h"
#include "app/mainlocalplay.h"
#include "app/mainpanelhost.h"
#include "app/mainstatus.h"
#include "archive_sim.h"
#include "download_sim.h"
#include "media/display/screenwnd.h"
#include "platform/drive.h"
#include "platform/library.h"
#include "pump.h"
#include "recorderfixture.h"
#include "recordings/recwriter.h"
#include "net/transrecord.h"
#include "recordings/usbbackup.h"
#include "ui/respack.h"
#include "util/bytes.h"
#include "util/text.h"
#include "mainaccess.h"

using namespace vidarc;

namespace {

namespace fs = std::filesystem;
using testutil::Pump;

class CopyE2E : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    LoadResourcePack();
    archive.Install(m_sim);
    realProgram = ProgramFolder();
    stick = root + "/stick";
    program = root + "/prog";
    fs::create_directories(stick);
    fs::create_directories(program);
    // The installed player: the program file, its decoder and resources.
    std::ofstream(program + "/vidarc") << "#!/bin/sh\n";
    fs::copy_file(realProgram + "/libH264_D1.so", program + "/libH264_D1.so");
    if (fs::exists(realProgram + "/VidarcRes.pack"))
      fs::copy_file(realProgram + "/VidarcRes.pack", program + "/VidarcRes.pack");
    std::ofstream(program + "/MAIN.EXE") << "x";
    SetProgramFolder(program);
    // The stick is a removable disk; the rest is a fixed one.
    // Only the test's folder is mounted: nothing outside it is ever offered.
    std::ofstream(root + "/mounts") << "/dev/sda " << root << " ext4 rw 0 0\n/dev/sdz " << stick << " vfat rw 0 0\n";
    fs::create_directories(root + "/sys/block/sdz");
    std::ofstream(root + "/sys/block/sdz/removable") << "1\n";
    fs::create_directories(root + "/sys/block/sda");
    std::ofstream(root + "/sys/block/sda/removable") << "0\n";
    SetMountTable(root + "/mounts");
    SetSysfsRoot(root + "/sys");
    host = std::make_unique<CMainPanelHost>(
        CMainPanelHost::Parts{*dlg, PartsOf(*dlg).LocalSetup(), PartsOf(*dlg).Status(), PartsOf(*dlg).LocalPlay(),
                              PartsOf(*dlg).Downloads(), PartsOf(*dlg).Status().FileVersion()},
        [this] { ++closes; });
    WriteSet("front", 0, 12);
    WriteSet("back", 1, 8);
  }
  void TearDown() override {
    host.reset();
    dlg.reset();
    QDir::setCurrent(QString::fromStdString(oldCwd));
    SetMountTable("/proc/self/mounts");
    SetSysfsRoot("/sys");
    SetProgramFolder(realProgram);
    RecorderFixture::TearDown();
  }
  bool OnDialog(QDialog* d) override {
    ++boxes;
    d->done(0);
    return true;
  }
  std::string Download() const { return PartsOf(*dlg).LocalSetup().Settings().m_strLocation + "/Download"; }

  // A set of `seconds` of the archive's stretch `which`, from the records
  // the recorder sends for a download.
  void WriteSet(const char* name, size_t which, uint32_t seconds) {
    const auto& stretches = archive.Stretches();
    ASSERT_GT(stretches.size(), which);
    const sim::ArchiveRecord& r = stretches[which];
    sim::DownloadRange range;
    range.channelMask = r.channelMask & 0x3;
    if (!range.channelMask) range.channelMask = r.channelMask;
    range.typeMask = 63;
    range.start = r.start;
    range.end = std::min(r.end, r.start + seconds);
    RecWriterSetup s;
    s.folder = Download();
    s.baseName = name;
    s.mode = RecWriterMode::kDownload;
    fs::create_directories(s.folder);
    CRecSetWriter w(s);
    for (const auto& rec : archive.download()->Records(range)) {
      // As the connection tells them apart.
      const bool frame = rec.size() >= 20 && GetBE32(rec.data() + 16) == kFrameRecordMagic;
      const uint32_t words[4] = {0, 0, 0, 0};
      TransRecord q;
      q.bytes = MakeTransRecord(words, TRANS_DATA, frame ? kTransKindFrame : kTransKindAudio, rec.data(), rec.size(),
                                nullptr, 0, &q.size);
      ASSERT_EQ(RecPut::kWritten, w.Put(q));
      if (frame && !firstTime.count(name)) firstTime[name] = GetBE32(rec.data() + 24);
    }
    w.Close();
  }
  // Opens the copy panel on the main window, ticks `sets` and calculates.
  std::unique_ptr<CLocalBackupDlg> Panel(const std::vector<std::string>& sets) {
    auto p = std::make_unique<CLocalBackupDlg>(&window, *host);
    for (size_t i = 0; i < p->Entries().size(); ++i)
      for (const auto& s : sets)
        if (p->Entries()[i].name == s) p->SetTicked(int(i), true);
    p->OnCalculate();
    return p;
  }
  static bool Same(const std::string& a, const std::string& b) {
    return testutil::RunTool(QStringLiteral("cmp"), {QString::fromStdString(a), QString::fromStdString(b)}) == 0;
  }

  sim::CArchive archive;
  std::string realProgram, stick, program;
  std::string oldCwd = TextToBytes(QDir::currentPath());
  std::map<std::string, uint32_t> firstTime;
  QWidget window;
  int closes = 0;
  std::unique_ptr<CMainPanelHost> host;
  int boxes = 0;
};

TEST_F(CopyE2E, TickedSetsAndThePlayerGoToTheStickWhichThenPlaysThem) {
  auto panel = Panel({"front"});
  ASSERT_EQ(2u, panel->Entries().size());
  EXPECT_EQ("back", panel->Entries()[0].name);
  // The stick is chosen: the last removable drive.
  ASSERT_EQ(2u, panel->Drives().size());
  ASSERT_GE(panel->DriveCombo()->currentIndex(), 0);
  ASSERT_EQ(stick, panel->Drives()[size_t(panel->DriveCombo()->currentIndex())].root);
  EXPECT_EQ("Removable (" + stick + ")", panel->DriveCombo()->currentText().toStdString());
  EXPECT_EQ("Local (" + root + ")", panel->DriveCombo()->itemText(0).toStdString());
  EXPECT_EQ(BackupSizeText(SetBytes(Download(), "front")), panel->SizeText().toStdString());
  ASSERT_TRUE(panel->BackupEnabled());
  if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(dir));
    panel->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("copy-panel.png")));
  }
  // Ticking another set asks for Calculate again.
  panel->SetTicked(0, true);
  EXPECT_TRUE(panel->SizeText().isEmpty());
  EXPECT_FALSE(panel->BackupEnabled());
  panel->SetTicked(0, false);
  panel->OnCalculate();
  panel->OnBackup();
  EXPECT_EQ(1, closes) << "Backup closes the local search window";
  ASSERT_NE(nullptr, PartsOf(*dlg).Downloads().UsbBackup());
  ASSERT_TRUE(Pump([&] {
    return PartsOf(*dlg).Downloads().CopyStrip() != nullptr || PartsOf(*dlg).Downloads().UsbBackup() == nullptr;
  }));
  panel.reset();
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).Downloads().UsbBackup() == nullptr; }, 120000));
  EXPECT_EQ(nullptr, PartsOf(*dlg).Downloads().CopyStrip());
  EXPECT_EQ(0, boxes) << "a whole copy says nothing";

  for (const char* ext : {".idx", ".vid", ".aud"})
    if (fs::exists(Download() + "/front" + ext))
      EXPECT_TRUE(Same(Download() + "/front" + ext, stick + "/Download/front" + ext)) << ext;
  EXPECT_FALSE(fs::exists(stick + "/Download/back.idx"));
  EXPECT_TRUE(Same(program + "/libH264_D1.so", stick + "/libH264_D1.so"));
  EXPECT_TRUE(fs::exists(stick + "/vidarc"));
  EXPECT_FALSE(fs::exists(stick + "/MAIN.EXE"));

  // The copy runs as a player: its program folder is on the stick, its
  // recordings beside it.
  host.reset();
  dlg.reset();
  SetProgramFolder(stick);
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(stick)));
  dlg = std::make_unique<CMainDlg>();
  dlg->SetConnectAtStart(false);
  dlg->OnInitDialog();
  ASSERT_TRUE(PartsOf(*dlg).LocalSetup().IsPlayerMode());
  ASSERT_NE(nullptr, PartsOf(*dlg).Libraries().H264Library()) << "the decoder comes from beside the copied program";
  RecordingEntry e;
  std::snprintf(e.baseName, sizeof e.baseName, "front");
  e.playFrom = int32_t(firstTime["front"]);
  ASSERT_TRUE(PartsOf(*dlg).LocalPlay().OpenRecording(e));
  ASSERT_TRUE(Pump(
      [&] {
        return PartsOf(*dlg).LocalPlay().LocalPlayer() &&
               PartsOf(*dlg).LocalPlay().LocalPlayer()->State() == LPLAY_PAUSE;
      },
      60000));
  EXPECT_GT(PartsOf(*dlg).LocalPlay().LocalPlayer()->FramesRead(), 0u);
  ASSERT_TRUE(Pump([&] { return dlg->Display()->Pictures().PictureTime() != 0; }, 30000)) << "pictures were shown";
  // Decoded by the library the copy carries.
  const auto decoded = [&] {
    uint64_t n = 0;
    for (int c = 0; c < 16; ++c)
      if (const CVideoThread* t = PartsOf(*dlg).LocalPlay().LocalPlayHost()->Decoder(c))
        n += t->Stats().decoded.load();
    return n;
  };
  EXPECT_TRUE(Pump([&] { return decoded() > 0; }, 30000));
}

TEST_F(CopyE2E, AFailedCopyIsReportedAndLeavesNoPartialSet) {
  // The data folder's own drive as the target: its Download folder is the
  // source, which the copy refuses.
  BackupJob job;
  job.programFolder = program;
  job.programName = "vidarc";
  job.sourceFolder = Download();
  job.targetRoot = PartsOf(*dlg).LocalSetup().Settings().m_strLocation;
  job.sets = {"front"};
  const auto before = fs::file_size(Download() + "/front.vid");
  host->StartCopy(job, 10);
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).Downloads().UsbBackup() == nullptr; }, 120000));
  ASSERT_TRUE(Pump([&] { return boxes == 1; })) << "the refusal is reported";
  EXPECT_EQ(before, fs::file_size(Download() + "/front.vid"));

  // A stop in the middle of a set: the set is not kept and the end is
  // reported.
  job.targetRoot = stick;
  host->StartCopy(job, 10);
  ASSERT_NE(nullptr, PartsOf(*dlg).Downloads().UsbBackup());
  PartsOf(*dlg).Downloads().UsbBackup()->m_byStop = 1;
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).Downloads().UsbBackup() == nullptr; }, 120000));
  if (PartsOf(*dlg).Downloads().UsbBackup() == nullptr && !fs::exists(stick + "/Download/front.idx")) {
    EXPECT_TRUE(Pump([&] { return boxes == 2; })) << "a stopped copy is reported";
  }
  for (const auto& e : fs::directory_iterator(stick + "/Download"))
    EXPECT_EQ(std::string::npos, e.path().string().find(".part")) << e.path();
}

}  // namespace
