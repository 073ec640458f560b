// The main window against the simulated recorder: the notices at login
// (camera names, recording and relay state), the record and relay buttons,
// and the configuration record from RSetup through a setup frame back to the
// recorder, checked with zlib's CRC-32.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFontMetrics>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

#include "app/mainlocal.h"
#include "app/mainsetup.h"
#include "app/fwupgradedlg.h"
#include "app/mainfirmware.h"
#include "app/mainstatus.h"
#include "config/configrecord.h"
#include "config_sim.h"
#include "firmware_sim.h"
#include "net/screennet.h"
#include "pump.h"
#include "recorderfixture.h"
#include "timescale.h"
#include "ui/messagedlg.h"
#include "ui/reshelpers.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skincheck.h"
#include "ui/skinlabel.h"
#include "ui/skinslider.h"
#include "util/bytes.h"
#include "util/crc32.h"
#include "app/localsettings.h"
#include "platform/registry.h"
#include "timescale.h"
#include "mainaccess.h"

using namespace vidarc;
using testutil::Pump;

namespace {

// A setup frame that runs `edit` over the record's bytes while it is "open"
// and ends with OK or Cancel as `result` says.
class TestFrame : public CRemoteSetupDlg {
 public:
  TestFrame(const CRemoteSetupDlg::Links& owner, ConfigRecord record, uint8_t alpha, int result,
            std::function<void(uint8_t*)> edit)
      : CRemoteSetupDlg(owner, std::move(record), alpha), m_result(result), m_edit(std::move(edit)) {}
  int DoModal() override {
    if (m_edit) {
      std::vector<uint8_t> bytes = Exchange().Record().Store();
      m_edit(bytes.data());
      Exchange().Record().Load(bytes.data(), bytes.size());
      WipeBytes(bytes);
    }
    if (m_result == IDOK)
      OnOK();
    else
      OnCancel();
    return m_result;
  }

 private:
  int m_result;
  std::function<void(uint8_t*)> m_edit;
};

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> r(n);
  for (size_t i = 0; i < n; ++i) r[i] = uint8_t(i * 17 + i / 253);
  return r;
}

void PumpFor(int ms) { Pump([] { return false; }, ms); }

uint32_t ZlibCrc(const uint8_t* p, size_t n) { return uint32_t(crc32(crc32(0L, Z_NULL, 0), p, uInt(n))); }

class NoticesE2E : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    m_sim.profile().noticesAtLogin = true;
    m_sim.config().SetCameraTitle(2, "Loading bay");
    m_sim.live().fps = 2;
  }
  void UseFrame(int result, std::function<void(uint8_t*)> edit = {}) {
    PartsOf(*dlg).RemoteSetup().SetFrameFactory([this, result, edit](const CRemoteSetupDlg::Links& o, ConfigRecord record,
                                                            uint8_t alpha) {
      ++frames;
      return std::make_unique<TestFrame>(o, std::move(record), alpha, result, edit);
    });
  }
  bool Idle() {
    return Pump([&] { return dlg->Connection() && !dlg->Connection()->Session().IsDbRequestPending(); });
  }
  // The status boxes' first lines, in the order they showed (the fixture
  // closes them).
  bool OnDialog(QDialog* d) override {
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d); box && box->property("seen").isNull()) {
      box->setProperty("seen", true);
      boxLines.push_back(box->m_szText[0]);
      boxes.emplace_back(box->m_szText.begin(), box->m_szText.begin() + std::min(box->m_nLines, 3));
    }
    return false;
  }
  bool BoxShown(uint32_t text) {
    return Pump([&] { return std::find(boxLines.begin(), boxLines.end(), ResText(text)) != boxLines.end(); });
  }
  int frames = 0;
  std::vector<QString> boxLines;
  std::vector<std::vector<QString>> boxes;  // every line of each
};

}  // namespace

TEST_F(NoticesE2E, NoticesAtLoginAndTheRecordAndRelayButtons) {
  LogIn();
  CScreenNet* net = dlg->Connection();
  ASSERT_TRUE(Pump([&] { return net->Config().RelayState() == 1 && net->Session().CameraName(2) == "Loading bay"; }));
  ASSERT_TRUE(Pump([&] { return Look(IDC_PLAY_RECORD) == int(ButtonLook::kLit); })) << "the recorder records";
  EXPECT_TRUE(net->Session().IsRecordOn());

  Click(IDC_PLAY_RECORD);
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(REC_OFF_REQ).size() == 1; }));
  ASSERT_TRUE(Pump([&] { return !net->Session().IsRecordOn() && Look(IDC_PLAY_RECORD) == int(ButtonLook::kNormal); }));
  EXPECT_FALSE(m_sim.Recording());
  Click(IDC_PLAY_RECORD);
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(REC_ON_REQ).size() == 1; }));
  ASSERT_TRUE(Pump([&] { return net->Session().IsRecordOn(); }));

  // The relay: the other state goes to the recorder, which reports it back.
  PartsOf(*dlg).Status().OnRelay();
  ASSERT_TRUE(Pump([&] { return net->Config().RelayState() == 2 && !net->Session().IsDbRequestPending(); }));
  ASSERT_TRUE(Pump([&] { return Look(IDC_RELAYCTRL) == int(ButtonLook::kLit); }));
  const auto set = m_sim.MessagesOf(SET_DB_UPDATABLE);
  ASSERT_EQ(1u, set.size());
  EXPECT_EQ(2, set[0].payload[0]);
  // Refused by rights: nothing reaches the recorder.
  m_sim.profile().accounts[0].rights[kRightRecord] = 0;
  ASSERT_TRUE(m_sim.SendRightsNotice());
  ASSERT_TRUE(Pump([&] { return !net->Session().HasRight(kRightRecord); }));
  Click(IDC_PLAY_RECORD);
  PumpFor(200);
  EXPECT_EQ(1u, m_sim.MessagesOf(REC_OFF_REQ).size());
}

TEST_F(NoticesE2E, ARecordInFragmentsIsEditedAndAccepted) {
  m_sim.config().SetRecord(Pattern(29996));  // 30,000 bytes with the CRC
  m_sim.config().SetFragmentSize(1000);
  UseFrame(IDOK, [](uint8_t* buf) { buf[2000] ^= 0x5A; });
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  Click(IDC_RSETUP);
  Click(IDC_RSETUP);  // while the first is pending: nothing more goes out
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(1u, m_sim.MessagesOf(DB_INFO_REQ).size());
  EXPECT_EQ(1, frames);
  const auto up = m_sim.MessagesOf(DB_UPDATE_REQ);
  ASSERT_EQ(1u, up.size());
  ASSERT_EQ(30000u, up[0].payload.size());
  EXPECT_EQ(ZlibCrc(up[0].payload.data() + 4, 29996), GetBE32(up[0].payload.data()));
  std::vector<uint8_t> expect = Pattern(29996);
  expect[2000] ^= 0x5A;
  EXPECT_EQ(expect, m_sim.config().Record());
}

TEST_F(NoticesE2E, ExchangesThatEndWithoutAnUpdate) {
  struct Case {
    const char* what;
    std::function<void(sim::CRecorderSim&)> setup;
    int result;
    int frames;
    uint32_t box = 0;  // the first line of the status box that follows (0: none checked)
  };
  const Case cases[] = {
      {"cancelled", [](sim::CRecorderSim&) {}, IDCANCEL, 1},
      {"damaged record", [](sim::CRecorderSim& s) { s.config().SetCorruptCrc(true); }, IDOK, 0, 5050},
      {"refused", [](sim::CRecorderSim& s) { s.config().SetInfoRefusal(2); }, IDOK, 0},
      // The client cannot send it: the box says so, not that the recorder
      // could not.
      {"too long to send back", [](sim::CRecorderSim& s) { s.config().SetRecord(Pattern(69996)); }, IDOK, 1, 5095},
  };
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_sim.config().SetCorruptCrc(false);
    m_sim.config().SetInfoRefusal(0);
    c.setup(m_sim);
    frames = 0;
    UseFrame(c.result);
    const size_t asked = m_sim.MessagesOf(DB_INFO_REQ).size();
    Click(IDC_RSETUP);
    ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(DB_INFO_REQ).size() == asked + 1; }));
    ASSERT_TRUE(Idle()) << "the exchange ends, the buttons that wait for it work again";
    EXPECT_EQ(c.frames, frames);
    EXPECT_TRUE(m_sim.MessagesOf(DB_UPDATE_REQ).empty());
    if (c.box) EXPECT_TRUE(BoxShown(c.box));
    EXPECT_EQ(0u, dlg->Connection()->Config().EditedRecordLength()) << "nothing of the record is kept";
  }
}

// A rights notice that takes the setup right between the request and the
// record: no frame opens and the exchange ends.
TEST_F(NoticesE2E, ARecordAfterTheSetupRightWentOpensNoFrame) {
  UseFrame(IDOK);
  LogIn();
  CScreenNet* net = dlg->Connection();
  ASSERT_TRUE(Pump([&] { return net->Session().IsHelloDone() && net->Session().HasRight(kRightSetup); }));
  m_sim.EditProfile([](sim::Profile& p) { p.accounts[0].rights[kRightSetup] = 0; });
  m_sim.config().SetRightsBeforeAnswer(true);
  Click(IDC_RSETUP);
  ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.config().InfoRequests() == 1; }));
  ASSERT_TRUE(Pump([&] { return !net->Session().HasRight(kRightSetup); }));
  ASSERT_TRUE(Idle()) << "the exchange ends with the record";
  PumpFor(300);
  EXPECT_EQ(0, frames);
  EXPECT_FALSE(PartsOf(*dlg).RemoteSetup().FrameOpen());
  EXPECT_EQ(0u, net->Config().EditedRecordLength());
  EXPECT_TRUE(m_sim.MessagesOf(DB_UPDATE_REQ).empty());
}

