// Live video and audio from the simulated recorder through the connection,
// the decoding threads and the real H.264 decoder into the display core's
// pane pictures, without any widget.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "fakes/owners.h"
#include "fakes/video.h"
#include "media/decode/workerthreads.h"
#include "media/display/screenwndcore.h"
#include "fakes/barecore.h"
#include "net/screennet.h"
#include "platform/library.h"
#include "h264camera.h"
#include "pump.h"
#include "recorder_sim.h"
#include "util/bytes.h"


using namespace vidarc;
using namespace std::chrono_literals;

namespace {

using testutil::Pump;

class AudioSink : public ILiveAudioSink {
 public:
  explicit AudioSink(std::vector<std::vector<uint8_t>>* out, std::mutex* m) : m_out(out), m_m(m) {}
  void AppendRecord(const uint8_t* r) override {
    std::lock_guard<std::mutex> g(*m_m);
    m_out->emplace_back(r, r + 48);
  }
  void Stop(bool) override {}
  void SetPause(bool) override {}
  void ClearOutput() override {}
  void StopBuffer() override {}

 private:
  std::vector<std::vector<uint8_t>>* m_out;
  std::mutex* m_m;
};

class BackupWriter : public ILiveBackupWriter {
 public:
  struct Shared {
    std::mutex m;
    std::vector<std::vector<uint8_t>> records;
    std::atomic<size_t> queued{2};
    std::atomic<bool> stopped{false};
  };
  explicit BackupWriter(std::shared_ptr<Shared> s) : m_s(std::move(s)) {}
  size_t QueueCount() const override { return m_s->queued; }
  void Append(std::unique_ptr<uint8_t[]> rec, size_t size) override {
    std::lock_guard<std::mutex> g(m_s->m);
    m_s->records.emplace_back(rec.get(), rec.get() + size);
  }
  void Stop() override { m_s->stopped = true; }

 private:
  std::shared_ptr<Shared> m_s;
};

using fakes::YuvCore;

class Owner : public fakes::NetOwner {
 public:
  Owner() : m_port([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }) {
    window = m_port.GetSafeHwnd();
    sound = true;
    core.CreateFrameBuffers(16);
    core.Layout().SetLayout(14);
  }
  IVideoDisplay* LiveDisplay() override { return withDecoders ? &core.Feed() : nullptr; }
  uint16_t ShownChannelMask() const override { return core.Layout().GetShownMask(); }
  void LiveStarting(int channels) override {
    startedWith = channels;
    core.Layout().SetAvailableMask(0, true);
    core.m_nDisplayMode = kDisplayLive;
  }
  void LiveChannels(uint16_t mask) override { core.Layout().SetAvailableMask(mask, false); }
  void LiveEnded() override {
    ended = true;
    core.Layout().SetAvailableMask(0, true);
    core.m_nDisplayMode = kDisplayIdle;
  }
  std::unique_ptr<ILiveAudioSink> MakeAudioThread(bool) override {
    return std::make_unique<AudioSink>(&audioRecords, &audioLock);
  }

  fakes::ScreenOwner screenOwner;
  YuvCore core{screenOwner};
  bool withDecoders = true;
  std::atomic<int> startedWith{0};
  std::atomic<bool> ended{false};
  std::mutex audioLock;
  std::vector<std::vector<uint8_t>> audioRecords;

