// Remote playback against the simulated recorder's archive: the connection
// turns from live to playback on PLAY_ON_ACK, shows the archive's pictures,
// keeps within the recorder's frame credits, carries out pause, steps and
// speeds as the recorder sees them, and handles refusal, failure, silence and
// malformed records.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "fakes/owners.h"
#include "fakes/video.h"
#include "media/display/screenwndcore.h"
#include "fakes/barecore.h"
#include "net/playrules.h"
#include "net/screennet.h"
#include "platform/library.h"
#include "net/recformat.h"
#include "play_sim.h"
#include "pump.h"
#include "recorder_sim.h"
#include "ui/statusbox.h"
#include "util/bytes.h"

using namespace vidarc;
using namespace std::chrono_literals;
using testutil::Pump;

namespace {

// A clock that moves only when the pacing waits on it: playback at any speed
// runs as fast as the machine allows, and the time it would have taken is
// read off the clock. A waited millisecond gives nothing up: on a busy
// machine each yield could cost a whole time slice, and a second of frames
// would take many seconds.
class FakeClock : public IRemotePlayClock {
 public:
  int64_t NowMs() override { return m_ms.load(); }
  void SleepOneMs() override { ++m_ms; }
  std::atomic<int64_t> m_ms{1000000};
};

using fakes::YuvCore;

// What the playback did to its sound output, in order: 'a' a block, 'p' a
// pause, 'r' a resume, 'b' the output stopped, 's' the thread stopped.
class SoundLog {
 public:
  void Add(char c) {
    std::lock_guard<std::mutex> g(m_lock);
    m_events.push_back(c);
  }
  std::string Events() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_events;
  }

 private:
  std::mutex m_lock;
  std::string m_events;
};

class LoggedSound : public ILiveAudioSink {
 public:
  explicit LoggedSound(std::shared_ptr<SoundLog> log) : m_log(std::move(log)) {}
  void AppendRecord(const uint8_t*) override { m_log->Add('a'); }
  void Stop(bool) override { m_log->Add('s'); }
  void SetPause(bool pause) override { m_log->Add(pause ? 'p' : 'r'); }
  void ClearOutput() override { m_log->Add('c'); }
  void StopBuffer() override { m_log->Add('b'); }

 private:
  std::shared_ptr<SoundLog> m_log;
};

class Owner : public fakes::NetOwner {
 public:
  std::unique_ptr<ILiveAudioSink> MakeAudioThread(bool) override {
    if (!sound) return nullptr;
    soundLog = std::make_shared<SoundLog>();
    return std::make_unique<LoggedSound>(soundLog);
  }
  std::shared_ptr<SoundLog> soundLog;

  Owner()
      : m_port([this](UINT msg, WPARAM, LPARAM l) -> LRESULT {
          if (msg == WM_STATUS_BOX) {
            std::lock_guard<std::mutex> g(lock);
            statuses.push_back({StatusKind(l), StatusCode(l)});
          }
          return 0;
        }) {
    window = m_port.GetSafeHwnd();
    core.CreateFrameBuffers(16);
    core.Layout().SetLayout(14);
  }
  IVideoDisplay* LiveDisplay() override { return &core.Feed(); }
  uint16_t ShownChannelMask() const override { return core.Layout().GetShownMask(); }
  void LiveStarting(int) override { core.m_nDisplayMode = kDisplayLive; }
  void LiveChannels(uint16_t mask) override { core.Layout().SetAvailableMask(mask, false); }
  void LiveEnded() override { core.m_nDisplayMode = kDisplayIdle; }
  void PlaybackStarting(int channels) override {
    playbackStarts = channels;
    core.Layout().SetAvailableMask(0, true);
    core.m_nDisplayMode = kDisplayRemotePlay;
  }
  void PlaybackEnded() override {
    ++playbackEnds;
    core.m_nDisplayMode = kDisplayIdle;
  }
  std::vector<std::pair<int, int>> Statuses() {
    QCoreApplication::processEvents();
    std::lock_guard<std::mutex> g(lock);
    return statuses;
  }

  fakes::ScreenOwner screenOwner;
  YuvCore core{screenOwner};
  std::mutex lock;
  std::vector<std::pair<int, int>> statuses;

