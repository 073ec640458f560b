// The channel, split, pause and audio-channel commands of the main window
// against its display window and a connection that is not connected (what
// the commands send is checked end to end in live_e2e_test.cpp).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/maindlg.h"
#include "net/screennet.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "util/text.h"

using namespace vidarc;

namespace {

class LiveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    root = TextToBytes(m_dir.path());
    setenv("VIDARC_HOME", root.c_str(), 1);
    SetRegistryFile(root + "/reg.conf");
    m_oldFolder = ProgramFolder();
    SetProgramFolder("/opt/vidarc/bin");
    dlg = std::make_unique<CMainDlg>();
    dlg->m_bConnectAtStart = false;
    dlg->OnInitDialog();
    d = dlg->m_pDisplay;
    net = new CScreenNet(dlg.get());
    dlg->m_pScreenNet = net;  // the main window deletes it
    d->SetAvailableMask(0xFFFF, false);
  }
  void TearDown() override {
    dlg.reset();
    SetProgramFolder(m_oldFolder);
    unsetenv("VIDARC_HOME");
  }
  int Look(int id) { return dlg->Button(id)->GetState(); }
  int Layout() {
    int code = -1;
    WORD page = 0;
    d->GetLayout(&code, &page);
    return code;
  }
  // A local player in the given state (the main window deletes it).
  CLocalPlayThread* Player(int state) {
    auto* p = new CLocalPlayThread(dlg.get());
    p->m_nState = state;
    dlg->m_pLocalPlay = p;
    return p;
  }

  QTemporaryDir m_dir;
  std::string root, m_oldFolder;
  std::unique_ptr<CMainDlg> dlg;
  CScreenWnd* d = nullptr;
  CScreenNet* net = nullptr;
};

TEST_F(LiveCommands, DomeMenuHoldsTheLayout) {
  dlg->SetSplitMode(1);
  ASSERT_EQ(Layout(), 1);
  net->m_bPtzDomeMenu = true;
  dlg->SetSplitMode(6);
  dlg->SelectChannel(4, false);
  EXPECT_EQ(Layout(), 1);
  EXPECT_EQ(d->GetShownMask(), 0x000F);
  EXPECT_EQ(Look(IDC_SPLIT_FIRST + 1), 1);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 4), 0);
  net->m_bPtzDomeMenu = false;
  dlg->SelectChannel(4, false);
  EXPECT_EQ(d->GetShownMask(), 0x0010);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 4), 1);
  EXPECT_EQ(Look(IDC_SPLIT_FIRST), 1);
}

TEST_F(LiveCommands, PausedLocalPlayerKeepsItsPicturesAndRefreshes) {
  struct Case {
    int state;
    bool keepsSignal;
  };
  for (const Case c : {Case{LPLAY_PAUSE, true}, Case{LPLAY_FORWARD, false}}) {
    SCOPED_TRACE(c.state);
    CLocalPlayThread* p = Player(c.state);
    d->SetSignalMask(0xFFFF);
    dlg->m_nLastShownMask = 0xFFFF;
    dlg->SetSplitMode(1);
    EXPECT_EQ(d->m_wSignalMask.load(), c.keepsSignal ? 0xFFFF : 0);
    EXPECT_EQ(p->m_byRefresh, c.keepsSignal ? 1 : 0);
    EXPECT_EQ(dlg->m_nLastShownMask, c.keepsSignal ? 0x000F : 0xFFFF);
    if (c.keepsSignal) {
      // A channel button stores the new channels too; the same channels
      // again need no refresh.
      p->m_byRefresh = 0;
      dlg->SelectChannel(0, false);
      EXPECT_EQ(p->m_byRefresh, 1);
      EXPECT_EQ(dlg->m_nLastShownMask, 0x0001);
      p->m_byRefresh = 0;
      dlg->SelectChannel(0, false);
      EXPECT_EQ(p->m_byRefresh, 0);
    }
    dlg->StopLocalPlay(false);
  }
}

TEST_F(LiveCommands, RemoteSteppingStartsANewSegmentWhenTheChannelsChange) {
  net->m_bRemotePlayOn = true;
  struct Case {
    int playMode;
    bool stepping;
  };
  for (const Case c : {Case{1, true}, Case{7, true}, Case{2, false}, Case{3, false}}) {
    SCOPED_TRACE(c.playMode);
    net->m_nPlayMode = c.playMode;
    dlg->SetSplitMode(14);
    net->m_bNewSegment = false;
    dlg->m_nLastShownMask = 0xFFFF;
    dlg->SetSplitMode(14);  // the same channels
    EXPECT_FALSE(net->m_bNewSegment.load());
    dlg->SetSplitMode(1);
    EXPECT_EQ(net->m_bNewSegment.load(), c.stepping);
    // The split command remembers the new channels while stepping; a channel
    // button compares without remembering.
    EXPECT_EQ(dlg->m_nLastShownMask, c.stepping ? 0x000F : 0xFFFF);
    net->m_bNewSegment = false;
    dlg->SelectChannel(6, false);
    EXPECT_EQ(net->m_bNewSegment.load(), c.stepping);
    EXPECT_EQ(dlg->m_nLastShownMask, c.stepping ? 0x000F : 0xFFFF);
  }
  net->m_bRemotePlayOn = false;
}

