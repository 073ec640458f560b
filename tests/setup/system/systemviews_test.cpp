// The System menu's page windows offscreen, driven through the real setup
// frame (menu buttons, value labels, the frame's pick list and number
// entry), checking what reaches the record, what the frame sends on OK, and,
// against the simulated recorder, that the recorder keeps it across logins.
// Set VIDARC_SCREENSHOT_DIR to keep pictures of the pages.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeZone>
#include <ctime>

#include "config_sim.h"
#include "configfixtures.h"
#include "fakes/session.h"
#include "net/helloinfo.h"
#include "platform/registry.h"
#include "pump.h"
#include "rawclient.h"
#include "recorder_sim.h"
#include "setup/frame/setupwindows.h"
#include "setup/system/systempages.h"
#include "setup/system/systemsettings.h"
#include "setup/system/systemviews.h"
#include "system_sim.h"
#include "systemfixtures.h"
#include "tzreference.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "ui/respack.h"
#include "ui/skinslider.h"
#include "setup/frametest.h"
#include "uitest.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {
namespace {

using test::Bytes;

// The main window as the frame sees it: no connection unless a test gives one.
using test::FakeOwner;

// The recorder the pages see: the session, the blocks, where the time
// answers go and what the main window was asked.
struct RecorderStandIn {
  // The session FakeRecorder::Facts hands out. Tests that log in as another user replace it before
  // Open, for example with test::MakeSession(1).
  vidarc::Session session = test::MakeSession();
  // Returned whole by each SysEtc call, so a test that replaces it while a page is open changes
  // what the next pick list offers. The protocol-table test relies on this.
  SysEtcSnapshot sysEtc;
  // The DST presets that DstPresets returns. The tz-database test fills them from
  // test::FixtureDstInfo before opening each frame.
  DstInfoTable presets;
  // The window last given to SetTimePage. The DST tests post WM_DVR_TIME_ACK to it by hand. After
  // the page is destroyed it is expected to read kNoWindow again.
  HWND timePage = kNoWindow;
  // Counts RequestRecorderTime calls. Showing the DST page is expected to make at least one.
  int timeRequests = 0;
  // Set in SetUp to the message port's handle, so whatever a page posts to the main window lands
  // in the fixture's posts vector.
  HWND mainWindow = kNoWindow;
};
RecorderStandIn* g_standIn = nullptr;

// Keeps no state of its own. Every call reads or writes g_standIn, so each answer is what the test
// has placed there at the moment of the call.
class FakeRecorder final : public ISystemRecorder {
 public:
  vidarc::Session Facts() const override { return g_standIn->session; }
  SysEtcSnapshot SysEtc() const override { return g_standIn->sysEtc; }
  DstInfoTable DstPresets() const override { return g_standIn->presets; }
  void SetTimePage(HWND page) override { g_standIn->timePage = page; }
  // Only counts the request and reports success. No time answer follows, so tests post
  // WM_DVR_TIME_ACK themselves when they need one.
  bool RequestRecorderTime() override {
    ++g_standIn->timeRequests;
    return true;
  }
  HWND MainWindow() const override { return g_standIn->mainWindow; }
};

std::unique_ptr<ISystemRecorder> MakeFake(CRemoteSetupDlg*) { return std::make_unique<FakeRecorder>(); }

// Press and release at the same point, then run pending events, so slots triggered by the click
// have acted before the caller checks anything. A failed ASSERT here returns from Click only, not
// from the test.
void Click(QWidget* w, QPoint at = QPoint(5, 5)) {
  ASSERT_NE(w, nullptr);
  test::Press(w, at);
  test::Release(w, at);
  QCoreApplication::processEvents();
}

class SystemViews : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the factory is installed, so no FakeRecorder can run while g_standIn is still
    // null.
    g_standIn = &standIn;
    SetSystemRecorderFactory(&MakeFake);
    // The registry lives in this test's own temporary directory, so values written by one test do
    // not reach another.
    SetRegistryFile(TextToBytes(m_dir.path()) + "/reg.conf");
    // No page of these tests asks a time server off this machine.
    RegSetString(kTimeServerKey, "Host1", "");
    RegSetString(kTimeServerKey, "Host2", "");
    // Records every message as an (id, wParam, lParam) tuple and answers 0.
    // InitializeAsksTheMainWindowWithTheFrameAsSender reads them back.
    main = std::make_unique<CMsgPort>([this](UINT m, WPARAM w, LPARAM l) {
      posts.push_back({m, w, l});
      return LRESULT(0);
    });
    standIn.mainWindow = main->GetSafeHwnd();
  }
  void TearDown() override {
    dlg.reset();
    CDstSetupDlg::SetConfirmRunner(nullptr);
    SetSystemRecorderFactory(nullptr);
    g_standIn = nullptr;
  }

  // Order matters here: the page source is added before OnInitDialog, and the System tab is opened
  // only once the frame is shown. Assigning dlg destroys any frame a previous Open left. The bytes
  // are kept in original for comparisons and for ExpectKeptByRecorder.
  CRemoteSetupDlg& Open(const Bytes& record) {
    original = record;
    dlg = std::make_unique<CRemoteSetupDlg>(CRemoteSetupDlg::Links{&owner}, test::RecordOf(record), 255);
    dlg->AddPageSource(SystemPageSource());
    dlg->OnInitDialog();
    dlg->show();
    dlg->OnSystemTab();
    QCoreApplication::processEvents();
    return *dlg;
  }
  // Returns null when the slot is empty or holds another page type. Callers therefore ASSERT_NE on
  // the result before using it.
  template <typename T>
  T* Show(SetupSlot slot) {
    dlg->ShowPage(slot);
    QCoreApplication::processEvents();
    return dynamic_cast<T*>(dlg->Slot(slot));
  }
  // Clicks value label `id` of `page` and then entry `index` of the pick list.
  void Choose(CSystemPageDlg* page, int id, int index) {
    // Opening a value label is expected to put a CSetupPickListDlg in the kPickList slot. The
    // assertion below names the label when none appears.
    Click(page->Control(id));
    auto* list = qobject_cast<CSetupPickListDlg*>(dlg->Slot(SetupSlot::kPickList));
    ASSERT_NE(list, nullptr) << "label " << id << " opened no list";
    list->OnLabelClicked(index);
    QCoreApplication::processEvents();
  }
  // The frame's working record: what the pages have written so far, before OK builds anything to
  // send.
  ConfigRecord& Rec() { return *dlg->m_pRecord; }
  // Clicks OK and pumps events until the frame hides. It then returns the stored form of the
  // record the frame's exchange would send.
  Bytes SentOnOk() {
    Click(&dlg->m_btnOK);
    testutil::Pump([&] { return !dlg->isVisible(); });
    return dlg->Exchange().RecordToSend().Store();
  }
  // The recorder that sent `original` takes what OK sent as DB_UPDATE_REQ
  // (its checksum zlib's CRC-32) and shows it to the next connection.
  void ExpectKeptByRecorder(const Bytes& sent) {
    // A fresh simulated recorder starts from the record the frame was opened with.
    sim::Profile profile = sim::DefaultProfile();
    profile.record = original;
    sim::CRecorderSim s(profile);
    ASSERT_TRUE(s.Start());
    ConfigRecord edited;
    edited.Load(sent.data(), sent.size());
    const Bytes update = edited.StorePayload();
    // The first four bytes of the update payload must hold a big-endian CRC-32 of everything after
    // them, using zlib's crc32 seeded with 0. The size check guards those four bytes.
    ASSERT_GE(update.size(), 4u);
    EXPECT_EQ(GetBE32(update.data()), uint32_t(crc32(0, update.data() + 4, uInt(update.size() - 4))));
    {
      test::RawClient c(s.Port());
      ASSERT_TRUE(c.Send(DB_UPDATE_REQ, update));
      NetHeader h;
      Bytes reply;
      ASSERT_TRUE(c.Read(h, reply));
      EXPECT_EQ(h.Command(), DB_UPDATE_ACK);
    }
    test::RawClient again(s.Port());
    const Bytes payload = again.FetchRecord();
    ConfigRecord kept;
    ASSERT_TRUE(kept.LoadPayload(payload.data(), payload.size()));
    EXPECT_EQ(kept.Store(), sent);
  }
  void Shot(QWidget* w, const char* name) {
    // Without VIDARC_SCREENSHOT_DIR nothing is written. Otherwise the directory is created if
    // needed and the widget is saved as <name>.png.
    const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(QString::fromUtf8(dir));
    w->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
  }

  QTemporaryDir m_dir;
  RecorderStandIn standIn;
  std::unique_ptr<CMsgPort> main;
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> posts;
  FakeOwner owner;
  Bytes original;
  std::unique_ptr<CRemoteSetupDlg> dlg;
};