 private:
  CMsgPort m_port;
};

class RemotePlay : public testing::Test {
 protected:
  void SetUp() override {
    recorder.live().width = 176;
    recorder.live().height = 144;
    recorder.live().fps = 2;
    recorder.live().fragmentSize = 4000;
    recorder.playback().config().fps = 2;
  }
  void Login() {
    ASSERT_NE(h264, nullptr) << "libH264_D1.so beside the test program";
    ASSERT_TRUE(recorder.Start());
    net = std::make_unique<CScreenNet>(&owner);
    net->Facts().SetLogin("127.0.0.1", recorder.Port(), "admin", "1234", "");
    DecoderSettings settings;
    settings.h264 = h264;
    std::fill(std::begin(settings.deinterlace), std::end(settings.deinterlace), uint8_t(1));
    net->Streams().Decoders().SetDecoderSettings(settings);
    net->Player().SetClock(&clock);
    net->Player().SetCommandPauses(0, 0, 0);
    net->Live().SetStopPauses(0, 0);
    ASSERT_TRUE(net->StartConnect());
    ASSERT_TRUE(Pump([&] { return net->Session().IsLoggedIn(); }));
  }
  void StartAt(uint32_t seconds, uint32_t mask = 0xFFFF) {
    ASSERT_TRUE(net->SearchLink().StartRemotePlay(mask, Archive().start + seconds));
    ASSERT_TRUE(Pump([&] { return net->Session().IsRemotePlayOn(); }));
  }
  void TearDown() override {
    if (net) net->DestroyWindow();
    net.reset();
    recorder.Stop();
  }
  sim::PlayConfig& Archive() { return recorder.playback().config(); }
  std::vector<uint8_t> Planes(int c) { return fakes::I420Of(owner.core.Pictures().Picture(c)); }
  // The PLAY_CH_SET values the recorder received, in order.
  std::vector<uint32_t> Credits() {
    std::vector<uint32_t> v;
    for (const auto& m : recorder.MessagesOf(PLAY_CH_SET))
      if (m.payload.size() == 4) v.push_back(GetBE32(m.payload.data()));
    return v;
  }
  // The commands of the playback family the recorder received after `from`.
  std::vector<uint16_t> PlayCommandsSince(size_t from) {
    std::vector<uint16_t> v;
    auto all = recorder.Messages();
    for (size_t i = from; i < all.size(); ++i) {
      const uint16_t c = all[i].header.Command();
      if (c != KEEP_ALIVE) v.push_back(c);
    }
    return v;
  }

  // Where the playback stands on both sides, for a wait that gave up.
  std::string Where() {
    auto& r = recorder.playback();
    auto& p = net->Player();
    std::ostringstream o;
    o << "recorder: commands";
    for (uint16_t c : PlayCommandsSince(0)) o << ' ' << c;
    o << ", credits";
    for (uint32_t c : Credits()) o << ' ' << c;
    o << ", code " << r.SpeedCode() << " paused " << r.Paused() << " pos " << r.Position() << " mask " << r.Mask()
      << " sent " << r.FramesSent() << " granted " << r.FramesGranted() << "; client: received "
      << p.FramesReceived() << " queued " << p.FramesQueued() << " code " << p.Progress().SpeedCode() << " step "
      << p.Progress().SpeedStep() << " state " << p.Progress().State();
    return o.str();
  }

  HMODULE h264 = LoadLibrary("H264_D1.dll");
  FakeClock clock;
  Owner owner;
  sim::CRecorderSim recorder;
  std::unique_ptr<CScreenNet> net;
};

