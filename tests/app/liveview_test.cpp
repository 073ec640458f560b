// The live view's channel, split, pause and audio-channel commands against a
// display window and a connection that is not connected (what the commands
// send is checked end to end in live_e2e_test.cpp).
#include <gtest/gtest.h>

#include <map>

#include "app/liveview.h"
#include "app/maindisplay.h"
#include "app/mainlayout.h"
#include "app/mainstate.h"
#include "fakes/netaccess.h"
#include "fakes/owners.h"
#include "fakes/ptzpanel.h"
#include "media/display/screenwnd.h"
#include "net/screennet.h"
#include "recordings/localplay.h"

using namespace vidarc;

namespace {

// The controls and local playback as the live view uses them, and the
// display window's owner, as the main window's parts are: it keeps the
// button looks, counts the commands the live view gives the local player,
// and lights the buttons the display window asks for through the live view.
class Owner : public IMainControls, public ILocalPlayPanes, public fakes::ScreenOwner {
 public:
  CSkinButton* Button(int) const override { return nullptr; }
  CSkinSlider* Slider(int) const override { return nullptr; }
  void SetButtonLook(int id, ButtonLook look) override { looks[id] = int(look); }
  void LocalShownChanged() override {}
  bool GetAudioFacts(int, AudioMarkFacts*) const override { return false; }
  void RefreshLocalPanes() override { ++refreshes; }
  void PauseLocalPlayer() override { ++pauses; }
  void ShowSingleChannelButtons(int c) override {
    if (view) view->ShowSingleChannelButtons(c);
  }
  std::map<int, int> looks;
  int refreshes = 0;  // the player asked to show its pictures again
  int pauses = 0;     // the player asked to pause
  CLiveView* view = nullptr;
};

// The connection's owner: the shown channels are the display window's.
struct NetOwner : fakes::NetOwner {
  CScreenWnd* d = nullptr;
  uint16_t ShownChannelMask() const override { return d ? d->Layout().GetShownMask() : 0xFFFF; }
};

class LiveViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.SetDisplay(&d);
    netOwner.d = &d;
    owner.session = &net->Session();
    owner.view = &view;
    linked = net.get();
    d.Layout().SetAvailableMask(0xFFFF, false);
  }
  void TearDown() override { net->DestroyWindow(); }
  int Look(int id) { return owner.looks.count(id) ? owner.looks[id] : 0; }
  int Layout() {
    int code = -1;
    WORD page = 0;
    d.Layout().GetLayout(&code, &page);
    return code;
  }
  // A local player in the given state, as the window's state tells it.
  void Player(int playState) {
    state.SetLocalPlay(playState);
    owner.refreshes = owner.pauses = 0;
  }

  // The connection's parts the live view reaches, as the main window's
  // parts reach them: none while `linked` is null (disconnected).
  template <class T>
  NetReach<T> Reach(T& (*pick)(CScreenNet&)) {
    return NetReach<T>([this, pick]() -> T* { return linked ? &pick(*linked) : nullptr; });
  }
  CLiveView::Parts::NetParts Reaches() {
    return {Reach<CLiveReceiver>([](CScreenNet& n) -> CLiveReceiver& { return n.Live(); }),
            Reach<CPaneStreams>([](CScreenNet& n) -> CPaneStreams& { return n.Streams(); }),
            Reach<const CPtzControl>([](CScreenNet& n) -> const CPtzControl& { return n.Ptz(); }),
            Reach<const CSessionView>([](CScreenNet& n) -> const CSessionView& { return n.Session(); }),
            Reach<CPlayProgress>([](CScreenNet& n) -> CPlayProgress& { return n.Player().Progress(); })};
  }

  NetOwner netOwner;
  std::unique_ptr<CScreenNet> net = std::make_unique<CScreenNet>(&netOwner);
  CScreenNet* linked = nullptr;
  Owner owner;
  CScreenWnd d{owner};
  CMainDisplayView display{d};
  CMainState state;
  CLiveView view{{display, state, owner, owner, Reaches()}};
};

}  // namespace

TEST_F(LiveViewTest, DomeMenuHoldsTheLayout) {
  view.SetSplitMode(1);
  ASSERT_EQ(Layout(), 1);
  fakes::PtzPanel panel;
  CScreenNetTestAccess::SetPtzPanel(*net, panel.Handle());
  panel.dome = true;
  view.SetSplitMode(6);
  view.SelectChannel(4, false);
  EXPECT_EQ(Layout(), 1);
  EXPECT_EQ(d.Layout().GetShownMask(), 0x000F);
  EXPECT_EQ(Look(IDC_SPLIT_FIRST + 1), 1);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 4), 0);
  panel.dome = false;
  view.SelectChannel(4, false);
  EXPECT_EQ(d.Layout().GetShownMask(), 0x0010);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 4), 1);
  EXPECT_EQ(Look(IDC_SPLIT_FIRST), 1);
}