// The record button shows the recorder's recording only while there is a
// connection: however it goes, the button goes dark, and a look that the
// gone connection posted on its way out does not light it again.
TEST_F(NoticesE2E, TheRecordButtonGoesDarkWithTheConnection) {
  struct Case {
    const char* how;
    std::function<void()> end;
    bool restart;  // the recorder went away and comes back for the next case
  };
  const Case cases[] = {
      {"the recorder closes the socket", [&] { m_sim.CloseClient(); }, false},
      {"the recorder goes away", [&] { m_sim.Stop(); }, true},
      {"the operator logs out", [&] { Click(IDC_BTN_CONNECT); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    LogIn();
    ASSERT_TRUE(Pump([&] { return Look(IDC_PLAY_RECORD) == int(ButtonLook::kLit); })) << "the recorder records";
    const uint16_t port = m_sim.Port();
    c.end();
    ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
    ASSERT_TRUE(Pump([&] { return !PartsOf(*dlg).Status().StatusBoxOpen(); }));
    EXPECT_EQ(int(ButtonLook::kNormal), Look(IDC_PLAY_RECORD));
    PostMessage(dlg->GetSafeHwnd(), WM_SET_BUTTON_LOOK, WPARAM(IDC_PLAY_RECORD), LPARAM(int(ButtonLook::kLit)));
    PumpFor(100);
    EXPECT_EQ(int(ButtonLook::kNormal), Look(IDC_PLAY_RECORD)) << "a late look of the gone connection";
    if (c.restart) ASSERT_TRUE(m_sim.Start(port));
    ASSERT_TRUE(m_sim.WaitFor([&] { return !m_sim.ClientConnected(); }));
  }
}

// OK after the setup right or the connection went while the frame was open
// (its close still on the way): nothing is sent and a box says so.
TEST_F(NoticesE2E, OkAfterTheRightOrTheConnectionWentSendsNothingAndSaysSo) {
  struct Case {
    const char* what;
    bool dropConnection;
  };
  for (const Case c : {Case{"right withdrawn", false}, Case{"connection gone", true}}) {
    SCOPED_TRACE(c.what);
    boxLines.clear();
    m_sim.EditProfile([](sim::Profile& p) { p.accounts[0].rights[kRightSetup] = 1; });
    UseFrame(IDOK, [&](uint8_t* buf) {
      buf[10] ^= 0x5A;
      if (c.dropConnection) {
        m_sim.CloseClient();
        // The connection's own box first, so that the next one is not
        // dropped behind it.
        ASSERT_TRUE(Pump([&] {
          return dlg->Connection() == nullptr && !boxLines.empty() && !PartsOf(*dlg).Status().StatusBoxOpen();
        }));
      } else {
        m_sim.EditProfile([](sim::Profile& p) { p.accounts[0].rights[kRightSetup] = 0; });
        ASSERT_TRUE(m_sim.SendRightsNotice());
        ASSERT_TRUE(Pump([&] { return !dlg->Connection()->Session().HasRight(kRightSetup); }));
      }
    });
    LogIn();
    ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
    Click(IDC_RSETUP);
    ASSERT_TRUE(Pump([&] { return frames == 1 && !PartsOf(*dlg).RemoteSetup().FrameOpen(); }));
    EXPECT_TRUE(BoxShown(5094));
    EXPECT_TRUE(m_sim.MessagesOf(DB_UPDATE_REQ).empty());
    if (dlg->Connection()) {
      EXPECT_FALSE(dlg->Connection()->Session().IsDbRequestPending());
      EXPECT_EQ(0u, dlg->Connection()->Config().EditedRecordLength());
      Click(IDC_BTN_CONNECT);  // log out for the next case
      ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
    }
    frames = 0;
  }
}

// The same OK while another report's box is on its way (it opens first):
// the box that says nothing was sent waits for it instead of being dropped.
TEST_F(NoticesE2E, TheNothingSentBoxWaitsForAnotherOpenBox) {
  ASSERT_TRUE(LoadResourcePack());
  ASSERT_FALSE(ResText(5094).isEmpty());
  m_sim.EditProfile([](sim::Profile& p) { p.accounts[0].rights[kRightSetup] = 1; });
  UseFrame(IDOK, [&](uint8_t* buf) {
    buf[10] ^= 0x5A;
    m_sim.EditProfile([](sim::Profile& p) { p.accounts[0].rights[kRightSetup] = 0; });
    ASSERT_TRUE(m_sim.SendRightsNotice());
    ASSERT_TRUE(Pump([&] { return !dlg->Connection()->Session().HasRight(kRightSetup); }));
    // Another report is already queued when the frame closes.
    PartsOf(*dlg).Status().PostStatus(kStatusSetupSaved, 0);
  });
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  Click(IDC_RSETUP);
  ASSERT_TRUE(Pump([&] { return frames == 1 && !PartsOf(*dlg).RemoteSetup().FrameOpen(); }));
  ASSERT_TRUE(BoxShown(5094));
  ASSERT_EQ(2u, boxLines.size());
  EXPECT_EQ(ResText(5076), boxLines[0]);
  EXPECT_EQ(ResText(5094), boxLines[1]);
  EXPECT_TRUE(m_sim.MessagesOf(DB_UPDATE_REQ).empty());
}

// A configuration request the recorder never answers whole: after the
// connection's time the exchange ends, the status box says the recorder did
// not answer, no frame opens (not even for the answer's late rest), and
// RSetup works again.
namespace {
class SetupAnswerE2E : public NoticesE2E {
 protected:
  bool OnDialog(QDialog* d) override {
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d)) {
      std::vector<QString> lines(box->m_szText.begin(), box->m_szText.begin() + std::min(box->m_nLines, 3));
      boxes.push_back(lines);
      box->m_btnOK.click();
      return true;
    }
    return false;
  }
  std::vector<std::vector<QString>> boxes;
};
}  // namespace

TEST_F(SetupAnswerE2E, ARequestWithoutAWholeAnswerEndsWithABox) {
  struct Case {
    const char* what;
    std::function<void(sim::CRecorderSim&)> misbehave, mend;
  };
  const Case cases[] = {
      {"no answer",
       [](sim::CRecorderSim& s) { s.SetHandler(DB_INFO_REQ, [](sim::CRecorderSim&, const sim::Message&) {}); },
       [](sim::CRecorderSim& s) { s.config().Attach(s); }},
      {"no last fragment", [](sim::CRecorderSim& s) { s.config().SetInfoWithoutLast(true); },
       [](sim::CRecorderSim& s) { s.config().SetInfoWithoutLast(false); }},
  };
  m_sim.config().SetFragmentSize(1000);
  UseFrame(IDCANCEL);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  dlg->Connection()->Config().SetDbAnswerLimit(700);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    frames = 0;
    c.misbehave(m_sim);
    const size_t asked = m_sim.MessagesOf(DB_INFO_REQ).size();
    Click(IDC_RSETUP);
    ASSERT_TRUE(Pump([&] { return !boxes.empty(); }));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(std::vector<QString>{ResText(5087)}, boxes[0]);
    EXPECT_FALSE(dlg->Connection()->Session().IsDbRequestPending());
    EXPECT_EQ(asked + 1, m_sim.MessagesOf(DB_INFO_REQ).size());
    if (std::string(c.what) == "no last fragment") {
      // The rest of the late answer, with its flag, changes nothing.
      std::vector<uint8_t> tail(100, 0x11);
      ASSERT_TRUE(m_sim.SendMessage(DB_INFO_ACK, tail, 0, true));
    }
    PumpFor(300);
    EXPECT_EQ(0, frames);
    // The recorder answers again: RSetup opens the frame.
    c.mend(m_sim);
    Click(IDC_RSETUP);
    ASSERT_TRUE(Pump([&] { return frames == 1; }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(asked + 2, m_sim.MessagesOf(DB_INFO_REQ).size());
  }
  EXPECT_TRUE(dlg->Connection() != nullptr);
}

// The real setup frame over what the recorder serves: each frame that
// shows is counted and handed to `onFrame` (Cancel by mouse when none),
// which may keep it open while the test does more (true: still held).
namespace {
class SetupFrameE2E : public NoticesE2E {
 protected:
  bool OnDialog(QDialog* d) override {
    if (auto* frame = qobject_cast<CRemoteSetupDlg*>(d)) {
      if (frame->property("counted").isNull()) {
        frame->setProperty("counted", true);
        ++frames;
      }
      if (onFrame && onFrame(frame)) return true;
      QTest::mouseClick(&frame->m_btnCancel, Qt::LeftButton);
      return true;
    }
    return NoticesE2E::OnDialog(d);
  }
  std::function<bool(CRemoteSetupDlg*)> onFrame;
};
}  // namespace

// A record too short to hold the fields the pages show opens no frame, and a
// box says why; the shortest record that holds them opens one.
TEST_F(SetupFrameE2E, ARecordTooShortForThePagesOpensNoFrameAndSaysSo) {
  const std::vector<uint8_t> whole = sim::DefaultRecord();
  ASSERT_GE(whole.size(), MinimumEditableLength());
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  struct Case {
    size_t length;
    bool opens;
  };
  for (const Case c : {Case{0, false}, Case{10, false}, Case{100, false}, Case{MinimumEditableLength() - 1, false},
                       Case{MinimumEditableLength(), true}}) {
    SCOPED_TRACE(c.length);
    m_sim.config().SetRecord(std::vector<uint8_t>(whole.begin(), whole.begin() + long(c.length)));
    frames = 0;
    boxLines.clear();
    const size_t asked = m_sim.MessagesOf(DB_INFO_REQ).size();
    Click(IDC_RSETUP);
    ASSERT_TRUE(m_sim.WaitFor([&] { return m_sim.MessagesOf(DB_INFO_REQ).size() == asked + 1; }));
    if (c.opens) {
      ASSERT_TRUE(Pump([&] { return frames == 1 && !PartsOf(*dlg).RemoteSetup().FrameOpen(); }));
    } else {
      ASSERT_TRUE(BoxShown(5105));
      EXPECT_EQ(std::vector<QString>{ResText(5105)}, boxLines);
      EXPECT_EQ(0, frames);
    }
    ASSERT_TRUE(Idle()) << "the exchange ends; RSetup works again";
    EXPECT_EQ(0u, dlg->Connection()->Config().EditedRecordLength());
  }
  EXPECT_TRUE(m_sim.MessagesOf(DB_UPDATE_REQ).empty());
}

// An update the recorder answers only after the client gave up on it: the
// operator was told that the recorder did not answer, and the late
// acceptance, coming while a newer frame is open, says nothing, ends
// nothing and leaves the record that frame edits, which OK then sends.
TEST_F(SetupFrameE2E, ALateAcceptanceLeavesTheNewerFrameAndItsExchangeAlone) {
  LogIn();
  CScreenNet* net = dlg->Connection();
  ASSERT_TRUE(Pump([&] { return net->Session().IsHelloDone() && net->Session().IsRecordOn(); }));
  m_sim.SetAnswerTiming(DB_UPDATE_REQ, sim::CRecorderSim::AnswerTiming::kHeld);
  const int limit = int(testutil::Scaled(300).count());
  bool lateSeen = false;
  onFrame = [&](CRemoteSetupDlg* frame) {
    if (!frame->property("ok").isNull()) return true;
    if (frames == 1) {
      // The first update may wait only briefly.
      net->Config().SetDbAnswerLimit(limit);
      frame->setProperty("ok", true);
      QTest::mouseClick(&frame->m_btnOK, Qt::LeftButton);
      return true;
    }
    if (!lateSeen) {
      // The recorder answers the first update now, then reports its
      // recording state: once the button shows it, the answer was read.
      lateSeen = true;
      EXPECT_EQ(1, m_sim.ReleaseHeldAnswers());
      m_sim.SetAnswerTiming(DB_UPDATE_REQ, sim::CRecorderSim::AnswerTiming::kAtOnce);
      EXPECT_TRUE(m_sim.SendRecordState(false));
      return true;
    }
    if (Look(IDC_PLAY_RECORD) != int(ButtonLook::kNormal)) return true;
    EXPECT_TRUE(net->Session().IsDbRequestPending()) << "the newer exchange still runs";
    EXPECT_EQ(m_sim.config().Record().size(), net->Config().EditedRecordLength()) << "its record stays";
    frame->setProperty("ok", true);
    QTest::mouseClick(&frame->m_btnOK, Qt::LeftButton);
    return true;
  };
  Click(IDC_RSETUP);
  ASSERT_TRUE(BoxShown(5087)) << "the first update got no answer in time";
  ASSERT_TRUE(Idle());
  EXPECT_EQ(0u, net->Config().EditedRecordLength()) << "the record that update sent is gone";
  net->Config().SetDbAnswerLimit(CConfigExchange::kDbAnswerLimitMs);
  Click(IDC_RSETUP);
  ASSERT_TRUE(Pump([&] { return frames == 2 && !PartsOf(*dlg).RemoteSetup().FrameOpen(); }));
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 2; }));
  ASSERT_TRUE(BoxShown(5076));
  ASSERT_TRUE(Idle());
  const auto updates = m_sim.MessagesOf(DB_UPDATE_REQ);
  ASSERT_EQ(2u, updates.size());
  EXPECT_EQ(m_sim.config().Record().size() + 4, updates[1].payload.size());
  // A barrier for the boxes: the recording state again, after the second
  // acceptance.
  ASSERT_TRUE(m_sim.SendRecordState(true));
  ASSERT_TRUE(
      Pump([&] { return Look(IDC_PLAY_RECORD) == int(ButtonLook::kLit) && !PartsOf(*dlg).Status().StatusBoxOpen(); }));
  EXPECT_EQ((std::vector<QString>{ResText(5087), ResText(5076)}), boxLines)
      << "one \"saved\", for the update that was answered in time";
  EXPECT_EQ(0u, net->Config().EditedRecordLength());
}