// ---- Basic settings ----

TEST_F(SystemViews, NewVideoStandardResetsTheRatesAndKeepsIdleCamerasAtZero) {
  // Uses the 3.14 fixture. Byte 2 is expected to carry the same value 1 that kVideoStandard
  // reports after PAL is picked.
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CBasicSetupDlg>(SetupSlot::kBasicSetup);
  ASSERT_NE(page, nullptr);
  Shot(dlg.get(), "basic");
  Choose(page, 797, 1);  // PAL
  EXPECT_EQ(Rec().Get(FieldId::kVideoStandard), 1u);
  const Bytes sent = SentOnOk();
  // The edit must not change the record's length; the byte checks below index into it.
  ASSERT_EQ(sent.size(), original.size());
  // Five blocks of 16 bytes, one byte per camera: for example bytes 656 to 671 for the block at
  // 656. Camera 3 is expected at 0 in each block, every other camera at 6.
  for (size_t base : {656u, 688u, 720u, 2352u, 2552u})
    for (size_t c = 0; c < 16; ++c) EXPECT_EQ(sent[base + c], c == 3 ? 0 : 6) << base << " camera " << c;
  EXPECT_EQ(sent[2], 1);
  EXPECT_EQ(sent[647], original[647]) << "the pre-alarm rate stays from 3.1 on";
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, TheSameStandardWritesNothing) {
  // Picking the entry already stored must leave every byte as it was opened.
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CBasicSetupDlg>(SetupSlot::kBasicSetup);
  Choose(page, 797, 0);  // NTSC, as stored
  EXPECT_EQ(SentOnOk(), original);
}

TEST_F(SystemViews, KThroughTheNumberEntryIsStoredBigEndian) {
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CBasicSetupDlg>(SetupSlot::kBasicSetup);
  // The K button opens the frame's number entry rather than a pick list.
  Click(page->Control(kKNoButton));
  auto* entry = qobject_cast<CSetupNumberDlg*>(dlg->Slot(SetupSlot::kNumberEntry));
  ASSERT_NE(entry, nullptr);
  // The typed text is not confirmed by any button; OK alone must carry it into the record.
  entry->Edit()->setText("120");
  const Bytes sent = SentOnOk();
  // 120 is expected as four big-endian bytes at 10168, that is 00 00 00 78.
  EXPECT_EQ(GetBE32(sent.data() + 10168), 120u);
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, InitializeAsksTheMainWindowWithTheFrameAsSender) {
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CBasicSetupDlg>(SetupSlot::kBasicSetup);
  Click(page->Control(kInitializeButton));
  // Waits for the first post. Exactly one is then expected: WM_STATUS_BOX, with the frame's own
  // handle (not the page's) as wParam and MakeStatus(16, 0) as lParam.
  testutil::Pump([&] { return !posts.empty(); });
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(std::get<0>(posts[0]), UINT(WM_STATUS_BOX));
  EXPECT_EQ(std::get<1>(posts[0]), WPARAM(dlg->GetSafeHwnd()));
  EXPECT_EQ(std::get<2>(posts[0]), MakeStatus(16, 0));
  // Asking to initialize only posts to the main window; the record stays untouched.
  EXPECT_EQ(Rec().Store(), original);
}

// ---- Accounts and live channels ----

TEST_F(SystemViews, LoginOneOnThreeFiveCannotChangeItselfButUsersFromTwo) {
  // Logged in as user 1 before Open, on a 3.5 record.
  standIn.session = test::MakeSession(1);
  Open(test::FixtureBytes("system-3-5"));
  auto* page = Show<CAccountSetupDlg>(SetupSlot::kAccountSetup);
  ASSERT_NE(page, nullptr);
  Shot(dlg.get(), "account");
  // The page starts on the login's own user.
  EXPECT_EQ(page->State().user, 1);
  // Its own rights box springs back.
  auto* box = static_cast<CSkinCheckBox*>(page->Control(492));
  ASSERT_NE(box, nullptr);
  const int before = box->GetCheck();
  // The click must leave the check state where it was.
  Click(box);
  EXPECT_EQ(box->GetCheck(), before);
  // The Archive Log tab is closed to it.
  EXPECT_FALSE(static_cast<CSkinTextButton*>(page->Control(472))->IsButtonEnabled());
  // Neither the refused click nor the closed tab may write anything.
  EXPECT_EQ(Rec().Store(), original);
}

TEST_F(SystemViews, LiveChannelsFollowTheGroupAndTheChannelCount) {
  // The connection reports four channels, so the live-channel page builds rows 0 to 3 only.
  owner.session.channelCount = 4;
  Open(test::FixtureBytes("system-3-9"));
  auto* account = Show<CAccountSetupDlg>(SetupSlot::kAccountSetup);
  ASSERT_NE(account, nullptr);
  // Entry 2 of the user list picks user 2. Control 480 then opens that user's live-channel page in
  // its own slot.
  Choose(account, 797, 2);  // user 2
  Click(account->Control(480));
  auto* page = dynamic_cast<CLiveChannelAuthDlg*>(dlg->Slot(SetupSlot::kLiveChannelAuth));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Control(494), nullptr) << "4 cameras: rows 0-3 only";
  Click(page->Control(490 + 1));
  Click(page->Control(490 + 3));
  Click(page->Control(570 + 1));  // Off on ticked row 1: rows 1 and 3
  const Bytes sent = SentOnOk();
  // User 2's block: 16 bytes per user from 9176, so 9176 + 32 = 9208, one byte per camera. Rows 1
  // and 3 were ticked and switched Off and read 0; rows 0 and 2 read 1.
  const size_t base = 9176 + 16 * 2;
  EXPECT_EQ(sent[base + 0], 1);
  EXPECT_EQ(sent[base + 1], 0);
  EXPECT_EQ(sent[base + 2], 1);
  EXPECT_EQ(sent[base + 3], 0);
  // Cameras 4 to 15 have no rows with four channels, so their bytes must stay as opened.
  for (size_t c = 4; c < 16; ++c) EXPECT_EQ(sent[base + c], original[base + c]) << c;
  ExpectKeptByRecorder(sent);
}