TEST_F(RemotePlay, SixteenPanesShowTheArchiveOfTheAskedTimePixelExact) {
  Login();
  ASSERT_TRUE(Pump([&] { return net->Session().IsLiveOn(); }));
  StartAt(100);
  EXPECT_FALSE(net->Session().IsLiveOn());
  EXPECT_FALSE(net->Player().Request().IsRequestPending());
  EXPECT_EQ(owner.playbackStarts, 16);
  EXPECT_EQ(owner.core.m_nDisplayMode.load(), kDisplayRemotePlay);
  auto req = recorder.MessagesOf(PLAY_ON_REQ);
  ASSERT_EQ(req.size(), 1u);
  ASSERT_EQ(req[0].payload.size(), 24u);
  EXPECT_EQ(GetBE32(req[0].payload.data()), 0xFFFFu);
  EXPECT_EQ(req[0].payload[4], 63);
  EXPECT_EQ(GetBE32(req[0].payload.data() + 16), Archive().start + 100);
  // Every pane shows a picture of its own channel from the asked time on.
  const int64_t first = 100 * Archive().fps;
  // (Live pictures from before the answer carry no name.)
  ASSERT_TRUE(Pump([&] {
    for (int c = 0; c < 16; ++c)
      if (std::string(owner.core.Pictures().Picture(c).name) != "Archive " + std::to_string(c + 1)) return false;
    return true;
  }, 60000));
  net->Player().Control(kPlayPause);
  ASSERT_TRUE(Pump([&] { return recorder.playback().Paused(); }));
  std::this_thread::sleep_for(300ms);
  const int64_t last = recorder.playback().Position();
  for (int c = 0; c < 16; ++c) {
    bool found = false;
    ASSERT_TRUE(Pump([&] {
      const auto planes = Planes(c);
      for (int64_t k = first; k <= last + 1 && !found; ++k) found = planes == recorder.playback().Picture(c, k);
      return found;
    }, 10000)) << "channel " << c;
    const VideoPicture& p = owner.core.Pictures().Picture(c);
    EXPECT_GE(p.frameTime, Archive().start + 100) << c;
    EXPECT_STREQ(p.name, ("Archive " + std::to_string(c + 1)).c_str());
  }
  for (int c = 1; c < 16; ++c) EXPECT_NE(Planes(c), Planes(0)) << c;
  // The play clock stands at a time of the archive that was sent.
  EXPECT_GE(net->Session().PlayTime(), Archive().start + 100);
  EXPECT_LE(net->Session().PlayTime(), recorder.playback().TimeOf(last));
}

TEST_F(RemotePlay, CreditsAreNeverExceededAndRenewedEvery48Frames) {
  Login();
  StartAt(10, 0x0003);
  ASSERT_TRUE(Pump([&] { return net->Player().FramesReceived() >= 150; }, 60000));
  const auto credits = Credits();
  ASSERT_GE(credits.size(), 3u);
  EXPECT_EQ(credits[0], kCreditStart);
  for (size_t i = 1; i < credits.size(); ++i) EXPECT_EQ(credits[i], kCreditRun) << i;
  EXPECT_FALSE(recorder.playback().CreditExceeded());
  EXPECT_LE(recorder.playback().FramesSent(), recorder.playback().FramesGranted());
}

TEST_F(RemotePlay, PacingFollowsTheFrameTimesOnTheClock) {
  // The archive ends 5 s after the start: ten frames at two a second, then
  // the recorder's PLAY_ON_DONE pauses the playback.
  Archive().seconds = 15;
  Login();
  const int64_t began = clock.NowMs();
  StartAt(10, 0x0001);
  ASSERT_TRUE(Pump([&] { return net->Player().FramesQueued() == 10 && net->Player().Progress().IsStepMode(); }, 60000));
  // The first frame waits 100 ms, the last 4,512 ms (sub-second 512 of the
  // 14th second) after it; nothing more once paused.
  EXPECT_EQ(clock.NowMs() - began, 100 + 4512);
}

// The connection reads messages written by the test (no receive thread).
class HandNet : public CScreenNet {
 public:
  using CScreenNet::AdoptSocket;
  using CScreenNet::CScreenNet;
  using CScreenNet::ReceiveMessage;
};

