// Live audio, a local recording's sound and the microphone uplink end to
// end: the main window with a test sound output and a test microphone
// against the simulated recorder, checked against FFmpeg's G.726 coder.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "app/mainskin.h"
#include "ui/skinslider.h"
#include "app/mainsound.h"
#include "recordings/localplayhost.h"
#include "app/mainlivebackup.h"
#include "app/mainlocalplay.h"
#include "g726gen.h"
#include "media/audio/g726codec.h"
#include "media/audiofakes.h"
#include "net/screennet.h"
#include "recordings/localplay.h"
#include "recordings/playlist.h"
#include "recordings/recscan.h"
#include "recordings/recset.h"
#include "ptz_sim.h"
#include "pump.h"
#include "recorderfixture.h"
#include "ui/messagedlg.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "mainaccess.h"

using namespace vidarc;

namespace {

using testutil::Pump;

constexpr size_t kBlockBytes = CG726Codec::kBlockBytes;
constexpr size_t kBlockSamples = CG726Codec::kBlockSamples;

std::vector<int16_t> OurDecode(const std::vector<uint8_t>& codes) {
  CG726Codec c;
  std::vector<int16_t> out(codes.size() / kBlockBytes * kBlockSamples);
  EXPECT_EQ(c.Decode(codes.data(), int(codes.size()), out.data(), int(out.size())), int(out.size()));
  return out;
}

// `blocks` blocks of a repeated loop of blocks, from block `first` on.
std::vector<uint8_t> LoopFrom(const std::vector<uint8_t>& loop, size_t first, size_t blocks) {
  const size_t n = loop.size() / kBlockBytes;
  std::vector<uint8_t> out;
  for (size_t b = 0; b < blocks; ++b) {
    const size_t at = (first + b) % n * kBlockBytes;
    out.insert(out.end(), loop.begin() + long(at), loop.begin() + long(at + kBlockBytes));
  }
  return out;
}

std::vector<int16_t> LastOf(const std::vector<fakes::TestSink::Frame>& played, size_t n, size_t* unequal) {
  std::vector<int16_t> left;
  *unequal = 0;
  for (size_t i = played.size() - std::min(n, played.size()); i < played.size(); ++i) {
    *unequal += played[i].left != played[i].right;
    left.push_back(played[i].left);
  }
  return left;
}

class SoundEndToEnd : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    m_sim.live().audioSwitch = true;  // audio flows only while switched on
    PartsOf(*dlg).Sound().SetSoundDevice(true);
    PartsOf(*dlg).Sound().SetSoundFactories([this] { return std::make_unique<fakes::TestSoundOutput>(sink); },
                           [this] { return std::make_unique<fakes::TestCapture>(mic); });
  }
  // Mike asks the recorder at most once in two seconds, and that pace holds
  // for the whole process: a start waits out the last one any test made.
  void StartMike() {
    static auto last = std::chrono::steady_clock::now() - std::chrono::hours(1);
    Pump([&] { return std::chrono::steady_clock::now() - last > std::chrono::milliseconds(2100); }, 5000);
    last = std::chrono::steady_clock::now();
    Click(IDC_BTN_MIKE);
  }
  // Plays the sink on while the window runs, until `frames` were played.
  bool PlayUntil(size_t frames) {
    return Pump([&] {
      sink->Advance(10);
      return sink->Played().size() >= frames;
    });
  }

  // What a sound thread wrote against the recorder's blocks of `channel`:
  // the written sound must be exactly what our codec makes of a run of the
  // blocks the recorder repeats; FFmpeg's g726le decodes the same run, and
  // the differences are printed and held to what was measured.
  void CheckAgainstFfmpeg(const char* what, int channel, const std::vector<int16_t>& written) {
    ASSERT_EQ(0u, written.size() % kBlockSamples);
    const size_t blocks = written.size() / kBlockSamples;
    // The recorder repeats a loop of blocks; the stream starts wherever in
    // the loop the first block written was.
    const std::vector<uint8_t> loop = m_sim.LiveAudioBlocks(channel);
    const size_t loopBlocks = loop.size() / kBlockBytes;
    ASSERT_GT(loopBlocks, 0u);
    size_t first = loopBlocks;
    for (size_t k = 0; k < loopBlocks && first == loopBlocks; ++k) {
      const auto head = OurDecode(LoopFrom(loop, k, 2));
      if (std::equal(head.begin(), head.end(), written.begin())) first = k;
    }
    ASSERT_LT(first, loopBlocks) << what << ": the written sound is no stretch of the recorder's";
    const std::vector<uint8_t> sent = LoopFrom(loop, first, blocks);
    // Every block, once, in order: nothing lost, repeated or reordered.
    ASSERT_EQ(OurDecode(sent), written) << what;

    const std::vector<int16_t> ff = streamgen::FfmpegG726Decode(sent);
    ASSERT_EQ(ff.size(), written.size());
    // Past 16 bits FFmpeg keeps the low 16 bits where ours stops at the
    // rail: those show as differences of more than half the range.
    size_t differing = 0, wrapped = 0;
    int largest = 0;
    for (size_t i = 0; i < ff.size(); ++i) {
      const int d = std::abs(int(ff[i]) - int(written[i]));
      differing += d != 0;
      wrapped += d > 32767;
      largest = std::max(largest, d);
    }
    // The tone the recorder encoded, sample by sample (its loop is whole
    // periods long).
    const std::vector<int16_t> tone = streamgen::ToneSamples(channel, int(loopBlocks * kBlockSamples));
    std::vector<int16_t> source(written.size());
    for (size_t i = 0; i < source.size(); ++i) source[i] = tone[(first * kBlockSamples + i) % tone.size()];

    const double hz = 300.0 + 100.0 * channel;
    const double oursHz = fakes::ToneHz(written, 8000), ffHz = fakes::ToneHz(ff, 8000);
    const double vsFfmpeg = fakes::SnrDb(ff, written);
    const double oursSnr = fakes::SnrDb(source, written), ffSnr = fakes::SnrDb(source, ff);
    std::printf(
        "%s against FFmpeg g726le: channel %d (%.0f Hz), %zu blocks from block %zu of the loop, %zu samples;\n"
        "  %zu samples differ (%.1f %%), by at most %d, %zu wrapped by FFmpeg; client against FFmpeg %.1f dB;\n"
        "  against the tone sent: client %.1f dB, FFmpeg %.1f dB; pitch: client %.2f Hz, FFmpeg %.2f Hz\n",
        what, channel, hz, blocks, first, written.size(), differing, 100.0 * double(differing) / double(written.size()),
        largest, wrapped, vsFfmpeg, oursSnr, ffSnr, oursHz, ffHz);
    RecordProperty("samples", int(written.size()));
    RecordProperty("differing_samples", int(differing));
    RecordProperty("largest_difference", largest);
    RecordProperty("client_vs_ffmpeg_db", std::to_string(vsFfmpeg));

    EXPECT_NEAR(hz, oursHz, hz * 0.02) << what;
    EXPECT_NEAR(hz, ffHz, hz * 0.02) << what;
    // Bounds around what was measured on channel 0 from the loop's start
    // (live: 31.0 % of the samples differ, by at most 2876, 28.2 dB apart;
    // local: 27.9 %, 2876, 29.3 dB), so that a change on either side shows.
    EXPECT_GT(vsFfmpeg, 25.0) << what;
    EXPECT_LT(differing, written.size() * 2 / 5) << what;
    EXPECT_EQ(0u, wrapped) << what;
    // The recorder's codes come from FFmpeg's encoder, whose state FFmpeg's
    // decoder follows exactly; a standard decoder hears them about 6 dB
    // less cleanly (measured 27.1 dB against 33.2 dB live, 28.2 against
    // 34.7 local), still well clear of the tone's quantisation.
    EXPECT_GT(oursSnr, 24.0) << what;
    EXPECT_GE(ffSnr, oursSnr) << what;
    EXPECT_LT(ffSnr - oursSnr, 9.0) << what;
  }

  std::shared_ptr<fakes::TestSink> sink = std::make_shared<fakes::TestSink>();
  std::shared_ptr<fakes::TestMicrophone> mic = std::make_shared<fakes::TestMicrophone>();
};

