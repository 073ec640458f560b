// The main window's own notifications against the simulated recorder: the
// playback clock of remote playback, the playback sub-toolbar, two-way
// audio's answers, and the still picture of a channel for the motion-region
// grid.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include "app/mainconnection.h"
#include "app/mainremoteplay.h"
#include "app/mainskin.h"
#include "app/mainsound.h"
#include "app/playbardlg.h"
#include "media/audiofakes.h"
#include "media/display/screenwnd.h"
#include "net/screennet.h"
#include "play_sim.h"
#include "ptz_sim.h"
#include "pump.h"
#include "recorderfixture.h"
#include "search/remotesearch.h"
#include "search/searchtabs.h"
#include "setup/record/closedestroy.h"
#include "setup/record/gridctrl.h"
#include "ui/clockwnd.h"
#include "ui/respack.h"
#include "mainaccess.h"

using namespace vidarc;
using testutil::Pump;

namespace {

class Notifications : public test::RecorderFixture {
 protected:
  CScreenNet* Net() { return dlg->Connection(); }
  int Mode() { return dlg->Display()->m_nDisplayMode.load(); }
  void Post(UINT msg, WPARAM w = 0, LPARAM l = 0) { ASSERT_TRUE(PostMessage(dlg->GetSafeHwnd(), msg, w, l)); }
  // Lets every message posted so far be handled.
  void Settle() { Pump([] { return false; }, 200); }
  void LiveIn() {
    LogIn();
    ASSERT_TRUE(Pump([&] { return Net()->Session().IsLiveOn(); }));
  }
};

TEST_F(Notifications, RemotePlaybackHasAPlaybackClockUntilItStops) {
  m_sim.playback().config().fps = 2;
  LiveIn();
  EXPECT_EQ(nullptr, PartsOf(*dlg).RemotePlay().PlayClock());
  Net()->Player().SetCommandPauses(0, 0, 10);
  ASSERT_TRUE(Net()->SearchLink().StartRemotePlay(0x0003, m_sim.playback().config().start + 60));
  ASSERT_TRUE(
      Pump([&] { return PartsOf(*dlg).RemotePlay().PlayClock() != nullptr && Net()->Session().PlayTime() != 0; }));
  CClockWnd* clock = PartsOf(*dlg).RemotePlay().PlayClock();
  EXPECT_EQ(1, clock->m_mode);
  // It shows the time of the records played.
  ASSERT_TRUE(Pump([&] {
    const uint32_t t = Net()->Session().PlayTime();
    clock->Tick();
    std::time_t tt = t;
    std::tm f{};
    gmtime_r(&tt, &f);
    return clock->m_time.load() == int32_t(t) && clock->Digits().time == ComputeClockDigits(f, true).time;
  }));
  EXPECT_GE(uint32_t(clock->m_time.load()), m_sim.playback().config().start + 60);
  // VIDARC_SCREENSHOT_DIR keeps a picture of the window with both clocks.
  const QByteArray dir = qgetenv("VIDARC_SCREENSHOT_DIR");
  if (!dir.isEmpty()) dlg->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath("playclock.png"));
  // A second notice keeps the clock there is.
  Post(WM_SHOW_CLOCK);
  Settle();
  EXPECT_EQ(clock, PartsOf(*dlg).RemotePlay().PlayClock());

  Click(IDC_PLAY_FIRST + 5);  // Stop
  ASSERT_TRUE(Pump([&] { return Mode() == kDisplayIdle && PartsOf(*dlg).RemotePlay().PlayClock() == nullptr; }));
  // Without a connection the notice makes no clock.
  PartsOf(*dlg).MainConnection().Disconnect();
  Post(WM_SHOW_CLOCK);
  Settle();
  EXPECT_EQ(nullptr, PartsOf(*dlg).RemotePlay().PlayClock());
}

TEST_F(Notifications, TheConnectionsEndTakesThePlaybackClock) {
  LiveIn();
  Post(WM_SHOW_CLOCK);
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).RemotePlay().PlayClock() != nullptr; }));
  PartsOf(*dlg).MainConnection().Disconnect();
  EXPECT_EQ(nullptr, PartsOf(*dlg).RemotePlay().PlayClock());
}