std::vector<uint8_t> Wire(uint16_t command, const std::vector<uint8_t>& payload, uint32_t params = 0) {
  NetHeader h = MakeHeader(command, uint16_t(payload.size()), params);
  h.SetLastFragment(true);
  std::vector<uint8_t> out(kNetHeaderSize);
  EncodeHeader(h, out.data());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A connection on one end of a socket pair, with a fake clock and no pauses
// after commands; the test writes the recorder's messages to the other end
// (`peer`) and reads what the client sent there.
struct WiredNet {
  fakes::NetOwner owner;
  FakeClock clock;
  HandNet net{&owner};
  int peer = -1;

  WiredNet() {
    net.Live().SetStopPauses(0, 0);
    net.Player().SetClock(&clock);
    net.Player().SetCommandPauses(0, 0, 0);
  }
  ~WiredNet() {
    net.DestroyWindow();
    if (peer >= 0) ::close(peer);
  }
  bool Connect() {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    fcntl(sv[0], F_SETFL, fcntl(sv[0], F_GETFL) | O_NONBLOCK);
    peer = sv[1];
    return net.AdoptSocket(sv[0]);
  }
};

// A playback frame message of channel 0 at `sec` seconds, at speed code
// `code` (normal forward speed by default).
std::vector<uint8_t> PlayFrameAt(uint32_t sec, uint32_t code = 11) {
  FrameRecordHeader h;
  h.time = sec;
  h.dataLength = 8;
  sim::BuildFrameDescriptor(0, 0, 176, 144, 8, sec, 0, h.descriptor);
  std::vector<uint8_t> p(kFrameRecordHeaderSize + 8, 0x11);
  EncodeFrameHeader(h, p.data());
  return Wire(PLAY_DATA, p, code);
}

TEST(RemotePlayPacing, AFrameFarAheadWaitsNoLongerThanTheClockRestart) {
  WiredNet wired;
  ASSERT_TRUE(wired.Connect());
  HandNet& net = wired.net;
  FakeClock& clock = wired.clock;
  const int peer = wired.peer;
  std::vector<uint8_t> bytes = Wire(PLAY_ON_ACK, {});
  for (uint32_t sec : {1000u, 1001u, 1051u, 1052u}) {
    const auto f = PlayFrameAt(sec);
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  ASSERT_TRUE(net.ReceiveMessage());  // the answer
  ASSERT_TRUE(net.Session().IsRemotePlayOn());
  std::vector<int64_t> waits;
  for (int i = 0; i < 4; ++i) {
    const int64_t before = clock.NowMs();
    ASSERT_TRUE(net.ReceiveMessage());
    waits.push_back(clock.NowMs() - before);
  }
  // 100 ms for the first, a second for the next; the frame 50 s on gives up
  // after three seconds and the clock restarts there: its neighbour waits a
  // second again.
  EXPECT_EQ(waits, (std::vector<int64_t>{100, 1000, 3001, 1000}));
}

// Play backward out of a pause: the recorder sends at the first backward
// speed (code 9), whose frames keep the delay of the frame before them, as
// the recorder paces them itself. The delay that forward play had reached
// before the pause belongs to the clock the pause ended: the first frames
// backward do not wait it (the panes would stand still for up to three
// seconds before they move back).
TEST(RemotePlayPacing, BackwardOutOfAPauseDoesNotWaitTheDelayOfForwardPlay) {
  WiredNet wired;
  ASSERT_TRUE(wired.Connect());
  HandNet& net = wired.net;
  FakeClock& clock = wired.clock;
  auto send = [&](const std::vector<uint8_t>& bytes) {
    return ::send(wired.peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  };
  auto waitOfNext = [&] {
    const int64_t before = clock.NowMs();
    EXPECT_TRUE(net.ReceiveMessage());
    return clock.NowMs() - before;
  };
  ASSERT_TRUE(send(Wire(PLAY_ON_ACK, {})));
  ASSERT_TRUE(net.ReceiveMessage());
  ASSERT_TRUE(net.Session().IsRemotePlayOn());
  // Three seconds of forward play: each frame a second after the last.
  for (uint32_t sec = 1000; sec <= 1003; ++sec) {
    ASSERT_TRUE(send(PlayFrameAt(sec)));
    waitOfNext();
  }
  net.Player().Control(kPlayPause);
  net.Player().Control(kPlayBackward);
  // The recorder goes back from a second after the clock: that frame is
  // passed over, the one at the last shown time resumes, the next ones play.
  std::vector<int64_t> waits;
  for (uint32_t sec : {1004u, 1003u, 1002u, 1001u, 1000u}) {
    ASSERT_TRUE(send(PlayFrameAt(sec, 9)));
    waits.push_back(waitOfNext());
  }
  EXPECT_EQ(net.Player().Progress().State(), kPlayPlaying);
  EXPECT_EQ(net.Player().Progress().PlayTime(), 1000u) << "the clock went back";
  EXPECT_EQ(waits, (std::vector<int64_t>{0, 0, 0, 0, 0}));
}

// The PLAY_CH_SET values among the messages waiting on `fd`.
std::vector<uint32_t> CreditsOnWire(int fd) {
  std::vector<uint8_t> in;
  uint8_t buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;) in.insert(in.end(), buf, buf + n);
  std::vector<uint32_t> credits;
  for (size_t at = 0; at + kNetHeaderSize <= in.size();) {
    const NetHeader h = DecodeHeader(in.data() + at);
    at += kNetHeaderSize;
    if (at + h.PayloadSize() > in.size()) break;
    if (h.Command() == PLAY_CH_SET && h.PayloadSize() == 4) credits.push_back(GetBE32(in.data() + at));
    at += h.PayloadSize();
  }
  return credits;
}

TEST(RemotePlayPacing, TheRunningCreditGoesOutWithoutHoldingTheReceiveThread) {
  WiredNet wired;
  ASSERT_TRUE(wired.Connect());
  HandNet& net = wired.net;
  const int peer = wired.peer;
  // The answer, then 49 frames of one second: the 49th brings the renewal.
  std::vector<uint8_t> bytes = Wire(PLAY_ON_ACK, {});
  for (int i = 0; i < int(kCreditRun) + 1; ++i) {
    const auto f = PlayFrameAt(1000);
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  ASSERT_TRUE(net.ReceiveMessage());
  ASSERT_TRUE(net.Session().IsRemotePlayOn());
  // Commands now pause for twenty seconds after each send; continuous play
  // must not: the receive thread would stand still that long at every
  // renewal and playback would fall behind its clock.
  net.Player().SetCommandPauses(0, 0, 20000);
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < int(kCreditRun) + 1; ++i) ASSERT_TRUE(net.ReceiveMessage()) << i;
  EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
  EXPECT_EQ(CreditsOnWire(peer), (std::vector<uint32_t>{kCreditStart, kCreditRun}));
  net.Player().SetCommandPauses(0, 0, 0);
}

// The recorder's end of its credit (PLAY_DATA_FINISH) while a resume looks
// for its frame: in step mode nothing else brings frames, so it gets one
// more; resumed to continuous play the renewals every 48 frames keep the
// recorder sending, and the end is one a renewal crossed: a credit of one
// frame would replace that renewal.
TEST(RemotePlayCredits, AnEndWhileResumingBringsOneFrameOnlyInStepMode) {
  struct Case {
    int command;
    uint32_t frameSec;  // a frame that is not yet the one to resume from
    std::vector<uint32_t> credits;
  };
  const Case cases[] = {
      {kPlayForward, 1000, {}},
      {kPlayBackward, 1002, {}},
      {kPlayStepForward, 1000, {kCreditStep}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    WiredNet wired;
    ASSERT_TRUE(wired.Connect());
    HandNet& net = wired.net;
    const int peer = wired.peer;
    std::vector<uint8_t> bytes = Wire(PLAY_ON_ACK, {});
    const auto shown = PlayFrameAt(1001);
    bytes.insert(bytes.end(), shown.begin(), shown.end());
    ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    ASSERT_TRUE(net.ReceiveMessage());
    ASSERT_TRUE(net.ReceiveMessage());
    ASSERT_EQ(net.Player().FramesReceived(), 1u);
    net.Player().Control(kPlayPause);
    net.Player().Control(c.command);
    ASSERT_EQ(net.Player().Progress().State(), kPlayResuming);
    CreditsOnWire(peer);  // what the commands sent
    bytes = PlayFrameAt(c.frameSec);
    const auto end = Wire(PLAY_DATA_FINISH, {});
    bytes.insert(bytes.end(), end.begin(), end.end());
    ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    ASSERT_TRUE(net.ReceiveMessage());
    ASSERT_TRUE(net.ReceiveMessage());
    EXPECT_EQ(net.Player().Progress().State(), kPlayResuming);
    EXPECT_EQ(CreditsOnWire(peer), c.credits);
  }
}

TEST_F(RemotePlay, PauseStepAndSpeedsAsTheRecorderSeesThem) {
  Login();
  StartAt(20, 0x0001);
  ASSERT_TRUE(Pump([&] { return net->Player().FramesQueued() >= 3; }));
  EXPECT_EQ(net->Session().PlayMode(), kPlayForward);
  EXPECT_EQ(net->Player().Progress().PlayStep(), 1);

  size_t mark = recorder.Messages().size();
  const int repaints = owner.playbackCommands.load();
  net->Player().Control(kPlayPause);
  EXPECT_EQ(repaints + 1, owner.playbackCommands.load()) << "the display paints again";
  EXPECT_TRUE(net->Player().Progress().IsStepMode());
  EXPECT_EQ(net->Player().Progress().PlayStep(), 0);
  ASSERT_TRUE(Pump([&] { return recorder.playback().Paused(); }));
  EXPECT_EQ(PlayCommandsSince(mark), std::vector<uint16_t>{PLAY_PAUSE});
  // What was under way when the recorder paused arrives, and is dropped.
  ASSERT_TRUE(Pump([&] { return net->Player().FramesReceived() == recorder.playback().FramesSent(); }));

  // A step forward from the pause: forward from the clock's time, one credit;
  // the frame it resumes from then asks for the next single step.
  mark = recorder.Messages().size();
  const uint32_t clockTime = net->Session().PlayTime();
  const uint32_t queued = net->Player().FramesQueued();
  net->Player().Control(kPlayStepForward);
  ASSERT_TRUE(Pump([&] { return recorder.MessagesOf(PLAY_NEXT_STEP).size() == 1; }))
      << Where() << "; clock " << clockTime - Archive().start;
  auto fwd = recorder.MessagesOf(PLAY_FORWARD);
  ASSERT_FALSE(fwd.empty());
  ASSERT_EQ(fwd.back().payload.size(), 24u);
  EXPECT_EQ(GetBE32(fwd.back().payload.data() + 16), clockTime);
  // (A frame before the clock's time uses the credit up; the recorder's
  // PLAY_DATA_FINISH then brings one more credit. Whether such a frame comes
  // depends on where the recorder stood, so wait for the single step's whole
  // group rather than for a count of commands.)
  ASSERT_TRUE(Pump([&] {
    const auto s = PlayCommandsSince(mark);
    const auto step = std::find(s.begin(), s.end(), PLAY_NEXT_STEP);
    return step != s.end() && s.end() - step >= 3;
  }));
  auto sent = PlayCommandsSince(mark);
  EXPECT_EQ(std::vector<uint16_t>(sent.begin(), sent.begin() + 2), (std::vector<uint16_t>{PLAY_FORWARD, PLAY_CH_SET}));
  EXPECT_EQ(std::vector<uint16_t>(sent.end() - 4, sent.end()),
            (std::vector<uint16_t>{PLAY_PAUSE, PLAY_NEXT_STEP, PLAY_CH_CHANGE, PLAY_CH_SET}));
  ASSERT_TRUE(Pump([&] { return net->Player().FramesQueued() == queued + 1; })) << Where() << "; before " << queued;
  // One step more: pause, next step, channels, one credit.
  mark = recorder.Messages().size();
  net->Player().Control(kPlayStepForward);
  ASSERT_TRUE(Pump([&] { return PlayCommandsSince(mark).size() >= 4; }));
  EXPECT_EQ(PlayCommandsSince(mark),
            (std::vector<uint16_t>{PLAY_PAUSE, PLAY_NEXT_STEP, PLAY_CH_CHANGE, PLAY_CH_SET}));
  ASSERT_TRUE(Pump([&] { return net->Player().FramesQueued() == queued + 2; }));
  EXPECT_FALSE(recorder.playback().CreditExceeded());

  // Forward leaves step mode; each further press the next speed.
  net->Player().Control(kPlayForward);
  EXPECT_FALSE(net->Player().Progress().IsStepMode());
  ASSERT_TRUE(Pump([&] { return recorder.playback().SpeedCode() == 11 && !recorder.playback().Paused(); }));
  net->Player().Control(kPlayForward);
  ASSERT_TRUE(Pump([&] { return recorder.playback().SpeedCode() == 12; }));
  ASSERT_TRUE(Pump([&] { return net->Player().Progress().SpeedStep() == 2; }, 30000)) << Where();
  EXPECT_EQ(net->Player().Progress().PlayStep(), 2);
  // Backward: the recorder turns, the step goes negative.
  net->Player().Control(kPlayBackward);
  ASSERT_TRUE(Pump([&] { return recorder.playback().SpeedCode() == 9; }));
  net->Player().Control(kPlayBackward);
  ASSERT_TRUE(Pump([&] { return net->Player().Progress().SpeedStep() == -2; }, 30000)) << Where();
  EXPECT_EQ(net->Player().Progress().PlayStep(), -1);

  // Stop: RPLAY_STOP, the decoding threads gone, the display back.
  net->Player().Stop();
  EXPECT_FALSE(net->Session().IsRemotePlayOn());
  EXPECT_TRUE(Pump([&] { return recorder.MessagesOf(RPLAY_STOP).size() == 1u; }));
  EXPECT_EQ(owner.playbackEnds, 1);
  for (int c = 0; c < 16; ++c) EXPECT_FALSE(net->Streams().Decoders().HasVideoThread(c)) << c;
  net->Player().Stop();
  EXPECT_EQ(recorder.MessagesOf(RPLAY_STOP).size(), 1u);
}

TEST_F(RemotePlay, SoundPlaysAtNormalSpeedOnlyAndStopsWithTheCommands) {
  owner.sound = true;
  Login();
  StartAt(20, 0x0001);
  ASSERT_TRUE(owner.soundLog);
  auto log = owner.soundLog;
  // Normal forward speed: the selected channel's blocks are played.
  ASSERT_TRUE(Pump([&] { return log->Events().find('a') != std::string::npos; }));
  // Pause: the output stops and the sound holds; no block reaches it from
  // then on, not even those still on their way.
  const size_t before = log->Events().size();
  net->Player().Control(kPlayPause);
  std::string e = log->Events();
  const size_t stopped = e.find('b', before);
  ASSERT_NE(stopped, std::string::npos);
  const size_t paused = e.find('p', stopped);
  ASSERT_NE(paused, std::string::npos);
  ASSERT_TRUE(Pump([&] { return net->Player().FramesReceived() == recorder.playback().FramesSent(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a block behind the last frame
  e = log->Events();
  EXPECT_EQ(e.find('a', paused), std::string::npos) << e.substr(paused);
  size_t mark = e.size();
  // Forward again: the frames at normal speed let the sound go on.
  net->Player().Control(kPlayForward);
  ASSERT_TRUE(Pump([&] {
    const std::string now = log->Events().substr(mark);
    const size_t r = now.find('r');
    return now.rfind("b", 0) == 0 && r != std::string::npos && now.find('a', r) != std::string::npos;
  })) << log->Events().substr(mark);
  // Twice the speed: the sound holds again once such frames come, and no
  // block goes to it meanwhile.
  net->Player().Control(kPlayForward);
  ASSERT_TRUE(Pump([&] { return net->Player().Progress().SpeedStep() == 2; }, 30000)) << Where();
  e = log->Events();
  const size_t held = e.rfind('p');
  ASSERT_NE(held, std::string::npos);
  EXPECT_GT(held, e.rfind('r'));
  const uint64_t framesThen = net->Player().FramesReceived();
  ASSERT_TRUE(Pump([&] { return net->Player().FramesReceived() >= framesThen + 4; }, 30000));
  e = log->Events();
  EXPECT_EQ(e.find('a', held), std::string::npos) << e.substr(held);
  // Stop: held, then the thread ends.
  net->Player().Stop();
  e = log->Events();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.back(), 's');
  EXPECT_GT(e.rfind('p'), e.rfind('r'));
}

TEST_F(RemotePlay, RefusalsReportTheirReasons) {
  struct Case {
    int reason;
    std::vector<std::pair<int, int>> status;
  };
  const Case cases[] = {
      {1, {{kStatusRequestRefused, 0}}},
      {53, {{kStatusRequestRefused, 4}}},
      {83, {{kStatusNoData, 0}}},
      {98, {{kStatusRequestRefused, 6}}},
      {7, {{kStatusRefusedReason, 7}}},  // a reason without a text: its number
  };
  Login();
  size_t requests = 0;
  for (const Case& c : cases) {
    {
      std::lock_guard<std::mutex> g(owner.lock);
      owner.statuses.clear();
    }
    Archive().nackReason = c.reason;
    ASSERT_TRUE(net->SearchLink().StartRemotePlay(0xFFFF, Archive().start));
    ASSERT_TRUE(Pump([&] { return !net->Player().Request().IsRequestPending(); })) << c.reason;
    EXPECT_EQ(recorder.MessagesOf(PLAY_ON_REQ).size(), ++requests);
    Pump([&] { return !owner.Statuses().empty(); }, c.status.empty() ? 300 : 10000);
    EXPECT_EQ(owner.Statuses(), c.status) << c.reason;
    EXPECT_FALSE(net->Session().IsRemotePlayOn());
  }
}

TEST_F(RemotePlay, FailureGoesBackToLive) {
  Archive().failAfterFrames = 5;
  Archive().failReason = 53;
  Login();
  ASSERT_TRUE(Pump([&] { return net->Session().IsLiveOn(); }));
  const size_t liveRequests = recorder.MessagesOf(LIVE_REQ).size();
  // Five frames and the failure may come and go before a wait for the
  // playback to be on would look.
  ASSERT_TRUE(net->SearchLink().StartRemotePlay(0x0001, Archive().start + 5));
  ASSERT_TRUE(Pump([&] { return !net->Session().IsRemotePlayOn() && recorder.MessagesOf(LIVE_REQ).size() > liveRequests; }));
  EXPECT_EQ(recorder.MessagesOf(RPLAY_STOP).size(), 1u);
  ASSERT_TRUE(Pump([&] { return net->Session().IsLiveOn(); }));
  ASSERT_TRUE(Pump([&] {
    for (auto s : owner.Statuses())
      if (s == std::make_pair(int(kStatusRequestRefused), 4)) return true;
    return false;
  }));
}

TEST_F(RemotePlay, AnUnansweredRequestIsDroppedAndLiveWorksAgain) {
  Archive().silent = true;
  Login();
  ASSERT_TRUE(Pump([&] { return net->Session().IsLiveOn(); }));
  net->Player().Request().SetRequestTimeout(300);
  net->Live().StopLive();
  ASSERT_TRUE(net->SearchLink().StartRemotePlay(0xFFFF, Archive().start));
  EXPECT_TRUE(net->Player().Request().IsRequestPending());
  const size_t liveRequests = recorder.MessagesOf(LIVE_REQ).size();
  net->Live().SendLiveRequest();  // held back while the request waits
  EXPECT_EQ(recorder.MessagesOf(LIVE_REQ).size(), liveRequests);
  ASSERT_TRUE(Pump([&] { return !net->Player().Request().IsRequestPending(); }));
  net->Live().SendLiveRequest();
  ASSERT_TRUE(Pump([&] { return net->Session().IsLiveOn(); }));
}

TEST_F(RemotePlay, AShortRecordIsDroppedAndTheSpeedBitsAreNoAudioBit) {
  Archive().shortRecordFirst = true;
  Archive().audioMask = 0;
  Login();
  StartAt(5, 0x0001);
  ASSERT_TRUE(Pump([&] { return net->Player().FramesQueued() >= 2; }));
  EXPECT_EQ(net->Player().Dropped(), 1u);
  // Speed code 11 sets bit 3 of every PLAY_DATA header, which elsewhere is
  // the recorder's audio bit: playback leaves the audio state alone.
  EXPECT_FALSE(net->Link().IsAudioOn());
}

TEST_F(RemotePlay, AbsoluteTimeIsKeptAsReceived) {
  Login();
  StartAt(30, 0x0001);
  uint8_t abs[8];
  ASSERT_TRUE(Pump([&] { return net->Player().Request().AbsTime(abs); }));
  EXPECT_EQ(GetBE32(abs), Archive().start + 30);
}

}  // namespace