// The connection ends while a saved setup waits for the recorder's answer
// (cut, or the recorder ends): the box says the connection was closed and
// that the change may not have been stored. Without a save waiting it says
// only that the connection was closed.
TEST_F(SetupFrameE2E, AConnectionEndingBeforeTheSavesAnswerSaysTheChangeMayNotBeStored) {
  struct Case {
    const char* name;
    bool saveWaits;
    bool recorderEnds;  // else the connection is cut
    std::vector<QString> lines;
  };
  const Case cases[] = {
      {"cut, nothing waits", false, false, {ResText(5079)}},
      {"cut while the save waits", true, false, {ResText(5079), ResText(6288)}},
      {"the recorder ends while the save waits", true, true, {ResText(5079), ResText(6288)}},
  };
  onFrame = [](CRemoteSetupDlg* frame) {
    if (frame->property("ok").isNull()) {
      frame->setProperty("ok", true);
      QTest::mouseClick(&frame->m_btnOK, Qt::LeftButton);
    }
    return true;
  };
  m_sim.SetAnswerTiming(DB_UPDATE_REQ, sim::CRecorderSim::AnswerTiming::kHeld);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn();
    ASSERT_TRUE(Pump([&] {
      return dlg->Connection() && dlg->Connection()->Session().IsHelloDone() &&
             dlg->Connection()->Session().HasRight(kRightSetup);
    }));
    if (c.saveWaits) {
      const size_t sent = m_sim.MessagesOf(DB_UPDATE_REQ).size();
      Click(IDC_RSETUP);
      ASSERT_TRUE(Pump([&] { return m_sim.MessagesOf(DB_UPDATE_REQ).size() == sent + 1; }));
      ASSERT_TRUE(Pump([&] { return !PartsOf(*dlg).RemoteSetup().FrameOpen(); }));
      ASSERT_TRUE(dlg->Connection()->Session().IsDbRequestPending()) << "the save waits for its answer";
    }
    boxes.clear();
    boxLines.clear();
    if (c.recorderEnds)
      m_sim.Stop();
    else
      m_sim.CloseClient();
    ASSERT_TRUE(BoxShown(5079));
    ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr && !PartsOf(*dlg).Status().StatusBoxOpen(); }));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(c.lines, boxes.back());
  }
}

// A record longer than what the pages see goes through the real frame and
// back whole: OK by mouse on an untouched frame sends it byte for byte, the
// bytes past what the pages edit too, in one message.
TEST_F(SetupFrameE2E, ARecordLongerThanThePagesSeeGoesBackWhole) {
  std::vector<uint8_t> record = sim::DefaultRecord();
  const size_t shown = record.size();
  record.resize(65000);  // 65,004 bytes with the CRC: one message still carries it
  for (size_t i = shown; i < record.size(); ++i) record[i] = uint8_t(i * 13 + i / 241);
  m_sim.config().SetRecord(record);
  m_sim.config().SetFragmentSize(8000);
  onFrame = [](CRemoteSetupDlg* frame) {
    QTest::mouseClick(&frame->m_btnOK, Qt::LeftButton);
    return true;
  };
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  Click(IDC_RSETUP);
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(1, frames);
  const auto up = m_sim.MessagesOf(DB_UPDATE_REQ);
  ASSERT_EQ(1u, up.size());
  ASSERT_EQ(65004u, up[0].payload.size());
  EXPECT_EQ(ZlibCrc(up[0].payload.data() + 4, 65000), GetBE32(up[0].payload.data()));
  EXPECT_TRUE(std::equal(record.begin(), record.end(), up[0].payload.begin() + 4));
  EXPECT_EQ(0u, dlg->Connection()->Config().EditedRecordLength()) << "the accepted record is not kept";
}

// The recorder refuses live video with a reason that has no text: the box
// still says it was refused, with the reason's number.
TEST_F(SetupAnswerE2E, ARefusalWithoutATextShowsItsNumber) {
  ASSERT_TRUE(LoadResourcePack());
  m_sim.live().nackReason = 42;
  LogIn();
  ASSERT_TRUE(Pump([&] { return !m_sim.MessagesOf(LIVE_REQ).empty(); }));
  ASSERT_TRUE(Pump([&] { return !boxes.empty(); }));
  EXPECT_EQ((std::vector<QString>{ResText(5083), ResText(5099).arg(42)}), boxes[0]);
  EXPECT_TRUE(dlg->Connection() != nullptr);
}

TEST_F(NoticesE2E, ASecondRecordWhileTheFrameIsOpenChangesNothing) {
  // Another record with another length comes while the frame is open: the
  // one being edited goes back with its own length.
  std::vector<uint8_t> second(4 + 5000, 0x77);
  PutBE32(second.data(), Crc32(0, second.data() + 4, 5000));
  m_sim.config().SetRecord(Pattern(40000));
  UseFrame(IDOK, [&](uint8_t* buf) {
    ASSERT_TRUE(m_sim.SendMessage(DB_INFO_ACK, second, 0, true));
    PumpFor(500);  // it arrives and is left staged
    buf[10] = 0xEE;
  });
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  Click(IDC_RSETUP);
  ASSERT_TRUE(Pump([&] { return m_sim.config().UpdatesAccepted() == 1; }));
  const auto up = m_sim.MessagesOf(DB_UPDATE_REQ);
  ASSERT_EQ(1u, up.size());
  EXPECT_EQ(40004u, up[0].payload.size());
  EXPECT_EQ(0xEE, up[0].payload[14]);
  EXPECT_EQ(1, frames);
}

TEST_F(NoticesE2E, ARightsNoticeWithoutTheAccountEndsTheConnection) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection() && dlg->Connection()->Session().IsHelloDone(); }));
  m_sim.profile().accounts[0].id = "someone";
  ASSERT_TRUE(m_sim.SendRightsNotice());
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
  EXPECT_GE(m_boxesClosed, 1);
}

// A login the recorder refuses, with a wrong password or a user ID it does
// not know, says that it was refused and what to check: the simulated
// recorder refuses both with the reason a recorder gives for them.
TEST_F(NoticesE2E, ARefusedLoginSaysToCheckTheUserIdAndPassword) {
  ASSERT_TRUE(LoadResourcePack());
  struct Case {
    const char* id;
    const char* password;
  };
  for (const Case c : {Case{"admin", "4321"}, Case{"nobody", "1234"}}) {
    SCOPED_TRACE(c.id);
    boxes.clear();
    LogIn(c.id, c.password);
    ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr && !boxes.empty(); }));
    EXPECT_EQ((std::vector<QString>{ResText(5079), ResText(5057)}), boxes.front());
    EXPECT_TRUE(ResText(5057).contains("user ID") && ResText(5057).contains("password")) << ResText(5057).toStdString();
  }
}

// A recorder's address typed as a name that cannot be found: the box says
// that the name was not found (not that an address could not be assigned),
// and the connection is given up.
TEST_F(NoticesE2E, ANameThatIsNotFoundIsSaidSo) {
  ASSERT_TRUE(LoadResourcePack());
  QTimer::singleShot(50, [] {
    QWidget* login = QApplication::activeModalWidget();
    ASSERT_NE(nullptr, qobject_cast<CConnectDlg*>(login));
    // The reserved top-level name is never found.
    test::Control<QLineEdit>(login, IDC_CONNECT_ADDRESS)->setText("no-such-recorder.invalid");
    test::Control<QLineEdit>(login, IDC_CONNECT_ID)->setText("admin");
    test::Control<QLineEdit>(login, IDC_CONNECT_PASSWORD)->setText("1234");
    test::Control<QAbstractButton>(login, IDOK)->click();
  });
  Click(IDC_BTN_CONNECT);
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr && !boxes.empty(); }, 30000));
  EXPECT_EQ((std::vector<QString>{ResText(5097), ResText(5098)}), boxes.front());
}

// ---- Firmware upgrade ---------------------------------------------------------