 private:
  CMsgPort m_port;
};

// One LIVE_DATA message cut into fragments of `frag` bytes.
std::vector<uint8_t> LiveFragments(const std::vector<uint8_t>& payload, size_t frag, uint32_t word3 = 0) {
  std::vector<uint8_t> out;
  size_t done = 0;
  do {
    size_t n = std::min(frag, payload.size() - done);
    NetHeader h = MakeHeader(LIVE_DATA, uint16_t(n));
    h.SetLastFragment(done + n == payload.size());
    h.word[3] = word3;
    uint8_t raw[16];
    EncodeHeader(h, raw);
    out.insert(out.end(), raw, raw + 16);
    out.insert(out.end(), payload.begin() + long(done), payload.begin() + long(done + n));
    done += n;
  } while (done < payload.size());
  return out;
}

std::vector<uint8_t> FrameMessage(int channel, size_t dataBytes, uint32_t claimed) {
  std::vector<uint8_t> p(324 + dataBytes, 0x11);
  std::memset(p.data(), 0, 260);
  sim::BuildFrameDescriptor(channel, 0, 352, 240, claimed, 5, 6, p.data() + 260);
  return p;
}

class Live : public testing::Test {
 protected:
  void Login() {
    ASSERT_NE(h264, nullptr) << "libH264_D1.so beside the test program";
    ASSERT_TRUE(recorder.Start());
    net = std::make_unique<CScreenNet>(&owner);
    if (workerThreads) net->Streams().Decoders().SetWorkerThreads(*workerThreads);
    net->Facts().SetLogin("127.0.0.1", recorder.Port(), "admin", "1234", "");
    DecoderSettings settings;
    settings.h264 = h264;
    std::fill(std::begin(settings.deinterlace), std::end(settings.deinterlace), uint8_t(1));
    net->Streams().Decoders().SetDecoderSettings(settings);
    ASSERT_TRUE(net->StartConnect());
    ASSERT_TRUE(Pump([&] { return net->Session().IsLoggedIn(); }));
  }
  void TearDown() override {
    if (net) net->DestroyWindow();
    net.reset();
    recorder.Stop();
  }
  // Live without decoding threads, from a recorder that answers LIVE_REQ
  // with LIVE_CHANNEL_INFO only: the test sends the live data itself.
  void StartLiveByHand(uint32_t channelInfo) {
    owner.withDecoders = false;
    recorder.SetHandler(LIVE_REQ, [channelInfo](sim::CRecorderSim& r, const sim::Message&) {
      std::vector<uint8_t> info(4);
      PutBE32(info.data(), channelInfo);
      r.SendMessage(LIVE_CHANNEL_INFO, info);
    });
    Login();
    ASSERT_TRUE(Pump([&] { return net->Session().IsLiveOn(); }));
  }
  // The newest picture of a channel as the display shows it (I420 planes;
  // empty while there is none).
  std::vector<uint8_t> Planes(int c) { return fakes::I420Of(owner.core.Pictures().Picture(c)); }
  bool HasPicture(int c) { return owner.core.Pictures().Picture(c).IsValid(); }