TEST_F(SoundEndToEnd, AudioPlaysTheSelectedCamerasToneOnBothChannels) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLiveOn(); }));
  EXPECT_TRUE(sink->Played().empty());
  Click(IDC_BTN_AUDIO);
  ASSERT_TRUE(Pump([&] { return m_sim.AudioSwitchedOn() && Look(IDC_BTN_AUDIO) == 1; }));
  ASSERT_TRUE(PlayUntil(16000));
  size_t unequal = 0;
  std::vector<int16_t> left = LastOf(sink->Played(), 8000, &unequal);
  EXPECT_EQ(0u, unequal);
  const int channel = dlg->Connection()->Session().AudioChannel();
  ASSERT_GE(channel, 0);
  const double want = 300.0 + 100.0 * channel;
  EXPECT_NEAR(want, fakes::ToneHz(left, 8000), want * 0.02);
  EXPECT_EQ(8000, sink->Format().sampleRate);
  EXPECT_EQ(2, sink->Format().channels);

  // SelAudio moves to the next shown channel with sound: its tone follows.
  Click(IDC_SELAUDIO);
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().AudioChannel() == channel + 1; }));
  const size_t before = sink->Played().size();
  ASSERT_TRUE(PlayUntil(before + 24000));
  left = LastOf(sink->Played(), 8000, &unequal);
  EXPECT_EQ(0u, unequal);
  EXPECT_NEAR(want + 100.0, fakes::ToneHz(left, 8000), (want + 100.0) * 0.02);

  // The volume slider and Sound reach the sink's gain.
  const size_t gains = sink->Volumes().size();
  PartsOf(*dlg).Sound().Mixer().SetVolume(20000);
  ASSERT_TRUE(Pump([&] { return sink->Volumes().size() > gains; }));
  Click(IDC_SOUND);
  ASSERT_TRUE(Pump([&] { return !sink->Volumes().empty() && sink->Volumes().back() == 0.0f; }));
  EXPECT_FALSE(PartsOf(*dlg).Skin().Slider(IDC_VOL_SLIDER)->isEnabled());
  Click(IDC_SOUND);
  ASSERT_TRUE(Pump([&] { return sink->Volumes().back() > 0.0f; }));
  EXPECT_TRUE(PartsOf(*dlg).Skin().Slider(IDC_VOL_SLIDER)->isEnabled());

  // Audio off: the recorder stops sending, and once what was on its way has
  // been written nothing more reaches the sink.
  Click(IDC_BTN_AUDIO);
  ASSERT_TRUE(Pump([&] { return !m_sim.AudioSwitchedOn() && Look(IDC_BTN_AUDIO) == 0; }));
  size_t written = sink->WrittenLeft().size();
  for (bool settled = false; !settled;) {
    Pump([] { return false; }, 1500);
    const size_t now = sink->WrittenLeft().size();
    settled = now == written;
    written = now;
  }
  Pump([] { return false; }, 1500);
  EXPECT_EQ(written, sink->WrittenLeft().size());
}