TEST_F(LiveViewTest, PausedLocalPlayerKeepsItsPicturesAndRefreshes) {
  struct Case {
    int state;
    bool keepsSignal;
  };
  for (const Case c : {Case{LPLAY_PAUSE, true}, Case{LPLAY_FORWARD, false}}) {
    SCOPED_TRACE(c.state);
    Player(c.state);
    owner.localPlayer = true;
    owner.localPaused = c.state == LPLAY_PAUSE;
    d.Layout().SetSignalMask(0xFFFF);
    view.SetLastShownMask(0xFFFF);
    view.SetSplitMode(1);
    EXPECT_EQ(d.Layout().m_wSignalMask.load(), c.keepsSignal ? 0xFFFF : 0);
    EXPECT_EQ(owner.refreshes, c.keepsSignal ? 1 : 0);
    EXPECT_EQ(view.LastShownMask(), c.keepsSignal ? 0x000F : 0xFFFF);
    if (c.keepsSignal) {
      // A channel button stores the new channels too; the same channels
      // again need no refresh.
      view.SelectChannel(0, false);
      EXPECT_EQ(owner.refreshes, 2);
      EXPECT_EQ(view.LastShownMask(), 0x0001);
      view.SelectChannel(0, false);
      EXPECT_EQ(owner.refreshes, 2);
    }
    state.SetLocalPlay(kNoLocalPlayer);
    owner.localPlayer = owner.localPaused = false;
  }
}

TEST_F(LiveViewTest, RemoteSteppingStartsANewSegmentWhenTheChannelsChange) {
  struct Case {
    int playMode;
    bool stepping;
  };
  for (const Case c : {Case{1, true}, Case{7, true}, Case{2, false}, Case{3, false}}) {
    SCOPED_TRACE(c.playMode);
    CScreenNetTestAccess::SetRemotePlay(*net, true, c.playMode);
    view.SetSplitMode(14);
    CScreenNetTestAccess::SetNewSegment(*net, false);
    view.SetLastShownMask(0xFFFF);
    view.SetSplitMode(14);  // the same channels
    EXPECT_FALSE(net->Player().Progress().IsNewSegment());
    view.SetSplitMode(1);
    EXPECT_EQ(net->Player().Progress().IsNewSegment(), c.stepping);
    // The split command remembers the new channels while stepping; a channel
    // button compares without remembering.
    EXPECT_EQ(view.LastShownMask(), c.stepping ? 0x000F : 0xFFFF);
    CScreenNetTestAccess::SetNewSegment(*net, false);
    view.SelectChannel(6, false);
    EXPECT_EQ(net->Player().Progress().IsNewSegment(), c.stepping);
    EXPECT_EQ(view.LastShownMask(), c.stepping ? 0x000F : 0xFFFF);
  }
  CScreenNetTestAccess::SetRemotePlay(*net, false);
}

TEST_F(LiveViewTest, PauseFreezesLiveVideoAndStartsANewSerial) {
  d.m_nDisplayMode = kDisplayLive;
  CScreenNetTestAccess::SetStreamSerial(*net, 5);
  view.OnPause();
  EXPECT_TRUE(net->Live().IsLivePaused());
  EXPECT_EQ(net->Live().StreamSerial(), 6u);
  EXPECT_EQ(Look(IDC_PLAY_PAUSE), 1);
  EXPECT_TRUE(view.OnControl(IDC_PLAY_PAUSE));  // the button itself
  EXPECT_FALSE(net->Live().IsLivePaused());
  EXPECT_EQ(net->Live().StreamSerial(), 6u);
  EXPECT_EQ(Look(IDC_PLAY_PAUSE), 0);
  // Local playback: only a playing player pauses.
  d.m_nDisplayMode = kDisplayLocalPlay;
  for (int playState : {2, 3, 10, 11, 4, 7, 1}) {
    Player(playState);
    view.OnPause();
    EXPECT_EQ(owner.pauses, playState == 4 || playState == 7 || playState == 1 ? 0 : 1) << playState;
  }
  state.SetLocalPlay(kNoLocalPlayer);
  EXPECT_FALSE(net->Live().IsLivePaused());
}

TEST_F(LiveViewTest, AudioChannelFollowsTheShownChannels) {
  CScreenNetTestAccess::SetAudioMask(*net, 0x0024);  // channels 2 and 5
  CLiveAudio& live = net->Streams().Audio();
  view.SetSplitMode(1);  // channels 0-3 shown
  live.SelectAudioChannelOf(5);
  live.ChooseAudioChannel(true);
  EXPECT_EQ(net->Session().AudioChannel(), 2);
  view.SetSplitMode(1);
  view.SetSplitMode(1);  // page 3: channels 8-11
  EXPECT_EQ(d.Layout().GetShownMask(), 0x0F00);
  EXPECT_EQ(net->Session().AudioChannel(), -1);
  // Unforced, an unchanged mask leaves the choice alone.
  live.SelectAudioChannelOf(5);
  live.ChooseAudioChannel(false);
  EXPECT_EQ(net->Session().AudioChannel(), 5);

  view.SetSplitMode(14);
  live.ForgetAudioChannel();
  for (int expect : {2, 5, 2}) {
    view.OnSelAudio();
    EXPECT_EQ(net->Session().AudioChannel(), expect);
  }
  // A channel button of a channel with sound selects it.
  view.SelectChannel(5, false);
  EXPECT_EQ(net->Session().AudioChannel(), 5);
  view.SelectChannel(7, false);
  EXPECT_EQ(net->Session().AudioChannel(), 5);
}

