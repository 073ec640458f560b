// The main window's toolbar commands against the simulated recorder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/mainlocal.h"
#include "app/mainremoteplay.h"
#include "app/mainsetup.h"
#include "app/mainconnection.h"
#include "app/maindlg.h"
#include "app/mainskin.h"
#include "app/mainstatus.h"
#include "app/mainwindowcmds.h"
#include "app/mainsound.h"
#include "app/mainfirmware.h"
#include "app/mainptz.h"
#include "app/recorderfixture.h"
#include "fakes/netaccess.h"
#include "net/screennet.h"
#include "net/sitefile.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "pump.h"
#include "recorder_sim.h"
#include "setup/frame/remotesetup.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skin.h"
#include "util/text.h"
#include "mainaccess.h"

using namespace vidarc;
using namespace std::chrono_literals;

namespace {

using testutil::Pump;

// A setup frame that closes as Cancel at once, for tests about the request.
class CancelledFrame : public CRemoteSetupDlg {
 public:
  using CRemoteSetupDlg::CRemoteSetupDlg;
  int DoModal() override { return IDCANCEL; }
};

using test::Control;

class Toolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TextToBytes(m_dir.path());
    setenv("VIDARC_HOME", root.c_str(), 1);
    SetRegistryFile(root + "/reg.conf");
    m_oldFolder = ProgramFolder();
    SetProgramFolder("/opt/vidarc/bin");
    ASSERT_TRUE(m_sim.Start(0));
    dlg = std::make_unique<CMainDlg>();
    dlg->SetConnectAtStart(false);
    dlg->OnInitDialog();
    // Reports that would open a box are closed at once.
    m_closer.setInterval(20);
    QObject::connect(&m_closer, &QTimer::timeout, [this] {
      QWidget* m = QApplication::activeModalWidget();
      if (m_answering) return;  // a test answers the boxes itself
      if (auto* box = qobject_cast<QMessageBox*>(m)) box->done(0);
      if (auto* box = qobject_cast<CSkinMessageDlg*>(m)) box->reject();
    });
    m_closer.start();
  }
  void TearDown() override {
    dlg.reset();
    m_sim.Stop();
    SetProgramFolder(m_oldFolder);
    unsetenv("VIDARC_HOME");
  }
  // Logs in through the login dialog as an operator would.
  void LogIn(const char* id = "admin", const char* pw = "1234") {
    QTimer::singleShot(50, [&, id, pw] {
      QWidget* login = QApplication::activeModalWidget();
      ASSERT_NE(nullptr, login);
      Control<QAbstractButton>(login, 386)->click();  // Modify: type a port
      Control<QLineEdit>(login, 380)->setText("127.0.0.1");
      Control<QLineEdit>(login, 383)->setText(QString::number(m_sim.Port()));
      Control<QLineEdit>(login, 381)->setText(id);
      Control<QLineEdit>(login, 382)->setText(pw);
      Control<QAbstractButton>(login, 1)->click();
    });
    PartsOf(*dlg).MainConnection().OnConnect();
    ASSERT_NE(nullptr, dlg->Connection());
    dlg->Connection()->KeepAlive().SetKeepAliveInterval(100);
  }
  bool LoggedIn() {
    return Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsHelloDone(); });
  }

  QTemporaryDir m_dir;
  std::string root, m_oldFolder;
  sim::CRecorderSim m_sim;
  std::unique_ptr<CMainDlg> dlg;
  QTimer m_closer;
  bool m_answering = false;
};

// Answers the status boxes and password prompts that open, as an operator
// would, and notes what each box said and where it stood.
class Operator {
 public:
  explicit Operator(bool* answering) : m_answering(answering) {
    *m_answering = true;
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
    m_timer.start();
  }
  ~Operator() { *m_answering = false; }
  bool ok = true;              // OK (where there is one) or Cancel
  QString password;            // typed into the password prompt
  std::vector<QStringList> boxes;
  std::vector<QPoint> centres;
  int prompts = 0;
  // Called while each box is open; the box is answered once it returns
  // true (the box's own loop runs meanwhile, so reports arrive in it).
  std::function<bool()> holdUntil;

