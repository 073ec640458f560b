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

#include "app/maindlg.h"
#include "net/screennet.h"
#include "net/sitefile.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "recorder_sim.h"
#include "ui/skin.h"
#include "util/text.h"

using namespace vidarc;
using namespace std::chrono_literals;

namespace {

// Processes events before each check, so the condition is tested at least once even after the
// deadline. It polls every 5 ms until the timeout (10 s by default).
bool Pump(const std::function<bool()>& pred, int timeoutMs = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    QCoreApplication::processEvents();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
}

// Finds the child of type T by its dialog control ID, or null when none has it.
template <class T>
T* Control(QWidget* w, int id) {
  for (T* c : w->findChildren<T*>())
    if (GetDlgCtrlID(c) == id) return c;
  return nullptr;
}

class Toolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TextToBytes(m_dir.path());
    // The home folder, registry file and program folder all point at test places; TearDown
    // restores the program folder and the environment.
    setenv("VIDARC_HOME", root.c_str(), 1);
    SetRegistryFile(root + "/reg.conf");
    m_oldFolder = ProgramFolder();
    SetProgramFolder("/opt/vidarc/bin");
    // The simulator is started with 0, and its port is read back with Port() when logging in.
    ASSERT_TRUE(m_sim.Start(0));
    dlg = std::make_unique<CMainDlg>();
    // Set before OnInitDialog so the dialog comes up without a connection; connecting happens only
    // through LogIn.
    dlg->m_bConnectAtStart = false;
    dlg->OnInitDialog();
    // Reports that would open a box are closed at once.
    m_closer.setInterval(20);
    QObject::connect(&m_closer, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->done(0);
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
    // The timer is armed before OnConnect so it fires while the login dialog is the active modal
    // widget. id and pw are copied into the lambda.
    QTimer::singleShot(50, [&, id, pw] {
      QWidget* login = QApplication::activeModalWidget();
      ASSERT_NE(nullptr, login);
      Control<QAbstractButton>(login, 386)->click();  // Modify: type a port
      Control<QLineEdit>(login, 380)->setText("127.0.0.1");
      Control<QLineEdit>(login, 383)->setText(QString::number(m_sim.Port()));
      Control<QLineEdit>(login, 381)->setText(id);
      Control<QLineEdit>(login, 382)->setText(pw);
      // The button with ID 1 is clicked only after every field is filled.
      Control<QAbstractButton>(login, 1)->click();
    });
    dlg->OnConnect();
    ASSERT_NE(nullptr, dlg->m_pScreenNet);
    // A 100 ms keep-alive interval lets the simulator see a keep-alive quickly.
    dlg->m_pScreenNet->SetKeepAliveInterval(100);
  }
  // Logged in means the connection exists and its hello exchange has finished.
  bool LoggedIn() {
    return Pump([&] { return dlg->m_pScreenNet && dlg->m_pScreenNet->m_bHelloDone; });
  }

  QTemporaryDir m_dir;
  std::string root, m_oldFolder;
  sim::CRecorderSim m_sim;
  std::unique_ptr<CMainDlg> dlg;
  QTimer m_closer;
};

}  // namespace

TEST_F(Toolbar, LoginFromTheDialogThenDisconnectCleanly) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  // The Live button came alive through the connection's posted request.
  ASSERT_TRUE(Pump([&] { return dlg->Button(IDC_BTN_LIVE)->isEnabled(); }));
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.KeepAliveCount() >= 1; }));
  // The disconnect takes effect at once: the connection pointer is null and Live is disabled
  // before any waiting. The simulator then receives BYE48.
  dlg->OnConnect();  // the same button disconnects
  EXPECT_EQ(nullptr, dlg->m_pScreenNet);
  EXPECT_FALSE(dlg->Button(IDC_BTN_LIVE)->isEnabled());
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.MessagesOf(BYE48).empty(); }));
  // The login went into the site list.
  EXPECT_FALSE(LoadSites(SiteFilePath(dlg->m_strLocation)).empty());
}

TEST_F(Toolbar, WrongPasswordEndsTheConnection) {
  // A refused password drops the connection object before any keep-alive is sent.
  LogIn("admin", "nope");
  ASSERT_TRUE(Pump([&] { return dlg->m_pScreenNet == nullptr; }));
  EXPECT_TRUE(m_sim.MessagesOf(KEEP_ALIVE).empty());
}

