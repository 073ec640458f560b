// The System pages end to end: the main window logged in to the simulated
// recorder opens the real setup frame, the pages ask the recorder through
// the connection (its clock, an initialisation) and what OK sends is what
// the recorder keeps, down to the password the next login needs.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <atomic>
#include <functional>
#include <thread>

#include "config_sim.h"
#include "configfixtures.h"
#include "net/helloinfo.h"
#include "net/screennet.h"
#include "ptz_sim.h"
#include "pump.h"
#include "rawclient.h"
#include "recorderfixture.h"
#include "setup/frame/remotesetup.h"
#include "setup/frame/setupwindows.h"
#include "setup/system/systemviews.h"
#include "system_sim.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "uitest.h"
#include "util/bytes.h"

namespace vidarc {
namespace {

using testutil::Pump;

class SystemE2E : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    m_sim.profile().noticesAtLogin = true;
    m_sim.profile().accountsFromRecord = true;
    m_sim.live().fps = 2;
  }
  // The setup frame goes to `drive` until it returns false; the status
  // boxes are confirmed and counted.
  bool OnDialog(QDialog* d) override {
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d)) {
      ++boxes;
      box->m_btnOK.click();
      return true;
    }
    if (auto* frame = qobject_cast<CRemoteSetupDlg*>(d)) {
      ++frameTicks;
      return drive && drive(frame);
    }
    return false;
  }
  void OpenSetup() {
    LogIn();
    ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLoggedIn() && dlg->Connection()->Session().HasRight(kRightSetup); }));
    Click(IDC_RSETUP);
    ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(DB_INFO_REQ).size() == 1; }, 30000));
    ASSERT_TRUE(Pump([&] { return frameTicks > 0; }, 30000)) << "the setup frame did not open";
  }
  std::function<bool(CRemoteSetupDlg*)> drive;
  int boxes = 0;
  int frameTicks = 0;
};

// Presses and releases the left button on a control, as the operator does.
void ClickOn(QWidget* w) {
  ASSERT_NE(w, nullptr);
  test::Press(w, QPoint(5, 5));
  test::Release(w, QPoint(5, 5));
  QCoreApplication::processEvents();
}

// Types digits into an edit, key by key.
void Type(QWidget* w, const char* text) {
  ASSERT_NE(w, nullptr);
  for (const char* c = text; *c; ++c) test::KeyDown(w, *c, false, QString(QChar(*c)));
  QCoreApplication::processEvents();
}

uint16_t LoginAnswer(uint16_t port, const char* id, const char* password) {
  test::RawClient c(port);
  uint8_t hello[kHelloPayloadSize];
  BuildHelloPayload(id, password, hello);
  if (!c.Send(HELLO, std::vector<uint8_t>(hello, hello + sizeof hello))) return 0;
  NetHeader h;
  std::vector<uint8_t> reply;
  if (!c.Read(h, reply)) return 0;
  return h.Command();
}

TEST_F(SystemE2E, TheDstPageAsksTheRecordersClockAndTakesItsAnswer) {
  const uint32_t clock = 1900000000u;  // 2030-03-17
  m_sim.ptz().SetClock(clock);
  CDstSetupDlg* page = nullptr;
  bool answered = false;
  drive = [&](CRemoteSetupDlg* f) {
    if (!page) {
      f->OnSystemTab();
      f->ShowPage(SetupSlot::kDstSetup);
      page = dynamic_cast<CDstSetupDlg*>(f->Slot(SetupSlot::kDstSetup));
      return true;
    }
    if (!answered) {
      // The answer has come when the page's clock is the recorder's.
      const auto ms = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
      const int64_t now = page->Clock().Now(ms);
      if (now < int64_t(clock) || now > int64_t(clock) + 60) return true;
      answered = true;
    }
    f->OnCancel();
    return true;
  };
  OpenSetup();
  ASSERT_TRUE(Pump([&] { return answered; }, 30000));
  ASSERT_TRUE(Pump([&] { return !dlg->Connection()->Session().IsDbRequestPending(); }));
  const auto asked = m_sim.MessagesOf(DVR_TIME_REQ);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].payload.empty());
  uint8_t raw[kNetHeaderSize];
  EncodeHeader(asked[0].header, raw);
  const uint8_t expected[kNetHeaderSize] = {0x00, 0x00, 0x3F, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(raw, raw + sizeof raw), std::vector<uint8_t>(expected, expected + sizeof expected));
  EXPECT_TRUE(m_sim.MessagesOf(DB_UPDATE_REQ).empty());
}