 private:
  void Answer() {
    QWidget* m = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<CSkinMessageDlg*>(m)) {
      if (holdUntil && !holdUntil()) return;
      QStringList lines;
      for (int i = 0; i < box->m_nLines; ++i) lines << box->m_szText[size_t(i)];
      boxes.push_back(lines);
      centres.push_back(box->geometry().center());
      if (ok && box->m_nMode != 2) box->m_btnOK.click(); else box->m_btnCancel.click();
    } else if (auto* prompt = qobject_cast<CPasswordPromptDlg*>(m)) {
      ++prompts;
      prompt->m_edit.setText(password);
      if (ok) prompt->m_btnOK.click(); else prompt->m_btnCancel.click();
    }
  }
  bool* m_answering;
  QTimer m_timer;
};

}  // namespace

TEST_F(Toolbar, LoginFromTheDialogThenDisconnectCleanly) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  // The Live button came alive through the connection's posted request.
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).Skin().Button(IDC_BTN_LIVE)->isEnabled(); }));
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.KeepAliveCount() >= 1; }));
  PartsOf(*dlg).MainConnection().OnConnect();  // the same button disconnects
  EXPECT_EQ(nullptr, dlg->Connection());
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_BTN_LIVE)->isEnabled());
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.MessagesOf(BYE48).empty(); }));
  // The login went into the site list.
  EXPECT_FALSE(LoadSites(SiteFilePath(PartsOf(*dlg).LocalSetup().Settings().m_strLocation)).empty());
}

TEST_F(Toolbar, WrongPasswordEndsTheConnection) {
  LogIn("admin", "nope");
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
  EXPECT_TRUE(m_sim.MessagesOf(KEEP_ALIVE).empty());
}

TEST_F(Toolbar, RecorderDroppingTheConnectionDisconnects) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  m_sim.CloseClient();
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
}

TEST_F(Toolbar, CommandsWithoutConnectionDoNothing) {
  PartsOf(*dlg).RemotePlay().OpenRemoteSearch(false, 0, 0);
  PartsOf(*dlg).RemoteSetup().OnRemoteSetup();
  PartsOf(*dlg).Firmware().OnFirmware();
  PartsOf(*dlg).Sound().OnMike();
  PartsOf(*dlg).Ptz().OpenPan();
  PartsOf(*dlg).Status().OnRelay();
  PartsOf(*dlg).WindowCommands().OnSysOff();
  EXPECT_EQ(nullptr, dlg->Connection());
}

TEST_F(Toolbar, SetupTwiceSendsOneRequestAndMikeIsPaced) {
  // The recorder takes its time with the configuration record.
  m_sim.SetHandler(DB_INFO_REQ, [](sim::CRecorderSim&, const sim::Message&) {});
  PartsOf(*dlg).Sound().SetSoundDevice(true);  // the start request needs a sound device
  LogIn();
  ASSERT_TRUE(LoggedIn());
  PartsOf(*dlg).RemoteSetup().OnRemoteSetup();
  PartsOf(*dlg).RemoteSetup().OnRemoteSetup();
  PartsOf(*dlg).Sound().OnMike();
  PartsOf(*dlg).Sound().OnMike();
  PartsOf(*dlg).Sound().OnMike();
  PartsOf(*dlg).RemotePlay().OpenRemoteSearch(false, 0, 0);  // blocked while the setup exchange is pending
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.MessagesOf(A_LISTEN_REQ).empty(); }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(1u, m_sim.MessagesOf(DB_INFO_REQ).size());
  EXPECT_EQ(1u, m_sim.MessagesOf(A_LISTEN_REQ).size());
}

// The request that RSetup makes ends with the recorder's answer: the
// commands that wait for a configuration exchange work again.
TEST_F(Toolbar, SetupRequestEndsWithTheRecordersAnswer) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "answered");
    if (refused)
      m_sim.SetHandler(DB_INFO_REQ, [](sim::CRecorderSim& r, const sim::Message&) { r.SendReason(DB48_INFO_NACK, 2); });
    PartsOf(*dlg).RemoteSetup().SetFrameFactory([](const CRemoteSetupDlg::Links& o, ConfigRecord record, uint8_t alpha) {
      return std::make_unique<CancelledFrame>(o, std::move(record), alpha);
    });
    LogIn();
    ASSERT_TRUE(LoggedIn());
    CScreenNet* net = dlg->Connection();
    const size_t before = m_sim.MessagesOf(DB_INFO_REQ).size();
    PartsOf(*dlg).RemoteSetup().OnRemoteSetup();
    ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(DB_INFO_REQ).size() == before + 1; }));
    ASSERT_TRUE(Pump([&] { return !net->Session().IsDbRequestPending(); }));
    // A second request goes out, and a search window may open again.
    PartsOf(*dlg).RemoteSetup().OnRemoteSetup();
    ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(DB_INFO_REQ).size() == before + 2; }));
    ASSERT_TRUE(Pump([&] { return !net->Session().IsDbRequestPending(); }));
    const CommandFacts f = net->Session().CommandState();
    EXPECT_EQ(int(Gate::kAllow), int(CheckCommand(&f, GuardedCommand::kRemoteSearch)));
    PartsOf(*dlg).MainConnection().OnConnect();  // log out for the next round
    ASSERT_EQ(nullptr, dlg->Connection());
    ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.ClientConnected(); }));
  }
}

