// The Display and Event setup pages end to end: the main window logs in to
// the simulated recorder, RSetup opens the real setup frame, the test drives
// its pages as an operator does and presses OK; the recorder gets exactly
// the fixture plus the edits (DB_UPDATE_REQ, checked with zlib's CRC-32),
// keeps them for the next RSetup, and tells the client of the new camera
// names and covert cameras (DB_CHANGE). The test mail goes out with unsaved
// edits; its refusal shows the status box; the mail texts are found in no
// file the client writes and nowhere on standard error.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDirIterator>
#include <QFile>
#include <functional>

#include "config_sim.h"
#include "configfixtures.h"
#include "media/display/screenwnd.h"
#include "media/session.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorderfixture.h"
#include "setup/frame/pages/pagewindows.h"
#include "setup/frame/setupwindows.h"
#include "ui/skinbutton.h"
#include "ui/skinedit.h"
#include "ui/skinlabel.h"
#include "uitest.h"
#include "util/bytes.h"

using namespace vidarc;
using testutil::Pump;

namespace {

using Bytes = std::vector<uint8_t>;

// The real frame, run without a loop of its own: it opens, `drive` works its
// pages, then OK (or Cancel when `drive` says so).
class DrivenFrame : public CRemoteSetupDlg {
 public:
  using Drive = std::function<bool(DrivenFrame&)>;  // true: OK
  DrivenFrame(IRecorderWindowOwner* owner, uint8_t* buf, uint8_t alpha, Drive drive)
      : CRemoteSetupDlg(owner, buf, alpha), m_drive(std::move(drive)) {}
  int DoModal() override {
    OnInitDialog();
    show();
    QCoreApplication::processEvents();
    const bool ok = m_drive(*this);
    if (ok)
      OnOK();
    else
      OnCancel();
    return ok ? IDOK : IDCANCEL;
  }
  void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    test::Press(w, QPoint(5, 5));
    test::Release(w, QPoint(5, 5));
    QCoreApplication::processEvents();
  }
  void Menu(SetupMenu m, int id) {
    if (!CRemoteSetupDlg::Menu(m)) Click(Tab(m));
    Click(CRemoteSetupDlg::Menu(m)->Button(id));
  }
  template <class T>
  T* At(SetupSlot s, int id) {
    auto* page = dynamic_cast<CSetupPageWnd*>(Slot(s));
    return page ? page->Control<T>(id) : nullptr;
  }
  void Choose(int index) {
    auto* pick = qobject_cast<CSetupPickListDlg*>(Slot(SetupSlot::kPickList));
    ASSERT_NE(pick, nullptr);
    Click(pick->Label(index));
  }
  static void Type(QWidget* w, const std::string& text) {
    ASSERT_NE(w, nullptr);
    for (char c : text) test::KeyDown(w, c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, false, QString(QChar(c)));
    QCoreApplication::processEvents();
  }

 private:
  Drive m_drive;
};

uint32_t ZlibCrc(const uint8_t* p, size_t n) { return uint32_t(crc32(crc32(0L, Z_NULL, 0), p, uInt(n))); }

// The fixture with texts written in at their offsets: the expected record.
Bytes With(Bytes record, const std::vector<std::pair<size_t, std::string>>& edits) {
  for (const auto& [at, text] : edits) std::copy(text.begin(), text.end(), record.begin() + long(at));
  return record;
}