namespace {

class FirmwareE2E : public NoticesE2E {
 protected:
  void SetUp() override {
    NoticesE2E::SetUp();
    upgrade = PartsOf(*dlg).LocalSetup().Settings().m_strLocation + "/Upgrade";
    QDir().mkpath(QString::fromStdString(upgrade));
  }
  // The boxes: the first (newer images found) is confirmed, any later one
  // (reboot after the upgrade) refused; the firmware dialog is driven by
  // `drive`, which returns true while the test still holds it.
  bool OnDialog(QDialog* d) override {
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d)) {
      ++boxes;
      fwBoxes.emplace_back(box->m_szText.begin(), box->m_szText.begin() + std::min(box->m_nLines, 3));
      if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        box->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("firmware-box-%1.png").arg(boxes)));
      }
      if (boxes == 1) box->m_btnOK.click(); else box->m_btnCancel.click();
      return true;
    }
    if (auto* fw = qobject_cast<CFwUpgradeDlg*>(d)) return drive && drive(fw);
    return false;
  }
  // The operator's setting of how long the recorder may take to write an
  // image, as the registry file holds it.
  void SetWriteWait(int seconds) {
    RegSetDword(std::string(kLocalSetupKey) + "\\FirmwareWriteWait", "FirmwareWriteWait", uint32_t(seconds));
    PartsOf(*dlg).LocalSetup().LoadLocalSetup();
  }
  bool FwBoxShown(const std::vector<QString>& lines) {
    return std::find(fwBoxes.begin(), fwBoxes.end(), lines) != fwBoxes.end();
  }
  // With VIDARC_SCREENSHOT_DIR set, the widget as it shows now is saved
  // there, to be looked at.
  static void Shot(QWidget* w, const QString& name) {
    const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
  }
  // Images for two parts only: the main firmware and the root file system.
  bool WriteTwoParts() {
    if (!sim::WriteUpgradeImages(upgrade, m_sim.profile().hello, 9000)) return false;
    for (const char* f : {"part2.img", "part4.img", "part5.img", "part6.img"}) std::filesystem::remove(upgrade + "/" + f);
    return true;
  }
  // `drive` runs in the timer that hands dialogs over, which does not fire
  // again until it returns: it must not pump events itself (a box opened
  // meanwhile would wait for that timer forever). It waits across its calls
  // instead: true once `ms` have passed since the first call for `since`.
  static bool Waited(std::chrono::steady_clock::time_point& since, int ms) {
    const auto now = std::chrono::steady_clock::now();
    if (since == std::chrono::steady_clock::time_point{}) since = now;
    return now - since >= std::chrono::milliseconds(ms);
  }
  // The dialog runs inside the test's wait, which cannot end before it: a
  // run that goes wrong is ended by the operator after this long, so that
  // the test fails instead of hanging.
  bool GaveUp(CFwUpgradeDlg* fw, int ms = 45000) {
    if (m_giveUpAt == std::chrono::steady_clock::time_point{})
      m_giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms * testutil::TimeScale());
    if (std::chrono::steady_clock::now() < m_giveUpAt) return false;
    ADD_FAILURE() << "the firmware run did not end";
    if (fw->StopButton()->isVisible()) fw->StopButton()->click();
    fw->CloseButton()->setEnabled(true);
    fw->CloseButton()->click();
    return true;
  }
  std::chrono::steady_clock::time_point m_giveUpAt{};
  std::string upgrade;
  int boxes = 0;
  std::vector<std::vector<QString>> fwBoxes;
  std::function<bool(CFwUpgradeDlg*)> drive;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST_F(FirmwareE2E, EveryNewerPartIsSentBesideTheKeepAlive) {
  ASSERT_TRUE(sim::WriteUpgradeImages(upgrade, m_sim.profile().hello, 20001));  // 8000 + 8000 + 4001
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  dlg->Connection()->KeepAlive().SetKeepAliveInterval(50);
  bool started = false, closed = false;
  int rowsChecked = 0;
  drive = [&](CFwUpgradeDlg* fw) {
    if (!started) {
      for (int r = 0; r < kFwRows; ++r)
        rowsChecked += fw->Rows().Check(r)->GetCheck() && fw->Rows().Check(r)->isEnabled();
      started = true;
      fw->StartButton()->click();
    } else if (!closed && fw->Run().UpdatedCount() == kFwRows) {
      closed = true;
      fw->CloseButton()->click();
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return closed && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000));
  EXPECT_EQ(kFwRows, rowsChecked);
  EXPECT_EQ(2, boxes) << "newer images found, then the reboot question";
  const auto uploads = m_sim.firmware().Uploads();
  ASSERT_EQ(size_t(kFwRows), uploads.size());
  const char* files[] = {"main.img", "part3.img", "part4.img", "part2.img", "part5.img", "part6.img"};
  for (size_t i = 0; i < uploads.size(); ++i) {
    SCOPED_TRACE(files[i]);
    EXPECT_TRUE(uploads[i].complete);
    EXPECT_EQ(3u, uploads[i].messages);
    EXPECT_EQ(ReadFile(upgrade + "/" + files[i]), uploads[i].data);
  }
  // Every message arrived whole and in step: the data messages carry at most
  // 8000 bytes, only the last of each image is flagged, and the keep-alives
  // went on between them.
  int last = 0;
  for (const sim::Message& m : m_sim.MessagesOf(FW_DATA)) {
    EXPECT_LE(m.payload.size(), 8000u);
    last += m.header.IsLastFragment();
  }
  EXPECT_EQ(kFwRows, last);
  EXPECT_GT(m_sim.KeepAliveCount(), 2);
  EXPECT_TRUE(dlg->Connection() != nullptr);
}

// Stop while an image goes out: the recorder never gets a last part, the
// row says the upgrade was cancelled, and the connection ends so that the
// recorder drops the part it holds.
TEST_F(FirmwareE2E, StopDuringAnUploadSendsNoLastPartAndEndsTheConnection) {
  ASSERT_TRUE(sim::WriteUpgradeImages(upgrade, m_sim.profile().hello, 9000));
  // A main image larger than what the sockets hold (sparse, nothing written).
  std::filesystem::resize_file(upgrade + "/main.img", 48u << 20);
  // After the first part the recorder reads nothing more: the sends back up.
  m_sim.SetHandler(FW_DATA, [](sim::CRecorderSim& s, const sim::Message&) { s.StopReading(); });
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  // A send the recorder does not take would be given up only after this
  // long: Stop must not wait for it.
  const int stallMs = 30000 * testutil::TimeScale();
  dlg->Connection()->Intervals().sendStallMs = stallMs;
  int step = 0;
  QString result;
  std::chrono::steady_clock::duration stopTook{};
  int lastPos = -1;
  std::chrono::steady_clock::time_point lastMove{};
  drive = [&](CFwUpgradeDlg* fw) {
    if (step == 0) {
      fw->StartButton()->click();
      step = 1;
    } else if (step == 1 && !m_sim.MessagesOf(FW_DATA).empty()) {
      // Stalled: the sockets are full and the progress no longer moves.
      const int pos = fw->Rows().Progress(0)->GetPos();
      const auto now = std::chrono::steady_clock::now();
      if (pos != lastPos) {
        lastPos = pos;
        lastMove = now;
        return true;
      }
      if (now - lastMove < std::chrono::milliseconds(1000)) return true;
      const auto t0 = std::chrono::steady_clock::now();
      QTest::mouseClick(fw->StopButton(), Qt::LeftButton);
      stopTook = std::chrono::steady_clock::now() - t0;
      result = fw->Rows().Result(0)->Text();
      step = 2;
    } else if (step == 2 && dlg->Connection() == nullptr) {
      fw->CloseButton()->click();
      step = 3;
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return step == 3 && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000));
  EXPECT_EQ(ResText(5190), result);
  // The window came back at once, not when the stalled send gave up.
  EXPECT_LT(stopTook, std::chrono::milliseconds(stallMs / 3));
  for (const sim::Message& m : m_sim.MessagesOf(FW_DATA)) EXPECT_FALSE(m.header.IsLastFragment());
  for (const auto& u : m_sim.firmware().Uploads()) EXPECT_FALSE(u.complete);
  // (The client's end is what the dialog waited for: the recorder, reading
  // nothing, may only see it once it reads again.)
}

// Every row carries the image of the part it is named for, by the names the
// recorder gives its parts (boot loader, kernel, root file system, front
// panel, logo, extra part): the label, the part type asked for, the image
// sent and the row's progress agree. Without the extra part the kernel has
// no row and the logo and the extra part move up with their names.
namespace {
class FirmwareRowsE2E : public FirmwareE2E {
 protected:
  void ExpectRowsNamedForTheirParts(bool extraPart);
};

void FirmwareRowsE2E::ExpectRowsNamedForTheirParts(bool extraPart) {
  LoadResourcePack();
  if (!extraPart)
    m_sim.EditProfile([](sim::Profile& p) {
      p.hello.product_major_ver = 0;
      p.hello.product_minor_ver = 1;
    });
  const HelloInfo hello = m_sim.profile().hello;
  ASSERT_TRUE(sim::WriteUpgradeImages(upgrade, hello, 9000));
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  const int rows = extraPart ? kFwRows : kFwRows - 1;
  std::vector<QString> labels(kFwRows);
  std::vector<int> progress(kFwRows, -1);
  bool started = false, closed = false;
  drive = [&](CFwUpgradeDlg* fw) {
    if (!started) {
      for (int r = 0; r < kFwRows; ++r)
        if (auto* l = test::Control<CSkinLabel>(fw, 790 + r)) labels[size_t(r)] = l->Text();
      if (const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        fw->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(extraPart ? "firmware-rows.png" : "firmware-rows-5.png"));
      }
      started = true;
      fw->StartButton()->click();
    } else if (!closed && fw->Run().UpdatedCount() == rows) {
      for (int r = 0; r < kFwRows; ++r) progress[size_t(r)] = fw->Rows().Progress(r)->GetPos();
      closed = true;
      fw->CloseButton()->click();
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return closed && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000));
  // The labels as an operator reads them, by the recorder's part names.
  const std::map<std::string, QString> named = {{sim::kSimModelText, "Main"}, {"rootfs", "Root FS"},
                                                {"front", "Front"},           {"kernel", "Kernel"},
                                                {"logo", "Logo"},             {"extra", "Extra"}};
  const auto uploads = m_sim.firmware().Uploads();
  ASSERT_EQ(size_t(rows), uploads.size());
  for (int r = 0; r < rows; ++r) {
    SCOPED_TRACE(r);
    const sim::FirmwareUpload& u = uploads[size_t(r)];
    ASSERT_GE(u.type, 0);
    ASSERT_LT(u.type, 20);
    const std::string part = hello.FirmName[u.type];
    ASSERT_EQ(1u, named.count(part)) << part;
    EXPECT_EQ(named.at(part), labels[size_t(r)]) << part;
    EXPECT_EQ(100, progress[size_t(r)]) << part;
    EXPECT_TRUE(u.complete);
    // The image sent is the one for that part.
    if (u.type != 0) {
      ASSERT_GE(u.data.size(), 64u);
      EXPECT_EQ(part, std::string(reinterpret_cast<const char*>(u.data.data() + 32)));
    }
  }
  if (!extraPart) {
    EXPECT_TRUE(labels[5].isEmpty()) << "the sixth row carries no part";
    EXPECT_EQ(0, progress[5]);
  }
}
}  // namespace

TEST_F(FirmwareRowsE2E, EveryRowCarriesTheImageOfThePartItIsNamedFor) { ExpectRowsNamedForTheirParts(true); }

TEST_F(FirmwareRowsE2E, WithoutTheExtraPartTheRowsKeepTheirPartsNames) { ExpectRowsNamedForTheirParts(false); }