// A record that ends before some rows of a page: those rows look disabled
// and take no click, the rows before the end still work, and OK sends back
// the record as it came.
TEST_F(SystemViews, RowsPastAShortRecordsEndLookDisabledAndTakeNoClick) {
  // A held value of 0 means no earlier control is checked for that case.
  struct Case {
    const char* name;
    const char* fixture;
    size_t length;
    SetupSlot slot;
    int past, held;  // a control past the end, and one of a row before it
  };
  const Case cases[] = {
      {"the sixth basic row", "system-3-14", 4452, SetupSlot::kBasicSetup, 801, 799},
      {"Smart's third row", "system-3-14", 4518, SetupSlot::kSmartSetup, 551, 550},
      {"the DST rule cut short", "system-3-14", 3210, SetupSlot::kDstSetup, 795, 0},
      {"the NTP server kind", "system-3-14", 4142, SetupSlot::kNtpSetup, 796, 795},
      {"Smart's number", "system-3-14", 4517, SetupSlot::kSmartSetup, 510, 550},
      {"the K setting", "system-3-14", 10170, SetupSlot::kBasicSetup, kKYesButton, 0},
      {"the K setting's No", "system-3-14", 10170, SetupSlot::kBasicSetup, kKNoButton, 0},
      {"the alarm timer's time", "system-3-24", 10240, SetupSlot::kSensorEtc, 793, 791},
      {"the second sensor column", "system-3-24", 10270, SetupSlot::kSensorSetup, 822 + 2, 822 + 1},
      {"a sensor's buttons", "system-3-23", 3090, SetupSlot::kSensorSetup, 590 + 2, 590 + 1},
      {"a camera's PTZ ID", "system-3-14", 3110, SetupSlot::kPtzSetup, 510 + 2, 510 + 1},
      {"a camera's pan speed", "system-3-14", 4324, SetupSlot::kPtzSpeed, 510 + 2, 510 + 1},
  };
  // Four channels for every case, so the per-camera pages build four rows.
  owner.session.channelCount = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes record = test::FixtureBytes(c.fixture);
    // Truncates the fixture so the record ends where the case says, for example at 4452 for the
    // sixth basic row.
    record.resize(c.length);
    Open(record);
    auto* page = Show<CSystemPageDlg>(c.slot);
    ASSERT_NE(page, nullptr);
    QWidget* past = page->Control(c.past);
    ASSERT_NE(past, nullptr);
    EXPECT_FALSE(past->isEnabled());
    // Skin buttons must also show kDisabled in their own state, not only in Qt's enabled flag.
    if (auto* b = qobject_cast<CSkinButton*>(past)) EXPECT_EQ(b->GetState(), CSkinButton::kDisabled);
    if (c.held) {
      ASSERT_NE(page->Control(c.held), nullptr);
      EXPECT_TRUE(page->Control(c.held)->isEnabled());
    }
    // Clicking the dead control must open no pick list. OK must send the short record back
    // unchanged, length included.
    Click(past);
    EXPECT_EQ(dlg->Slot(SetupSlot::kPickList), nullptr) << "a pick list opened";
    EXPECT_EQ(SentOnOk(), record);
  }
  // The live channels of user 2 from 9176 + 32: cameras 0 and 1 held.
  Bytes record = test::FixtureBytes("system-3-9");
  // The record ends at 9176 + 32 + 2 = 9210, so only user 2's bytes 9208 and 9209 exist. Rows for
  // cameras 0 and 1 stay live; row 2 and beyond are dead.
  record.resize(9176 + 32 + 2);
  Open(record);
  auto* account = Show<CAccountSetupDlg>(SetupSlot::kAccountSetup);
  ASSERT_NE(account, nullptr);
  Choose(account, 797, 2);
  Click(account->Control(480));
  auto* live = dynamic_cast<CLiveChannelAuthDlg*>(dlg->Slot(SetupSlot::kLiveChannelAuth));
  ASSERT_NE(live, nullptr);
  // Row 1's control still works while row 2's controls are disabled, and clicking one of them
  // changes nothing.
  EXPECT_TRUE(live->Control(551)->isEnabled());
  EXPECT_FALSE(live->Control(552)->isEnabled());
  EXPECT_FALSE(live->Control(572)->isEnabled());
  EXPECT_FALSE(live->Control(492)->isEnabled());
  Click(live->Control(552));
  EXPECT_EQ(SentOnOk(), record);
}

// A login with `id` and `password`: the recorder's answer command.
uint16_t LoginAnswer(uint16_t port, const char* id, const char* password) {
  // Each call opens its own connection and sends HELLO with the fixed-size payload from
  // BuildHelloPayload. It returns 0 when the send or the read fails.
  test::RawClient c(port);
  uint8_t hello[kHelloPayloadSize];
  BuildHelloPayload(id, password, hello);
  if (!c.Send(HELLO, Bytes(hello, hello + sizeof hello))) return 0;
  NetHeader h;
  Bytes reply;
  if (!c.Read(h, reply)) return 0;
  return h.Command();
}

TEST_F(SystemViews, APasswordChangedHereIsTheOneTheNextLoginNeeds) {
  sim::Profile profile = sim::DefaultProfile();
  profile.record = test::FixtureBytes("system-3-9");
  // With accountsFromRecord, the simulator takes its logins from the record it holds. An update
  // that changes a password therefore changes which login it accepts.
  profile.accountsFromRecord = true;
  sim::CRecorderSim s(profile);
  ASSERT_TRUE(s.Start());
  EXPECT_EQ(LoginAnswer(s.Port(), "manager", "5678"), HELLO48_ACK);
  Bytes payload;
  {
    test::RawClient c(s.Port());
    payload = c.FetchRecord();
  }
  ConfigRecord received;
  ASSERT_TRUE(received.LoadPayload(payload.data(), payload.size()));
  Open(received.Store());
  auto* page = Show<CAccountSetupDlg>(SetupSlot::kAccountSetup);
  ASSERT_NE(page, nullptr);
  // Entry 1 of the user list, then entry 0 of the ID label's list, opens the ID and password edits
  // for user 1.
  Choose(page, 797, 1);  // user 1
  Choose(page, 798, 0);  // change the ID
  auto* id = qobject_cast<QLineEdit*>(page->Control(530));
  auto* pw = qobject_cast<QLineEdit*>(page->Control(531));
  auto* confirm = qobject_cast<QLineEdit*>(page->Control(532));
  ASSERT_TRUE(id && pw && confirm);
  // The stored ID reads in capitals, while the login above used lower case.
  EXPECT_EQ(id->text(), "MANAGER");
  EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
  pw->setText("8765");
  confirm->setText("8765");
  auto* add = static_cast<CSkinTextButton*>(page->Control(482));
  ASSERT_TRUE(add->IsButtonEnabled());
  Click(add);
  // Adding clears the password edit, so a second Add cannot reuse it.
  EXPECT_TRUE(pw->text().isEmpty());
  const Bytes sent = SentOnOk();
  ConfigRecord edited;
  edited.Load(sent.data(), sent.size());
  const Bytes update = edited.StorePayload();
  // The same CRC-32 rule as in ExpectKeptByRecorder. Here it is checked against the simulator that
  // already served the logins, so the logins that follow see the updated record.
  EXPECT_EQ(GetBE32(update.data()), uint32_t(crc32(0, update.data() + 4, uInt(update.size() - 4))));
  {
    test::RawClient c(s.Port());
    ASSERT_TRUE(c.Send(DB_UPDATE_REQ, update));
    NetHeader h;
    Bytes reply;
    ASSERT_TRUE(c.Read(h, reply));
    EXPECT_EQ(h.Command(), DB_UPDATE_ACK);
  }
  // The new password starts at 4884. The rest of its 32-byte field must be zero: four characters
  // followed by 28 zero bytes.
  EXPECT_EQ(test::TextAt(edited, 4884), "8765");
  for (size_t i = 4884 + 4; i < 4884 + 32; ++i) EXPECT_EQ(sent[i], 0) << "no residue at " << i;
  // The new password now logs in, and the old one gets BYE48.
  EXPECT_EQ(LoginAnswer(s.Port(), "manager", "8765"), HELLO48_ACK);
  EXPECT_EQ(LoginAnswer(s.Port(), "manager", "5678"), BYE48);
}