TEST_F(Toolbar, RefusedByRightsSendsNothing) {
  m_sim.profile().accounts[0].rights[kRightSetup] = 0;  // no setup right
  LogIn();
  ASSERT_TRUE(LoggedIn());
  CScreenNet* net = dlg->Connection();
  ASSERT_TRUE(m_sim.SendRightsNotice());
  ASSERT_TRUE(Pump([&] { return !net->Session().HasRight(kRightSetup); }));
  EXPECT_TRUE(net->Session().HasRight(kRightSearch));
  CScreenNetTestAccess::SetRelayState(*net, 1);
  PartsOf(*dlg).RemoteSetup().OnRemoteSetup();
  PartsOf(*dlg).Status().OnRelay();
  PartsOf(*dlg).Firmware().OnFirmware();
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(m_sim.MessagesOf(DB_INFO_REQ).empty());
  EXPECT_TRUE(m_sim.MessagesOf(SET_DB_UPDATABLE).empty());
}

// The buttons as an operator clicks them reach their capabilities' commands,
// the guarded ones through the rights gate.
TEST_F(Toolbar, ClickedButtonsReachTheirCommands) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  CScreenNet* net = dlg->Connection();

  // Folding shows the second set, where Relay is.
  PartsOf(*dlg).Skin().Button(IDC_TOGDOWN)->click();
  EXPECT_TRUE(PartsOf(*dlg).WindowCommands().IsToolbarFolded());
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_RELAYCTRL)->isHidden());
  CScreenNetTestAccess::SetRelayState(*net, 1);
  PartsOf(*dlg).Status().SetRelayButtonState(1);
  PartsOf(*dlg).Skin().Button(IDC_RELAYCTRL)->click();
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.MessagesOf(SET_DB_UPDATABLE).empty(); }));

  // Record asks for the other recording state.
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).Skin().Button(IDC_PLAY_RECORD)->isEnabled(); }));
  const uint16_t ask = net->Session().IsRecordOn() ? REC_OFF_REQ : REC_ON_REQ;
  PartsOf(*dlg).Skin().Button(IDC_PLAY_RECORD)->click();
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.MessagesOf(ask).empty(); }));

  // Unfolded again, Remote Setup is refused by the rights gate once the
  // setup right has gone.
  m_sim.profile().accounts[0].rights[kRightSetup] = 0;
  ASSERT_TRUE(m_sim.SendRightsNotice());
  ASSERT_TRUE(Pump([&] { return !net->Session().HasRight(kRightSetup); }));
  PartsOf(*dlg).Skin().Button(IDC_TOGUP)->click();
  EXPECT_FALSE(PartsOf(*dlg).WindowCommands().IsToolbarFolded());
  EXPECT_TRUE(PartsOf(*dlg).Skin().Button(IDC_RELAYCTRL)->isHidden());
  PartsOf(*dlg).Skin().Button(IDC_RSETUP)->click();
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(m_sim.MessagesOf(DB_INFO_REQ).empty());
  EXPECT_NE(nullptr, dlg->Connection()) << "a refused command keeps the connection";
}

TEST_F(Toolbar, RelayAsksForTheOtherState) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  CScreenNetTestAccess::SetRelayState(*dlg->Connection(), 1);
  PartsOf(*dlg).Status().OnRelay();
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.MessagesOf(SET_DB_UPDATABLE).empty(); }));
  auto m = m_sim.MessagesOf(SET_DB_UPDATABLE)[0];
  ASSERT_EQ(8176u, m.payload.size());
  EXPECT_EQ(2, m.payload[0]);
  PartsOf(*dlg).Status().SetRelayButtonState(0);
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_RELAYCTRL)->isEnabled());
  PartsOf(*dlg).Status().SetRelayButtonState(2);
  EXPECT_TRUE(PartsOf(*dlg).Skin().Button(IDC_RELAYCTRL)->isEnabled());
}

