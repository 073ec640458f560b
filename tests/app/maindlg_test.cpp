#include "app/locallog.h"
#include "app/mainconnection.h"
#include "app/maindlg.h"
#include "app/maindownload.h"
#include "app/mainlocal.h"
#include "app/mainlayout.h"
#include "app/mainlocalplay.h"
#include "app/mainskin.h"
#include "app/mainstatus.h"
#include "media/display/screenwnd.h"
#include "search/transferprogress.h"
#include "ui/skinbutton.h"
#include "ui/skinslider.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/localsetupdlg.h"
#include "app/messagerouter.h"
#include "platform/drive.h"
#include "platform/library.h"
#include "platform/msgids.h"
#include "platform/registry.h"
#include "search/remotesearch.h"
#include "media/decode/videohost.h"
#include <thread>
#include "ui/clockwnd.h"
#include "ui/respack.h"
#include "resources/controlids.h"
#include "util/text.h"
#include "mainaccess.h"

namespace vidarc {

namespace {

namespace fs = std::filesystem;

// A local player that notes what the main window still held when it was
// stopped.
class FakePlayer : public CLocalPlayThread {
 public:
  FakePlayer(ILocalPlayOwner* owner, bool* stopped, bool* librariesLoaded)
      : CLocalPlayThread(owner), m_stopped(stopped), m_loaded(librariesLoaded) {}
  void Stop(bool) override {
    *m_stopped = true;
    *m_loaded = m_pOwner->H264Library() != nullptr;
  }
  bool* m_stopped;
  bool* m_loaded;
};

class MainDlg : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    root = TextToBytes(m_dir.path());
    const char* home = std::getenv("VIDARC_HOME");
    m_oldHome = home ? home : "";
    m_hadHome = home != nullptr;
    setenv("VIDARC_HOME", root.c_str(), 1);
    SetRegistryFile(root + "/reg.conf");
    // The program's folder on a fixed disk or a removable one.
    std::ofstream(root + "/mounts") << "/dev/sda2 / ext4 rw 0 0\n/dev/sdb /media/stick vfat rw 0 0\n";
    fs::create_directories(root + "/sys/devices/sdb");
    std::ofstream(root + "/sys/devices/sdb/removable") << "1\n";
    fs::create_directories(root + "/sys/block");
    fs::create_symlink(root + "/sys/devices/sdb", root + "/sys/block/sdb");
    SetMountTable(root + "/mounts");
    SetSysfsRoot(root + "/sys");
    m_oldProgramFolder = ProgramFolder();
  }
  void TearDown() override {
    SetMountTable("/proc/self/mounts");
    SetSysfsRoot("/sys");
    SetProgramFolder(m_oldProgramFolder);
    if (m_hadHome) setenv("VIDARC_HOME", m_oldHome.c_str(), 1); else unsetenv("VIDARC_HOME");
  }
  std::unique_ptr<CMainDlg> Start(bool player) {
    SetProgramFolder(player ? "/media/stick/Player" : "/opt/vidarc/bin");
    auto dlg = std::make_unique<CMainDlg>();
    dlg->SetConnectAtStart(false);
    dlg->OnInitDialog();
    return dlg;
  }
  std::vector<LocalLogRecord> Log() {
    LocalLogHeader h;
    std::vector<LocalLogRecord> recs;
    ReadLocalLog(root + "/Vidarc/Log/morvid16.log", h, recs);
    return recs;
  }
  QTemporaryDir m_dir;
  std::string root, m_oldHome, m_oldProgramFolder;
  bool m_hadHome = false;
};

TEST_F(MainDlg, StartAndEndRecords) {
  auto dlg = Start(false);
  EXPECT_EQ(int(PartsOf(*dlg).LocalSetup().IsPlayerMode()), 0);
  EXPECT_EQ(dlg->size(), QSize(928, 712));
  EXPECT_TRUE(dlg->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(PartsOf(*dlg).LocalSetup().Settings().m_strLocation, root + "/Vidarc");
  EXPECT_TRUE(fs::is_directory(root + "/Vidarc/Upgrade"));
  auto recs = Log();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].group, 1u);
  EXPECT_EQ(recs[0].event, 1u);
  dlg->DestroyWindow();
  dlg->DestroyWindow();  // once only
  recs = Log();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].group, 1u);
  EXPECT_EQ(recs[1].event, 2u);
  EXPECT_GE(recs[1].time, recs[0].time);
}