// A second WM_SHOW_SUBBAR replaces the bar, in the new mode.
TEST_F(Notifications, ASecondSubBarNoticeReplacesTheBar) {
  Post(WM_SHOW_SUBBAR, 0);
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).RemotePlay().SubBar() != nullptr; }));
  QPointer<CPlaybackSubBarDlg> remote = PartsOf(*dlg).RemotePlay().SubBar();
  EXPECT_FALSE(remote->IsLocal());
  EXPECT_TRUE(remote->isVisible());
  Post(WM_SHOW_SUBBAR, 1);
  ASSERT_TRUE(Pump([&] { return remote.isNull(); }));
  ASSERT_NE(nullptr, PartsOf(*dlg).RemotePlay().SubBar());
  EXPECT_TRUE(PartsOf(*dlg).RemotePlay().SubBar()->IsLocal());
  EXPECT_TRUE(PartsOf(*dlg).RemotePlay().SubBar()->isVisible());
}

class TwoWayAudio : public Notifications {
 protected:
  void SetUp() override {
    Notifications::SetUp();
    PartsOf(*dlg).Sound().SetSoundDevice(true);
    PartsOf(*dlg).Sound().SetSoundFactories(nullptr, [this] {
      ++m_opened;
      return std::make_unique<fakes::TestCapture>(mic);
    });
  }
  std::shared_ptr<fakes::TestMicrophone> mic = std::make_shared<fakes::TestMicrophone>();
  std::atomic<int> m_opened{0};
};

TEST_F(TwoWayAudio, ASecondAcceptanceLeavesTheRunningMicrophone) {
  LiveIn();
  Click(IDC_BTN_MIKE);
  ASSERT_TRUE(
      Pump([&] { return PartsOf(*dlg).Sound().Mike() != nullptr && mic->IsOpen() && Look(IDC_BTN_MIKE) == 1; }));
  EXPECT_EQ(1, m_opened.load());
  Post(WM_A_LISTEN_ACK);
  Settle();
  EXPECT_EQ(1, m_opened.load()) << "no second microphone";
  EXPECT_TRUE(mic->IsOpen());
  EXPECT_EQ(1, Look(IDC_BTN_MIKE));
  Click(IDC_BTN_MIKE);
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).Sound().Mike() == nullptr && Look(IDC_BTN_MIKE) == 0; }));
}

TEST_F(TwoWayAudio, ARefusalLeavesMikeDark) {
  m_sim.ptz().SetListenAnswer(3);
  LiveIn();
  Click(IDC_BTN_MIKE);
  ASSERT_TRUE(Pump([&] { return !m_sim.MessagesOf(A_LISTEN_REQ).empty(); }));
  Settle();
  EXPECT_NE(1, Look(IDC_BTN_MIKE));
  EXPECT_EQ(nullptr, PartsOf(*dlg).Sound().Mike());
  EXPECT_EQ(0, m_opened.load());
  EXPECT_FALSE(Net()->TwoWayAudio().IsListenOn());
}

// The end of two-way audio gives Mike its normal look, connection or not.
TEST_F(TwoWayAudio, TheEndWithoutAConnectionStillDarkensMike) {
  PartsOf(*dlg).Skin().SetButtonLook(IDC_BTN_MIKE, ButtonLook::kLit);
  Post(WM_A_LISTEN_STOP);
  ASSERT_TRUE(Pump([&] { return Look(IDC_BTN_MIKE) == 0; }));
  EXPECT_EQ(nullptr, PartsOf(*dlg).Sound().Mike());
}

