// Two-way audio: a test microphone plays into the uplink, a test clock paces
// its sender and a test sender records the messages as the connection's
// sender frames them for the wire.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "g726gen.h"
#include "media/audio/mikethread.h"
#include "media/audiofakes.h"
#include "net/protocol.h"
#include "net/screennet.h"

using vidarc::CAudioMikeThread;

namespace {

constexpr int kRate = 8000;
constexpr size_t kBufferSamples = 2048;

// A 1 kHz tone from sample `from` on.
std::vector<int16_t> Tone(size_t from, size_t n) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = int16_t(10000.0 * std::sin(2.0 * M_PI * 1000.0 * double(from + i) / kRate));
  return s;
}

std::vector<uint8_t> Encode(const std::vector<int16_t>& pcm) {
  vidarc::CG726Codec c;
  std::vector<uint8_t> out(pcm.size() / 8 * 3);
  c.Encode(pcm.data(), int(pcm.size()), out.data(), int(out.size()));
  return out;
}

// The connection's sender: records every message as the 16 wire bytes of
// its header and its payload.
class TestSender : public vidarc::INetSender {
 public:
  bool SendHeader(vidarc::NetHeader header, const void* payload, size_t length) override {
    std::vector<uint8_t> m(vidarc::kNetHeaderSize);
    vidarc::EncodeHeader(header, m.data());
    const uint8_t* p = static_cast<const uint8_t*>(payload);
    if (length) m.insert(m.end(), p, p + length);
    std::lock_guard<std::mutex> g(m_lock);
    m_messages.push_back(std::move(m));
    return true;
  }
  bool SendRaw(const uint8_t* buf, size_t length) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_messages.emplace_back(buf, buf + length);
    return true;
  }
  bool SendRawUntil(const uint8_t* buf, size_t length, const std::atomic<bool>&) override {
    return SendRaw(buf, length);
  }
  std::vector<std::vector<uint8_t>> Messages() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_messages;
  }
  size_t Count() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_messages.size();
  }

 private:
  std::mutex m_lock;
  std::vector<std::vector<uint8_t>> m_messages;
};

struct Rig {
  Rig()
      : mic(std::make_shared<fakes::TestMicrophone>()),
        pacer(std::make_shared<fakes::TestPacer>()) {}
  void Start() {
    uplink = std::make_unique<CAudioMikeThread>(&host, &sender, std::make_unique<fakes::TestCapture>(mic),
                                                std::make_unique<fakes::SharedPacer>(pacer));
    // The sender has looked at its empty queue and waits for its clock.
    if (uplink->IsCapturing()) ASSERT_TRUE(fakes::WaitFor([&] { return pacer->Waits() >= 1; }));
  }
  // One tick of the sender's clock, once the sender waits for it.
  // One tick of the sender's clock: once the sender waits for it, the clock
  // moves on, and the tick is over when the sender waits again.
  void Tick() {
    ASSERT_TRUE(fakes::WaitFor([&] { return pacer->Waits() > ticks; }));
    ++ticks;
    pacer->Advance(CAudioMikeThread::kSendIntervalMs);
    ASSERT_TRUE(fakes::WaitFor([&] { return pacer->Waits() > ticks; }));
  }
  std::vector<uint8_t> Payloads() {
    std::vector<uint8_t> all;
    for (const auto& m : sender.Messages()) all.insert(all.end(), m.begin() + 16, m.end());
    return all;
  }

  std::shared_ptr<fakes::TestMicrophone> mic;
  std::shared_ptr<fakes::TestPacer> pacer;
  TestSender sender;
  fakes::TestMikeHost host;
  std::unique_ptr<CAudioMikeThread> uplink;
  int ticks = 0;
};

}  // namespace

TEST(MikeThread, RecordsEightKilohertzMonoInBuffersOf2048Samples) {
  Rig rig;
  rig.Start();
  ASSERT_TRUE(rig.uplink->IsCapturing());
  EXPECT_EQ(rig.mic->Format().sampleRate, 8000);
  EXPECT_EQ(rig.mic->Format().channels, 1);
  EXPECT_EQ(rig.mic->Format().bitsPerSample, 16);
  EXPECT_EQ(rig.mic->BufferBytes(), kBufferSamples * 2);
  EXPECT_EQ(rig.host.failures, 0);
}