class SetupPagesE2E : public test::RecorderFixture {
 protected:
  void Use(const char* fixture, uint8_t product) {
    original = test::FixtureBytes(fixture);
    m_sim.config().SetRecord(original);
    m_sim.profile().hello.product_number = product;
    m_sim.profile().noticesAtLogin = true;
    m_sim.live().fps = 2;
  }
  // RSetup with `drive` working the frame; waits for the exchange to end.
  void Setup(DrivenFrame::Drive drive) {
    dlg->SetSetupFrameFactory([drive](IRecorderWindowOwner* o, uint8_t* buf, uint8_t alpha) {
      return std::make_unique<DrivenFrame>(o, buf, alpha, drive);
    });
    const size_t asked = m_sim.MessagesOf(DB_INFO_REQ).size();
    Click(IDC_RSETUP);
    ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(DB_INFO_REQ).size() == asked + 1; }));
    ASSERT_TRUE(Pump([&] { return dlg->Connection() && !dlg->Connection()->IsDbRequestPending(); }));
  }
  // The record of the one accepted update, its CRC checked.
  Bytes Update() {
    const auto up = m_sim.MessagesOf(DB_UPDATE_REQ);
    EXPECT_EQ(up.size(), 1u);
    if (up.size() != 1) return {};
    const Bytes& p = up[0].payload;
    EXPECT_EQ(GetBE32(p.data()), ZlibCrc(p.data() + 4, p.size() - 4));
    return Bytes(p.begin() + 4, p.end());
  }
  Bytes original;
};

}  // namespace

TEST_F(SetupPagesE2E, DisplayEditsReachTheRecorderAndComeBack) {
  Use("display-3-14", 5);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->IsHelloDone(); }));
  Setup([](DrivenFrame& f) {
    f.Menu(SetupMenu::kDisplay, 451);
    auto* covert = dynamic_cast<CSetupRowPageDlg*>(f.Slot(SetupSlot::kCameraCovert));
    EXPECT_NE(covert, nullptr);
    if (covert) f.Click(covert->OnButton(1));
    f.Menu(SetupMenu::kDisplay, 452);
    DrivenFrame::Type(f.At<CNameEdit>(SetupSlot::kCameraName, 530), "z");
    f.Menu(SetupMenu::kDisplay, 453);
    f.Click(f.At<CSkinTextButton>(SetupSlot::kSequence, 590));  // one pane
    return true;
  });
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  EXPECT_EQ(Update(), With(original, {{73, "\x01"}, {95, "Z"}, {600, std::string(1, '\0')}}));
  // The recorder's notice: the new name and covert camera reach the session.
  CScreenNet* net = dlg->Connection();
  ASSERT_TRUE(Pump([&] { return net->CameraName(0) == "cam oneZ"; }));
  ASSERT_TRUE(Pump([&] { return (net->CovertMask() & 0x0002) != 0; }));
  // The next RSetup shows what the recorder kept; Cancel sends nothing.
  bool seen = false;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kDisplay, 452);
    CNameEdit* e = f.At<CNameEdit>(SetupSlot::kCameraName, 530);
    seen = e && e->text() == "cam oneZ";
    f.Menu(SetupMenu::kDisplay, 451);
    auto* covert = dynamic_cast<CSetupRowPageDlg*>(f.Slot(SetupSlot::kCameraCovert));
    seen = seen && covert && covert->OnButton(1)->GetState() == 1;
    return false;
  });
  EXPECT_TRUE(seen);
  EXPECT_EQ(m_sim.MessagesOf(DB_UPDATE_REQ).size(), 1u);
}