  HMODULE h264 = LoadLibrary("H264_D1.dll");
  Owner owner;
  sim::CRecorderSim recorder;
  // The threads the decoding threads run on (their own when null); set
  // before Login, outlives the connection.
  CParkedThreads parked;
  IWorkerThreads* workerThreads = nullptr;
  std::unique_ptr<CScreenNet> net;
};

TEST_F(Live, SixteenChannelsReachTheirPanesPixelExact) {
  recorder.live().width = 176;
  recorder.live().height = 144;
  recorder.live().fps = 10;
  recorder.live().fragmentSize = 1000;
  recorder.live().keyInterval = 5;
  Login();
  ASSERT_TRUE(Pump([&] { return net->Session().IsLiveOn(); }));
  EXPECT_EQ(owner.startedWith, 16);
  auto reqs = recorder.MessagesOf(LIVE_REQ);
  ASSERT_FALSE(reqs.empty());
  ASSERT_EQ(reqs[0].payload.size(), 4u);
  EXPECT_EQ(GetBE32(reqs[0].payload.data()), 0x0000FFFFu);
  WORD available = 0;
  owner.core.Layout().GetAvailableMask(&available);
  EXPECT_EQ(available, 0xFFFF);
  for (int c = 0; c < 16; ++c) EXPECT_TRUE(net->Streams().Decoders().HasVideoThread(c)) << c;
  // Every channel shows pictures, then the recorder pauses its stream and the
  // last picture sent must be in each pane exactly.
  ASSERT_TRUE(Pump([&] {
    for (int c = 0; c < 16; ++c)
      if (!HasPicture(c) || recorder.LiveLastIndex(c) < 6) return false;
    return true;
  }));
  recorder.StopLiveStream();
  std::this_thread::sleep_for(300ms);
  for (int c = 0; c < 16; ++c) {
    const auto expect = recorder.LivePicture(c, uint64_t(recorder.LiveLastIndex(c)));
    ASSERT_TRUE(Pump([&] { return Planes(c) == expect; }, 10000)) << "channel " << c;
    EXPECT_EQ(owner.core.Pictures().Picture(c).width, 176);
  }
  // Distinguishable: no two panes alike.
  for (int c = 1; c < 16; ++c) EXPECT_NE(Planes(c), Planes(0)) << c;
  // Audio blocks came with the video; channel 3's tone went to the audio thread.
  EXPECT_GT(net->Live().Counts().LiveAudioBlocks(), 0u);
  EXPECT_EQ(net->Session().AudioMask(), 0x000Fu);
  std::lock_guard<std::mutex> g(owner.audioLock);
  EXPECT_FALSE(owner.audioRecords.empty());
}

// FFmpeg's own decoding of a channel's frames `from` .. `to` (the first a key
// frame): the last picture, as I420.
std::vector<uint8_t> FfmpegPicture(sim::CRecorderSim& r, int c, uint64_t from, uint64_t to) {
  std::vector<std::vector<uint8_t>> packets;
  for (uint64_t i = from; i <= to; ++i) packets.push_back(r.LiveFrameData(c, i));
  auto pictures = streamgen::DecodeH264(packets, r.live().width, r.live().height);
  return pictures.empty() ? std::vector<uint8_t>() : pictures.back();
}

// A camera-like stream (libx264, its own parameter sets behind the ones the
// client writes) decodes in the client as FFmpeg decodes it.
TEST_F(Live, CameraLikeStreamDecodesAsFfmpegDoes) {
  recorder.live().width = 176;
  recorder.live().height = 144;
  recorder.live().fps = 10;
  recorder.live().keyInterval = 5;
  recorder.live().loopFrames = 10;
  recorder.live().cameraH264 = true;
  Login();
  ASSERT_TRUE(Pump([&] { return net->Session().IsLiveOn(); }));
  ASSERT_TRUE(Pump([&] {
    for (int c : {0, 15})
      if (!HasPicture(c) || recorder.LiveLastIndex(c) < 7) return false;
    return true;
  }));
  recorder.StopLiveStream();
  std::this_thread::sleep_for(300ms);
  for (int c : {0, 15}) {
    const uint64_t last = uint64_t(recorder.LiveLastIndex(c));
    ASSERT_TRUE(recorder.LiveFrameIsKey(c, last / 5 * 5));
    const auto expect = FfmpegPicture(recorder, c, last / 5 * 5, last);
    ASSERT_EQ(expect.size(), 176u * 144u * 3u / 2u);
    ASSERT_TRUE(Pump([&] { return Planes(c) == expect; }, 10000)) << "channel " << c;
  }
  EXPECT_NE(Planes(0), Planes(15));
}

// The display's draw mode changes while live video runs: the decoding
// threads go on with their planar pictures, which the RGB painter now
// converts; restarted, they go on from the next key frame.
TEST_F(Live, DrawModeChangeKeepsThePlanarPictures) {
  recorder.live().width = 176;
  recorder.live().height = 144;
  recorder.live().fps = 10;
  recorder.live().keyInterval = 5;
  Login();
  ASSERT_TRUE(Pump([&] { return HasPicture(0) && owner.core.Pictures().Picture(0).order == PlaneOrder::kI420; }));
  owner.core.SetDrawMode(false);
  uint64_t serial = owner.core.Pictures().Picture(0).serial;
  ASSERT_TRUE(Pump([&] { return owner.core.Pictures().Picture(0).serial > serial; }));
  EXPECT_EQ(owner.core.Pictures().Picture(0).order, PlaneOrder::kI420);
  EXPECT_EQ(owner.core.Pictures().RgbImage(0).size(), QSize(176, 144));
  net->Live().RestartDecoders();
  for (int c = 0; c < 16; ++c) EXPECT_TRUE(net->Streams().Decoders().HasVideoThread(c)) << c;
  serial = owner.core.Pictures().Picture(0).serial;
  ASSERT_TRUE(Pump([&] { return owner.core.Pictures().Picture(0).serial > serial; }));
  EXPECT_EQ(owner.core.Pictures().Picture(0).order, PlaneOrder::kI420);
}

// Decoding threads handed other threads run there as on their own: the
// pictures come, and live again after a stop, or after a restart,
// takes the same sixteen threads.
TEST_F(Live, DecodingThreadsRunOnTheThreadsTheyAreHanded) {
  recorder.live().width = 176;
  recorder.live().height = 144;
  recorder.live().fps = 10;
  recorder.live().keyInterval = 5;
  workerThreads = &parked;
  Login();
  auto picturesOfEveryChannel = [&] {
    for (int c = 0; c < 16; ++c)
      if (!HasPicture(c)) return false;
    return true;
  };
  ASSERT_TRUE(Pump(picturesOfEveryChannel));
  EXPECT_EQ(16u, parked.ThreadCount());
  owner.core.SetDrawMode(false);
  net->Live().RestartDecoders();
  const uint64_t serial = owner.core.Pictures().Picture(0).serial;
  ASSERT_TRUE(Pump([&] { return owner.core.Pictures().Picture(0).serial > serial; }));
  EXPECT_EQ(16u, parked.ThreadCount());
  net->Live().StopLive();
  for (int c = 0; c < 16; ++c) EXPECT_FALSE(net->Streams().Decoders().HasVideoThread(c));
  owner.core.SetDrawMode(true);
  net->Live().SendLiveRequest();
  ASSERT_TRUE(Pump([&] {
    for (int c = 0; c < 16; ++c)
      if (owner.core.Pictures().Picture(c).order != PlaneOrder::kI420) return false;
    return net->Session().IsLiveOn();
  }));
  EXPECT_EQ(16u, parked.ThreadCount());
}

TEST_F(Live, StopLiveStopsTheStreamAndDropsLateFragments) {
  recorder.live().width = 176;
  recorder.live().height = 144;
  recorder.live().fps = 15;
  recorder.live().fragmentSize = 700;
  recorder.live().fragmentsAfterStop = 4;
  Login();
  ASSERT_TRUE(Pump([&] { return net->Live().Counts().LiveFrames() > 20; }));
  net->Live().StopLive();
  EXPECT_FALSE(net->Session().IsLiveOn());
  for (int c = 0; c < 16; ++c) EXPECT_FALSE(net->Streams().Decoders().HasVideoThread(c));
  EXPECT_TRUE(owner.ended.load());
  ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.MessagesOf(LIVE_STOP).empty(); }));
  ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.LiveStreaming(); }));
  const uint32_t frames = net->Live().Counts().LiveFrames();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(net->Live().Counts().LiveFrames(), frames);
  EXPECT_TRUE(net->IsOpen());  // the late fragments were read, the stream stays aligned
  // Live again: a new request, a new stream.
  net->Live().SendLiveRequest();
  ASSERT_TRUE(Pump([&] { return net->Live().Counts().LiveFrames() > frames + 5; }));
}