TEST_F(Toolbar, RecorderDroppingTheConnectionDisconnects) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  // The recorder closing its side must also clear the connection.
  m_sim.CloseClient();
  ASSERT_TRUE(Pump([&] { return dlg->m_pScreenNet == nullptr; }));
}

TEST_F(Toolbar, CommandsWithoutConnectionDoNothing) {
  // Every command must return without a connection and must not create one.
  dlg->OpenRemoteSearch(false, 0, 0);
  dlg->OnRemoteSetup();
  dlg->OnFirmware();
  dlg->OnMike();
  dlg->OpenPtzPan();
  dlg->OnRelay();
  dlg->OnSysOff();
  EXPECT_EQ(nullptr, dlg->m_pScreenNet);
}

TEST_F(Toolbar, SetupTwiceSendsOneRequestAndMikeIsPaced) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  dlg->OnRemoteSetup();
  dlg->OnRemoteSetup();
  dlg->OnMike();
  dlg->OnMike();
  dlg->OnMike();
  // The 200 ms wait after the first A_LISTEN_REQ gives any repeated request time to arrive before
  // the counts are checked. Two setups send one DB_INFO_REQ and three Mike presses send one
  // A_LISTEN_REQ.
  dlg->OpenRemoteSearch(false, 0, 0);  // blocked while the setup exchange is pending
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.MessagesOf(A_LISTEN_REQ).empty(); }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(1u, m_sim.MessagesOf(DB_INFO_REQ).size());
  EXPECT_EQ(1u, m_sim.MessagesOf(A_LISTEN_REQ).size());
}

TEST_F(Toolbar, RefusedByRightsSendsNothing) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  CScreenNet* net = dlg->m_pScreenNet;
  // Zeroing the user's slot in right set 1 and setting relay state 1 make setup, relay and
  // firmware send no request.
  net->m_byRights[1][net->m_nUserSlot] = 0;  // no setup right
  net->m_nRelayState = 1;
  dlg->OnRemoteSetup();
  dlg->OnRelay();
  dlg->OnFirmware();
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(m_sim.MessagesOf(DB_INFO_REQ).empty());
  EXPECT_TRUE(m_sim.MessagesOf(SET_DB_UPDATABLE).empty());
}

TEST_F(Toolbar, RelayAsksForTheOtherState) {
  LogIn();
  ASSERT_TRUE(LoggedIn());
  dlg->m_pScreenNet->m_nRelayState = 1;
  dlg->OnRelay();
  ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.MessagesOf(SET_DB_UPDATABLE).empty(); }));
  auto m = m_sim.MessagesOf(SET_DB_UPDATABLE)[0];
  // From relay state 1 the request carries 2 in its first payload byte.
  ASSERT_EQ(8176u, m.payload.size());
  EXPECT_EQ(2, m.payload[0]);
  // Relay state 0 disables the button and 2 enables it.
  dlg->SetRelayButtonState(0);
  EXPECT_FALSE(dlg->Button(IDC_RELAYCTRL)->isEnabled());
  dlg->SetRelayButtonState(2);
  EXPECT_TRUE(dlg->Button(IDC_RELAYCTRL)->isEnabled());
}

TEST_F(Toolbar, FoldingSwapsTheButtonSets) {
  dlg->show();
  EXPECT_TRUE(dlg->Button(IDC_RSEARCH)->isVisible());
  EXPECT_FALSE(dlg->Button(IDC_SYSOFF)->isVisible());
  // OnTogUp does nothing when the toolbar is not folded. Folding swaps the search and firmware
  // buttons for power-off and relay, and disables the fold button.
  dlg->OnTogUp();  // not folded: nothing
  EXPECT_EQ(0, dlg->m_bToolbarFolded);
  dlg->OnTogDown();
  EXPECT_EQ(1, dlg->m_bToolbarFolded);
  EXPECT_FALSE(dlg->Button(IDC_RSEARCH)->isVisible());
  EXPECT_FALSE(dlg->Button(IDC_FIRMUP)->isVisible());
  EXPECT_TRUE(dlg->Button(IDC_SYSOFF)->isVisible());
  EXPECT_TRUE(dlg->Button(IDC_RELAYCTRL)->isVisible());
  EXPECT_FALSE(dlg->Button(IDC_TOGDOWN)->isEnabled());
  dlg->OnTogUp();
  EXPECT_EQ(0, dlg->m_bToolbarFolded);
  EXPECT_TRUE(dlg->Button(IDC_RSEARCH)->isVisible());
  EXPECT_FALSE(dlg->Button(IDC_SYSOFF)->isVisible());
}