// The same bytes from the recorder, decoded by the client and by FFmpeg's
// g726le. FFmpeg mixes its two scale factors with the slow one's fraction
// bits kept (the standard drops them), so the two drift apart once the speed
// control moves; the figures are printed for the record.
TEST_F(SoundEndToEnd, LiveAudioAgainstFfmpegOnTheRecordersBytes) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLiveOn(); }));
  Click(IDC_BTN_AUDIO);
  ASSERT_TRUE(Pump([&] { return m_sim.AudioSwitchedOn() && dlg->Connection()->Session().AudioChannel() >= 0; }));
  const int channel = dlg->Connection()->Session().AudioChannel();
  // Six batches of the default 40 blocks: almost 4 s.
  ASSERT_TRUE(Pump([&] {
    sink->Advance(10);
    return sink->WrittenLeft().size() >= 6 * 40 * kBlockSamples;
  }));
  Click(IDC_BTN_AUDIO);
  EXPECT_EQ(channel, dlg->Connection()->Session().AudioChannel());
  CheckAgainstFfmpeg("live audio", channel, sink->WrittenLeft());
}

// A live backup with sound, opened again: the local player's sound thread
// writes what the codec makes of the recorded blocks of its channel.
TEST_F(SoundEndToEnd, LocalRecordingsSoundAgainstFfmpegOnTheRecordedBytes) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLiveOn(); }));
  Click(IDC_BTN_AUDIO);
  ASSERT_TRUE(Pump([&] { return m_sim.AudioSwitchedOn(); }));
  ASSERT_TRUE(PartsOf(*dlg).LiveBackups().StartLiveBackup("sound"));
  const uint64_t until = m_sim.LiveFramesSent() + 16 * 6 * 6;  // six seconds of 16 channels
  ASSERT_TRUE(Pump([&] {
    sink->Advance(10);
    return m_sim.LiveFramesSent() >= until;
  }, 120000));
  PartsOf(*dlg).LiveBackups().StopLiveBackup();

  auto sets = ScanRecordingSets(root + "/Vidarc/Download");
  ASSERT_EQ(1u, sets.size());
  int32_t from = 0;
  {
    CRecSet set;
    ASSERT_TRUE(set.Open(sets[0].idxPath));
    ASSERT_TRUE(set.HasAudioFile());
    ASSERT_FALSE(set.Segments().empty());
    ASSERT_TRUE(set.Segments().front().HasAudio());
    from = set.Segments().front().start;
  }
  // A sink of its own, so that nothing live is mixed in.
  auto local = std::make_shared<fakes::TestSink>();
  PartsOf(*dlg).Sound().SetSoundFactories([local] { return std::make_unique<fakes::TestSoundOutput>(local); },
                         [this] { return std::make_unique<fakes::TestCapture>(mic); });
  auto* entry = new RecordingEntry;
  std::snprintf(entry->baseName, sizeof entry->baseName, "%s", "sound");
  entry->playFrom = from;
  ASSERT_TRUE(PostMessage(dlg->GetSafeHwnd(), WM_OPEN_RECORDING, 0, LPARAM(entry)));
  ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).LocalPlay().LocalPlayer() != nullptr; }));
  // It plays to the end and pauses; the sound reader has ended by then.
  ASSERT_TRUE(Pump([&] {
    local->Advance(10);
    return PartsOf(*dlg).LocalPlay().LocalPlayer()->State() == LPLAY_PAUSE &&
           !PartsOf(*dlg).LocalPlay().LocalPlayer()->AudioRunning();
  }, 120000));
  EXPECT_EQ(8000, local->Format().sampleRate);
  EXPECT_EQ(2, local->Format().channels);
  const int channel = PartsOf(*dlg).LocalPlay().LocalPlayHost()->AudioChannelNow();
  ASSERT_GE(channel, 0);
  ASSERT_GE(local->WrittenLeft().size(), 2 * 40 * kBlockSamples);
  CheckAgainstFfmpeg("local recording", channel, local->WrittenLeft());
  PartsOf(*dlg).LocalPlay().StopLocalPlay(false);
}