TEST_F(Live, MalformedLiveDataIsDroppedWithoutReadingOutside) {
  auto shared = std::make_shared<BackupWriter::Shared>();
  StartLiveByHand(0x0003000F);
  net->Live().SetLiveBackupWriter(std::make_unique<BackupWriter>(shared));
  std::vector<uint8_t> bytes;
  auto add = [&](const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); };
  // Shorter than the descriptor.
  add(LiveFragments(std::vector<uint8_t>(300, 0), 200));
  // An audio block naming eight records with only two behind its head.
  std::vector<uint8_t> audio(64 + 96, 0);
  PutBE32(audio.data() + 16, 0x2518F049);
  PutBE32(audio.data() + 36, 0xFF);
  add(LiveFragments(audio, 1000));
  // Longer than the collecting buffer: dropped whole.
  add(LiveFragments(std::vector<uint8_t>(kLiveCollectBytes + 10, 0x22), 60000));
  // Then a good frame that claims more bytes than it has.
  add(LiveFragments(FrameMessage(2, 4000, 5000), 1500, 77));
  ASSERT_TRUE(recorder.SendBytes(bytes));
  ASSERT_TRUE(Pump([&] { return net->Live().Counts().LiveFrames() == 1; }));
  EXPECT_EQ(net->Live().Counts().LiveDropped(), 3u);
  EXPECT_EQ(net->Live().Counts().LiveAudioBlocks(), 0u);
  EXPECT_TRUE(net->IsOpen());
  WORD available = 0;
  owner.core.Layout().GetAvailableMask(&available);
  EXPECT_EQ(available, 0x000F);
  std::lock_guard<std::mutex> g(shared->m);
  ASSERT_EQ(shared->records.size(), 1u);
  const auto& rec = shared->records[0];
  ASSERT_EQ(rec.size(), 16 + 1 + 4 + 192 + 4000u);
  uint32_t w[4];
  std::memcpy(w, rec.data(), 16);
  EXPECT_EQ((w[0] >> 7) & 0x1FF, uint32_t(TRANS_DATA));
  EXPECT_EQ((w[1] >> 22) & 0xF, 2u);  // the channel
  EXPECT_EQ(rec[16], 1);
  const uint8_t* rh = rec.data() + 21;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rh)), "kestra16d");
  EXPECT_EQ(GetBE32(rh + 16), 0x20061123u);
  EXPECT_EQ(GetBE32(rh + 24), 77u);
  EXPECT_EQ(GetBE32(rh + 28), 4000u);
  EXPECT_EQ(GetBE32(rh + 80), 5u);
  EXPECT_EQ(GetBE32(rh + 84), 6u);
}