// The motion-region grid gets the live picture of a channel shown, without
// its top 8 lines; a channel off the page or no video gives nothing.
TEST_F(Notifications, StillPictureOfALiveChannel) {
  CMotionAreaCtrl grid;
  EXPECT_FALSE(PartsOf(*dlg).Snapshots().GrabChannelImage(&grid, 0)) << "no video yet";
  LiveIn();
  ASSERT_TRUE(Pump([&] {
    WORD available = 0;
    dlg->Display()->Layout().GetAvailableMask(&available);
    return (available & 0x0021) == 0x0021 && dlg->Display()->Pictures().Picture(0).IsValid();
  }));
  // The stream stops so that the picture stays the same while it is compared.
  m_sim.StopLiveStream();
  Settle();
  ASSERT_TRUE(PartsOf(*dlg).Snapshots().GrabChannelImage(&grid, 0));
  EXPECT_EQ(1, grid.m_bPictureReady);
  EXPECT_EQ(352, grid.m_nPicWidth);
  EXPECT_EQ(232, grid.m_nPicHeight);
  // The grid shows its own copy: the display's picture from line 8 down.
  const QImage shown = dlg->Display()->Pictures().RgbImage(0).copy();
  ASSERT_EQ(QSize(352, 240), shown.size());
  grid.resize(352, 232);
  const QImage kept = grid.grab().toImage();
  for (int y : {0, 100, 231})
    for (int x : {0, 176, 351}) EXPECT_EQ(shown.pixel(x, y + 8), kept.pixel(x, y)) << x << " " << y;

  // Channel 5 off the page shown: nothing, the grid keeps channel 0's.
  dlg->Display()->Layout().ShowSingleChannel(0);
  ASSERT_EQ(0, dlg->Display()->Layout().GetShownMask() & 0x0020);
  CMotionAreaCtrl other;
  EXPECT_FALSE(PartsOf(*dlg).Snapshots().GrabChannelImage(&other, 5));
  EXPECT_EQ(0, other.m_bPictureReady);
  EXPECT_EQ(0, other.m_nPicWidth);
  EXPECT_FALSE(PartsOf(*dlg).Snapshots().GrabChannelImage(nullptr, 0));
  EXPECT_FALSE(PartsOf(*dlg).Snapshots().GrabChannelImage(&other, 16));
}

// A rights notice tells the open search window which tabs it keeps.
TEST_F(Notifications, TheSearchWindowFollowsTheRightsLeft) {
  LoadResourcePack();
  LiveIn();
  CRemoteSearchDlg w(test::SearchWindowLinks(*dlg), 255);
  w.OnInitDialog();
  w.show();
  ASSERT_EQ(SearchTab::kSearch, w.Tabs().ShownTab());
  auto enabled = [&](SearchTab t) { return w.Tabs().TabButton(t)->IsButtonEnabled(); };
  // The search right goes: the Backup strip alone is left.
  m_sim.profile().accounts[0].rights[2] = 0;
  ASSERT_TRUE(m_sim.SendRightsNotice());
  ASSERT_TRUE(Pump([&] { return !enabled(SearchTab::kSearch) && w.Tabs().ShownTab() == SearchTab::kBackup; }));
  EXPECT_TRUE(enabled(SearchTab::kBackup));
  EXPECT_FALSE(enabled(SearchTab::kLog));
  // It comes back, and the download right goes: every tab but Backup.
  m_sim.profile().accounts[0].rights[2] = 1;
  m_sim.profile().accounts[0].rights[3] = 0;
  ASSERT_TRUE(m_sim.SendRightsNotice());
  ASSERT_TRUE(Pump([&] { return !enabled(SearchTab::kBackup) && enabled(SearchTab::kSearch); }));
  EXPECT_NE(SearchTab::kBackup, w.Tabs().ShownTab());
  EXPECT_TRUE(enabled(SearchTab::kInfo));
}

// A page closed by WM_CLOSE goes with its slot; nothing else ends.
TEST(CloseDestroy, TheWindowGoesAndItsSlotIsCleared) {
  QWidget frame;
  QPointer<QWidget> slot = new QWidget(&frame);
  slot->show();
  EXPECT_EQ(0, OnCloseDestroy(slot.data()));
  EXPECT_FALSE(slot->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(slot.isNull());
  EXPECT_EQ(0, OnCloseDestroy(nullptr));
}

}  // namespace