// The keys of the dialog: Enter does nothing and Alt+F4 is swallowed;
// Escape ends it without the notice that Close posts after an update (no
// question to restart the recorder).
TEST_F(FirmwareE2E, EscapeEndsTheDialogWithoutCloseNotice) {
  ASSERT_TRUE(sim::WriteUpgradeImages(upgrade, m_sim.profile().hello, 9000));
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool ends;
  };
  const KeyCase keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier, false},
                          {"Enter", Qt::Key_Enter, Qt::KeypadModifier, false},
                          {"Alt+F4", Qt::Key_F4, Qt::AltModifier, false},
                          {"Escape", Qt::Key_Escape, Qt::NoModifier, true}};
  bool started = false, keysDone = false;
  std::vector<std::string> wrong;
  drive = [&](CFwUpgradeDlg* fw) {
    if (!started) {
      started = true;
      fw->StartButton()->click();
    } else if (!keysDone && fw->Run().UpdatedCount() == kFwRows) {
      keysDone = true;
      for (const KeyCase& k : keys) {
        QTest::keyClick(fw, k.key, k.mods);
        QApplication::processEvents();
        if (fw->isVisible() == k.ends) wrong.push_back(k.name);
      }
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return keysDone && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000));
  EXPECT_TRUE(wrong.empty()) << (wrong.empty() ? "" : wrong.front());
  EXPECT_EQ(size_t(kFwRows), m_sim.firmware().Uploads().size());
  PumpFor(300);
  EXPECT_EQ(1, boxes) << "no question to restart the recorder";
  EXPECT_TRUE(dlg->Connection() != nullptr);
}

// A recorder that never confirms: the wait for FW_DATA_RX_DONE runs out with
// the row failed, and since the recorder may hold only part of the image the
// connection ends, nothing more is asked and the box says the upgrade
// failed. Without FW_UPDATE_DONE alone the recorder holds the whole image
// and may still be writing it: the row fails and the box names the wait and
// its setting, but nothing more is asked while the request waits for its
// answer, and the connection stays.
namespace {
class FirmwareWaitE2E : public FirmwareE2E {
 protected:
  void RunUnconfirmed(bool rxDone) {
    ASSERT_TRUE(LoadResourcePack());
    ASSERT_TRUE(sim::WriteUpgradeImages(upgrade, m_sim.profile().hello, 9000));
    m_sim.firmware().SetConfirmations(rxDone, false);
    SetWriteWait(1);
    LogIn();
    ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
    bool started = false, stopped = false;
    std::chrono::steady_clock::time_point failedSince{};
    drive = [&](CFwUpgradeDlg* fw) {
      if (GaveUp(fw)) return true;
      if (!started) {
        started = true;
        CFirmwareRequest& request = dlg->Connection()->Firmware();
        request.SetAnswerLimits({2000, 600, request.Limits().writeMs});
        QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
        return true;
      }
      results.clear();
      for (int r = 0; r < kFwRows; ++r) results.push_back(fw->Rows().Result(r)->Text());
      if (!stopped && !results[0].isEmpty() && fw->CloseButton()->isEnabled() && !fw->Run().Upload().Uploading()) {
        // The row failed: some time more for a request that should not
        // come, then the operator gives up.
        if (!Waited(failedSince, 500)) return true;
        requestsBeforeStop = m_sim.MessagesOf(FW_UPDATE_REQ).size();
        stopped = true;
        if (fw->StopButton()->isVisible()) QTest::mouseClick(fw->StopButton(), Qt::LeftButton);
        QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
      }
      return true;
    };
    Click(IDC_FIRMUP);
    ASSERT_TRUE(Pump([&] { return started && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000));
  }
  std::vector<QString> results;
  size_t requestsBeforeStop = 0;
};
}  // namespace

TEST_F(FirmwareWaitE2E, NoDataConfirmationFailsTheRowAndEndsTheConnection) {
  RunUnconfirmed(false);
  ASSERT_EQ(size_t(kFwRows), results.size());
  EXPECT_EQ(ResText(5193), results[0]);
  for (int r = 1; r < kFwRows; ++r) EXPECT_TRUE(results[size_t(r)].isEmpty()) << r;
  EXPECT_EQ(1u, m_sim.MessagesOf(FW_UPDATE_REQ).size()) << "nothing more is asked";
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }));
  ASSERT_TRUE(Pump([&] { return FwBoxShown({ResText(5063), ResText(5088)}); }));
  PumpFor(300);
  EXPECT_EQ(2, boxes) << "newer images found, then the failed upgrade; no question to restart the recorder";
}

TEST_F(FirmwareWaitE2E, NoWritingConfirmationFailsTheRowAndAsksNothingMore) {
  RunUnconfirmed(true);
  ASSERT_EQ(size_t(kFwRows), results.size());
  EXPECT_EQ(ResText(5193), results[0]);
  for (int r = 1; r < kFwRows; ++r) EXPECT_TRUE(results[size_t(r)].isEmpty()) << r;
  EXPECT_EQ(1u, requestsBeforeStop) << "no request while the first waits for its answer";
  EXPECT_EQ(1u, m_sim.MessagesOf(FW_UPDATE_REQ).size());
  ASSERT_EQ(1u, m_sim.firmware().Uploads().size());
  EXPECT_TRUE(m_sim.firmware().Uploads()[0].complete);
  // The box says the upgrade failed, how long it waited and which setting
  // sets that.
  EXPECT_TRUE(FwBoxShown({ResText(5063), ResText(5195).arg(1), ResText(5196)}));
  PumpFor(300);
  EXPECT_TRUE(dlg->Connection() != nullptr);
}