TEST_F(SystemE2E, InitializeSendsTheRequestAndClosesTheFrameWithoutAnUpdate) {
  m_sim.profile().recording = false;
  bool pressed = false;
  drive = [&](CRemoteSetupDlg* f) {
    if (pressed) return true;
    f->OnSystemTab();
    f->ShowPage(SetupSlot::kBasicSetup);
    auto* page = dynamic_cast<CBasicSetupDlg*>(f->Slot(SetupSlot::kBasicSetup));
    if (!page) return true;
    page->OnListChosen(3, 9);  // an edit that must not be sent
    page->OnInitialize();
    pressed = true;
    return true;
  };
  // Accepted, then refused: the refusal is reported in a second box.
  for (const int refusal : {0, 97}) {
    SCOPED_TRACE(refusal);
    m_sim.EditProfile([&](sim::Profile& p) { p.dbInitRefusal = refusal; });
    pressed = false;
    boxes = 0;
    const size_t before = m_sim.MessagesOf(DB_INIT_REQ).size();
    if (refusal == 0) {
      OpenSetup();
    } else {
      frameTicks = 0;
      Click(IDC_RSETUP);
      ASSERT_TRUE(Pump([&] { return frameTicks > 0; }, 30000)) << "the setup frame did not open again";
    }
    ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(DB_INIT_REQ).size() == before + 1; }, 30000));
    ASSERT_TRUE(Pump([&] { return !dlg->Connection()->Session().IsDbRequestPending() && boxes == (refusal ? 2 : 1); }, 30000))
        << boxes << " boxes";
    ASSERT_TRUE(Pump([&] { return qobject_cast<CRemoteSetupDlg*>(QApplication::activeModalWidget()) == nullptr; }))
        << "the frame stays open";
    EXPECT_TRUE(m_sim.MessagesOf(DB_UPDATE_REQ).empty());
  }
}

TEST_F(SystemE2E, APasswordSetOnTheAccountPageIsTheOneTheNextLoginNeeds) {
  EXPECT_EQ(LoginAnswer(m_sim.Port(), "guest", "1111"), HELLO48_ACK);
  int step = 0;
  drive = [&](CRemoteSetupDlg* f) {
    if (step > 0) return true;
    f->OnSystemTab();
    f->ShowPage(SetupSlot::kAccountSetup);
    auto* page = dynamic_cast<CAccountSetupDlg*>(f->Slot(SetupSlot::kAccountSetup));
    if (!page) return true;
    page->OnListChosen(0, 2);  // user 2
    page->OnLabel(1);          // the ID's actions
    page->OnListChosen(1, 0);  // change
    auto* pw = qobject_cast<QLineEdit*>(page->Control(531));
    auto* confirm = qobject_cast<QLineEdit*>(page->Control(532));
    pw->setText("2468");
    confirm->setText("2468");
    page->OnAdd();
    step = 1;
    f->OnOK();
    return true;
  };
  OpenSetup();
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }, 30000));
  const auto up = m_sim.MessagesOf(DB_UPDATE_REQ);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(GetBE32(up[0].payload.data()),
            uint32_t(crc32(0, up[0].payload.data() + 4, uInt(up[0].payload.size() - 4))));
  const std::vector<uint8_t> kept = m_sim.config().Record();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.data() + 4916)), "2468");
  // The recorder serves one client at a time: the main window goes first.
  dlg.reset();
  ASSERT_TRUE(Pump([&] { return !m_sim.ClientConnected(); }, 30000));
  EXPECT_EQ(LoginAnswer(m_sim.Port(), "guest", "2468"), HELLO48_ACK);
  ASSERT_TRUE(Pump([&] { return !m_sim.ClientConnected(); }, 30000));
  EXPECT_EQ(LoginAnswer(m_sim.Port(), "guest", "1111"), BYE48);
  // The new password went to the recorder and nowhere else: not into the
  // settings, the data folder or the logs.
  QDirIterator it(QString::fromStdString(root), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    EXPECT_FALSE(f.readAll().contains("2468")) << f.fileName().toStdString();
  }
}