// The audio mask the receive thread posts is chosen against on this thread:
// a new mask moves the choice to a shown channel with sound, the same mask
// again leaves the operator's choice alone.
TEST_F(LiveViewTest, PostedAudioMaskChoosesOnTheInterfaceThread) {
  CScreenNetTestAccess::SetAudioMask(*net, 0x0024);
  view.SetSplitMode(1);  // channels 0-3 shown
  view.OnLiveView(kLiveViewAudioMask, 0x0024);
  EXPECT_EQ(net->Session().AudioChannel(), 2);
  view.SetSplitMode(14);
  net->Streams().Audio().SelectAudioChannelOf(5);
  view.OnLiveView(kLiveViewAudioMask, 0x0024);
  EXPECT_EQ(net->Session().AudioChannel(), 5);
  view.OnLiveView(kLiveViewAudioMask, 0x0004);
  EXPECT_EQ(net->Session().AudioChannel(), 2);
  // Without a connection the request is dropped.
  linked = nullptr;
  view.OnLiveView(kLiveViewAudioMask, 0x0020);
  EXPECT_EQ(net->Session().AudioChannel(), 2);
}

TEST_F(LiveViewTest, SplitButtonsLightTheirLayout) {
  const int codes[9] = {0, 1, 2, 3, 5, 6, 7, 13, 14};
  for (int i = 0; i < 9; ++i) {
    EXPECT_TRUE(view.OnControl(IDC_SPLIT_FIRST + i));
    EXPECT_EQ(Layout(), codes[i]);
    for (int b = 0; b < 9; ++b) EXPECT_EQ(Look(IDC_SPLIT_FIRST + b), b == i ? 1 : 0);
  }
  // A layout without a button lights none.
  view.SetSplitMode(4);
  EXPECT_EQ(Layout(), 4);
  for (int b = 0; b < 9; ++b) EXPECT_EQ(Look(IDC_SPLIT_FIRST + b), 0);
  // One pane lights the channel shown; a channel without video changes no
  // button.
  view.SetSplitMode(0);
  view.SetSplitMode(0);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 1), 1);
  d.Layout().SetAvailableMask(0x0001, false);
  view.SelectChannel(9, false);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 1), 1);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 9), 0);
  EXPECT_FALSE(view.OnControl(IDC_RSEARCH));
}

// The connection's live-view requests: what the recorder's channel count
// chooses, and the hidden channels' repaint.
TEST_F(LiveViewTest, LiveViewRequestsFromTheConnection) {
  struct Case {
    int channels, code, pages1;
  };
  for (const Case c : {Case{4, 1, 1}, Case{8, 6, 2}, Case{16, 14, 4}}) {
    SCOPED_TRACE(c.channels);
    view.OnLiveView(kLiveViewStarting, c.channels);
    EXPECT_EQ(Layout(), c.code);
    EXPECT_EQ(d.Layout().m_nPages[1], c.pages1);
    EXPECT_EQ(d.m_nDisplayMode.load(), kDisplayLive);
    EXPECT_EQ(Look(IDC_SPLIT_FIRST + (c.code == 1 ? 1 : c.code == 6 ? 5 : 8)), 1);
  }
  view.OnLiveView(kLiveViewChannels, 0x00FF);
  WORD available = 0;
  d.Layout().GetAvailableMask(&available);
  EXPECT_EQ(available, 0x00FF);
  int order[16];
  for (int i = 0; i < 16; ++i) order[i] = 15 - i;
  d.Layout().PaneOrder().SetPaneOrder(order);
  view.OnLiveView(kLiveViewHidden, 0);  // a repaint only
  d.Layout().GetAvailableMask(&available);
  EXPECT_EQ(available, 0x00FF);
  EXPECT_EQ(d.Layout().PaneOrder().GetPaneChannel(0), 15);
  view.OnLiveView(kLiveViewHidden, 1);  // no channel available, pane order reset
  d.Layout().GetAvailableMask(&available);
  EXPECT_EQ(available, 0);
  EXPECT_EQ(d.Layout().PaneOrder().GetPaneChannel(0), 0);
  view.OnLiveView(kLiveViewEnded, 0);
  EXPECT_EQ(d.m_nDisplayMode.load(), kDisplayIdle);
  EXPECT_EQ(Layout(), 14);
}