TEST_F(MainDlg, ControlsInPlace) {
  auto dlg = Start(false);
  for (const MainControl& c : MainControls()) {
    SCOPED_TRACE(c.name);
    QWidget* w = PartsOf(*dlg).Skin().Button(c.id);
    if (!w) w = PartsOf(*dlg).Skin().Slider(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), dlg.get());
    EXPECT_EQ(w->geometry(), QRect(c.x, c.y, c.w, c.h));
  }
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(PartsOf(*dlg).Skin().Button(IDC_CHANNEL_FIRST + i)->geometry(), QRect(12, 66 + 37 * i, 35, 36));
  EXPECT_EQ(PartsOf(*dlg).Skin().Button(IDC_SPLIT_16)->geometry(), QRect(880, 362, 35, 36));
  EXPECT_EQ(PartsOf(*dlg).Skin().Button(IDC_SPLIT_16)->GetState(), 1);  // 16 panes at start
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_BTN_LIVE)->isEnabled());
  EXPECT_TRUE(PartsOf(*dlg).Skin().Button(IDC_PLAY_RECORD)->isEnabled());
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(340)->isEnabled());
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_TOGUP)->isEnabled());
  EXPECT_TRUE(PartsOf(*dlg).Skin().Button(IDC_TOGDOWN)->isEnabled());
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_SYSOFF)->isVisible());
  EXPECT_EQ(dlg->Display()->geometry(), QRect(54, 67, 820, 594));
}

TEST_F(MainDlg, PlayerModeWritesNothing) {
  auto dlg = Start(true);
  EXPECT_EQ(int(PartsOf(*dlg).LocalSetup().IsPlayerMode()), 1);
  PartsOf(*dlg).LocalSetup().LocalSetupCopy().opacity[0] = 150;
  PartsOf(*dlg).LocalSetup().ApplyLocalSetupCopy();  // the dialog's OK
  EXPECT_EQ(PartsOf(*dlg).LocalSetup().Settings().m_byOpacity[0], 150);
  dlg->DestroyWindow();
  EXPECT_FALSE(fs::exists(root + "/Vidarc"));
  EXPECT_FALSE(fs::exists(root + "/reg.conf"));
}

TEST_F(MainDlg, LocalSetupOkSavesAndLogs) {
  auto dlg = Start(false);
  PartsOf(*dlg).LocalSetup().LocalSetupCopy().opacity[2] = 140;
  PartsOf(*dlg).LocalSetup().LocalSetupCopy().hourSystem = 0;
  CopyToField(PartsOf(*dlg).LocalSetup().LocalSetupCopy().location, kNameFieldSize, root + "/Other");
  PartsOf(*dlg).LocalSetup().ApplyLocalSetupCopy();
  EXPECT_TRUE(fs::is_directory(root + "/Other/Upgrade"));
  std::vector<uint8_t> b;
  EXPECT_TRUE(RegGetBinary(std::string(kLocalSetupKey) + "\\Opacity\\03", "03", b));
  EXPECT_EQ(b, std::vector<uint8_t>{140});
  // The new folder takes effect at once: the settings record lands there.
  LocalLogHeader h;
  std::vector<LocalLogRecord> recs;
  ASSERT_TRUE(ReadLocalLog(root + "/Other/Log/morvid16.log", h, recs));
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].group, 8u);
  EXPECT_EQ(recs[0].event, 1u);

  // A second start reads what was saved.
  dlg.reset();
  auto again = Start(false);
  EXPECT_EQ(PartsOf(*again).LocalSetup().Settings().m_byOpacity[2], 140);
  EXPECT_EQ(PartsOf(*again).LocalSetup().Settings().m_nHourSystem, 0);
  EXPECT_EQ(PartsOf(*again).LocalSetup().Settings().m_strLocation, root + "/Other");
}