TEST(SystemSim, AccountsComeFromTheRecordAndInitialisationRestoresIt) {
  // No fixture is set here, so the simulator's default profile record supplies the three accounts.
  sim::Profile profile = sim::DefaultProfile();
  profile.accountsFromRecord = true;
  sim::CRecorderSim s(profile);
  ASSERT_TRUE(s.Start());
  const std::vector<sim::Account> accounts = sim::AccountsOfRecord(s.config().Record());
  ASSERT_EQ(accounts.size(), 3u);
  EXPECT_EQ(accounts[0].id, "admin");
  EXPECT_EQ(accounts[2].id, "guest");
  EXPECT_EQ(accounts[2].rights[1], 0) << "guest has no setup right";
  // The operator account logs in with 5678 from the default record.
  EXPECT_EQ(LoginAnswer(s.Port(), "operator", "5678"), HELLO48_ACK);
  // An edited record, then DB_INIT_REQ: the recorder returns to its first.
  Bytes changed = s.config().Record();
  // A single byte of the live record is changed. Guest's 1111 is then refused, which shows the
  // simulator checks logins against its current record, not the profile.
  changed[4916] = '9';
  s.config().SetRecord(changed);
  EXPECT_EQ(LoginAnswer(s.Port(), "guest", "1111"), BYE48);
  {
    test::RawClient c(s.Port());
    // DB_INIT_REQ is sent with no payload. The recorder must answer DB_INIT_ACK and hold the
    // profile's record again.
    ASSERT_TRUE(c.Send(DB_INIT_REQ));
    NetHeader h;
    Bytes reply;
    ASSERT_TRUE(c.Read(h, reply));
    EXPECT_EQ(h.Command(), DB_INIT_ACK);
  }
  EXPECT_EQ(s.config().Record(), profile.record);
  // With a refusal code set, the answer is DB_INIT_NACK with a four-byte big-endian payload
  // carrying that code, here 7.
  s.profile().dbInitRefusal = 7;
  test::RawClient c(s.Port());
  ASSERT_TRUE(c.Send(DB_INIT_REQ));
  NetHeader h;
  Bytes reply;
  ASSERT_TRUE(c.Read(h, reply));
  EXPECT_EQ(h.Command(), DB_INIT_NACK);
  ASSERT_EQ(reply.size(), 4u);
  EXPECT_EQ(GetBE32(reply.data()), 7u);
}

TEST(SystemSim, TheTimeServerAnswersShortOrNotAtAll) {
  sim::CTimeServerSim server;
  ASSERT_TRUE(server.Start());
  // Every mode serves the same time, so any successful query must return exactly 0x12345678.
  server.SetTime(0x12345678);
  struct Case {
    sim::CTimeServerSim::Mode mode;
    TimeQueryStatus status;
  };
  // A full answer and a dribbled one both succeed. Three bytes and silence both end as
  // kShortReply.
  const Case cases[] = {{sim::CTimeServerSim::Mode::kAnswer, TimeQueryStatus::kOk},
                        {sim::CTimeServerSim::Mode::kDribble, TimeQueryStatus::kOk},
                        {sim::CTimeServerSim::Mode::kThreeBytes, TimeQueryStatus::kShortReply},
                        {sim::CTimeServerSim::Mode::kSilent, TimeQueryStatus::kShortReply}};
  TimeServerSettings settings;
  // Only the first host is set, pointing at the local simulator's port.
  settings.hosts[0] = "127.0.0.1";
  settings.port = server.Port();
  for (const Case& c : cases) {
    server.SetMode(c.mode);
    // Each case queries over a new link.
    auto link = MakeTcpLink();
    const TimeQueryResult r = GetNetworkTime(*link, settings);
    EXPECT_EQ(r.status, c.status) << int(c.mode);
    if (r.Ok()) {
      EXPECT_EQ(r.unixTime, 0x12345678);
    }
  }
}

// ---- DST ----

// A manual by-date rule ending today at 03:00 with a 1:00 offset.
Bytes DstRecord(const Bytes& base, int month, int day) {
  // Starts from the given record. The EXPECT on the first Set fails when that field cannot be
  // written.
  ConfigRecord r;
  r.Load(base.data(), base.size());
  EXPECT_TRUE(r.Set(FieldId::kDstMode, 0, 1));
  r.Set(FieldId::kDstForm, 0, 1);
  // The caller passes today's month and day each minus one, so the end date is stored one lower
  // than the calendar: May 6 becomes month 4, day 5.
  r.Set(FieldId::kDstMonth, 1, uint32_t(month));
  r.Set(FieldId::kDstDay, 1, uint32_t(day));
  r.Set(FieldId::kDstHour, 1, 3);
  r.Set(FieldId::kDstMinute, 1, 0);
  r.Set(FieldId::kDstOffsetHour, 0, 1);
  r.Set(FieldId::kDstOffsetMinute, 0, 0);
  return r.Store();
}

// Counts how often the DST page asks for confirmation. AnswerOk counts each ask and always answers
// yes.
int g_boxes = 0;
bool AnswerOk(QWidget*) {
  ++g_boxes;
  return true;
}

TEST_F(SystemViews, DstEndNearByTheRecorderClockAsksOnLeavingTheNotFar) {
  CDstSetupDlg::SetConfirmRunner(&AnswerOk);
  const QDate today = QDate::currentDate();
  struct Case {
    int minutesBefore;
    bool change;
    bool box;
  };
  // Three cases: 30 minutes before the end with an edit asks once. 120 minutes before with an edit
  // does not ask. 30 minutes before with no edit does not ask.
  for (const Case c : {Case{30, true, true}, Case{120, true, false}, Case{30, false, false}}) {
    g_boxes = 0;
    // A fresh frame per case, with the box count reset first.
    Open(DstRecord(test::FixtureBytes("system-3-14"), today.month() - 1, today.day() - 1));
    auto* page = Show<CDstSetupDlg>(SetupSlot::kDstSetup);
    ASSERT_NE(page, nullptr);
    Shot(dlg.get(), "dst");
    // Showing the DST page must request the recorder's time and register itself as the page that
    // receives the answer.
    EXPECT_GE(standIn.timeRequests, 1);
    ASSERT_EQ(standIn.timePage != kNoWindow, true);
    // The recorder's clock, as fields taken for wall-clock values.
    const QDateTime at(today, QTime(3, 0), QTimeZone::utc());
    // The answer is today 03:00 taken as UTC, minus the case's minutes. For 30 the recorder's
    // clock reads 02:30, half an hour before the rule ends.
    PostMessage(standIn.timePage, WM_DVR_TIME_ACK, WPARAM(at.toSecsSinceEpoch() - 60 * c.minutesBefore));
    QCoreApplication::processEvents();
    if (c.change) page->OnListChosen(1, 2);  // start month
    // Leaving the page is what triggers the question.
    Show<CSystemPageDlg>(SetupSlot::kBasicSetup);
    EXPECT_EQ(g_boxes, c.box ? 1 : 0) << c.minutesBefore;
    const Bytes sent = SentOnOk();
    // Byte 3220 is expected to read 1 when a box was answered yes; otherwise it stays as opened.
    EXPECT_EQ(sent[3220], c.box ? 1 : original[3220]) << c.minutesBefore;
    // Destroys this case's frame before the next case's Open.
    dlg.reset();
  }
}

TEST_F(SystemViews, ATimeAnswerAfterThePageWentReachesNothing) {
  Open(test::FixtureBytes("system-3-14"));
  Show<CDstSetupDlg>(SetupSlot::kDstSetup);
  // The handle is kept to post to once the page is gone.
  const HWND page = standIn.timePage;
  Show<CSystemPageDlg>(SetupSlot::kBasicSetup);
  // Runs the deferred deletions so the DST page is really destroyed, not just hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(standIn.timePage, kNoWindow);
  // Once the page is gone, no window holds that handle any longer, so posting to it fails.
  EXPECT_FALSE(PostMessage(page, WM_DVR_TIME_ACK, 1000));
}

// ---- NTP and the city clock ----

