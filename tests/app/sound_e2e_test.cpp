// Live audio and the microphone uplink end to end: the main window with a
// test sound output and a test microphone against the simulated recorder.
#include <gtest/gtest.h>

#include <cmath>

#include "media/audiofakes.h"
#include "net/screennet.h"
#include "ptz_sim.h"
#include "pump.h"
#include "recorderfixture.h"

using namespace vidarc;

namespace {

using testutil::Pump;

class SoundEndToEnd : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    m_sim.live().audioSwitch = true;  // audio flows only while switched on
    dlg->SetSoundDevice(true);
    dlg->SetSoundFactories([this] { return std::make_unique<fakes::TestSoundOutput>(sink); },
                           [this] { return std::make_unique<fakes::TestCapture>(mic); });
  }
  // Plays the sink on while the window runs, until `frames` were played.
  bool PlayUntil(size_t frames) {
    return Pump([&] {
      sink->Advance(10);
      return sink->Played().size() >= frames;
    });
  }

  std::shared_ptr<fakes::TestSink> sink = std::make_shared<fakes::TestSink>();
  std::shared_ptr<fakes::TestMicrophone> mic = std::make_shared<fakes::TestMicrophone>();
};

TEST_F(SoundEndToEnd, AudioPlaysTheSelectedCamerasToneOnBothChannels) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->IsLiveOn(); }));
  EXPECT_TRUE(sink->Played().empty());
  Click(IDC_BTN_AUDIO);
  ASSERT_TRUE(Pump([&] { return m_sim.AudioSwitchedOn() && Look(IDC_BTN_AUDIO) == 1; }));
  ASSERT_TRUE(PlayUntil(16000));
  const auto played = sink->Played();
  std::vector<int16_t> left;
  size_t unequal = 0;
  for (size_t i = played.size() - 8000; i < played.size(); ++i) {
    unequal += played[i].left != played[i].right;
    left.push_back(played[i].left);
  }
  EXPECT_EQ(0u, unequal);
  const int channel = dlg->Connection()->AudioChannel();
  ASSERT_GE(channel, 0);
  const double want = 300.0 + 100.0 * channel;
  EXPECT_NEAR(want, fakes::ToneHz(left, 8000), want * 0.02);
  EXPECT_EQ(8000, sink->Format().sampleRate);
  EXPECT_EQ(2, sink->Format().channels);

  // The volume slider and Sound reach the sink's gain.
  const size_t gains = sink->Volumes().size();
  dlg->Mixer().SetVolume(20000);
  ASSERT_TRUE(Pump([&] { return sink->Volumes().size() > gains; }));
  Click(IDC_SOUND);
  ASSERT_TRUE(Pump([&] { return !sink->Volumes().empty() && sink->Volumes().back() == 0.0f; }));
  EXPECT_FALSE(dlg->Slider(IDC_VOL_SLIDER)->isEnabled());
  Click(IDC_SOUND);
  ASSERT_TRUE(Pump([&] { return sink->Volumes().back() > 0.0f; }));
  EXPECT_TRUE(dlg->Slider(IDC_VOL_SLIDER)->isEnabled());

  // Audio off: the recorder stops sending.
  Click(IDC_BTN_AUDIO);
  ASSERT_TRUE(Pump([&] { return !m_sim.AudioSwitchedOn() && Look(IDC_BTN_AUDIO) == 0; }));
}

TEST_F(SoundEndToEnd, MicrophoneReachesTheRecorderUntilMikeIsOff) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->IsLoggedIn(); }));
  Click(IDC_BTN_MIKE);
  ASSERT_TRUE(Pump([&] { return mic->IsOpen() && Look(IDC_BTN_MIKE) == 1; }));
  std::vector<int16_t> tone(2048 * 4);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(2 * M_PI * 1000.0 * double(i) / 8000));
  mic->Deliver(tone);
  ASSERT_TRUE(Pump([&] { return m_sim.ptz().MikePieces() >= 4; }));
  for (const auto& m : m_sim.MessagesOf(MIKE_DATA)) EXPECT_EQ(768u, m.payload.size());
  Click(IDC_BTN_MIKE);
  ASSERT_TRUE(Pump([&] { return !m_sim.MessagesOf(A_LISTEN_STOP_REQ).empty(); }));
  EXPECT_EQ(nullptr, dlg->Mike());
  EXPECT_FALSE(mic->IsOpen());
  const size_t pieces = m_sim.ptz().MikePieces();
  mic->Deliver(tone);
  Pump([] { return false; }, 400);
  EXPECT_EQ(pieces, m_sim.ptz().MikePieces());
}

TEST_F(SoundEndToEnd, MicrophoneThatCannotOpenEndsTwoWayAudio) {
  mic->failOpen = true;
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->IsLoggedIn(); }));
  const int boxes = m_boxesClosed;
  Click(IDC_BTN_MIKE);
  ASSERT_TRUE(Pump([&] { return !m_sim.MessagesOf(A_LISTEN_STOP_REQ).empty() && m_boxesClosed > boxes; }));
  ASSERT_TRUE(Pump([&] { return Look(IDC_BTN_MIKE) == 0; }));
  EXPECT_FALSE(dlg->Connection()->IsListenOn());
  EXPECT_EQ(0u, m_sim.ptz().MikePieces());
}

}  // namespace