TEST_F(MainDlg, CancelRestoresTheCopy) {
  auto dlg = Start(false);
  // The start writes the one setting the operator edits by hand; the
  // cancelled dialog writes nothing beyond it.
  const auto fileText = [&] {
    std::ifstream in(root + "/reg.conf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string atStart = fileText();
  EXPECT_NE(std::string::npos, atStart.find("FirmwareWriteWait\\FirmwareWriteWait=900\n"));
  PartsOf(*dlg).LocalSetup().LocalSetupCopy().opacity[1] = 101;
  bool cancelled = false;
  QTimer::singleShot(0, [&] {
    if (auto* setup = qobject_cast<CLocalSetupDlg*>(QApplication::activeModalWidget())) {
      cancelled = true;
      setup->m_btnCancel.click();
    }
  });
  PartsOf(*dlg).LocalSetup().OnLocalSetup();
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(PartsOf(*dlg).LocalSetup().LocalSetupOpen());
  EXPECT_EQ(PartsOf(*dlg).LocalSetup().LocalSetupCopy().opacity[1], 255);
  EXPECT_EQ(fileText(), atStart);
}

// A local setup whose dialog answers at once, put in the main window's
// place as a test may: it notes the button's look while it runs and edits
// the copy as an operator would.
class AnsweringLocalSetup : public CMainLocalSetup {
 public:
  AnsweringLocalSetup(const LocalSetupParts& parts, int answer) : CMainLocalSetup(parts), m_answer(answer) {}
  int RunLocalSetupDialog() override {
    ++runs;
    lookWhileOpen = m_parts.controls.Button(IDC_LSETUP)->GetState();
    LocalSetupCopy().opacity[3] = 120;
    return m_answer;
  }
  int runs = 0;
  int lookWhileOpen = -1;

 private:
  int m_answer;
};

class AnsweringMainDlg : public CMainDlg {
 public:
  explicit AnsweringMainDlg(int answer)
      : CMainDlg(nullptr,
                 [answer](const LocalSetupParts& parts) {
                   return std::make_unique<AnsweringLocalSetup>(parts, answer);
                 }),
        answering(static_cast<AnsweringLocalSetup*>(m_parts.m_localSetup.get())) {}
  AnsweringLocalSetup* answering = nullptr;
};

TEST_F(MainDlg, LocalSetupButtonRunsTheDialogInItsPlace) {
  SetProgramFolder("/opt/vidarc/bin");
  // Cancel first: OK saves what it took for the next start.
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
    AnsweringMainDlg dlg(answer);
    dlg.SetConnectAtStart(false);
    dlg.OnInitDialog();
    CSkinButton* button = PartsOf(dlg).Skin().Button(IDC_LSETUP);
    ASSERT_TRUE(button && button->isEnabled());
    button->click();
    EXPECT_EQ(dlg.answering->runs, 1);
    EXPECT_EQ(dlg.answering->lookWhileOpen, int(ButtonLook::kLit));
    EXPECT_EQ(button->GetState(), int(ButtonLook::kNormal));
    // OK takes the edited copy; Cancel refills the copy from the settings.
    EXPECT_EQ(PartsOf(dlg).LocalSetup().Settings().m_byOpacity[3], answer == IDOK ? 120 : 255);
    EXPECT_EQ(PartsOf(dlg).LocalSetup().LocalSetupCopy().opacity[3], answer == IDOK ? 120 : 255);
    dlg.DestroyWindow();
  }
}

TEST_F(MainDlg, ClosingStopsWorkersBeforeLibrariesGo) {
  auto dlg = Start(false);
  bool stopped = false, loaded = false;
  bool hadLibrary = PartsOf(*dlg).Libraries().H264Library() != nullptr;
  PartsOf(*dlg).LocalPlay().SetLocalPlayer(new FakePlayer(&PartsOf(*dlg).LocalPlay(), &stopped, &loaded));
  dlg->close();  // the window manager's close, not Quit
  EXPECT_TRUE(stopped);
  EXPECT_EQ(loaded, hadLibrary);
  EXPECT_EQ(PartsOf(*dlg).LocalPlay().LocalPlayer(), nullptr);
  dlg->DestroyWindow();
  EXPECT_EQ(PartsOf(*dlg).Libraries().H264Library(), nullptr);
  EXPECT_EQ(PartsOf(*dlg).Libraries().Mpeg4Library(), nullptr);
  auto recs = Log();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].event, 2u);
}