TEST(MikeThread, EachBufferGoesOutAsOneMikeDataMessage) {
  Rig rig;
  rig.Start();
  const auto pcm = Tone(0, kBufferSamples);
  rig.mic->Deliver(pcm);
  rig.Tick();
  const auto messages = rig.sender.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const std::vector<uint8_t> header = {0x00, 0x00, 0x89, 0x80, 0x40, 0x00, 0x03, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  ASSERT_EQ(messages[0].size(), 16u + 768u);
  EXPECT_EQ(std::vector<uint8_t>(messages[0].begin(), messages[0].begin() + 16), header);
  EXPECT_EQ(std::vector<uint8_t>(messages[0].begin() + 16, messages[0].end()), Encode(pcm));
}

TEST(MikeThread, ThreeThousandBytesASecondOfA1kHzTone) {
  Rig rig;
  rig.Start();
  // Ten seconds on the test's clock: the microphone fills a buffer every
  // 256 ms, the sender looks every 100 ms.
  size_t delivered = 0;
  for (int t = 0; t <= 10000; t += CAudioMikeThread::kSendIntervalMs) {
    while ((delivered + kBufferSamples) * 1000 / kRate <= size_t(t)) {
      rig.mic->Deliver(Tone(delivered, kBufferSamples));
      delivered += kBufferSamples;
    }
    rig.Tick();
  }
  const auto messages = rig.sender.Messages();
  const auto payload = rig.Payloads();
  for (const auto& m : messages) EXPECT_EQ(m.size(), 16u + 768u);
  // 39 buffers were complete within the ten seconds: 29952 bytes.
  EXPECT_EQ(delivered / kBufferSamples, 39u);
  EXPECT_EQ(payload.size(), 39u * 768u);
  EXPECT_NEAR(double(payload.size()) / 10.0, 3000.0, 100.0);
  EXPECT_EQ(payload, Encode(Tone(0, delivered)));
  // FFmpeg hears the tone at its pitch.
  const auto heard = streamgen::FfmpegG726Decode(payload);
  ASSERT_EQ(heard.size(), delivered);
  EXPECT_NEAR(fakes::ToneHz(heard, kRate), 1000.0, 20.0);
}

TEST(MikeThread, ABlockedSenderKeepsTheNewest200Pieces) {
  Rig rig;
  rig.Start();
  // The sender is held on its clock while 201 buffers come in.
  const auto pcm = Tone(0, kBufferSamples * 201);
  rig.mic->Deliver(pcm);
  EXPECT_EQ(rig.uplink->QueuedCount(), 200u);
  EXPECT_EQ(rig.sender.Count(), 0u);
  for (int i = 0; i < 202; ++i) rig.Tick();
  const auto messages = rig.sender.Messages();
  ASSERT_EQ(messages.size(), 200u);
  // The oldest piece was dropped; the rest go out oldest first.
  const auto all = Encode(pcm);
  EXPECT_EQ(rig.Payloads(), std::vector<uint8_t>(all.begin() + 768, all.end()));
}

TEST(MikeThread, NothingGoesOutAfterTheUplinkStops) {
  Rig rig;
  rig.Start();
  rig.mic->Deliver(Tone(0, kBufferSamples * 5));
  ASSERT_EQ(rig.uplink->QueuedCount(), 5u);
  rig.uplink->DestroyWindow();
  EXPECT_EQ(rig.uplink->QueuedCount(), 0u);
  EXPECT_FALSE(rig.uplink->IsCapturing());
  EXPECT_EQ(rig.mic->Closes(), 1);
  rig.mic->Deliver(Tone(0, kBufferSamples));
  rig.pacer->Advance(10000);
  EXPECT_EQ(rig.sender.Count(), 0u);
  EXPECT_EQ(rig.uplink->QueuedCount(), 0u);
  rig.uplink->DestroyWindow();  // a second time changes nothing
  EXPECT_EQ(rig.mic->Closes(), 1);
}

TEST(MikeThread, AMicrophoneThatCannotOpenIsReported) {
  Rig rig;
  rig.mic->failOpen = true;
  rig.Start();
  EXPECT_EQ(rig.host.failures, 1);
  EXPECT_FALSE(rig.uplink->IsCapturing());
  rig.pacer->Advance(1000);
  EXPECT_EQ(rig.sender.Count(), 0u);
  rig.uplink.reset();
}

TEST(MikeThread, AMicrophoneThatFailsWhileRecordingIsReportedOnce) {
  Rig rig;
  rig.Start();
  rig.mic->Fail();
  rig.mic->Fail();
  EXPECT_EQ(rig.host.failures, 1);
}

TEST(SoundIn, StartsOnceAndStopsItsDevice) {
  struct Owner : vidarc::ISoundInOwner {
    void OnSoundData(const uint8_t*, size_t length) override { bytes += length; }
    void OnSoundFailed() override {}
    size_t bytes = 0;
  } owner;
  auto mic = std::make_shared<fakes::TestMicrophone>();
  vidarc::CSoundIn in(&owner, std::make_unique<fakes::TestCapture>(mic));
  vidarc::CWaveFormat f;
  f.SetFramesPerBuffer(160);
  ASSERT_TRUE(in.Start(&f));
  EXPECT_FALSE(in.Start());
  EXPECT_EQ(mic->BufferBytes(), 320u);
  mic->Deliver(std::vector<int16_t>(480, 1));
  EXPECT_EQ(owner.bytes, 960u);
  in.Stop();
  EXPECT_FALSE(in.IsRecording());
  EXPECT_EQ(mic->Closes(), 1);
  mic->Deliver(std::vector<int16_t>(480, 1));
  EXPECT_EQ(owner.bytes, 960u);
}

TEST(WaveFormat, AlignmentAndRateFollowTheFields) {
  vidarc::CWaveFormat f;
  EXPECT_EQ(f.FormatTag(), 1);
  EXPECT_EQ(f.Channels(), 1);
  EXPECT_EQ(f.SamplesPerSec(), 8000);
  EXPECT_EQ(f.BitsPerSample(), 16);
  EXPECT_EQ(f.BlockAlign(), 2);
  EXPECT_EQ(f.AvgBytesPerSec(), 16000);
  EXPECT_EQ(f.FramesPerBuffer(), 20);
  struct Step {
    int what;  // 0 channels, 1 rate, 2 bits
    int value;
    int align;
    int perSecond;
  };
  const Step steps[] = {{0, 2, 4, 32000}, {1, 16000, 4, 64000}, {2, 8, 2, 32000}, {0, 1, 1, 16000}};
  for (const Step& s : steps) {
    if (s.what == 0) f.SetChannels(s.value);
    if (s.what == 1) f.SetSamplesPerSec(s.value);
    if (s.what == 2) f.SetBitsPerSample(s.value);
    EXPECT_EQ(f.BlockAlign(), s.align);
    EXPECT_EQ(f.AvgBytesPerSec(), s.perSecond);
  }
  f.SetFramesPerBuffer(2048);
  EXPECT_EQ(f.BufferBytes(), 2048u);
}

TEST(AudioBuffer, OwnsWhatItMadeAndNeverWhatItWraps) {
  uint8_t outside[16] = {};
  {
    vidarc::CAudioBuffer wrapped(outside, sizeof outside);
    EXPECT_FALSE(wrapped.Owned());
    EXPECT_EQ(wrapped.Data(), outside);
    vidarc::CAudioBuffer made(768);
    EXPECT_TRUE(made.Owned());
    EXPECT_EQ(made.Length(), 768u);
    EXPECT_EQ(made.Data()[767], 0);
    vidarc::CAudioBuffer moved(std::move(made));
    EXPECT_EQ(moved.Length(), 768u);
    EXPECT_EQ(made.Length(), 0u);  // NOLINT: moved-from is empty
    moved = std::move(wrapped);
    EXPECT_FALSE(moved.Owned());
  }
  // The sanitizers see a leak of the made buffer or a free of the wrapped one.
  outside[0] = 1;
  EXPECT_EQ(outside[0], 1);
}