TEST_F(SoundEndToEnd, MicrophoneReachesTheRecorderUntilMikeIsOff) {
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLoggedIn(); }));
  StartMike();
  ASSERT_TRUE(Pump([&] { return mic->IsOpen() && Look(IDC_BTN_MIKE) == 1; }));
  std::vector<int16_t> tone(2048 * 4);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(2 * M_PI * 1000.0 * double(i) / 8000));
  mic->Deliver(tone);
  ASSERT_TRUE(Pump([&] { return m_sim.ptz().MikePieces() >= 4; }));
  // Command 275 with the last-fragment flag and 768 bytes of payload, as
  // the recorder reads them off the wire.
  const std::array<uint8_t, 16> header = {0x00, 0x00, 0x89, 0x80, 0x40, 0x00, 0x03, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const auto pieces0 = m_sim.MessagesOf(MIKE_DATA);
  ASSERT_EQ(4u, pieces0.size());
  for (const auto& m : pieces0) {
    EXPECT_EQ(header, m.raw);
    EXPECT_EQ(768u, m.payload.size());
  }
  // A 2048-sample buffer is 256 ms of sound in 768 bytes: 3000 bytes a
  // second, nothing lost or sent twice. FFmpeg hears the tone at its pitch.
  const std::vector<uint8_t> received = m_sim.ptz().MikeBytes();
  ASSERT_EQ(tone.size() * 3 / 8, received.size());
  EXPECT_EQ(3000.0, double(received.size()) / (double(tone.size()) / 8000.0));
  const std::vector<int16_t> heard = streamgen::FfmpegG726Decode(received);
  ASSERT_EQ(tone.size(), heard.size());
  const double heardHz = fakes::ToneHz(heard, 8000), heardSnr = fakes::SnrDb(tone, heard);
  std::printf("microphone through FFmpeg g726le: %zu bytes for %zu samples, %.2f Hz, %.1f dB against the tone sent\n",
              received.size(), tone.size(), heardHz, heardSnr);
  EXPECT_NEAR(1000.0, heardHz, 20.0);
  EXPECT_GT(heardSnr, 20.0);
  Click(IDC_BTN_MIKE);
  ASSERT_TRUE(Pump([&] { return !m_sim.MessagesOf(A_LISTEN_STOP_REQ).empty(); }));
  EXPECT_EQ(nullptr, PartsOf(*dlg).Sound().Mike());
  EXPECT_FALSE(mic->IsOpen());
  const size_t pieces = m_sim.ptz().MikePieces();
  mic->Deliver(tone);
  Pump([] { return false; }, 400);
  EXPECT_EQ(pieces, m_sim.ptz().MikePieces());
}