// The recorder's language and protocol tables reach the pages through the
// connection, also while the recorder sends them again with the PTZ page
// open; its hello's free-passwords bit lets "7093" through; everything
// chosen is what the recorder keeps.
TEST_F(SystemE2E, TheRecordersTablesAndHelloFlagReachThePages) {
  m_sim.profile().sysEtcInfo = test::FixtureBytes("sysetc-info");
  m_sim.profile().sysEtcInfoEx = test::FixtureBytes("sysetc-info-ex");
  m_sim.profile().hello.features |= 0x40;
  int step = 0;
  std::thread resender;
  std::atomic<bool> resent{false};
  QString languageBefore, languageAfter, protocolShown;
  bool addEnabled = false;
  drive = [&](CRemoteSetupDlg* f) {
    if (step == 0) {
      f->OnSystemTab();
      f->ShowPage(SetupSlot::kBasicSetup);
      auto* basic = dynamic_cast<CBasicSetupDlg*>(f->Slot(SetupSlot::kBasicSetup));
      if (!basic) return true;
      languageBefore = static_cast<CSkinLabel*>(basic->Control(795))->Text();
      basic->OnListChosen(0, 2);  // the third name: table position 3
      languageAfter = static_cast<CSkinLabel*>(basic->Control(795))->Text();
      f->ShowPage(SetupSlot::kPtzSetup);
      auto* ptz = dynamic_cast<CPtzSetupDlg*>(f->Slot(SetupSlot::kPtzSetup));
      if (!ptz) return true;
      ptz->OnTab(PtzTab::kProtocol);
      resender = std::thread([&] {
        for (int i = 0; i < 40; ++i) m_sim.SendSysEtc();
        resent = true;
      });
      step = 1;
      return true;
    }
    if (step == 1) {
      auto* ptz = dynamic_cast<CPtzSetupDlg*>(f->Slot(SetupSlot::kPtzSetup));
      if (!ptz) return true;
      ptz->OnTab(PtzTab::kProtocol);  // reads the tables as they come
      if (!resent) return true;
      resender.join();
      ptz->OnListChosen(0, 1);  // C
      protocolShown = static_cast<CSkinLabel*>(ptz->Control(806))->Text();
      f->ShowPage(SetupSlot::kAccountSetup);
      auto* page = dynamic_cast<CAccountSetupDlg*>(f->Slot(SetupSlot::kAccountSetup));
      if (!page) return true;
      page->OnListChosen(0, 2);  // user 2
      page->OnLabel(1);
      page->OnListChosen(1, 0);
      qobject_cast<QLineEdit*>(page->Control(531))->setText("7093");
      qobject_cast<QLineEdit*>(page->Control(532))->setText("7093");
      addEnabled = static_cast<CSkinTextButton*>(page->Control(482))->IsButtonEnabled();
      page->OnAdd();
      step = 2;
      f->OnOK();
    }
    return true;
  };
  OpenSetup();
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }, 60000));
  if (resender.joinable()) resender.join();
  EXPECT_EQ(languageBefore, ResText(5211));  // the recorder's "ENGLISH"
  EXPECT_EQ(languageAfter, "SIXTEEN-LETTERS");
  EXPECT_EQ(protocolShown, "C");
  EXPECT_TRUE(addEnabled);
  const auto up = m_sim.MessagesOf(DB_UPDATE_REQ);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(GetBE32(up[0].payload.data()),
            uint32_t(crc32(0, up[0].payload.data() + 4, uInt(up[0].payload.size() - 4))));
  const std::vector<uint8_t> kept = m_sim.config().Record();
  EXPECT_EQ(kept[2660], 3);
  EXPECT_EQ(kept[3124], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.data() + 4916)), "7093");
  dlg.reset();
  ASSERT_TRUE(Pump([&] { return !m_sim.ClientConnected(); }, 30000));
  EXPECT_EQ(LoginAnswer(m_sim.Port(), "guest", "7093"), HELLO48_ACK);
}

// System, Basic: the language shows the record's language among those the
// recorder reports, and its label (its marker when hovered) opens their
// list, as Date format's opens its own. A recorder that reports none leaves
// the label empty, and an empty label opens nothing.
struct LanguageCase {
  const char* name;
  bool reported;  // the recorder reports its languages
  const char* shown;
  int choices;  // entries of the list the label opens (0: none opens)
};