// The recorder writes each image for longer than the operator's setting
// lets the dialog wait: the row fails when the wait runs out, but no other
// request goes out while the recorder writes; its late word lands on the
// row whose image it wrote, and the next row is asked for only then.
TEST_F(FirmwareWaitE2E, ALateWritingAnswerLandsOnItsOwnRow) {
  ASSERT_TRUE(LoadResourcePack());
  ASSERT_TRUE(WriteTwoParts());
  const int writeMs = 2500 * testutil::TimeScale();
  m_sim.firmware().SetWriteTime(writeMs);
  SetWriteWait(1);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  bool started = false, closed = false;
  std::vector<QString> failedSeen(kFwRows);
  drive = [&](CFwUpgradeDlg* fw) {
    if (GaveUp(fw)) {
      closed = true;
      return true;
    }
    if (!started) {
      started = true;
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
      return true;
    }
    for (int r = 0; r < kFwRows; ++r)
      if (fw->Rows().Result(r)->Text() == ResText(5193)) failedSeen[size_t(r)] = fw->Rows().Result(r)->Text();
    results.clear();
    for (int r = 0; r < kFwRows; ++r) results.push_back(fw->Rows().Result(r)->Text());
    if (!closed && fw->Run().UpdatedCount() == 2 && !fw->Run().RequestUnanswered() && fw->CloseButton()->isEnabled()) {
      closed = true;
      QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(
      Pump([&] { return closed && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000 * testutil::TimeScale()));
  // Each row failed while its image was written, then was done.
  EXPECT_EQ(ResText(5193), failedSeen[0]);
  EXPECT_EQ(ResText(5193), failedSeen[1]);
  EXPECT_EQ(ResText(5194), results[0]);
  EXPECT_EQ(ResText(5194), results[1]);
  EXPECT_EQ(0, m_sim.firmware().RequestsWhileWriting()) << "a request went out while the recorder wrote";
  EXPECT_EQ(2, m_sim.firmware().Requests());
  EXPECT_EQ(2, m_sim.firmware().UpdatesDone());
  const auto uploads = m_sim.firmware().Uploads();
  ASSERT_EQ(2u, uploads.size());
  EXPECT_EQ(ReadFile(upgrade + "/main.img"), uploads[0].data);
  EXPECT_EQ(ReadFile(upgrade + "/part3.img"), uploads[1].data);
  // The row's failure box came for each, then the question to restart.
  EXPECT_TRUE(FwBoxShown({ResText(5063), ResText(5195).arg(1), ResText(5196)}));
  ASSERT_TRUE(Pump([&] { return FwBoxShown({ResText(5064), ResText(5077)}); }));
  EXPECT_TRUE(dlg->Connection() != nullptr);
}

// The recorder keeps a request to itself for longer than the acceptance's
// limit: the row fails and the box says so, nothing more is asked, and the
// acceptance that comes late starts that row's image.
TEST_F(FirmwareWaitE2E, ALateAcceptanceStartsItsOwnRow) {
  ASSERT_TRUE(LoadResourcePack());
  ASSERT_TRUE(sim::WriteUpgradeImages(upgrade, m_sim.profile().hello, 9000));
  m_sim.SetHandler(FW_UPDATE_REQ, [](sim::CRecorderSim&, const sim::Message&) {});
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  int step = 0;
  QString failed;
  std::chrono::steady_clock::time_point failedSince{};
  drive = [&](CFwUpgradeDlg* fw) {
    if (GaveUp(fw)) {
      step = 4;
      return true;
    }
    if (step == 0) {
      dlg->Connection()->Firmware().SetAnswerLimits({600, 60000, 60000});
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
      step = 1;
    } else if (step == 1 && fw->Rows().Result(0)->Text() == ResText(5193)) {
      failed = fw->Rows().Result(0)->Text();
      step = 5;
    } else if (step == 5 && Waited(failedSince, 300)) {
      EXPECT_EQ(1u, m_sim.MessagesOf(FW_UPDATE_REQ).size()) << "nothing more is asked";
      EXPECT_FALSE(fw->StartButton()->isEnabled() && fw->StartButton()->isVisible());
      m_sim.SendMessage(FW_UPDATE_ACK);
      step = 2;
    } else if (step == 2 && fw->Rows().Progress(0)->GetPos() == 100 && !fw->Run().Upload().Uploading()) {
      EXPECT_TRUE(fw->Rows().Result(0)->Text().isEmpty()) << "the failure is made good";
      QTest::mouseClick(fw->StopButton(), Qt::LeftButton);
      step = 3;
    } else if (step == 3 && fw->CloseButton()->isEnabled()) {
      QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
      step = 4;
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return step == 4 && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000));
  EXPECT_EQ(ResText(5193), failed);
  EXPECT_TRUE(FwBoxShown({ResText(5063), ResText(5088)}));
  EXPECT_EQ(1u, m_sim.MessagesOf(FW_UPDATE_REQ).size());
  // The late acceptance sent row 0's image (the main firmware), whole.
  std::vector<uint8_t> sent;
  for (const sim::Message& m : m_sim.MessagesOf(FW_DATA)) sent.insert(sent.end(), m.payload.begin(), m.payload.end());
  EXPECT_EQ(ReadFile(upgrade + "/main.img"), sent);
}

// The recorder stops reading after two parts of an image that the sockets
// take whole: the upload ends, the recorder holds only part of it, and
// Stop ends the connection.
TEST_F(FirmwareE2E, StopAfterTheRecorderStoppedReadingEndsTheConnection) {
  ASSERT_TRUE(sim::WriteUpgradeImages(upgrade, m_sim.profile().hello, 20001));  // 8000 + 8000 + 4001
  m_sim.firmware().SetStopReadingAfter(2);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  int step = 0;
  QString result;
  drive = [&](CFwUpgradeDlg* fw) {
    if (step == 0) {
      fw->StartButton()->click();
      step = 1;
    } else if (step == 1 && fw->Rows().Progress(0)->GetPos() == 100 && !fw->Run().Upload().Uploading()) {
      // The image left whole; no answer can come.
      fw->StopButton()->click();
      result = fw->Rows().Result(0)->Text();
      step = 2;
    } else if (step == 2 && dlg->Connection() == nullptr) {
      fw->CloseButton()->click();
      step = 3;
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return step == 3 && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000));
  EXPECT_EQ(ResText(5190), result);
  const auto uploads = m_sim.firmware().Uploads();
  ASSERT_EQ(1u, uploads.size());
  EXPECT_EQ(2u, uploads[0].messages) << "the recorder read two parts";
  EXPECT_FALSE(uploads[0].complete);
}

// The request that waits for the recorder's writing is the connection's:
// the operator closes the dialog while the recorder writes (by Close once
// the wait ran out, or by Escape), opens FirmUp again and presses Start:
// nothing goes out until the recorder has answered, the part shows as
// still being written, and the late answer lands on its row, or, with no
// dialog open, in a box; after it the next part goes as usual, and the
// part written is not sent again.
namespace {
struct ClosedWhileWritingCase {
  const char* name;
  bool waitRunsOut;         // the writing wait (1 s) is shorter than the writing
  bool escape;              // the dialog ends by Escape, else by Close
  bool reopenBeforeAnswer;  // FirmUp again while the recorder still writes
};

void PrintTo(const ClosedWhileWritingCase& c, std::ostream* os) { *os << c.name; }

// Every question whether to upgrade is answered OK (its rows as the box
// shows them are kept), any other box (the restart question, the lost
// connection) Cancel.
class FirmwareAskedE2E : public FirmwareE2E {
 protected:
  bool OnDialog(QDialog* d) override {
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d)) {
      fwBoxes.emplace_back(box->m_szText.begin(), box->m_szText.begin() + std::min(box->m_nLines, 3));
      Shot(box, QStringLiteral("firmware-asked-box-%1").arg(fwBoxes.size()));
      if (box->m_szText[0] == ResText(5067)) {
        std::vector<CSkinLabel*> labels;
        for (CSkinLabel* l : box->findChildren<CSkinLabel*>())
          if (l->isVisible()) labels.push_back(l);
        std::sort(labels.begin(), labels.end(), [](CSkinLabel* a, CSkinLabel* b) { return a->y() < b->y(); });
        std::vector<QString> rows;
        for (CSkinLabel* l : labels) rows.push_back(l->Text());
        questionRows.push_back(rows);
        box->m_btnOK.click();
      } else {
        box->m_btnCancel.click();
      }
      return true;
    }
    return FirmwareE2E::OnDialog(d);
  }
  bool DialogGone() { return Pump([&] { return PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000); }
  // No box or dialog stands over the main window.
  bool NothingOpen() { return Pump([] { return QApplication::activeModalWidget() == nullptr; }); }
  // The boxes shown with `first` as their first line.
  int BoxesStartingWith(const QString& first) {
    return int(std::count_if(fwBoxes.begin(), fwBoxes.end(),
                             [&](const std::vector<QString>& b) { return !b.empty() && b[0] == first; }));
  }
  // Once nothing stands over the main window: a new login, FirmUp, and
  // Start sends the two parts of WriteTwoParts; then Close.
  void LogInAndSendBothParts() {
    ASSERT_TRUE(NothingOpen());
    LogIn();
    ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
    bool closed = false;
    m_giveUpAt = {};
    drive = [&](CFwUpgradeDlg* fw) {
      if (GaveUp(fw)) return closed = true;
      if (!fw->property("started").toBool()) {
        fw->setProperty("started", true);
        QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
      } else if (!closed && fw->Run().UpdatedCount() == 2 && !fw->Run().RequestUnanswered() &&
                 fw->CloseButton()->isEnabled()) {
        closed = true;
        QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
      }
      return true;
    };
    Click(IDC_FIRMUP);
    ASSERT_TRUE(Pump([&] { return closed && PartsOf(*dlg).Firmware().Dialog() == nullptr; },
                     60000 * testutil::TimeScale()));
    drive = {};
  }
  // The rows of each question whether to upgrade.
  std::vector<std::vector<QString>> questionRows;
};

class FirmwareClosedE2E : public FirmwareAskedE2E, public ::testing::WithParamInterface<ClosedWhileWritingCase> {};
}  // namespace

TEST_P(FirmwareClosedE2E, NoSecondRequestWhileTheRecorderWrites) {
  const ClosedWhileWritingCase c = GetParam();
  ASSERT_TRUE(LoadResourcePack());
  ASSERT_TRUE(WriteTwoParts());
  m_sim.firmware().SetWriteTime(3000 * testutil::TimeScale());
  SetWriteWait(c.waitRunsOut ? 1 : 900);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));

  // The first dialog: Start, then it ends while the recorder writes.
  bool ended = false;
  drive = [&](CFwUpgradeDlg* fw) {
    if (GaveUp(fw)) return ended = true;
    if (!fw->property("started").toBool()) {
      fw->setProperty("started", true);
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
    } else if (!ended &&
               (c.waitRunsOut ? fw->Rows().Result(0)->Text() == ResText(5193) && fw->CloseButton()->isEnabled()
                              : fw->Run().StatusState() == 3)) {
      ended = true;
      if (c.escape)
        QTest::keyClick(fw, Qt::Key_Escape);
      else
        QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return ended; }, 60000));
  ASSERT_TRUE(DialogGone());
  ASSERT_EQ(0, m_sim.firmware().UpdatesDone()) << "the recorder still writes";

  if (!c.reopenBeforeAnswer) {
    // No dialog: the recorder's word that it wrote the image comes in a box
    // (with the question to restart it).
    ASSERT_TRUE(Pump([&] { return FwBoxShown({ResText(5064), ResText(5077)}); }, 30000 * testutil::TimeScale()));
  }

  // FirmUp again.
  if (!c.reopenBeforeAnswer) m_sim.firmware().SetWriteTime(0);
  bool seen = false, landed = false, closed = false;
  bool tickedAndHeld = false, startHeld = false, shownWriting = false, startFreed = false;
  QString mainResult;
  size_t requestsBeforeLanding = 0;
  const int expectDone = 2;
  drive = [&](CFwUpgradeDlg* fw) {
    if (GaveUp(fw)) return closed = true;
    if (!seen) {
      seen = true;
      mainResult = fw->Rows().Result(0)->Text();
      tickedAndHeld = fw->Rows().Check(0)->GetCheck() && !fw->Rows().Check(0)->isEnabled();
      startHeld = !fw->StartButton()->isEnabled();
      shownWriting = fw->Run().StatusState() == 3;
      // The operator presses Start whatever it shows.
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
      return true;
    }
    if (c.reopenBeforeAnswer && !landed) {
      if (fw->Rows().Result(0)->Text() != ResText(5194)) return true;
      // The late answer landed on its row; the root file system's row is
      // still offered and goes now.
      landed = true;
      requestsBeforeLanding = m_sim.MessagesOf(FW_UPDATE_REQ).size();
      startFreed = fw->StartButton()->isEnabled();
      m_sim.firmware().SetWriteTime(0);
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
      return true;
    }
    if (!closed && m_sim.firmware().UpdatesDone() == expectDone && !fw->Run().RequestUnanswered() &&
        fw->CloseButton()->isEnabled()) {
      closed = true;
      QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
    }
    return true;
  };
  m_giveUpAt = {};
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return closed; }, 60000 * testutil::TimeScale()));
  ASSERT_TRUE(DialogGone());

  EXPECT_EQ(0, m_sim.firmware().RequestsWhileWriting()) << "a request went out while the recorder wrote";
  const auto uploads = m_sim.firmware().Uploads();
  ASSERT_EQ(size_t(expectDone), uploads.size());
  EXPECT_EQ(ReadFile(upgrade + "/main.img"), uploads[0].data);
  EXPECT_EQ(ReadFile(upgrade + "/part3.img"), uploads.back().data);
  if (c.reopenBeforeAnswer) {
    EXPECT_TRUE(tickedAndHeld) << "the part being written shows ticked and held";
    EXPECT_TRUE(startHeld);
    EXPECT_TRUE(shownWriting) << "the status strip says the firmware is being written";
    EXPECT_TRUE(landed) << "the late answer lands on its row";
    EXPECT_EQ(1u, requestsBeforeLanding) << "Start sent nothing while the recorder wrote";
    EXPECT_TRUE(startFreed);
  } else {
    // The recorder had answered: the new dialog shows the main part done
    // and not ticked, and sends only the root file system.
    EXPECT_EQ(ResText(5194), mainResult);
    EXPECT_FALSE(tickedAndHeld);
    EXPECT_FALSE(startHeld);
  }
  EXPECT_TRUE(dlg->Connection() != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareClosedE2E,
    ::testing::Values(ClosedWhileWritingCase{"WaitRanOutThenClose", true, false, true},
                      ClosedWhileWritingCase{"EscapeWhileWriting", false, true, true},
                      ClosedWhileWritingCase{"EscapeThenTheAnswerWithNoDialog", false, true, false}),
    [](const ::testing::TestParamInfo<ClosedWhileWritingCase>& i) { return std::string(i.param.name); });

// The connection ends while the recorder writes a part: the request ends
// with it. With the dialog open its row says that the image was sent and
// that its result is unknown, Stop gives way to a Start that stays
// unusable, and Close closes; with the dialog closed a box says that a
// part was being written whose result will not be known. Then a new login
// and a second upload go as usual.
namespace {
struct ConnectionEndCase {
  const char* name;
  enum How { kCut, kRecorderEnds, kLogout } how;
  int writeWaitSeconds;  // the operator's writing wait
  bool dialogOpen;       // open when the connection ends, else closed by Escape while the recorder wrote
};
void PrintTo(const ConnectionEndCase& c, std::ostream* os) { *os << c.name; }
class FirmwareEndE2E : public FirmwareAskedE2E, public ::testing::WithParamInterface<ConnectionEndCase> {};
}  // namespace