TEST_F(Toolbar, FoldingSwapsTheButtonSets) {
  dlg->show();
  EXPECT_TRUE(PartsOf(*dlg).Skin().Button(IDC_RSEARCH)->isVisible());
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_SYSOFF)->isVisible());
  PartsOf(*dlg).WindowCommands().OnTogUp();  // not folded: nothing
  EXPECT_EQ(0, int(PartsOf(*dlg).WindowCommands().IsToolbarFolded()));
  PartsOf(*dlg).WindowCommands().OnTogDown();
  EXPECT_EQ(1, int(PartsOf(*dlg).WindowCommands().IsToolbarFolded()));
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_RSEARCH)->isVisible());
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_FIRMUP)->isVisible());
  EXPECT_TRUE(PartsOf(*dlg).Skin().Button(IDC_SYSOFF)->isVisible());
  EXPECT_TRUE(PartsOf(*dlg).Skin().Button(IDC_RELAYCTRL)->isVisible());
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_TOGDOWN)->isEnabled());
  PartsOf(*dlg).WindowCommands().OnTogUp();
  EXPECT_EQ(0, int(PartsOf(*dlg).WindowCommands().IsToolbarFolded()));
  EXPECT_TRUE(PartsOf(*dlg).Skin().Button(IDC_RSEARCH)->isVisible());
  EXPECT_FALSE(PartsOf(*dlg).Skin().Button(IDC_SYSOFF)->isVisible());
}

// What the confirmed status boxes send to the recorder, by kind, answer and
// state; the boxes are the real skinned ones, answered as an operator would.
TEST_F(Toolbar, StatusBoxFollowUpsReachTheRecorder) {
  struct Case {
    const char* name;
    int kind, code;
    bool ok;
    const char* password;
    bool recordOn, rebootRight, recordRight;
    uint16_t expectSent;  // 0: nothing reaches the recorder
    int boxes;            // boxes shown, follow-up boxes included
  };
  const Case cases[] = {
      {"power off, right password", 20, 0, true, "1234", false, true, true, REBOOT_REQ, 1},
      {"power off, wrong password", 20, 0, true, "12345", false, true, true, 0, 0},
      {"power off, prompt cancelled", 20, 0, false, "1234", false, true, true, 0, 0},
      {"power off without the right", 20, 0, true, "1234", false, false, true, 0, 1},
      {"reboot after firmware, OK", 8, 5, true, "", false, true, true, REBOOT_REQ, 1},
      {"reboot after firmware without the right", 8, 5, true, "", false, false, true, 0, 2},
      {"reboot after firmware, Cancel", 8, 5, false, "", false, true, true, 0, 1},
      {"factory settings, OK", 14, 0, true, "", false, true, true, DB_INIT_REQ, 1},
      {"factory settings, Cancel", 14, 0, false, "", false, true, true, 0, 1},
      {"initialise while idle", 16, 0, true, "", false, true, true, DB_INIT_REQ, 1},
      {"initialise while recording", 16, 0, true, "", true, true, true, DB_INIT_REQ, 2},
      {"initialise while recording without the right", 16, 0, true, "", true, true, false, 0, 2},
  };
  LogIn();
  ASSERT_TRUE(LoggedIn());
  CScreenNet* net = dlg->Connection();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t reboots = m_sim.MessagesOf(REBOOT_REQ).size(), inits = m_sim.MessagesOf(DB_INIT_REQ).size();
    // The recorder says what it does and what the account may do.
    m_sim.profile().accounts[0].rights[kRightReboot] = c.rebootRight;
    m_sim.profile().accounts[0].rights[kRightRecord] = c.recordRight;
    ASSERT_TRUE(m_sim.SendRecordState(c.recordOn));
    ASSERT_TRUE(m_sim.SendRightsNotice());
    ASSERT_TRUE(Pump([&] {
      return net->Session().IsRecordOn() == c.recordOn && net->Session().HasRight(kRightReboot) == c.rebootRight &&
             net->Session().HasRight(kRightRecord) == c.recordRight;
    }));
    {
      Operator op(&m_answering);
      op.ok = c.ok;
      op.password = QString::fromLatin1(c.password);
      PartsOf(*dlg).Status().PostStatus(c.kind, c.code);
      // Follow-up reports are posted, so they come after the first box: wait
      // for the boxes expected, then a little longer for any that should not
      // come.
      Pump([&] { return op.boxes.size() >= size_t(c.boxes); });
      Pump([&] { return false; }, 200);
      EXPECT_EQ(size_t(c.boxes), op.boxes.size());
      if (c.kind == 20) {
        EXPECT_EQ(c.rebootRight ? 1 : 0, op.prompts);
      }
    }
    if (c.expectSent) {
      ASSERT_TRUE(m_sim.WaitFor([&] {
        return m_sim.MessagesOf(REBOOT_REQ).size() + m_sim.MessagesOf(DB_INIT_REQ).size() == reboots + inits + 1;
      }));
      EXPECT_EQ(1u, m_sim.MessagesOf(c.expectSent).size() - (c.expectSent == REBOOT_REQ ? reboots : inits));
    } else {
      std::this_thread::sleep_for(100ms);
      EXPECT_EQ(reboots, m_sim.MessagesOf(REBOOT_REQ).size());
      EXPECT_EQ(inits, m_sim.MessagesOf(DB_INIT_REQ).size());
    }
  }
}