class SystemLanguage : public SystemE2E, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(SystemLanguage, TheLanguageShowsTheRecordsLanguageAndItsChoices) {
  const LanguageCase c = GetParam();
  if (!c.reported) m_sim.profile().sysEtcInfo.clear();
  QString shown = QStringLiteral("?");
  int choices = -1, dateChoices = -1;
  bool marker = false;
  bool done = false;
  drive = [&](CRemoteSetupDlg* f) {
    if (done) return true;
    done = true;
    ClickOn(f->Tab(SetupMenu::kSystem));
    ClickOn(f->Menu(SetupMenu::kSystem)->Button(450));
    auto* basic = dynamic_cast<CBasicSetupDlg*>(f->Slot(SetupSlot::kBasicSetup));
    EXPECT_NE(basic, nullptr);
    if (!basic) return true;
    auto* language = static_cast<CSkinLabel*>(basic->Control(795));
    shown = language->Text();
    // Hovered, the label shows its marker.
    const QImage plain = language->grab().toImage();
    test::Hover(language, QPoint(5, 5));
    marker = language->grab().toImage() != plain;
    test::Shot(basic, c.reported ? "basic-language.png" : "basic-no-language.png");
    test::Leave(language);
    ClickOn(language);
    auto* pick = qobject_cast<CSetupPickListDlg*>(f->Slot(SetupSlot::kPickList));
    choices = pick ? pick->Layout().count : 0;
    if (pick) test::Shot(pick, "basic-language-list.png");
    f->ClosePopups();
    ClickOn(basic->Control(796));
    pick = qobject_cast<CSetupPickListDlg*>(f->Slot(SetupSlot::kPickList));
    dateChoices = pick ? pick->Layout().count : 0;
    f->OnCancel();
    return true;
  };
  OpenSetup();
  ASSERT_TRUE(Pump([&] { return done && !dlg->Connection()->Session().IsDbRequestPending(); }, 30000));
  EXPECT_EQ(QString::fromLatin1(c.shown), shown);
  EXPECT_EQ(c.choices, choices);
  if (c.reported) {
    EXPECT_TRUE(marker);
  }
  EXPECT_EQ(3, dateChoices) << "Date format's list";
}

INSTANTIATE_TEST_SUITE_P(Recorders, SystemLanguage,
                         ::testing::Values(LanguageCase{"Reported", true, "English", 6},
                                           LanguageCase{"None", false, "", 0}),
                         [](const ::testing::TestParamInfo<LanguageCase>& i) { return std::string(i.param.name); });