TEST_P(FirmwareEndE2E, TheRequestEndsWithTheConnection) {
  const ConnectionEndCase c = GetParam();
  const int scale = testutil::TimeScale();
  ASSERT_TRUE(LoadResourcePack());
  ASSERT_TRUE(WriteTwoParts());
  m_sim.firmware().SetWriteTime(120000 * scale);
  if (c.how == ConnectionEndCase::kCut) m_sim.firmware().SetCutWhileWriting(1000 * scale);
  SetWriteWait(c.writeWaitSeconds);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));

  struct Looks {
    QString result;
    int status = -1;
    bool startShown = false, startEnabled = true, stopShown = true, closeEnabled = false, checksEnabled = true;
  } ended;
  QString resultLater;
  int step = 0;
  std::chrono::steady_clock::time_point endedSince{};
  drive = [&](CFwUpgradeDlg* fw) {
    if (GaveUp(fw, 20000)) {
      step = 9;
      return true;
    }
    if (step == 0) {
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
      step = 1;
    } else if (step == 1 && fw->Run().StatusState() == 3) {
      // The recorder writes the main part.
      step = 2;
      if (!c.dialogOpen) {
        QTest::keyClick(fw, Qt::Key_Escape);
        step = 9;
      } else if (c.how == ConnectionEndCase::kRecorderEnds) {
        m_sim.Stop();
      }
    } else if (step == 2 && !fw->StopButton()->isVisible()) {
      ended.result = fw->Rows().Result(0)->Text();
      ended.status = fw->Run().StatusState();
      ended.startShown = fw->StartButton()->isVisible();
      ended.startEnabled = fw->StartButton()->isEnabled();
      ended.stopShown = fw->StopButton()->isVisible();
      ended.closeEnabled = fw->CloseButton()->isEnabled();
      ended.checksEnabled = fw->Rows().Check(0)->isEnabled() || fw->Rows().Check(1)->isEnabled();
      Shot(fw, QStringLiteral("firmware-ended-%1").arg(QString::fromLatin1(c.name)));
      // The operator presses Start whatever it shows.
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
      step = 3;
    } else if (step == 3 && Waited(endedSince, c.writeWaitSeconds <= 5 ? (c.writeWaitSeconds + 1) * 1000 * scale : 0)) {
      // Past a short writing wait nothing more comes for the row.
      resultLater = fw->Rows().Result(0)->Text();
      QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
      step = 9;
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return step == 9 && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000 * scale));
  if (!c.dialogOpen) {
    // Closed while the recorder writes: the connection ends now.
    if (c.how == ConnectionEndCase::kLogout) Click(IDC_BTN_CONNECT);
    if (c.how == ConnectionEndCase::kRecorderEnds) m_sim.Stop();
  }
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }, 20000 * scale));
  const std::vector<QString> lost{ResText(5079)}, unknown{ResText(5198), ResText(5199)};
  if (c.dialogOpen) {
    EXPECT_EQ(ResText(5197), ended.result) << "the image was sent, its result unknown";
    EXPECT_EQ(ResText(5197), resultLater);
    EXPECT_EQ(0, ended.status) << "no longer writing";
    EXPECT_TRUE(ended.startShown);
    EXPECT_FALSE(ended.startEnabled) << "nothing goes out without a connection";
    EXPECT_FALSE(ended.stopShown);
    EXPECT_TRUE(ended.closeEnabled);
    EXPECT_FALSE(ended.checksEnabled);
    EXPECT_FALSE(FwBoxShown(unknown)) << "the row says it";
  } else {
    ASSERT_TRUE(Pump([&] { return FwBoxShown(unknown); }));
  }
  // The question whether to upgrade, then the lost connection (not for a
  // logout), then what became of the part.
  std::vector<std::vector<QString>> expected{{ResText(5067)}};
  if (c.how != ConnectionEndCase::kLogout) expected.push_back(lost);
  if (!c.dialogOpen) expected.push_back(unknown);
  EXPECT_EQ(expected, fwBoxes);
  EXPECT_EQ(0, BoxesStartingWith(ResText(5063))) << "no failure and no writing wait";
  EXPECT_EQ(1u, m_sim.MessagesOf(FW_UPDATE_REQ).size());

  // The main window works: a new login, and both parts go.
  if (c.how == ConnectionEndCase::kRecorderEnds) ASSERT_TRUE(m_sim.Start(0));
  m_sim.firmware().SetWriteTime(0);
  m_sim.firmware().SetCutWhileWriting(-1);
  ASSERT_NO_FATAL_FAILURE(LogInAndSendBothParts());
  const auto uploads = m_sim.firmware().Uploads();
  ASSERT_EQ(3u, uploads.size());
  EXPECT_EQ(ReadFile(upgrade + "/main.img"), uploads[1].data);
  EXPECT_EQ(ReadFile(upgrade + "/part3.img"), uploads[2].data);
  EXPECT_TRUE(uploads[1].complete && uploads[2].complete);
  EXPECT_EQ(2, m_sim.firmware().UpdatesDone()) << "the first image's writing was never answered";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareEndE2E,
    ::testing::Values(ConnectionEndCase{"CutWhileWriting", ConnectionEndCase::kCut, 900, true},
                      ConnectionEndCase{"CutWithAFiveSecondWait", ConnectionEndCase::kCut, 5, true},
                      ConnectionEndCase{"RecorderEndsWhileWriting", ConnectionEndCase::kRecorderEnds, 900, true},
                      ConnectionEndCase{"LogoutWithTheDialogClosed", ConnectionEndCase::kLogout, 900, false},
                      ConnectionEndCase{"RecorderEndsWithTheDialogClosed", ConnectionEndCase::kRecorderEnds, 900,
                                        false}),
    [](const ::testing::TestParamInfo<ConnectionEndCase>& i) { return std::string(i.param.name); });

// A run of two parts, closed while the recorder writes the second (by
// Close, by Escape, or by Stop and Close) and opened again: the dialog
// opens without asking again, the main part shows as written and is not
// ticked, the second as being written; when its answer lands nothing is
// left to send, and FirmUp then finds nothing newer. Close closes during
// the write without the question to restart the recorder; Stop cancels
// nothing that is being written. The question whether to upgrade keeps
// "Upgrade now?" on one row.
namespace {
struct ReopenCase {
  const char* name;
  enum How { kClose, kEscape, kStopThenClose } how;
};
void PrintTo(const ReopenCase& c, std::ostream* os) { *os << c.name; }
class FirmwareReopenE2E : public FirmwareAskedE2E, public ::testing::WithParamInterface<ReopenCase> {};
}  // namespace

TEST_P(FirmwareReopenE2E, APartWrittenIsNotSentAgain) {
  const ReopenCase c = GetParam();
  const int scale = testutil::TimeScale();
  ASSERT_TRUE(LoadResourcePack());
  ASSERT_TRUE(WriteTwoParts());
  m_sim.firmware().SetWriteTime(3000 * scale);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));

  // The first dialog: closed while the root file system is written.
  int step = 0;
  bool closeLive = false;
  QString rootAfterStop;
  int statusAfterStop = -1;
  drive = [&](CFwUpgradeDlg* fw) {
    if (GaveUp(fw, 20000)) {
      step = 9;
      return true;
    }
    if (step == 0) {
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
      step = 1;
    } else if (step == 1 && fw->Rows().Result(0)->Text() == ResText(5194) && fw->Run().StatusState() == 3) {
      closeLive = fw->CloseButton()->isEnabled();
      if (c.how == ReopenCase::kStopThenClose) {
        QTest::mouseClick(fw->StopButton(), Qt::LeftButton);
        rootAfterStop = fw->Rows().Result(1)->Text();
        statusAfterStop = fw->Run().StatusState();
      }
      if (c.how == ReopenCase::kEscape)
        QTest::keyClick(fw, Qt::Key_Escape);
      else
        QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
      step = 2;
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return step >= 2 && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000 * scale));
  ASSERT_EQ(1, m_sim.firmware().UpdatesDone()) << "the root file system is still being written";
  const int restartQuestions = BoxesStartingWith(ResText(5064));

  // Opened again while the recorder writes.
  struct Looks {
    QString mainResult;
    bool mainTicked = true, mainUsable = true, rootTicked = false, rootUsable = true, startUsable = true;
    int status = -1;
  } reopened;
  bool landed = false, startAfterLanding = true, closed = false;
  m_giveUpAt = {};
  drive = [&](CFwUpgradeDlg* fw) {
    if (GaveUp(fw)) return closed = true;
    if (!fw->property("seen").toBool()) {
      fw->setProperty("seen", true);
      Shot(fw, QStringLiteral("firmware-reopened-%1").arg(QString::fromLatin1(c.name)));
      reopened = {fw->Rows().Result(0)->Text(),
                  fw->Rows().Check(0)->GetCheck() != 0,
                  fw->Rows().Check(0)->isEnabled(),
                  fw->Rows().Check(1)->GetCheck() != 0,
                  fw->Rows().Check(1)->isEnabled(),
                  fw->StartButton()->isEnabled(),
                  fw->Run().StatusState()};
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
    } else if (!landed && fw->Rows().Result(1)->Text() == ResText(5194)) {
      // The root file system's answer landed: nothing is left to send, and
      // the operator presses Start whatever it shows.
      landed = true;
      startAfterLanding = fw->StartButton()->isEnabled();
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
    } else if (landed && !closed && fw->CloseButton()->isEnabled()) {
      closed = true;
      QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return closed && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000 * scale));
  // The restart question after the second dialog, for the part it saw written.
  ASSERT_TRUE(Pump([&] { return FwBoxShown({ResText(5064), ResText(5077)}); }));
  ASSERT_TRUE(NothingOpen());
  // Both parts written on this connection: nothing newer is left.
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return FwBoxShown({ResText(5068)}); }));

  EXPECT_TRUE(closeLive) << "Close is usable while the recorder writes";
  EXPECT_EQ(0, restartQuestions) << "no question to restart a recorder that still writes";
  if (c.how == ReopenCase::kStopThenClose) {
    EXPECT_TRUE(rootAfterStop.isEmpty()) << "Stop cancelled nothing: " << rootAfterStop.toStdString();
    EXPECT_EQ(3, statusAfterStop) << "the recorder still writes";
  }
  ASSERT_EQ(1u, questionRows.size()) << "not asked again while a part is written";
  ASSERT_FALSE(questionRows[0].empty());
  QStringList joined;
  for (const QString& row : questionRows[0]) {
    EXPECT_FALSE(row.endsWith(QLatin1String("Upgrade"))) << row.toStdString();
    joined << row;
  }
  EXPECT_EQ(ResText(5067), joined.join(QLatin1Char(' ')));
  EXPECT_EQ(ResText(5194), reopened.mainResult);
  EXPECT_FALSE(reopened.mainTicked);
  EXPECT_FALSE(reopened.mainUsable);
  EXPECT_TRUE(reopened.rootTicked) << "being written";
  EXPECT_FALSE(reopened.rootUsable);
  EXPECT_FALSE(reopened.startUsable);
  EXPECT_EQ(3, reopened.status);
  EXPECT_TRUE(landed);
  EXPECT_FALSE(startAfterLanding);
  EXPECT_EQ(2u, m_sim.MessagesOf(FW_UPDATE_REQ).size());
  EXPECT_EQ(0, m_sim.firmware().RequestsWhileWriting());
  const auto uploads = m_sim.firmware().Uploads();
  ASSERT_EQ(2u, uploads.size());
  EXPECT_EQ(ReadFile(upgrade + "/main.img"), uploads[0].data);
  EXPECT_EQ(ReadFile(upgrade + "/part3.img"), uploads[1].data);
  EXPECT_EQ(2, m_sim.firmware().UpdatesDone());
}