TEST_F(SetupPagesE2E, EventEditsTestMailAndItsRefusalKeepingTheMailTextsSecret) {
  const std::string marker = "zq7mark";
  Use("event-3-19", 8);
  testing::internal::CaptureStderr();
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->IsHelloDone(); }));
  int boxesAfterAck = -1, boxesAfterNack = -1;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kEvent, 450);
    for (int edit : {530, 532, 533}) DrivenFrame::Type(f.At<CNameEdit>(SetupSlot::kMailSetup, edit), marker);
    // The test mail with the unsaved edits; the answer is silent.
    const int before = m_boxesClosed;
    f.Click(f.At<CSkinTextButton>(SetupSlot::kMailSetup, 482));
    EXPECT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(SEND_TEST_MAIL_REQ).size() == 1; }));
    Pump([] { return false; }, 300);
    boxesAfterAck = m_boxesClosed - before;
    // Refused with reason 7: the refusal box.
    m_sim.profile().testMailRefusal = 7;
    f.Click(f.At<CSkinTextButton>(SetupSlot::kMailSetup, 482));
    EXPECT_TRUE(Pump([&] { return m_boxesClosed > before; }));
    boxesAfterNack = m_boxesClosed - before;
    // The third type's duration: "90".
    f.Menu(SetupMenu::kEvent, 453);
    f.Click(f.At<CSkinLabel>(SetupSlot::kEventAction3, 795));
    f.Choose(4);
    return true;
  });
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  EXPECT_EQ(boxesAfterAck, 0);
  EXPECT_EQ(boxesAfterNack, 1);
  const Bytes expect = With(original, {{3528, marker + '\0'},
                                       {3768, marker + '\0'},
                                       {3912, marker + '\0'},
                                       {4464, std::string("\0\0\0\x5A", 4)}});
  EXPECT_EQ(Update(), expect);
  const auto mails = m_sim.MessagesOf(SEND_TEST_MAIL_REQ);
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].payload, Bytes(expect.begin() + 3512, expect.begin() + 4028));

  // Log out; the marker is in no file of the data folder or the settings,
  // and nowhere on standard error.
  Click(IDC_BTN_CONNECT);
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find(marker), std::string::npos);
  QDirIterator files(QString::fromStdString(root), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  int scanned = 0;
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_FALSE(file.readAll().contains(QByteArray::fromStdString(marker))) << file.fileName().toStdString();
    ++scanned;
  }
  EXPECT_GT(scanned, 0) << "the client writes its settings and log there";
}

// A recorder of 4, 8 or 16 channels, for an account with or without the
// right to see covert cameras: All Check and On on the covert page make every
// shown camera covert (bytes 72 + c below the channel count, no byte above),
// the recorder keeps it and tells the client, and the display hides those
// cameras from the account without the right only.
struct CovertCase {
  uint8_t channels;
  bool maySeeCovert;
};

class CovertSaved : public SetupPagesE2E, public ::testing::WithParamInterface<CovertCase> {};

TEST_P(CovertSaved, HidesTheShownCamerasFromAnAccountWithoutTheRight) {
  const CovertCase c = GetParam();
  Use("display-3-14", 5);
  m_sim.profile().hello.channel_num = c.channels;
  m_sim.profile().covertMask = 0;
  m_sim.profile().accounts[0].rights[kRightCovert] = c.maySeeCovert ? 1 : 0;
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->IsHelloDone(); }));
  size_t rows = 0;
  Setup([&](DrivenFrame& f) {
    f.Menu(SetupMenu::kDisplay, 451);
    auto* covert = dynamic_cast<CSetupRowPageDlg*>(f.Slot(SetupSlot::kCameraCovert));
    EXPECT_NE(covert, nullptr);
    if (!covert) return false;
    rows = covert->Lines().size();
    f.Click(covert->AllCheckButton());
    f.Click(covert->OnButton(0));
    return true;
  });
  EXPECT_EQ(rows, size_t(c.channels));
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  Bytes expected = original;
  for (int ch = 0; ch < c.channels; ++ch) expected[72 + size_t(ch)] = 1;
  EXPECT_EQ(Update(), expected);

  CScreenNet* net = dlg->Connection();
  const uint16_t shown = uint16_t((1u << c.channels) - 1);
  ASSERT_TRUE(Pump([&] { return (net->CovertMask() & shown) == shown; }));
  ASSERT_TRUE(Pump([&] { return (net->HiddenMask() & shown) == (c.maySeeCovert ? 0 : shown); }));
  for (int ch = 0; ch < c.channels; ++ch)
    EXPECT_EQ(dlg->Display()->IsChannelHidden(ch), !c.maySeeCovert) << "camera " << ch;
}

INSTANTIATE_TEST_SUITE_P(Profiles, CovertSaved,
                         ::testing::Values(CovertCase{4, false}, CovertCase{8, false}, CovertCase{8, true},
                                           CovertCase{16, true}),
                         [](const ::testing::TestParamInfo<CovertCase>& i) {
                           return std::to_string(i.param.channels) + (i.param.maySeeCovert ? "WithRight" : "WithoutRight");
                         });