// A record of a high version that ends at byte 5000, inside the account
// table: user 4's password (4980-5011) and the archive password (5388) lie
// past its end. The page shows them unavailable and stores nothing of them;
// user 3, held whole, takes a new ID and password. Each tab is lit while it is open.
TEST_F(SystemE2E, TheAccountPageOfAShortRecordStoresOnlyWhatTheRecordHolds) {
  std::vector<uint8_t> record = sim::DefaultRecord();
  sim::SetRecordVersion(record, 3, 23);
  record.resize(5000);
  m_sim.config().SetRecord(record);
  struct Seen {
    int tabLooks[3][3] = {};  // after a click on tab t, the look of each tab
    bool idLabelEnabled4 = true, listOpened4 = true, addEnabled4 = true, editsEnabled4 = true;
    bool rightsEnabled6 = true;
    bool idLabelEnabled3 = false, addEnabled3 = false;
    bool archiveEditsEnabled = true, changeEnabled = true;
    // How the ID label and a right's box look, held and not.
    QColor idEnd4, idEnd3;
    bool rightLikePack6 = true, rightLikePack3 = false;
  } seen;
  // Whether a check box shows exactly the pack's picture for its state (a
  // held one is greyed).
  auto likePack = [](QWidget* w) {
    auto* box = qobject_cast<CSkinCheckBox*>(w);
    if (!box) return false;
    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage pack = ResImage(box->GetCheck() ? 1692 : 1693).convertToFormat(QImage::Format_RGB32);
    return shown.pixel(7, 2) == pack.pixel(7, 2) && shown.pixel(7, 12) == pack.pixel(7, 12);
  };
  // The right end of the ID label, where no text reaches.
  auto idEnd = [](QWidget* w) {
    const QImage shown = w->grab().toImage();
    return shown.pixelColor(shown.width() - 4, shown.height() / 2);
  };
  int step = 0;
  drive = [&](CRemoteSetupDlg* f) {
    if (step > 0) return true;
    step = 1;
    ClickOn(f->Tab(SetupMenu::kSystem));
    ClickOn(f->Menu(SetupMenu::kSystem)->Button(451));
    auto* page = dynamic_cast<CAccountSetupDlg*>(f->Slot(SetupSlot::kAccountSetup));
    EXPECT_NE(page, nullptr);
    if (!page) return true;
    auto control = [page](int id) { return page->Control(id); };
    auto add = [page] { return static_cast<CSkinTextButton*>(page->Control(482))->IsButtonEnabled(); };
    // The tabs, each clicked in turn (the Account tab last, to go on there).
    for (const int t : {1, 2, 0}) {
      ClickOn(control(470 + t));
      for (int k = 0; k < 3; ++k) seen.tabLooks[t][k] = static_cast<CSkinTextButton*>(control(470 + k))->GetState();
      if (t == 2) {
        test::Shot(page, "account-archive-short.png");
        seen.archiveEditsEnabled = control(533)->isEnabled() && control(534)->isEnabled();
        seen.changeEnabled = static_cast<CSkinTextButton*>(control(483))->IsButtonEnabled();
        Type(control(533), "1357");
        Type(control(534), "1357");
        ClickOn(control(483));
      }
    }
    auto chooseUser = [&](int user) {
      ClickOn(control(797));
      auto* pick = qobject_cast<CSetupPickListDlg*>(f->Slot(SetupSlot::kPickList));
      ASSERT_NE(pick, nullptr);
      ClickOn(pick->Label(user));
    };
    chooseUser(4);
    test::Shot(page, "account-user4-short.png");
    seen.idLabelEnabled4 = control(798)->isEnabled();
    seen.idEnd4 = idEnd(control(798));
    ClickOn(control(798));
    seen.listOpened4 = f->Slot(SetupSlot::kPickList) != nullptr;
    seen.editsEnabled4 = control(531)->isEnabled();
    Type(control(531), "9753");
    Type(control(532), "9753");
    seen.addEnabled4 = add();
    ClickOn(control(482));
    chooseUser(6);
    seen.rightsEnabled6 = control(492)->isEnabled();
    seen.rightLikePack6 = likePack(control(492));
    ClickOn(control(492));
    // User 3 is held whole: its ID's list opens the edits and Add stores.
    chooseUser(3);
    seen.idLabelEnabled3 = control(798)->isEnabled();
    seen.idEnd3 = idEnd(control(798));
    seen.rightLikePack3 = likePack(control(492));
    ClickOn(control(798));
    if (auto* pick = qobject_cast<CSetupPickListDlg*>(f->Slot(SetupSlot::kPickList))) ClickOn(pick->Label(0));
    static_cast<QLineEdit*>(control(530))->selectAll();
    Type(control(530), "OPER3");
    Type(control(531), "2468");
    Type(control(532), "2468");
    seen.addEnabled3 = add();
    ClickOn(control(482));
    ClickOn(&f->m_btnOK);
    return true;
  };
  OpenSetup();
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }, 30000));
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(seen.tabLooks[t][k], k == t ? 1 : 0) << "tab " << k << " after a click on tab " << t;
  EXPECT_FALSE(seen.idLabelEnabled4);
  EXPECT_FALSE(seen.listOpened4);
  EXPECT_FALSE(seen.editsEnabled4);
  EXPECT_FALSE(seen.addEnabled4);
  EXPECT_FALSE(seen.rightsEnabled6) << "user 6's rights lie past the end";
  EXPECT_FALSE(seen.archiveEditsEnabled);
  EXPECT_FALSE(seen.changeEnabled);
  EXPECT_TRUE(seen.idLabelEnabled3);
  EXPECT_TRUE(seen.addEnabled3);
  // Held, they look it: the empty ID label greyed, the right's box greyed.
  EXPECT_NE(seen.idEnd4, seen.idEnd3) << "the held ID label looks like one that opens a list";
  EXPECT_FALSE(seen.rightLikePack6) << "the held right looks like one that takes a click";
  EXPECT_TRUE(seen.rightLikePack3);
  // The recorder got the record as it was, with user 3's new password only.
  std::vector<uint8_t> expected = record;
  std::fill(expected.begin() + 4692, expected.begin() + 4724, 0);
  std::copy_n("OPER3", 5, expected.begin() + 4692);
  std::fill(expected.begin() + 4948, expected.begin() + 4980, 0);
  std::copy_n("2468", 4, expected.begin() + 4948);
  const std::vector<uint8_t> kept = m_sim.config().Record();
  ASSERT_EQ(kept.size(), expected.size());
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], expected[i]) << "byte " << i;
}

}  // namespace
}  // namespace vidarc