TEST_F(LiveCommands, PauseFreezesLiveVideoAndStartsANewSerial) {
  d->m_nDisplayMode = kDisplayLive;
  net->m_nStreamSerial = 5;
  dlg->Button(IDC_PLAY_PAUSE)->EnableButton(true);
  dlg->OnPause();
  EXPECT_TRUE(net->m_bLivePaused.load());
  EXPECT_EQ(net->m_nStreamSerial.load(), 6u);
  EXPECT_EQ(Look(IDC_PLAY_PAUSE), 1);
  dlg->Button(IDC_PLAY_PAUSE)->click();  // the button itself
  EXPECT_FALSE(net->m_bLivePaused.load());
  EXPECT_EQ(net->m_nStreamSerial.load(), 6u);
  EXPECT_EQ(Look(IDC_PLAY_PAUSE), 0);
  // Local playback: only a playing player pauses.
  d->m_nDisplayMode = kDisplayLocalPlay;
  for (int state : {2, 3, 10, 11, 4, 7, 1}) {
    CLocalPlayThread* p = Player(state);
    dlg->OnPause();
    EXPECT_EQ(p->m_nState, state == 4 || state == 7 || state == 1 ? state : 4) << state;
    dlg->StopLocalPlay(false);
  }
  EXPECT_FALSE(net->m_bLivePaused.load());
}

TEST_F(LiveCommands, AudioChannelFollowsTheShownChannels) {
  net->m_nAudioMask = 0x0024;  // channels 2 and 5
  dlg->SetSplitMode(1);       // channels 0-3 shown
  dlg->m_nAudioChannel = 5;
  dlg->ChooseAudioChannel(true);
  EXPECT_EQ(dlg->m_nAudioChannel, 2);
  dlg->SetSplitMode(1);
  dlg->SetSplitMode(1);  // page 3: channels 8-11
  EXPECT_EQ(d->GetShownMask(), 0x0F00);
  EXPECT_EQ(dlg->m_nAudioChannel, -1);
  // Unforced, an unchanged mask leaves the choice alone.
  dlg->m_nAudioChannel = 9;
  dlg->ChooseAudioChannel(false);
  EXPECT_EQ(dlg->m_nAudioChannel, 9);

  dlg->SetSplitMode(14);
  dlg->m_nAudioChannel = -1;
  for (int expect : {2, 5, 2}) {
    dlg->OnSelAudio();
    EXPECT_EQ(dlg->m_nAudioChannel, expect);
  }
  EXPECT_EQ(dlg->GetAudioChannelIndex(0x0024), 0);
  dlg->m_nAudioChannel = 5;
  EXPECT_EQ(dlg->GetAudioChannelIndex(0x0024), 1);
  EXPECT_EQ(dlg->GetAudioChannelIndex(0x0003), 2);  // not in the block
  dlg->m_nAudioChannel = -1;
  EXPECT_EQ(dlg->GetAudioChannelIndex(0x0024), 0);
  EXPECT_EQ(dlg->m_nAudioChannel, 2);

  // The channel's audio mark.
  EXPECT_EQ(dlg->GetAudioChannelState(1, 2), 2);
  EXPECT_EQ(dlg->GetAudioChannelState(2, 5), 1);
  EXPECT_EQ(dlg->GetAudioChannelState(1, 3), 0);
  EXPECT_EQ(dlg->GetAudioChannelState(0, 2), -1);
  // A channel button of a channel with audio selects it.
  dlg->SelectChannel(5, false);
  EXPECT_EQ(dlg->m_nAudioChannel, 5);
  dlg->SelectChannel(7, false);
  EXPECT_EQ(dlg->m_nAudioChannel, 5);
}

TEST_F(LiveCommands, SplitButtonsLightTheirLayout) {
  const int codes[9] = {0, 1, 2, 3, 5, 6, 7, 13, 14};
  for (int i = 0; i < 9; ++i) {
    dlg->Button(IDC_SPLIT_FIRST + i)->click();
    EXPECT_EQ(Layout(), codes[i]);
    for (int b = 0; b < 9; ++b) EXPECT_EQ(Look(IDC_SPLIT_FIRST + b), b == i ? 1 : 0);
  }
  // A layout without a button lights none.
  dlg->SetSplitMode(4);
  EXPECT_EQ(Layout(), 4);
  for (int b = 0; b < 9; ++b) EXPECT_EQ(Look(IDC_SPLIT_FIRST + b), 0);
  // One pane lights the channel shown; a channel without video changes no
  // button.
  dlg->SetSplitMode(0);
  dlg->SetSplitMode(0);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 1), 1);
  d->SetAvailableMask(0x0001, false);
  dlg->SelectChannel(9, false);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 1), 1);
  EXPECT_EQ(Look(IDC_CHANNEL_FIRST + 9), 0);
}

}  // namespace