// The connection's live-view requests reach the display window on the
// user-interface thread, whichever thread made them.
TEST_F(MainDlg, LiveViewRequestsChangeTheDisplayOnTheInterfaceThread) {
  auto dlg = Start(false);
  dlg->Display()->Layout().SetAvailableMask(0xFFFF, false);
  dlg->Display()->Layout().m_bZoomed = true;
  std::thread receive([&] { PartsOf(*dlg).MainConnection().LiveStarting(8); });
  receive.join();
  EXPECT_EQ(dlg->Display()->m_nDisplayMode.load(), kDisplayIdle);  // not before the message is handled
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg->Display()->m_nDisplayMode.load(), kDisplayLive);
  EXPECT_FALSE(dlg->Display()->Layout().m_bZoomed.load());
  int code = -1;
  dlg->Display()->Layout().GetLayout(&code, nullptr);
  EXPECT_EQ(code, 6);  // nine panes for eight channels
  WORD available = 1;
  dlg->Display()->Layout().GetAvailableMask(&available);
  EXPECT_EQ(available, 0);
  std::thread ended([&] { PartsOf(*dlg).MainConnection().LiveEnded(); });
  ended.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg->Display()->m_nDisplayMode.load(), kDisplayIdle);
}

// Every part of the main window owns messages of its own: none of the rows
// the parts register is refused, and a message of each part has its row.
TEST_F(MainDlg, RoutingTableRefusesNoRow) {
  auto dlg = Start(false);
  const CMessageRouter& router = CMainDlgTestAccess::Router(*dlg);
  EXPECT_EQ(router.Refused(), 0);
  struct Row {
    UINT msg;
    WPARAM w;
  };
  const Row rows[] = {
      {WM_CLOSE, 0},                            // the window's own
      {WM_LIVE_VIEW, 0},                        // the live view's
      {WM_LIVE_VIEW, kLiveViewPlayStarting},    // remote playback's ends
      {WM_LIVE_VIEW, kLiveViewPlayEnded},
      {WM_LIVE_VIEW, kLiveViewSavedLayout},     // the layouts'
      {WM_PLAYER_AUTOSEARCH, 0},
      {WM_TIMER, TIMER_SNAPSHOT_SAVERS},        // the snapshots'
      {WM_PTZ_STEP, 0},                         // PTZ
      {WM_COMMAND, IDC_PAN},
      {WM_A_LISTEN_ACK, 0},                     // sound
      {WM_SLIDER_MOVE, IDC_VOL_SLIDER},
      {WM_DB_INFO_ACK, 0},                      // the remote setup
      {WM_SHOW_SUBBAR, 0},                      // remote playback
      {WM_STATUS_BOX, 0},                       // notices and status boxes
      {WM_DOWNLOAD_END, 0},                     // downloads
      {WM_USBCOPY_POS, 0},
      {WM_LOCAL_PLAYER, 0},                     // local playback
      {WM_LOCAL_READ_DONE, 0},
      {WM_SLIDER_PRESS, IDC_POS_SLIDER},
      {WM_RECWRITER_FAILED, 0},                 // live backup
  };
  for (const Row& r : rows) EXPECT_TRUE(router.Handles(r.msg, r.w)) << r.msg << "/" << r.w;
  EXPECT_FALSE(router.Handles(WM_SLIDER_PRESS, IDC_VOL_SLIDER));  // nobody's
}

// Every part of the main window owns buttons of its own: none of the rows
// the parts and the window register in the command table is refused.
TEST_F(MainDlg, CommandTableRefusesNoRow) {
  auto dlg = Start(false);
  const CControlTable& table = CMainDlgTestAccess::Commands(*dlg);
  EXPECT_EQ(table.Refused(), 0);
  for (int id : {IDC_QUIT, IDC_BTN_CONNECT, IDC_LSETUP, IDC_PLAY_PAUSE, IDC_SAVE, IDC_FIRMUP, IDC_PAN, IDC_RSETUP})
    EXPECT_TRUE(table.Handles(id)) << id;
}