// The recorder ends two-way audio while pieces are still queued: Mike goes
// dark, the microphone closes and nothing more is sent.
TEST_F(SoundEndToEnd, RecorderEndingTwoWayAudioDropsWhatIsQueued) {
  struct Case {
    const char* name;
    std::function<void(sim::CRecorderSim&)> end;
  };
  const Case cases[] = {
      {"A_LISTEN_NACK while it runs", [](sim::CRecorderSim& s) { s.SendReason(A_LISTEN_NACK, 55); }},
      {"the connection lost", [](sim::CRecorderSim& s) { s.CloseClient(); }},
  };
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLoggedIn(); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartMike();
    ASSERT_TRUE(Pump([&] { return mic->IsOpen() && Look(IDC_BTN_MIKE) == 1; }));
    // Twenty pieces: two seconds of sending at one piece every 100 ms.
    mic->Deliver(std::vector<int16_t>(2048 * 20, 1000));
    const size_t before = m_sim.ptz().MikePieces();
    ASSERT_TRUE(Pump([&] { return m_sim.ptz().MikePieces() > before; }));
    c.end(m_sim);
    ASSERT_TRUE(Pump([&] { return PartsOf(*dlg).Sound().Mike() == nullptr && Look(IDC_BTN_MIKE) == 0; }));
    EXPECT_FALSE(mic->IsOpen());
    const size_t sent = m_sim.ptz().MikePieces();
    EXPECT_LT(sent, before + 20);
    Pump([] { return false; }, 600);
    EXPECT_EQ(sent, m_sim.ptz().MikePieces());
    EXPECT_TRUE(!dlg->Connection() || !dlg->Connection()->TwoWayAudio().IsListenOn());
  }
}

TEST_F(SoundEndToEnd, MicrophoneThatCannotOpenEndsTwoWayAudio) {
  mic->failOpen = true;
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLoggedIn(); }));
  const int boxes = m_boxesClosed;
  StartMike();
  ASSERT_TRUE(Pump([&] { return !m_sim.MessagesOf(A_LISTEN_STOP_REQ).empty() && m_boxesClosed > boxes; }));
  ASSERT_TRUE(Pump([&] { return Look(IDC_BTN_MIKE) == 0; }));
  EXPECT_FALSE(dlg->Connection()->TwoWayAudio().IsListenOn());
  EXPECT_EQ(0u, m_sim.ptz().MikePieces());
}

// Without a sound device Audio and Mike can do nothing: pressed, each stays
// unlit, asks the recorder nothing and a box says that the sound device
// could not be opened.
class NoSoundDeviceE2E : public test::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    PartsOf(*dlg).Sound().SetSoundDevice(false);
  }
  bool OnDialog(QDialog* d) override {
    if (auto* box = qobject_cast<CSkinMessageDlg*>(d)) {
      boxes.push_back(box->m_szText[0]);
      box->m_btnOK.click();
      return true;
    }
    return false;
  }
  std::vector<QString> boxes;
};

TEST_F(NoSoundDeviceE2E, AudioAndMikeStayUnlitAndSaySo) {
  ASSERT_TRUE(LoadResourcePack());
  LogIn();
  ASSERT_TRUE(Pump([&] { return dlg->Connection()->Session().IsLiveOn(); }));
  struct Case {
    int id;
    uint16_t request;  // what it would ask of the recorder
  };
  for (const Case c : {Case{IDC_BTN_AUDIO, AUDIO_ONOFF_REQ}, Case{IDC_BTN_MIKE, A_LISTEN_REQ}}) {
    SCOPED_TRACE(c.id);
    boxes.clear();
    CSkinButton* b = PartsOf(*dlg).Skin().Button(c.id);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    ASSERT_TRUE(Pump([&] { return !boxes.empty(); }));
    EXPECT_EQ(ResText(kTextNoSoundDevice), boxes.front());
    QTest::mouseMove(dlg.get(), QPoint(5, 5));  // the pointer leaves the button
    Pump([] { return false; }, 300);
    EXPECT_EQ(0, Look(c.id)) << "the button is not left lit";
    EXPECT_TRUE(m_sim.MessagesOf(c.request).empty());
  }
}

}  // namespace

