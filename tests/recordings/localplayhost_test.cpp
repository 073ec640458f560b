// Local playback through the program's own sink (the local playback host's
// sixteen decoding threads and the pictures it holds until they are due),
// with stand-in decoders whose pictures carry their frame's first byte:
// recordings whose time steps back inside a segment play every frame in
// order while the pictures held stay within the read-ahead's bound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "recordings/localplayhost.h"
#include "fakes/video.h"
#include "recordings/localplay.h"
#include "recordings/playlist.h"
#include "recordings/recfixture.h"
#include "recordings/recwriter.h"
#include "util/bytes.h"

using namespace vidarc;
using namespace rectest;

namespace {

// The display: every picture handed over, by channel, as its id byte.
class Display : public IVideoDisplay {
 public:
  bool WantsPlanes() const override { return true; }
  bool PictureWaiting(int, IPictureWaiter*) override { return false; }
  void ForgetWaiter(int, IPictureWaiter*) override {}
  void Publish(VideoPicture& p) override {
    std::lock_guard<std::mutex> g(lock);
    shown[p.channel & 15].push_back(p.buffer ? p.buffer.get()[0] : -1);
    ++count;
  }
  std::map<int, std::vector<int>> Shown() {
    std::lock_guard<std::mutex> g(lock);
    return shown;
  }
  std::mutex lock;
  std::map<int, std::vector<int>> shown;
  std::atomic<int> count{0};
};

// A clock whose waits jump its time to their end, after giving the
// decoding threads a moment: pacing takes no real time.
class JumpClock : public IPlayClock {
 public:
  int64_t Now() override { return m_now.load(); }
  void WaitUntil(int64_t tick, const std::function<bool()>& interrupt) override {
    if (interrupt()) return;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    int64_t now = m_now.load();
    while (now < tick && !m_now.compare_exchange_weak(now, tick)) {
    }
  }
  void Wake() override {}
  std::atomic<int64_t> m_now{1000000};
};

}  // namespace

// A recorder clock set back while recording: four channels at ten frames a
// second, three seconds, then the time steps back and the recording goes on
// in the same segment (after a short step it catches up with the time it
// left; after a long one the clock is put right again a few seconds later).
// At normal speed every frame is shown in order, and the pictures decoded
// ahead and held never outnumber the read-ahead's bound, however far back
// the time went.
TEST(LocalPlayHost, ATimeSteppingBackPlaysEveryFrameWithinTheHeldBound) {
  constexpr int kChannels = 4, kFps = 10, kBefore = 3;
  const size_t bound = CReadAhead::kMaxFramesPerChannel * kChannels;
  struct Case {
    uint32_t back;    // seconds the clock goes back
    int after;        // seconds recorded from there
    int corrected;    // then seconds from where the time had been
  };
  for (const Case c : {Case{8, 12, 0}, Case{60, 3, 1}, Case{3600, 3, 1}}) {
    SCOPED_TRACE(testing::Message() << "a step back of " << c.back << " s");
    TempDir dir;
    const uint32_t t0 = 1700000000u;
    // Each channel's frame i: its second and tenth, key frames on the second.
    std::vector<std::pair<uint32_t, int>> times;
    for (int i = 0; i < kBefore * kFps; ++i) times.push_back({t0 + uint32_t(i / kFps), i % kFps});
    for (int i = 0; i < c.after * kFps; ++i) times.push_back({t0 + kBefore - c.back + uint32_t(i / kFps), i % kFps});
    for (int i = 0; i < c.corrected * kFps; ++i) times.push_back({t0 + kBefore + uint32_t(i / kFps), i % kFps});
    {
      RecWriterSetup s;
      s.codec = RecCodec::kH264;
      s.folder = dir.path();
      s.baseName = "back";
      s.mode = RecWriterMode::kLiveBackup;
      CRecSetWriter w(s);
      for (size_t i = 0; i < times.size(); ++i)
        for (int ch = 0; ch < kChannels; ++ch) {
          const auto [sec, tenth] = times[i];
          TransRecord q = QueuedFrame(QcifFrame(ch, sec, uint32_t(tenth) * 100000, tenth == 0, uint8_t(i)));
          ASSERT_EQ(w.Put(q), RecPut::kWritten);
        }
      w.Close();
      ASSERT_EQ(w.SetsWritten().size(), 1u);
    }
    Display display;
    auto shared = std::make_shared<fakes::Decoder::Shared>();
    LocalPlayHostSetup hs;
    hs.display = &display;
    hs.decoders = [shared](DecoderKind kind, bool rgb) { return std::make_unique<fakes::Decoder>(shared, kind, rgb); };
    CLocalPlayHost host(std::move(hs));
    CPlayList list;
    RecordingEntry e;
    e.playFrom = int32_t(t0);
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &list));
    JumpClock clock;
    CLocalPlayThread player(nullptr);
    player.SetPlayList(&list);
    player.SetSink(&host);
    player.SetAheadSink(&host);
    player.SetClock(&clock);
    ASSERT_TRUE(player.Start());
    player.Control(LPLAY_FORWARD);
    const int all = int(times.size()) * kChannels;
    EXPECT_TRUE(fakes::WaitFor([&] { return player.State() == LPLAY_PAUSE; }, 60000)) << "it plays to the end";
    EXPECT_TRUE(fakes::WaitFor([&] { return display.count.load() >= all; }, 30000));
    player.Stop(false);
    const size_t peak = host.PeakHeld();
    host.StopDecoders();
    list.FreePlayList();
    EXPECT_LE(peak, bound) << "pictures held at once";
    EXPECT_GT(peak, 0u) << "pictures are decoded ahead";
    const auto shown = display.Shown();
    ASSERT_EQ(shown.size(), size_t(kChannels));
    for (const auto& [ch, ids] : shown) {
      SCOPED_TRACE(testing::Message() << "channel " << ch);
      ASSERT_EQ(ids.size(), times.size());
      for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], int(i)) << "picture " << i;
    }
  }
}