TEST_F(Live, AudioRecordOfTheSelectedChannelByItsOrdinal) {
  StartLiveByHand(0x000F);
  std::vector<uint8_t> audio(64 + 96, 0);
  PutBE32(audio.data() + 16, 0x2518F049);
  PutBE32(audio.data() + 36, 0x0A);
  std::memset(audio.data() + 64, 0xA1, 48);
  std::memset(audio.data() + 112, 0xB3, 48);
  // With no channel chosen the block's first channel with sound plays...
  ASSERT_TRUE(recorder.SendBytes(LiveFragments(audio, 100)));
  ASSERT_TRUE(Pump([&] { return net->Live().Counts().LiveAudioBlocks() == 1; }));
  EXPECT_EQ(net->Session().AudioMask(), 0x0Au);
  // ...the receive thread only posts the new mask; the choice is made where
  // the owner hands it on (its user-interface thread, here this one).
  EXPECT_EQ(net->Session().AudioChannel(), -1);
  EXPECT_EQ(owner.audioMaskPosts.load(), 1);
  net->Streams().Audio().OnAudioMask(owner.audioMask);
  EXPECT_EQ(net->Session().AudioChannel(), 1);
  // ...and once channel 3 is chosen, its record: the second of the block.
  // The mask did not change: nothing more is posted.
  net->Streams().Audio().SelectAudioChannelOf(3);
  ASSERT_TRUE(recorder.SendBytes(LiveFragments(audio, 100)));
  ASSERT_TRUE(Pump([&] { return net->Live().Counts().LiveAudioBlocks() == 2; }));
  EXPECT_EQ(owner.audioMaskPosts.load(), 1);
  std::lock_guard<std::mutex> g(owner.audioLock);
  ASSERT_EQ(owner.audioRecords.size(), 2u);
  EXPECT_EQ(owner.audioRecords[0], std::vector<uint8_t>(48, 0xA1));
  EXPECT_EQ(owner.audioRecords[1], std::vector<uint8_t>(48, 0xB3));
}

TEST_F(Live, RefusedLiveRequestReportsAndLogsOut) {
  recorder.live().nackReason = 1;
  ASSERT_TRUE(recorder.Start());
  net = std::make_unique<CScreenNet>(&owner);
  net->Facts().SetLogin("127.0.0.1", recorder.Port(), "admin", "1234", "");
  ASSERT_TRUE(net->StartConnect());
  ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.MessagesOf(LIVE_REQ).empty(); }));
  ASSERT_TRUE(Pump([&] { return !net->Session().IsLoggedIn() && net->Session().IsHelloDone(); }));
  EXPECT_FALSE(net->Session().IsLiveOn());
  EXPECT_TRUE(net->Live().IsLiveRequestPending());
}

}  // namespace

namespace {

TEST_F(Live, PlaybackDataDoesNotDisturbLiveReassembly) {
  // Live and remote playback collect their fragments apart: playback data
  // arriving in the middle of a live frame neither ends nor lengthens it.
  auto shared = std::make_shared<BackupWriter::Shared>();
  StartLiveByHand(0x000F);
  net->Live().SetLiveBackupWriter(std::make_unique<BackupWriter>(shared));
  std::vector<uint8_t> frame = FrameMessage(1, 3000, 3000);
  for (size_t i = 324; i < frame.size(); ++i) frame[i] = uint8_t(i * 7);
  const std::vector<uint8_t> live = LiveFragments(frame, 2000, 9);  // two fragments
  const size_t firstFragment = 16 + 2000;
  std::vector<uint8_t> bytes(live.begin(), live.begin() + long(firstFragment));
  // A whole playback message (last fragment) and the first fragment of another.
  for (bool last : {true, false}) {
    NetHeader h = MakeHeader(PLAY_DATA, 500);
    h.SetLastFragment(last);
    uint8_t raw[16];
    EncodeHeader(h, raw);
    bytes.insert(bytes.end(), raw, raw + 16);
    bytes.insert(bytes.end(), 500, 0x5A);
  }
  bytes.insert(bytes.end(), live.begin() + long(firstFragment), live.end());
  ASSERT_TRUE(recorder.SendBytes(bytes));
  ASSERT_TRUE(Pump([&] { return net->Live().Counts().LiveFrames() == 1; }));
  EXPECT_EQ(net->Live().Counts().LiveDropped(), 0u);
  std::lock_guard<std::mutex> g(shared->m);
  ASSERT_EQ(shared->records.size(), 1u);
  const auto& rec = shared->records[0];
  ASSERT_EQ(rec.size(), 16 + 1 + 4 + 192 + 3000u);
  EXPECT_TRUE(std::equal(frame.begin() + 324, frame.end(), rec.begin() + 16 + 1 + 4 + 192));
}

}  // namespace