// What a confirmed status box does and what the boxes ask each has the row
// of the part that owns it, and no part's row is refused.
TEST_F(MainDlg, EveryStatusAnswerHasItsOwnersRow) {
  auto dlg = Start(false);
  CStatusAnswers& answers = PartsOf(*dlg).Status().Answers();
  EXPECT_EQ(answers.Refused(), 0);
  for (StatusAnswer a : {StatusAnswer::kDisconnect, StatusAnswer::kOpenRemoteSearch, StatusAnswer::kResendRecord,
                         StatusAnswer::kDropRecord, StatusAnswer::kRunFirmwareDialog,
                         StatusAnswer::kDeleteFirmwareDialog})
    EXPECT_TRUE(answers.Handles(a)) << int(a);
  for (StatusQuestion q : {StatusQuestion::kFirmwareDialogMade, StatusQuestion::kLocalSearchOpen,
                           StatusQuestion::kPictureDialogOpen, StatusQuestion::kLocalSetupOpen})
    EXPECT_TRUE(answers.Handles(q)) << int(q);
}

TEST_F(MainDlg, EscapeDoesNotEndTheWindow) {
  auto dlg = Start(false);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dlg.get(), &esc);
  EXPECT_TRUE(dlg->isVisible());
}

TEST_F(MainDlg, HelpersUseTheWindowsOffset) {
  auto dlg = Start(false);
  PartsOf(*dlg).LocalSetup().TimeOffset().SetUtcOffset({0, 0, 0});
  DateTimeFields f;
  PartsOf(*dlg).LocalSetup().TimeOffset().TimeToFields(86400 + 3661, &f);
  EXPECT_EQ(f.year, 1970);
  EXPECT_EQ(f.day, 1);
  EXPECT_EQ(f.hour, 1);
  uint8_t d[64] = {};
  d[36] = 0xF3;
  d[4] = 36;
  d[5] = 44;
  FrameInfo info{};
  ParseFrameDescriptor(d, &info);
  EXPECT_EQ(info.channel, 3);
  EXPECT_EQ(info.width, 704);
  EXPECT_EQ(info.height, 576);
}

TEST_F(MainDlg, SkinDrawnFromTheResourcePack) {
  auto dlg = Start(false);
  ASSERT_TRUE(PartsOf(*dlg).Skin().IsResourcePackLoaded());
  QImage shot = dlg->grab().toImage();
  QImage top = ResImage(1504), left = ResImage(1501);
  ASSERT_FALSE(top.isNull());
  // Free spots of the top and left strips show their skin pictures.
  EXPECT_EQ(shot.pixel(800, 60), top.pixel(800, 60));
  EXPECT_EQ(shot.pixel(5, 70), left.pixel(5, 3));
  // The play bar only while something plays.
  QImage bar = ResImage(1584);
  ASSERT_FALSE(bar.isNull());
  QImage before = dlg->grab(QRect(251, 668, 427, 14)).toImage();
  bool stopped = false, loaded = false;
  PartsOf(*dlg).LocalPlay().SetLocalPlayer(new FakePlayer(&PartsOf(*dlg).LocalPlay(), &stopped, &loaded));
  QImage during = dlg->grab(QRect(251, 668, 427, 14)).toImage();
  EXPECT_NE(before, during);
  EXPECT_EQ(during.pixel(400, 2), bar.pixel(400, 2));  // right of the position slider
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
}

TEST_F(MainDlg, ToolTipsFollowTheTable) {
  auto dlg = Start(false);
  EXPECT_EQ(PartsOf(*dlg).Skin().ToolTipText(312), ResText(5009) + " 13");
  EXPECT_EQ(PartsOf(*dlg).Skin().ToolTipText(325), "9");
  EXPECT_EQ(PartsOf(*dlg).Skin().ToolTipText(344), "");  // no connection
  EXPECT_EQ(PartsOf(*dlg).Skin().ToolTipText(360), ResText(5000));
  EXPECT_FALSE(ResText(5000).isEmpty());
}