TEST_F(SystemViews, AFailedTimeQueryShowsThePcClock) {
  sim::CTimeServerSim server;
  ASSERT_TRUE(server.Start());
  // The local server answers with only three bytes, so the query fails and the page falls back to
  // the PC clock.
  server.SetMode(sim::CTimeServerSim::Mode::kThreeBytes);
  RegSetString(kTimeServerKey, "Host1", "127.0.0.1");
  RegSetDword(kTimeServerKey, "Port", server.Port());
  ConfigRecord r = test::FixtureRecord("system-3-14");
  r.Set(FieldId::kCityZone, 0, 1);  // +0
  r.Set(FieldId::kDateOrder, 0, 0);
  Open(r.Store());
  auto* page = Show<CNtpSetupDlg>(SetupSlot::kNtpSetup);
  auto* clock = static_cast<CSkinLabel*>(page->Control(791));
  // Waits for the clock label to fill, with 20000 passed as the pump's limit.
  ASSERT_TRUE(testutil::Pump([&] { return !clock->Text().isEmpty(); }, 20000));
  // City zone 1 and date order 0 make the label start with today's UTC date in yyyy-MM-dd form.
  EXPECT_TRUE(clock->Text().startsWith(QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd")))
      << clock->Text().toStdString();
}

// ---- PTZ and sensors ----

TEST_F(SystemViews, ProtocolListSkipsUnnamedProtocolsAndStoresTheProtocolNumber) {
  standIn.sysEtc = test::FixtureSysEtc(true);  // A, (empty), C
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CPtzSetupDlg>(SetupSlot::kPtzSetup);
  ASSERT_NE(page, nullptr);
  // Control 471 is clicked first, then the protocol label of row 0.
  Click(page->Control(471));
  Shot(dlg.get(), "ptz-protocol");
  Choose(page, 806, 1);  // C
  const Bytes sent = SentOnOk();
  // List entry 1 stores protocol number 2, because the unnamed entry is left out of the list but
  // keeps its number.
  EXPECT_EQ(sent[3124], 2);
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, SpeedSliderAtZeroStoresZeroBigEndian) {
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CSystemPageDlg>(SetupSlot::kPtzSpeed);
  ASSERT_NE(page, nullptr);
  auto* slider = static_cast<CSkinSlider*>(page->Control(511));
  // After SetPos the test sends WM_SLIDER_MOVE itself, as a drag would.
  slider->SetPos(0);
  SendMessage(GetWindowHandle(page), WM_SLIDER_MOVE, 511, 0);
  // Position 0 springs back to 1 on the slider, yet 0 is what gets stored.
  EXPECT_EQ(slider->GetPos(), 1);
  static_cast<CSkinSlider*>(page->Control(510))->SetPos(7);
  SendMessage(GetWindowHandle(page), WM_SLIDER_MOVE, 510, 7);
  const Bytes sent = SentOnOk();
  // Both values are stored big-endian over two bytes: the moved-to 0 at 4322, and position 7 as 6
  // at 4320.
  EXPECT_EQ(GetBE16(sent.data() + 4322), 0);
  EXPECT_EQ(GetBE16(sent.data() + 4320), 6);
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, SensorOffOnTickedRowsZeroAndTwo) {
  Open(test::FixtureBytes("system-3-23"));
  auto* page = Show<CSensorSetupDlg>(SetupSlot::kSensorSetup);
  ASSERT_NE(page, nullptr);
  Shot(dlg.get(), "sensor");
  // The 3.23 layout has no Etc button on this page.
  EXPECT_EQ(page->Control(kSensorEtcButton), nullptr);
  // Rows 0 and 2 are ticked. Off on ticked row 0 writes 1 to both ticked rows. On on the unticked
  // row 1 writes 2 to that row alone. Row 3 is untouched.
  Click(page->Control(490));
  Click(page->Control(492));
  Click(page->Control(570));      // Off on row 0
  Click(page->Control(550 + 1));  // On on the unticked row 1
  const Bytes sent = SentOnOk();
  EXPECT_EQ(sent[3088], 1);
  EXPECT_EQ(sent[3089], 2);
  EXPECT_EQ(sent[3090], 1);
  EXPECT_EQ(sent[3091], original[3091]);
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, AlarmTimeThroughTheEtcPage) {
  Open(test::FixtureBytes("system-3-24"));
  auto* page = Show<CSensorSetupDlg>(SetupSlot::kSensorSetup);
  Click(page->Control(kSensorEtcButton));
  auto* etc = dynamic_cast<CSensorEtcDlg*>(dlg->Slot(SetupSlot::kSensorEtc));
  ASSERT_NE(etc, nullptr);
  // Mode 1 makes the time label usable. Its number entry takes 120, which OK commits without any
  // further step.
  Choose(etc, 791, 1);  // mode 1
  Click(etc->Control(793));
  auto* entry = qobject_cast<CSetupNumberDlg*>(dlg->Slot(SetupSlot::kNumberEntry));
  ASSERT_NE(entry, nullptr);
  entry->Edit()->setText("120");
  Shot(dlg.get(), "sensor-etc");
  const Bytes sent = SentOnOk();
  // The mode lands in byte 10236 and the time as a big-endian 32-bit value at 10240.
  EXPECT_EQ(sent[10236], 1);
  EXPECT_EQ(GetBE32(sent.data() + 10240), 120u);
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, AutoDeleteAndSmartSliders) {
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CSystemPageDlg>(SetupSlot::kAutoDelete);
  ASSERT_NE(page, nullptr);
  // A slider at 0 on the auto-delete page is expected as 0 in byte 3104. One Smart click is
  // expected as 1 in byte 4518.
  static_cast<CSkinSlider*>(page->Control(510))->SetPos(0);
  SendMessage(GetWindowHandle(page), WM_SLIDER_MOVE, 510, 0);
  auto* smart = Show<CSmartSetupDlg>(SetupSlot::kSmartSetup);
  ASSERT_NE(smart, nullptr);
  Click(smart->Control(551));
  const Bytes sent = SentOnOk();
  EXPECT_EQ(sent[3104], 0);
  EXPECT_EQ(sent[4518], 1);
  ExpectKeptByRecorder(sent);
}

// The On/Off buttons of the Smart page and the K setting's Yes and No on
// the basic page are light buttons: their captions, lit or not, are dark
// enough to read on them, as on the event action pages.
TEST_F(SystemViews, OnOffAndYesCaptionsReadOnTheirButtons) {
  // The button images come from the resource pack, so it must load before any button is grabbed.
  ASSERT_TRUE(LoadResourcePack());
  Open(test::FixtureBytes("system-3-14"));
  struct Case {
    SetupSlot slot;
    int id;
  };
  const Case cases[] = {{SetupSlot::kSmartSetup, 550}, {SetupSlot::kSmartSetup, 570}, {SetupSlot::kSmartSetup, 551},
                        {SetupSlot::kSmartSetup, 571}, {SetupSlot::kBasicSetup, kKYesButton},
                        {SetupSlot::kBasicSetup, kKNoButton}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto* page = Show<CSystemPageDlg>(c.slot);
    ASSERT_NE(page, nullptr);
    auto* b = qobject_cast<CSkinTextButton*>(page->Control(c.id));
    ASSERT_NE(b, nullptr);
    // The original look is restored after both looks are grabbed, so later cases see the page as
    // it was.
    const int was = b->GetState();
    for (int look : {0, 1}) {
      b->SetState(look);
      const QImage shown = b->grab().toImage();
      // The face at the button's right end, where no caption reaches.
      const QColor face = shown.pixelColor(shown.width() - 8, shown.height() / 2);
      // The caption colour for each look must reach a ratio of at least 4.5 against that face, as
      // measured by test::Contrast.
      EXPECT_GE(test::Contrast(ColorRef(b->m_crText[size_t(look)]), face), 4.5)
          << "look " << look << " on " << face.name().toStdString();
    }
    b->SetState(was);
  }
}

// ---- More basic settings ----

TEST_F(SystemViews, TheLanguageListLeavesOutTheGapAndStoresTheTablePosition) {
  // Byte 2660 holds table position 2; position 1 is the gap, so the third
  // entry of the list is position 3.
  struct Case {
    bool names;
    std::vector<QString> entries;
    QString before, after;
  };
  const Case cases[] = {
      // "ENGLISH" is the recorder's spelling of the first known name; the
      // unterminated name of 16 letters shows its first 15.
      {true, {ResText(5211), "Klingon", "SIXTEEN-LETTERS", ResText(5224)}, "Klingon", "SIXTEEN-LETTERS"},
      {false, {"English", "French", "Japanese"}, "French", "Japanese"},
  };
  for (const Case& c : cases) {
    // Each case opens its own frame and swaps the recorder's table before opening.
    SCOPED_TRACE(c.names ? "the recorder's names" : "built-in names");
    standIn.sysEtc = test::FixtureSysEtc(c.names);
    Open(test::FixtureBytes("system-3-14"));
    auto* page = Show<CBasicSetupDlg>(SetupSlot::kBasicSetup);
    ASSERT_NE(page, nullptr);
    auto* language = static_cast<CSkinLabel*>(page->Control(795));
    EXPECT_EQ(language->Text(), c.before);
    Click(language);
    auto* list = qobject_cast<CSetupPickListDlg*>(dlg->Slot(SetupSlot::kPickList));
    ASSERT_NE(list, nullptr);
    // The gap is not listed, so the list holds one fewer entry than the table. The third entry,
    // index 2, is stored as table position 3.
    ASSERT_EQ(list->VisibleLabels(), int(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) EXPECT_EQ(list->Label(int(i))->Text(), c.entries[i]) << i;
    if (c.names) Shot(dlg.get(), "basic-language");
    list->OnLabelClicked(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(language->Text(), c.after);
    const Bytes sent = SentOnOk();
    Bytes expected = original;
    expected[2660] = 3;
    // Only byte 2660 may change, from 2 to 3.
    EXPECT_EQ(sent, expected);
    ExpectKeptByRecorder(sent);
    dlg.reset();
  }
}

// ---- More accounts ----

TEST_F(SystemViews, OlderLayoutsStoreTheRowsIdAndPasswordZeroPadded) {
  struct Case {
    const char* fixture;
    int login;
    int label;  // the row's ID label
    bool opens;
    size_t idAt, passwordAt;
    // Typed IDs are stored in capitals: "nu" goes in and "NU" comes out.
    const char* typedId = "nu";  // null: the stored ID is left as the edit shows it
    const char* storedId = "NU";
  };
  const Case cases[] = {
      {"system-1-5", 0, 796, true, 2800, 2960},  // two users: row 1
      {"system-2-5", 0, 800, true, 2832, 2992},  // five users: row 2, old bytes behind its zeros
      {"system-2-5", 1, 796, true, 2800, 2960},  // any other login: its own row
      {"system-2-5", 1, 795, false, 0, 0},       // and no other
      {"system-2-5", 1, 800, false, 0, 0},
      // A stored ID longer than what may be typed shows whole, takes no
      // further character and goes back whole with the new password.
      {"system-2-5", 0, 800, true, 2832, 2992, nullptr, "THIRD-USER-NAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fixture << " login " << c.login << " label " << c.label);
    // The login is set before Open; the page chooses which ID labels open from it.
    standIn.session = test::MakeSession(c.login);
    Open(test::FixtureBytes(c.fixture));
    auto* page = Show<CAccountSetupDlg>(SetupSlot::kAccountSetup);
    ASSERT_NE(page, nullptr);
    // The 1.5 layout shows two users only and no tabs.
    if (std::string(c.fixture) == "system-1-5") {
      QWidget* third = page->Control(800);
      EXPECT_TRUE(third == nullptr || !third->isVisible()) << "two users only";
      EXPECT_EQ(page->Control(470), nullptr) << "no tabs";
      Shot(dlg.get(), "account-two-users");
    }
    // For a label the login may not change, clicking opens no list and OK sends the record as
    // opened.
    if (!c.opens) {
      Click(page->Control(c.label));
      EXPECT_EQ(dlg->Slot(SetupSlot::kPickList), nullptr);
      EXPECT_EQ(SentOnOk(), original);
      dlg.reset();
      continue;
    }
    Choose(page, c.label, 0);  // change the ID
    auto* id = qobject_cast<QLineEdit*>(page->Control(530));
    auto* pw = qobject_cast<QLineEdit*>(page->Control(531));
    auto* confirm = qobject_cast<QLineEdit*>(page->Control(532));
    ASSERT_TRUE(id && pw && confirm);
    EXPECT_TRUE(id->isEnabled());
    if (c.typedId) {
      id->setText(c.typedId);
    } else {
      EXPECT_EQ(id->text(), c.storedId);
      // Puts the cursor at the end of the long stored ID and tries a keystroke and a paste. Both
      // must leave the text as it was.
      id->setCursorPosition(int(id->text().size()));
      test::KeyDown(id, 'X', false, QStringLiteral("X"));
      id->insert(QStringLiteral("YZ"));  // what a paste does
    }
    EXPECT_EQ(id->text(), c.storedId);
    pw->setText("42");
    confirm->setText("42");
    auto* add = static_cast<CSkinTextButton*>(page->Control(482));
    ASSERT_TRUE(add->IsButtonEnabled());
    Click(add);
    EXPECT_TRUE(pw->text().isEmpty());
    // After Add the ID edit is disabled, and the row's label shows the stored ID.
    EXPECT_FALSE(id->isEnabled());
    EXPECT_EQ(static_cast<CSkinLabel*>(page->Control(c.label))->Text(), c.storedId);
    const Bytes sent = SentOnOk();
    Bytes expected = original;
    // Both 32-byte fields are zeroed and then filled. For row 1 of 1.5, the ID occupies 2800 to
    // 2831 and the password 2960 to 2991, holding '4', '2' and then zeros.
    std::fill_n(expected.begin() + long(c.idAt), 32, 0);
    std::fill_n(expected.begin() + long(c.passwordAt), 32, 0);
    const std::string storedId = c.storedId;
    std::copy(storedId.begin(), storedId.end(), expected.begin() + long(c.idAt));
    expected[c.passwordAt] = '4';
    expected[c.passwordAt + 1] = '2';
    EXPECT_EQ(sent, expected);
    ExpectKeptByRecorder(sent);
    dlg.reset();
  }
}

TEST_F(SystemViews, DeletingAnIdOnTheOlderLayoutClearsItsPasswordToo) {
  // Entry 1 of row 2's list deletes the ID. Both its ID field and its password field must then
  // read all zeros.
  Open(test::FixtureBytes("system-2-5"));
  auto* page = Show<CAccountSetupDlg>(SetupSlot::kAccountSetup);
  ASSERT_NE(page, nullptr);
  Choose(page, 800, 1);  // delete row 2's ID
  EXPECT_TRUE(static_cast<CSkinLabel*>(page->Control(800))->Text().isEmpty());
  const Bytes sent = SentOnOk();
  Bytes expected = original;
  std::fill_n(expected.begin() + 2832, 32, 0);
  std::fill_n(expected.begin() + 2992, 32, 0);
  EXPECT_EQ(sent, expected);
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, OnThreeZeroUserZeroSetsOthersRightsAndLevelsButNotItsOwnLevel) {
  Open(test::FixtureBytes("system-3-0"));
  auto* page = Show<CAccountSetupDlg>(SetupSlot::kAccountSetup);
  ASSERT_NE(page, nullptr);
  Shot(dlg.get(), "account-3-0");
  // The 3.0 layout has neither tabs nor the check box with id 498.
  EXPECT_EQ(page->Control(470), nullptr) << "no tabs before 3.1";
  EXPECT_EQ(page->Control(498), nullptr);
  // The boxes in control-id order from y 191.
  EXPECT_EQ(page->Control(490)->geometry().topLeft(), QPoint(154, 191));
  EXPECT_EQ(page->Control(497)->geometry().topLeft(), QPoint(154, 191 + 7 * 23));
  // User 0's level label opens no list.
  Click(page->Control(799));
  EXPECT_EQ(dlg->Slot(SetupSlot::kPickList), nullptr) << "user 0's level is never chosen";
  // User 3 is picked; its right in row 0 is toggled and its level is set to entry 1.
  Choose(page, 797, 3);  // user 3
  auto* box = static_cast<CSkinCheckBox*>(page->Control(490));  // right row 0
  const int before = box->GetCheck();
  Click(box);
  EXPECT_NE(box->GetCheck(), before);
  Choose(page, 799, 1);  // user 3's level
  const Bytes sent = SentOnOk();
  Bytes expected = original;
  // Only user 3's right in row 0 (4524 + 3) flips and its level (4588 + 3) becomes 1; nothing else
  // changes.
  expected[4524 + 3] = before ? 0 : 1;
  expected[4588 + 3] = 1;
  EXPECT_EQ(sent, expected);
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, TheNinthRightFrom312) {
  Open(test::FixtureBytes("system-3-9"));
  auto* old = Show<CAccountSetupDlg>(SetupSlot::kAccountSetup);
  ASSERT_NE(old, nullptr);
  // The 3.9 layout has no check box 498. The 3.14 layout places it at (154, 352).
  EXPECT_EQ(old->Control(498), nullptr);
  dlg.reset();
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CAccountSetupDlg>(SetupSlot::kAccountSetup);
  ASSERT_NE(page, nullptr);
  Shot(dlg.get(), "account-3-14");
  auto* box = static_cast<CSkinCheckBox*>(page->Control(498));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->geometry().topLeft(), QPoint(154, 352));
  EXPECT_TRUE(box->isVisible());
  Choose(page, 797, 2);  // user 2
  const int before = box->GetCheck();
  Click(box);
  // The Auto Log-out tab hides it.
  Click(page->Control(471));
  EXPECT_FALSE(box->isVisible());
  const Bytes sent = SentOnOk();
  Bytes expected = original;
  // User 2's byte of the ninth right, at 10108 + 2, is the only change.
  expected[10108 + 2] = before ? 0 : 1;
  EXPECT_EQ(sent, expected);
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, LoginOneChangesNoLiveChannelsOfItself) {
  standIn.session = test::MakeSession(1);
  Open(test::FixtureBytes("system-3-9"));
  auto* account = Show<CAccountSetupDlg>(SetupSlot::kAccountSetup);
  ASSERT_NE(account, nullptr);
  // Its user list starts at user 1: user 0 is not offered.
  Click(account->Control(797));
  auto* list = qobject_cast<CSetupPickListDlg*>(dlg->Slot(SetupSlot::kPickList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Label(0)->Text(), ResText(kTextUser1));
  list->OnLabelClicked(0);
  QCoreApplication::processEvents();
  Click(account->Control(480));
  auto* page = dynamic_cast<CLiveChannelAuthDlg*>(dlg->Slot(SetupSlot::kLiveChannelAuth));
  ASSERT_NE(page, nullptr);
  // All Check, Off and a row click on the page for login 1's own user must all leave the record as
  // opened.
  Click(page->Control(480));  // All Check
  Click(page->Control(570));  // Off
  Click(page->Control(550 + 5));
  EXPECT_EQ(SentOnOk(), original);
}

// ---- More of NTP and the city clock ----

TEST_F(SystemViews, CityClockInTheThreeDateOrders) {
  sim::CTimeServerSim server;
  ASSERT_TRUE(server.Start());
  // The server answers 2024-05-06 12:00 UTC. Zone 14, described as -11:00, makes the clock read
  // 01:00 the same day.
  server.SetTime(QDateTime(QDate(2024, 5, 6), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch());
  RegSetString(kTimeServerKey, "Host1", "127.0.0.1");
  RegSetDword(kTimeServerKey, "Port", server.Port());
  struct Case {
    uint32_t order;
    const char* shown;  // zone 14 (-11:00), DST off
  };
  // Each prefix stops at the tens of minutes, so any time from 01:00 to 01:09 matches: yyyy-MM-dd,
  // then MM-dd-yyyy, then dd-MM-yyyy.
  for (const Case c : {Case{0, "2024-05-06  01:0"}, Case{1, "05-06-2024  01:0"}, Case{2, "06-05-2024  01:0"}}) {
    ConfigRecord r = test::FixtureRecord("system-3-14");
    r.Set(FieldId::kCityZone, 0, 14);
    r.Set(FieldId::kNtpMode, 0, 1);
    r.Set(FieldId::kDstMode, 0, 0);
    r.Set(FieldId::kDateOrder, 0, c.order);
    Open(r.Store());
    auto* page = Show<CNtpSetupDlg>(SetupSlot::kNtpSetup);
    ASSERT_NE(page, nullptr);
    // Tab 1 is opened before the clock is read.
    page->OnTab(1);
    auto* clock = static_cast<CSkinLabel*>(page->Control(791));
    ASSERT_TRUE(testutil::Pump([&] { return !clock->Text().isEmpty(); }, 20000));
    EXPECT_TRUE(clock->Text().startsWith(c.shown)) << c.order << ": " << clock->Text().toStdString();
    if (c.order == 2) Shot(dlg.get(), "ntp-city");
    dlg.reset();
  }
}

// The page's clock against the tz database: the recorder's presets of
// London, New York and Adelaide with a 1:00 offset, the time server a
// minute either side of each change of two years, under two PC zones. The
// time protocol's 32 bits end in February 2036, so the last year is 2035.
TEST_F(SystemViews, CityClockMatchesTheTzDatabaseAroundTheChanges) {
  sim::CTimeServerSim server;
  ASSERT_TRUE(server.Start());
  RegSetString(kTimeServerKey, "Host1", "127.0.0.1");
  RegSetDword(kTimeServerKey, "Port", server.Port());
  standIn.presets = test::FixtureDstInfo();
  struct Case {
    const char* zone;
    uint8_t cityZone, mode;
  };
  const Case cases[] = {{"Europe/London", 1, 2}, {"America/New_York", 20, 3}, {"Australia/Adelaide", 24, 4}};
  // The PC's TZ value is saved, so it can be put back once both PC zones have run.
  const QByteArray oldTz = qgetenv("TZ");
  for (const char* pcZone : {"UTC", "Europe/Berlin"}) {
    qputenv("TZ", pcZone);
    // tzset makes the C library take up the new TZ value.
    tzset();
    for (const Case& c : cases) {
      for (int year : {2008, 2035}) {
        std::string error;
        // Each zone must report two changes in each of the two years.
        const std::vector<test::TzTransition> changes = test::ZoneTransitions(c.zone, year, year, error);
        ASSERT_EQ(changes.size(), 2u) << c.zone << " " << year << ": " << error;
        for (const test::TzTransition& t : changes) {
          for (int side : {-60, 60}) {
            // One minute before a change the offset in force before it applies, one minute after
            // it the offset after it.
            const int64_t at = t.utc + side;
            const int offset = side < 0 ? t.offsetBefore : t.offsetAfter;
            server.SetTime(at);
            // The same fixture each time, with five bytes replaced per case.
            Bytes b = test::FixtureBytes("system-3-14");
            b[3204] = c.mode;
            b[3218] = 1;
            b[3219] = 0;
            b[4140] = c.cityZone;
            b[2661] = 0;
            Open(b);
            auto* page = Show<CNtpSetupDlg>(SetupSlot::kNtpSetup);
            ASSERT_NE(page, nullptr);
            auto* clock = static_cast<CSkinLabel*>(page->Control(791));
            ASSERT_TRUE(testutil::Pump([&] { return !clock->Text().isEmpty(); }, 20000));
            // Date, hours and minutes: the clock may have ticked a few seconds.
            const QString want = QString::fromStdString(FormatCityTime(at + offset, 0)).left(17);
            EXPECT_TRUE(clock->Text().startsWith(want))
                << pcZone << ": " << c.zone << " " << want.toStdString() << " shown as " << clock->Text().toStdString();
            dlg.reset();
          }
        }
      }
    }
  }
  // An unset TZ is unset again rather than set to an empty value.
  if (oldTz.isNull()) {
    qunsetenv("TZ");
  } else {
    qputenv("TZ", oldTz);
  }
  tzset();
}

// ---- More of PTZ ----

TEST_F(SystemViews, BuiltInProtocolsAfterAGapStoreTheirProtocolNumber) {
  standIn.sysEtc = test::FixtureSysEtc(false);  // (2, 3), none, (5, 6), (1, 0), (6, 7)
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CPtzSetupDlg>(SetupSlot::kPtzSetup);
  ASSERT_NE(page, nullptr);
  Click(page->Control(471));
  // Control 471 is clicked, then row 3's protocol label.
  Click(page->Control(806 + 3));
  auto* list = qobject_cast<CSetupPickListDlg*>(dlg->Slot(SetupSlot::kPickList));
  ASSERT_NE(list, nullptr);
  // Four entries from five table entries: the one without a protocol is left out. List entry 1
  // therefore stores protocol number 2 for row 3.
  ASSERT_EQ(list->VisibleLabels(), 4);
  EXPECT_EQ(list->Label(1)->Text(), "Tavik-KB");
  list->OnLabelClicked(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(static_cast<CSkinLabel*>(page->Control(806 + 3))->Text(), "Tavik-KB");
  const Bytes sent = SentOnOk();
  Bytes expected = original;
  expected[3124 + 3] = 2;
  EXPECT_EQ(sent, expected);
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, GroupBaud38400GivesEachRowWhatItsProtocolAccepts) {
  standIn.sysEtc = test::FixtureSysEtc(true);  // A (4 rates), (empty), C (6 rates)
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CPtzSetupDlg>(SetupSlot::kPtzSetup);
  ASSERT_NE(page, nullptr);
  Click(page->Control(471));
  // Row 1 gets protocol C and row 2 gets protocol A. Control 472 is then clicked, and both rows
  // are ticked.
  Choose(page, 806 + 1, 1);  // row 1: C
  Choose(page, 806 + 2, 0);  // row 2: A
  Click(page->Control(472));
  Click(page->Control(490 + 1));
  Click(page->Control(490 + 2));
  Shot(dlg.get(), "ptz-baud");
  // Entry 4 is picked from row 1's list and applied to both ticked rows. Row 1, whose protocol C
  // lists six rates, stores 4. Row 2, whose protocol A lists four, stores 3 and shows 19200 bps.
  Choose(page, 806 + 1, 4);  // 38400 on row 1, for both ticked rows
  EXPECT_EQ(static_cast<CSkinLabel*>(page->Control(806 + 2))->Text(), "19200 bps");
  const Bytes sent = SentOnOk();
  EXPECT_EQ(sent[3124 + 1], 2);
  EXPECT_EQ(sent[3124 + 2], 0);
  EXPECT_EQ(sent[3140 + 1], 4);
  EXPECT_EQ(sent[3140 + 2], 3);
  ExpectKeptByRecorder(sent);
}

TEST_F(SystemViews, ProtocolTablesResentWhileThePageIsOpenAreTheOnesListed) {
  standIn.sysEtc = test::FixtureSysEtc(true);
  Open(test::FixtureBytes("system-3-14"));
  auto* page = Show<CPtzSetupDlg>(SetupSlot::kPtzSetup);
  ASSERT_NE(page, nullptr);
  Click(page->Control(471));
  EXPECT_EQ(static_cast<CSkinLabel*>(page->Control(806 + 1))->Text(), "C");
  // The tables are swapped after the page already shows the named ones.
  standIn.sysEtc = test::FixtureSysEtc(false);  // the recorder sends its tables again, without names
  Click(page->Control(806 + 0));
  auto* list = qobject_cast<CSetupPickListDlg*>(dlg->Slot(SetupSlot::kPickList));
  ASSERT_NE(list, nullptr);
  // The list opened next must follow the new tables, with four entries.
  EXPECT_EQ(list->VisibleLabels(), 4);
  EXPECT_EQ(list->Label(0)->Text(), "Pelco-D");
}

// ---- More sensors ----

TEST_F(SystemViews, TheEtcPagePutsBackWhatTheRecordHeldWhenItOpened) {
  Open(test::FixtureBytes("system-3-24"));  // alarm timer 1, 30 s; key switch on, input 2
  auto* sensor = Show<CSensorSetupDlg>(SetupSlot::kSensorSetup);
  ASSERT_NE(sensor, nullptr);
  Click(sensor->Control(kSensorEtcButton));
  auto* etc = dynamic_cast<CSensorEtcDlg*>(dlg->Slot(SetupSlot::kSensorEtc));
  ASSERT_NE(etc, nullptr);
  auto* time = static_cast<CSkinLabel*>(etc->Control(793));
  EXPECT_TRUE(time->Text().startsWith("30 "));
  Click(time);
  auto* entry = qobject_cast<CSetupNumberDlg*>(dlg->Slot(SetupSlot::kNumberEntry));
  ASSERT_NE(entry, nullptr);
  entry->Edit()->setText("120");
  // Closing the popups commits the typed 120 to the working record.
  dlg->ClosePopups();
  QCoreApplication::processEvents();
  EXPECT_EQ(Rec().Get(FieldId::kAlarmTimerTime), 120u);
  // Switching the mode hides the time label and puts back the 30 held when the page opened.
  Choose(etc, 791, 2);  // another mode: the time of the opening comes back
  EXPECT_FALSE(time->isVisible());
  EXPECT_EQ(Rec().Get(FieldId::kAlarmTimerTime), 30u);
  Choose(etc, 791, 1);
  EXPECT_TRUE(time->Text().startsWith("30 "));
  // Key switch: the fifth input, then off puts back input 2.
  Click(etc->Control(471));
  Choose(etc, 793, 4);
  EXPECT_EQ(Rec().Get(FieldId::kKeySwitchInput), 4u);
  // Mode entry 0 puts back the key-switch input held at opening, 2.
  Choose(etc, 791, 0);
  EXPECT_EQ(Rec().Get(FieldId::kKeySwitchInput), 2u);
  // A new page takes what the record holds then: 120 stays when it goes.
  Click(etc->Control(471 - 1));
  Click(time);
  entry = qobject_cast<CSetupNumberDlg*>(dlg->Slot(SetupSlot::kNumberEntry));
  ASSERT_NE(entry, nullptr);
  entry->Edit()->setText("120");
  dlg->ClosePopups();
  Click(etc->Control(482));  // Prev
  sensor = dynamic_cast<CSensorSetupDlg*>(dlg->Slot(SetupSlot::kSensorSetup));
  ASSERT_NE(sensor, nullptr);
  Click(sensor->Control(kSensorEtcButton));
  etc = dynamic_cast<CSensorEtcDlg*>(dlg->Slot(SetupSlot::kSensorEtc));
  ASSERT_NE(etc, nullptr);
  Choose(etc, 791, 2);
  Choose(etc, 791, 1);
  const Bytes sent = SentOnOk();
  // Final bytes: mode 1 at 10236, 120 big-endian at 10240, and the key-switch bytes 0 and 2 at
  // 10248 and 10249.
  EXPECT_EQ(sent[10236], 1);
  EXPECT_EQ(GetBE32(sent.data() + 10240), 120u);
  EXPECT_EQ(sent[10248], 0);
  EXPECT_EQ(sent[10249], 2);
  ExpectKeptByRecorder(sent);
}

}  // namespace
}  // namespace vidarc