INSTANTIATE_TEST_SUITE_P(Cases, FirmwareReopenE2E,
                         ::testing::Values(ReopenCase{"Close", ReopenCase::kClose}, ReopenCase{"Escape", ReopenCase::kEscape},
                                           ReopenCase{"StopThenClose", ReopenCase::kStopThenClose}),
                         [](const ::testing::TestParamInfo<ReopenCase>& i) { return std::string(i.param.name); });

// The operator gives a request up before the recorder accepts it (Stop, or
// Escape with or without opening the dialog again), then the recorder
// accepts it late: no image goes out, the connection ends so that the
// recorder waits for none, and a box says why; after a new login Start
// sends both parts.
namespace {
struct LateAcceptanceCase {
  const char* name;
  bool stop;    // Stop in the dialog, else Escape
  bool reopen;  // FirmUp again before the acceptance comes
};
void PrintTo(const LateAcceptanceCase& c, std::ostream* os) { *os << c.name; }
class FirmwareLateE2E : public FirmwareAskedE2E, public ::testing::WithParamInterface<LateAcceptanceCase> {};
}  // namespace

TEST_P(FirmwareLateE2E, ALateAcceptanceEndsTheConnectionAndSaysSo) {
  const LateAcceptanceCase c = GetParam();
  const int scale = testutil::TimeScale();
  ASSERT_TRUE(LoadResourcePack());
  ASSERT_TRUE(WriteTwoParts());
  // The recorder keeps the request to itself until the test lets it answer.
  m_sim.SetAnswerTiming(FW_UPDATE_REQ, sim::CRecorderSim::AnswerTiming::kHeld);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  int step = 0;
  QString shownAgain;
  bool startShown = false, startUsable = true;
  drive = [&](CFwUpgradeDlg* fw) {
    if (GaveUp(fw, 20000)) {
      step = 9;
      return true;
    }
    if (fw->property("again").toBool()) {
      // The dialog opened again: the part given up, then the acceptance.
      if (step == 3) {
        shownAgain = fw->Rows().Result(0)->Text();
        m_sim.ReleaseHeldAnswers();
        step = 4;
      } else if (step == 4 && dlg->Connection() == nullptr && fw->CloseButton()->isEnabled()) {
        QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
        step = 9;
      }
      return true;
    }
    if (step == 0) {
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
      step = 1;
    } else if (step == 1 && !m_sim.MessagesOf(FW_UPDATE_REQ).empty()) {
      if (c.stop) {
        QTest::mouseClick(fw->StopButton(), Qt::LeftButton);
        m_sim.ReleaseHeldAnswers();  // too late
        step = 2;
      } else {
        QTest::keyClick(fw, Qt::Key_Escape);
        step = 9;
      }
    } else if (step == 2 && dlg->Connection() == nullptr && fw->CloseButton()->isEnabled()) {
      startShown = fw->StartButton()->isVisible();
      startUsable = fw->StartButton()->isEnabled();
      QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
      step = 9;
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return step == 9 && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000 * scale));
  if (!c.stop && c.reopen) {
    step = 3;
    drive = [&, first = drive](CFwUpgradeDlg* fw) {
      fw->setProperty("again", true);
      return first(fw);
    };
    m_giveUpAt = {};
    Click(IDC_FIRMUP);
    ASSERT_TRUE(Pump([&] { return step == 9 && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000 * scale));
  } else if (!c.stop) {
    m_sim.ReleaseHeldAnswers();
  }
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }, 20000 * scale));
  ASSERT_TRUE(Pump([&] { return FwBoxShown({ResText(5178), ResText(5179)}); }));
  EXPECT_TRUE(m_sim.MessagesOf(FW_DATA).empty()) << "no image after the acceptance";
  EXPECT_EQ(1u, m_sim.MessagesOf(FW_UPDATE_REQ).size());
  EXPECT_FALSE(FwBoxShown({ResText(5079)})) << "the box says why the connection ended";
  if (c.stop) {
    EXPECT_TRUE(startShown);
    EXPECT_FALSE(startUsable);
  }
  if (c.reopen) EXPECT_EQ(ResText(5190), shownAgain) << "the part given up";

  // A new login: Start sends both parts.
  m_sim.SetAnswerTiming(FW_UPDATE_REQ, sim::CRecorderSim::AnswerTiming::kAtOnce);
  ASSERT_NO_FATAL_FAILURE(LogInAndSendBothParts());
  const auto uploads = m_sim.firmware().Uploads();
  ASSERT_EQ(3u, uploads.size());
  EXPECT_EQ(0u, uploads[0].messages) << "the request accepted late got no image";
  EXPECT_EQ(ReadFile(upgrade + "/main.img"), uploads[1].data);
  EXPECT_EQ(ReadFile(upgrade + "/part3.img"), uploads[2].data);
  EXPECT_EQ(2, m_sim.firmware().UpdatesDone());
}

INSTANTIATE_TEST_SUITE_P(Cases, FirmwareLateE2E,
                         ::testing::Values(LateAcceptanceCase{"StopThenLateAcceptance", true, false},
                                           LateAcceptanceCase{"EscapeThenLateAcceptance", false, false},
                                           LateAcceptanceCase{"EscapeReopenThenLateAcceptance", false, true}),
                         [](const ::testing::TestParamInfo<LateAcceptanceCase>& i) { return std::string(i.param.name); });

// The recorder never answers a request that the operator gave up by Escape
// before its acceptance. The request is not replaced by another (a late
// acceptance would be taken for the other's image), but nothing waits
// unsaid: when the acceptance's wait runs out a box says that the recorder
// has not answered a cancelled upgrade and that nothing else goes until it
// does or a new login; FirmUp again shows the part given up, its status
// line says why, and Start stays unusable; after a logout and a new login
// Start sends both parts.
TEST_F(FirmwareAskedE2E, ARequestGivenUpAndNeverAnsweredSaysWhyNothingGoes) {
  const int scale = testutil::TimeScale();
  ASSERT_TRUE(LoadResourcePack());
  ASSERT_TRUE(WriteTwoParts());
  m_sim.SetAnswerTiming(FW_UPDATE_REQ, sim::CRecorderSim::AnswerTiming::kNever);
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsHelloDone(); }));
  // The first dialog: Start, and Escape once the request went out.
  bool escaped = false;
  drive = [&](CFwUpgradeDlg* fw) {
    if (GaveUp(fw, 20000)) return escaped = true;
    if (!fw->property("started").toBool()) {
      fw->setProperty("started", true);
      dlg->Connection()->Firmware().SetAnswerLimits({1500 * scale, 60000, 60000});
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
    } else if (!escaped && !m_sim.MessagesOf(FW_UPDATE_REQ).empty()) {
      escaped = true;
      QTest::keyClick(fw, Qt::Key_Escape);
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return escaped; }, 60000 * scale));
  ASSERT_TRUE(DialogGone());
  // The acceptance's wait runs out with no dialog open: the box.
  const std::vector<QString> held{ResText(5176), ResText(5177)};
  ASSERT_TRUE(Pump([&] { return FwBoxShown(held); }, 20000 * scale));
  ASSERT_TRUE(NothingOpen());

  // FirmUp again (the root file system is still offered).
  struct Looks {
    QString line, mainResult;
    bool startShown = false, startUsable = true, mainTicked = false, mainUsable = true;
  } reopened;
  bool seen = false, closed = false;
  m_giveUpAt = {};
  drive = [&](CFwUpgradeDlg* fw) {
    if (GaveUp(fw, 20000)) return closed = true;
    if (!seen) {
      seen = true;
      Shot(fw, QStringLiteral("firmware-held"));
      reopened = {fw->Run().StatusLine(),
                  fw->Rows().Result(0)->Text(),
                  fw->StartButton()->isVisible(),
                  fw->StartButton()->isEnabled(),
                  fw->Rows().Check(0)->GetCheck() != 0,
                  fw->Rows().Check(0)->isEnabled()};
      // The operator presses Start whatever it shows.
      QTest::mouseClick(fw->StartButton(), Qt::LeftButton);
    } else if (!closed) {
      closed = true;
      QTest::mouseClick(fw->CloseButton(), Qt::LeftButton);
    }
    return true;
  };
  Click(IDC_FIRMUP);
  ASSERT_TRUE(Pump([&] { return closed && PartsOf(*dlg).Firmware().Dialog() == nullptr; }, 60000 * scale));
  EXPECT_EQ(ResText(5175), reopened.line) << "the status line says why nothing goes";
  EXPECT_LE(QFontMetrics(MakeOsdFont(9)).horizontalAdvance(reopened.line), 342) << "the line fits its strip";
  EXPECT_EQ(ResText(5190), reopened.mainResult) << "the part given up";
  EXPECT_TRUE(reopened.mainTicked);
  EXPECT_FALSE(reopened.mainUsable);
  EXPECT_TRUE(reopened.startShown);
  EXPECT_FALSE(reopened.startUsable);
  EXPECT_EQ(1u, m_sim.MessagesOf(FW_UPDATE_REQ).size()) << "Start sent nothing";
  EXPECT_EQ(1, BoxesStartingWith(ResText(5176))) << "told once";
  EXPECT_TRUE(dlg->Connection() != nullptr);

  // A logout and a new login: Start sends both parts.
  Click(IDC_BTN_CONNECT);
  ASSERT_TRUE(Pump([&] { return dlg->Connection() == nullptr; }, 20000 * scale));
  m_sim.SetAnswerTiming(FW_UPDATE_REQ, sim::CRecorderSim::AnswerTiming::kAtOnce);
  ASSERT_NO_FATAL_FAILURE(LogInAndSendBothParts());
  const auto uploads = m_sim.firmware().Uploads();
  ASSERT_EQ(2u, uploads.size()) << "the request never answered got no image";
  EXPECT_EQ(ReadFile(upgrade + "/main.img"), uploads[0].data);
  EXPECT_EQ(ReadFile(upgrade + "/part3.img"), uploads[1].data);
  EXPECT_TRUE(uploads[0].complete && uploads[1].complete);
  EXPECT_EQ(3u, m_sim.MessagesOf(FW_UPDATE_REQ).size());
  EXPECT_EQ(2, m_sim.firmware().UpdatesDone());
}