TEST_F(Toolbar, StatusBoxShowsTheTableTextsAndKindTwoDisconnects) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  Operator op(&m_answering);
  CScreenNetTestAccess::SetSpaceReport(*dlg->Connection(), 2047, 5000);
  PartsOf(*dlg).Status().PostStatus(6, 5);
  ASSERT_TRUE(Pump([&] { return op.boxes.size() == 1 && !QApplication::activeModalWidget(); }));
  PartsOf(*dlg).Status().PostStatus(2, 0);
  ASSERT_TRUE(Pump([&] { return op.boxes.size() == 2; }));
  ASSERT_EQ(3, op.boxes[0].size());
  EXPECT_EQ(ResText(5052), op.boxes[0][0]);
  EXPECT_EQ(QString::asprintf("%s : 1 GByte", qPrintable(ResText(5840))), op.boxes[0][1]);
  EXPECT_EQ(QString::asprintf("%s : 4 GByte", qPrintable(ResText(5841))), op.boxes[0][2]);
  // The connection is gone and the report said so.
  EXPECT_EQ(nullptr, dlg->Connection());
  EXPECT_EQ(QStringList{ResText(5079)}, op.boxes[1]);
  EXPECT_FALSE(ResText(5079).isEmpty());
  // Kinds and codes outside the table show nothing.
  PartsOf(*dlg).Status().PostStatus(3, 8);
  PartsOf(*dlg).Status().PostStatus(22, 0);
  Pump([&] { return false; }, 200);
  EXPECT_EQ(2u, op.boxes.size());
}

TEST_F(Toolbar, AReportArrivingWhileABoxIsOpenIsDroppedButStillDisconnects) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  Operator op(&m_answering);
  bool posted = false;
  op.holdUntil = [&] {
    if (!posted) {
      posted = true;
      PartsOf(*dlg).Status().PostStatus(2, 0);  // handled inside the open box's loop
    }
    return dlg->Connection() == nullptr;
  };
  PartsOf(*dlg).Status().PostStatus(10, 0);
  ASSERT_TRUE(Pump([&] { return op.boxes.size() == 1 && !QApplication::activeModalWidget(); }));
  EXPECT_EQ(nullptr, dlg->Connection());
  Pump([&] { return false; }, 200);
  EXPECT_EQ(QStringList{ResText(5076)}, op.boxes[0]);
  EXPECT_EQ(1u, op.boxes.size());
}

// A box asked for by a window that has since closed still shows, over the
// main window, and nothing goes to the closed window.
TEST_F(Toolbar, StatusBoxOfAClosedSenderStandsOverTheMainWindow) {
  dlg->show();
  dlg->move(0, 0);
  Operator op(&m_answering);
  auto* sender = new CSkinDialog(dlg.get());
  sender->setWindowFlag(Qt::Window);
  sender->setGeometry(600, 500, 200, 100);
  sender->show();
  const QPoint senderCentre = sender->frameGeometry().center();
  const HWND h = sender->GetSafeHwnd();
  PostMessage(dlg->GetSafeHwnd(), WM_STATUS_BOX, h, MakeStatus(12, 0));
  ASSERT_TRUE(Pump([&] { return op.boxes.size() == 1; }));
  // Centres agree to the pixel that odd sizes round away.
  EXPECT_LE((senderCentre - op.centres[0]).manhattanLength(), 2);

  PostMessage(dlg->GetSafeHwnd(), WM_STATUS_BOX, h, MakeStatus(12, 1));
  delete sender;  // goes before the report is handled
  ASSERT_TRUE(Pump([&] { return op.boxes.size() == 2; }));
  EXPECT_EQ(QStringList{ResText(5086)}, op.boxes[1]);
  EXPECT_LE((dlg->frameGeometry().center() - op.centres[1]).manhattanLength(), 2);
  EXPECT_FALSE(IsWindow(h));
}