// The right-hand Save and Load work on pictures, the toolbar's S-Save and
// S-Load on screen layouts: hovered, each says what it does, and Save and
// Load say nothing of layouts. Save's tip is not the plain "Save" of the
// lists' buttons: it says that it saves the pictures shown.
TEST_F(MainDlg, SaveAndLoadSayTheyWorkOnPicturesNotLayouts) {
  auto dlg = Start(false);
  ASSERT_TRUE(LoadResourcePack());
  auto hover = [&](int id) {
    QWidget* b = PartsOf(*dlg).Skin().Button(id);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(b, &help);
    return QToolTip::text();
  };
  struct Case {
    int id;
    uint32_t text;
    bool layouts;  // the control works on screen layouts
  };
  const Case cases[] = {{IDC_SAVE, 6287, false}, {IDC_LOAD, 5017, false}, {IDC_SSAVE, 6060, true}, {IDC_SLOAD, 6061, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const QString shown = hover(c.id);
    EXPECT_EQ(ResText(c.text), shown);
    EXPECT_EQ(c.layouts, shown.contains(QStringLiteral("layout"), Qt::CaseInsensitive)) << shown.toStdString();
    EXPECT_EQ(!c.layouts, shown.contains(QStringLiteral("picture"), Qt::CaseInsensitive)) << shown.toStdString();
    EXPECT_NE(ResText(5016), shown) << "the lists' plain Save";
  }
  EXPECT_NE(hover(IDC_SAVE), hover(IDC_SSAVE));
  EXPECT_NE(hover(IDC_LOAD), hover(IDC_SLOAD));
}

TEST_F(MainDlg, CopyProgressAndWorker) {
  auto dlg = Start(false);
  PostMessage(dlg->GetSafeHwnd(), WM_USBCOPY_POS, 5);  // no strip: nothing
  QCoreApplication::processEvents();
  EXPECT_EQ(PartsOf(*dlg).Downloads().CopyStrip(), nullptr);
  PartsOf(*dlg).Downloads().SetUsbBackup(new CUsbBackupThread);
  SendMessage(dlg->GetSafeHwnd(), WM_USBCOPY_BEGIN, 100);
  ASSERT_NE(PartsOf(*dlg).Downloads().CopyStrip(), nullptr);
  EXPECT_EQ(PartsOf(*dlg).Downloads().CopyStrip()->State().TotalKB(), 100u);
  EXPECT_EQ(PartsOf(*dlg).Downloads().CopyStrip()->State().Job(), TransferJob::kCopy);
  SendMessage(dlg->GetSafeHwnd(), WM_USBCOPY_POS, 40);
  EXPECT_EQ(PartsOf(*dlg).Downloads().CopyStrip()->State().DoneKB(), 40u);
  EXPECT_EQ(PartsOf(*dlg).Downloads().CopyStrip()->PercentText(), QStringLiteral("40.0 %"));
  SendMessage(dlg->GetSafeHwnd(), WM_USBCOPY_END);
  EXPECT_EQ(PartsOf(*dlg).Downloads().CopyStrip(), nullptr);
  EXPECT_EQ(PartsOf(*dlg).Downloads().UsbBackup(), nullptr);
}

TEST_F(MainDlg, AlarmNoticeOffLeavesAMinimisedWindow) {
  auto dlg = Start(false);
  PartsOf(*dlg).LocalSetup().Settings().m_nMaxAlarm = 0;
  dlg->showMinimized();
  SendMessage(dlg->GetSafeHwnd(), WM_ALARM_NOTICE);
  EXPECT_TRUE(dlg->isMinimized());
  PartsOf(*dlg).LocalSetup().Settings().m_nMaxAlarm = 1;
  SendMessage(dlg->GetSafeHwnd(), WM_ALARM_NOTICE);
  EXPECT_FALSE(dlg->isMinimized());
}

// An alarm while the program is in the background raises the main window,
// except over the display window the operator put in full screen.
TEST_F(MainDlg, AlarmNoticeLeavesTheFullScreenDisplayInFront) {
  auto dlg = Start(false);
  PartsOf(*dlg).LocalSetup().Settings().m_nMaxAlarm = 1;
  dlg->show();
  CScreenWnd* d = dlg->Display();
  ASSERT_NE(d, nullptr);
  CSkinButton* full = PartsOf(*dlg).Skin().Button(IDC_FULL);
  ASSERT_NE(full, nullptr);
  full->click();
  ASSERT_TRUE(d->FullScreen().IsFullScreen());
  d->activateWindow();
  QCoreApplication::processEvents();
  // The program went to the background.
  Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
  SendMessage(dlg->GetSafeHwnd(), WM_ALARM_NOTICE);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), d);
  EXPECT_NE(QApplication::activeWindow(), dlg.get());
  // Out of full screen, with another window in front, the same alarm
  // brings the main window to the front.
  d->FullScreen().Exit();
  QWidget other;
  other.show();
  other.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &other);
  Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
  SendMessage(dlg->GetSafeHwnd(), WM_ALARM_NOTICE);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), dlg.get());
}

TEST_F(MainDlg, MonitorsAndDiskSpace) {
  auto dlg = Start(false);
  EXPECT_EQ(PartsOf(*dlg).Skin().Monitors()[0].size, 72u);
  EXPECT_GT(PartsOf(*dlg).Skin().Monitors()[0].monitor[2], PartsOf(*dlg).Skin().Monitors()[0].monitor[0]);
  int freeMB = -1, totalMB = -1;
  EXPECT_TRUE(PartsOf(*dlg).LocalSetup().GetDiskSpaceMB(&freeMB, &totalMB));
  EXPECT_GE(totalMB, freeMB);
}

// The live clock runs from the start: the PC's time while no video shows,
// else the time the decoding threads hand over, drawn in the bottom strip.
TEST_F(MainDlg, LiveClockShowsThePicturesTime) {
  auto dlg = Start(false);
  ASSERT_NE(nullptr, PartsOf(*dlg).Clock());
  EXPECT_EQ(0, PartsOf(*dlg).Clock()->m_mode);
  PartsOf(*dlg).LocalSetup().Settings().m_nHourSystem = 1;
  PartsOf(*dlg).LocalSetup().Settings().m_nDateFormat = 2;
  ASSERT_NE(nullptr, dlg->Display());
  dlg->Display()->m_nDisplayMode = 1;

  auto shown = [&](int32_t t) {
    // A decoding thread hands a picture of that time over.
    VideoPicture pic;
    pic.channel = 0;
    pic.width = pic.height = 16;
    pic.buffer = NewPictureBuffer();
    pic.frameTime = uint32_t(t);
    dlg->Display()->Feed().Publish(pic);
    PartsOf(*dlg).Clock()->Tick();
    std::time_t tt = t;
    std::tm f{};
    gmtime_r(&tt, &f);
    EXPECT_EQ(ComputeClockDigits(f, true).time, PartsOf(*dlg).Clock()->Digits().time);
    EXPECT_EQ(ComputeClockDigits(f, true).date, PartsOf(*dlg).Clock()->Digits().date);
    return dlg->grab(PartsOf(*dlg).Clock()->Area()).toImage();
  };
  QImage a = shown(1234567890);  // 2009-02-13 23:31:30
  EXPECT_EQ((std::array<uint8_t, 6>{2, 3, 3, 1, 3, 0}), PartsOf(*dlg).Clock()->Digits().time);
  QImage b = shown(1234567890 + 3600 * 5 + 7);
  EXPECT_NE(a, b);  // the drawn digits follow

  // Without video the PC's own time shows again.
  dlg->Display()->m_nDisplayMode = 0;
  PartsOf(*dlg).Clock()->Tick();
  std::time_t now = std::time(nullptr);
  std::tm f{};
  localtime_r(&now, &f);
  EXPECT_EQ(ComputeClockDigits(f, true).date, PartsOf(*dlg).Clock()->Digits().date);
}

}  // namespace
}  // namespace vidarc
