// The local player over small sets made by the writer: the command table,
// pacing by recorded time on a clock whose waits jump its time, key frames
// only off normal speed, reverse across segments, steps, seeks, the end of
// the list, a cut .vid, watermark marks and the sound reader; and the play
// list built from a folder.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <functional>

#include "recfixture.h"
#include "net/playrules.h"
#include "recordings/framerule.h"
#include "recordings/localplay.h"
#include "recordings/localsearch.h"
#include "recordings/playlist.h"
#include "recordings/playstream.h"
#include "recordings/playpace.h"
#include "recordings/recset.h"
#include "recordings/recwriter.h"
#include "util/bytes.h"
#include "util/records.h"

using namespace vidarc;
using namespace rectest;

namespace {

// A clock whose waits jump its time to their end at once (pause waits also
// give the processor up briefly so that an idle reader does not spin).
class JumpClock : public IPlayClock {
 public:
  int64_t Now() override { return m_now.load(); }
  void WaitUntil(int64_t tick, const std::function<bool()>& interrupt) override {
    if (interrupt()) return;
    if (tick - m_now.load() >= 50) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int64_t now = m_now.load();
    while (now < tick && !m_now.compare_exchange_weak(now, tick)) {
    }
  }
  void Wake() override {}
  std::atomic<int64_t> m_now{1000000};
};

struct Shown {
  int channel;
  uint32_t sec;
  uint32_t usec;
  bool key;
  uint8_t fill;
  int64_t tick;
  RecCodec codec;
  uint32_t serial = 0;  // the decoders' stream serial it went with
};

class FakeAudio : public ILiveAudioSink {
 public:
  FakeAudio(std::vector<uint8_t>* fills, std::mutex* lock, std::condition_variable* cv, IPlayClock* clock = nullptr,
            std::vector<int64_t>* ticks = nullptr)
      : m_fills(fills), m_lock(lock), m_cv(cv), m_clock(clock), m_ticks(ticks) {}
  void AppendRecord(const uint8_t* b) override {
    std::lock_guard<std::mutex> l(*m_lock);
    m_fills->push_back(b[0]);
    if (m_ticks) m_ticks->push_back(m_clock->Now());
    m_cv->notify_all();
  }
  void Stop(bool) override {}
  void SetPause(bool) override {}
  void ClearOutput() override {}
  void StopBuffer() override {}
  std::vector<uint8_t>* m_fills;
  std::mutex* m_lock;
  std::condition_variable* m_cv;
  IPlayClock* m_clock;
  std::vector<int64_t>* m_ticks;
};

// A clock that moves only when every reader thread waits (the picture
// reader, and the sound reader while it runs), to the earliest tick they
// wait for: both are paced on one time line whatever the scheduling, so
// the sound's place against the pictures is exact.
class LockstepClock : public IPlayClock {
 public:
  explicit LockstepClock(std::function<int()> readers) : m_readers(std::move(readers)) {}
  int64_t Now() override {
    std::lock_guard<std::mutex> l(m_lock);
    return m_now;
  }
  void WaitUntil(int64_t tick, const std::function<bool()>& interrupt) override {
    std::unique_lock<std::mutex> l(m_lock);
    auto me = m_waits.insert(tick);
    while (m_now < tick && !interrupt()) {
      if (int(m_waits.size()) >= m_readers() && *m_waits.begin() > m_now) {
        m_now = *m_waits.begin();
        m_cv.notify_all();
        continue;
      }
      m_cv.wait_for(l, std::chrono::milliseconds(1));
    }
    m_waits.erase(me);
    m_cv.notify_all();
  }
  void Wake() override { m_cv.notify_all(); }

 private:
  std::function<int()> m_readers;
  std::mutex m_lock;
  std::condition_variable m_cv;
  std::multiset<int64_t> m_waits;
  int64_t m_now = 1000000;
};

class Sink : public ILocalPlaySink {
 public:
  explicit Sink(IPlayClock* clock) : m_clock(clock) {}
  void QueueFrame(const FrameInfo& fi, const uint8_t* data, size_t n, RecCodec codec) override {
    std::unique_lock<std::mutex> l(lock);
    // The pictures wait for the sound to keep up (a clock that jumps would
    // let them run to the end first).
    if (syncAudio)
      cv.wait_for(l, std::chrono::seconds(10), [&] { return audio.size() + 2 >= shown.size() / size_t(syncAudio); });
    shown.push_back({fi.channel, fi.timeSec, fi.subSec, fi.frameType == 0, n ? data[0] : uint8_t(0), m_clock->Now(),
                     codec, fi.streamSerial});
    EXPECT_EQ(fi.dataLength, n);
    l.unlock();
    if (onFrame) onFrame(n ? data[0] : uint8_t(0));
  }
  int QueuedFrames(int) override { return 0; }
  uint16_t ShownMask() override { return shownMask; }
  void PlayTime(int32_t t) override {
    std::lock_guard<std::mutex> l(lock);
    lastTime = t;
    timesTold.push_back({t, m_clock->Now()});
  }
  void SliderRange(int32_t r) override { range = r; }
  void SliderPos(int32_t p) override { pos = p; }
  void NodeOpened(uint16_t mask) override {
    opened = mask;
    ++openings;
  }
  void WatermarkMark(int ch, int mark) override {
    std::lock_guard<std::mutex> l(lock);
    marks[ch] = mark;
  }
  bool WatermarkOn() override { return watermark; }
  void PlayerState(int state, int speed) override {
    std::lock_guard<std::mutex> l(lock);
    states.push_back({state, speed});
    cv.notify_all();
  }
  void ReaderPaused() override {
    std::lock_guard<std::mutex> l(lock);
    EXPECT_TRUE(!states.empty() && states.back().first == LPLAY_PAUSE) << "the pause is told before";
    ++pauses;
    pauseTicks.push_back(m_clock->Now());
    cv.notify_all();
  }
  void ReaderEnded() override {
    std::lock_guard<std::mutex> l(lock);
    ended = true;
    cv.notify_all();
  }
  std::unique_ptr<ILiveAudioSink> MakeAudioOutput() override {
    if (!soundDevice) return nullptr;
    ++audioOutputs;
    return std::make_unique<FakeAudio>(&audio, &lock, &cv, m_clock, &audioTicks);
  }
  int AudioChannel() override { return audioChannel; }
  void SetAudioChannel(int c) override { audioChannel = c; }

  // Waits (generously) for the reader's n-th pause.
  bool WaitPauses(int n) {
    std::unique_lock<std::mutex> l(lock);
    return cv.wait_for(l, std::chrono::seconds(60), [&] { return pauses >= n || ended; }) && pauses >= n;
  }
  // Waits (generously) until the player has told this state and speed last.
  bool WaitState(int state, int speed) {
    std::unique_lock<std::mutex> l(lock);
    return cv.wait_for(l, std::chrono::seconds(60), [&] {
      return !states.empty() && states.back() == std::make_pair(state, speed);
    });
  }
  bool WaitEnded() {
    std::unique_lock<std::mutex> l(lock);
    return cv.wait_for(l, std::chrono::seconds(60), [&] { return ended; });
  }
  std::vector<Shown> Frames() {
    std::lock_guard<std::mutex> l(lock);
    return shown;
  }
  std::vector<uint8_t> Audio() {
    std::lock_guard<std::mutex> l(lock);
    return audio;
  }
  std::vector<int64_t> AudioTicks() {
    std::lock_guard<std::mutex> l(lock);
    return audioTicks;
  }

  IPlayClock* m_clock;
  std::mutex lock;
  std::condition_variable cv;
  std::vector<Shown> shown;
  std::vector<uint8_t> audio;
  std::vector<int64_t> audioTicks;  // the clock as each sound block came
  // Called on the reader's thread after each queued frame (its fill).
  std::function<void(uint8_t)> onFrame;
  int marks[16] = {};
  int pauses = 0;
  std::vector<int64_t> pauseTicks;  // the clock as the reader paused
  std::vector<std::pair<int, int>> states;  // the states and speeds told
  std::vector<std::pair<int32_t, int64_t>> timesTold;  // the clock's seconds told, with the tick
  bool ended = false;
  std::atomic<uint16_t> shownMask{0xFFFF};
  std::atomic<int32_t> lastTime{0}, range{-1}, pos{-1};
  std::atomic<int> opened{-1};
  std::atomic<int> openings{0};  // layouts chosen
  bool watermark = false;
  int syncAudio = 0;  // frames per audio record the pictures wait for
  bool soundDevice = true;
  std::atomic<int> audioOutputs{0};
  std::atomic<int> audioChannel{-1};
};

struct Rec {
  Bytes bytes;
  bool audio = false;
};

// Writes one set (with its continuations) from records.
std::vector<std::string> Write(const TempDir& dir, const char* base, const std::vector<Rec>& recs,
                               uint32_t rollOver = 0, RecCodec codec = RecCodec::kH264,
                               RecWriterMode mode = RecWriterMode::kLiveBackup) {
  RecWriterSetup s;
  s.codec = codec;
  s.folder = dir.path();
  s.baseName = base;
  s.mode = mode;
  if (rollOver) s.limits.rollOverOffset = rollOver;
  CRecSetWriter w(s);
  for (const Rec& r : recs) {
    auto q = r.audio ? QueuedAudio(r.bytes) : QueuedFrame(r.bytes);
    EXPECT_EQ(w.Put(q), RecPut::kWritten);
  }
  w.Close();
  return w.SetsWritten();
}

// A player of a play list on a clock whose waits jump, its output in a
// sink: what a case of a table plays. Stopped when it goes.
struct ListPlayer {
  explicit ListPlayer(CPlayList* list) {
    player.SetPlayList(list);
    player.SetSink(&sink);
    player.SetClock(&clock);
  }
  ~ListPlayer() { player.Stop(false); }
  JumpClock clock;
  Sink sink{&clock};
  CLocalPlayThread player{nullptr};
};

// Ten seconds of channel 0 at 4 fps from t0, a key frame each second; fill
// is the frame's number.
std::vector<Rec> TenSeconds(uint32_t t0, uint8_t fill0 = 0, uint32_t segKey = 1) {
  std::vector<Rec> v;
  for (int i = 0; i < 40; ++i)
    v.push_back({QcifFrame(0, t0 + uint32_t(i / 4), uint32_t(i % 4) * 250000, i % 4 == 0, uint8_t(fill0 + i), segKey)});
  return v;
}

class Player : public ::testing::Test {
 protected:
  void Open(int32_t time, const char* name = "") {
    RecordingEntry e;
    std::snprintf(e.baseName, sizeof e.baseName, "%s", name);
    e.playFrom = time;
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &list));
    player.SetPlayList(&list);
    player.SetSink(&sink);
    player.SetClock(&clock);
    ASSERT_TRUE(player.Start());
    // The reader has opened the node once the slider has its range.
    for (int i = 0; i < 60000 && sink.range < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(sink.range, 0);
  }
  void TearDown() override {
    player.Stop(false);
    list.FreePlayList();
  }

  TempDir dir;
  JumpClock clock;
  Sink sink{&clock};
  CPlayList list;
  CLocalPlayThread player{nullptr};
};

TEST(PlayerControl, CommandTable) {
  struct Step {
    int code, state, speed, getSpeed;
  };
  const Step steps[] = {
      {3, 3, 1, 1},    {3, 3, 2, 2},     {3, 3, 3, 3},    {3, 3, 4, 4},   {3, 3, 5, 5},   {3, 3, 6, 6},
      {3, 3, 1, 1},    {4, 4, 7, 0},     {3, 3, 1, 1},    {2, 2, -2, -1}, {2, 2, -3, -2}, {2, 2, -4, -3},
      {2, 2, -5, -4},  {2, 2, -6, -5},   {2, 2, -2, -1},  {4, 4, 0, 0},   {7, 7, 0, 0},   {1, 1, 0, 0},
      {10, 10, 10, 10}, {11, 11, 11, 11}, {4, 4, 7, 0},    {5, 4, 7, 0},   {99, 4, 7, 0},
  };
  int state = LPLAY_FORWARD, speed = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "code " << s.code);
    const PlayerControl c = NextPlayerControl(state, speed, s.code);
    if (c.known) state = c.state, speed = c.speed;
    EXPECT_EQ(state, s.state);
    EXPECT_EQ(speed, s.speed);
    EXPECT_EQ(LocalSpeedMark(state, speed), s.getSpeed);
  }
  // The decoders' stream restarts where the frames sent break off: leaving
  // a faster forward speed or reverse for a pause, play on, slow play; a
  // pause from normal or slow forward speed, which showed every frame, and
  // a step keep it. Every command but a step re-bases the pacing.
  struct Flags {
    int state, speed, code;
    bool restart, rebase;
  };
  const Flags flags[] = {
      {LPLAY_FORWARD, 2, LPLAY_PAUSE, true, true},         {LPLAY_BACKWARD, -3, LPLAY_PAUSE, true, true},
      {LPLAY_SLOW_BACKWARD, 10, LPLAY_PAUSE, true, true},  {LPLAY_FORWARD, 1, LPLAY_PAUSE, false, true},
      {LPLAY_SLOW_FORWARD, 11, LPLAY_PAUSE, false, true},  {LPLAY_STEP_BACK, 7, LPLAY_PAUSE, false, true},
      {LPLAY_PAUSE, 7, LPLAY_STEP_FORWARD, false, false},  {LPLAY_PAUSE, 0, LPLAY_STEP_BACK, false, false},
      {LPLAY_PAUSE, 7, LPLAY_FORWARD, true, true},         {LPLAY_PAUSE, 7, LPLAY_BACKWARD, false, true},
      {LPLAY_PAUSE, 7, LPLAY_SLOW_FORWARD, true, true},
  };
  for (const Flags& f : flags) {
    SCOPED_TRACE(testing::Message() << "code " << f.code << " in state " << f.state << " at speed " << f.speed);
    const PlayerControl c = NextPlayerControl(f.state, f.speed, f.code);
    EXPECT_EQ(c.restart, f.restart);
    EXPECT_EQ(c.rebase, f.rebase);
  }
}

// The one rule for a frame, whichever road brought it: what each state
// shows, passes over or ends a step at.
TEST(PlayerControl, FrameRule) {
  using V = FrameVerdict;
  // state, speed, key, decodable, pane shown, stepped, behind, key frames passed over
  struct Case {
    const char* name;
    FrameFacts f;
    V want;
  };
  auto facts = [](int state, int speed, bool key, bool decodable, bool shown, bool stepped, bool behind, int passed) {
    FrameFacts f;
    f.state = state;
    f.speed = speed;
    f.key = key;
    f.decodable = decodable;
    f.paneShown = shown;
    f.stepped = stepped;
    f.behind = behind;
    f.keysPassed = passed;
    return f;
  };
  const Case cases[] = {
      {"step: the next frame", facts(7, 7, false, true, true, false, false, 0), V::kShow},
      {"step: behind the picture shown", facts(7, 7, true, true, true, false, true, 0), V::kPass},
      {"step: a pane not shown", facts(7, 7, true, true, false, false, false, 0), V::kPass},
      {"step: its decoder waits for a key frame", facts(7, 7, false, false, true, false, false, 0), V::kPass},
      {"step: the next frame of a pane it showed", facts(7, 7, false, false, true, true, false, 0), V::kStepDone},
      {"step: behind, of a pane it showed", facts(7, 7, false, true, true, true, true, 0), V::kPass},
      {"step back: a key frame", facts(1, 0, true, true, true, false, false, 0), V::kShow},
      {"step back: not a key frame", facts(1, 0, false, true, true, false, false, 0), V::kPass},
      {"step back: a pane it showed", facts(1, 0, false, true, true, true, false, 0), V::kStepDone},
      {"normal speed: every frame", facts(3, 1, false, false, false, false, true, 0), V::kShow},
      {"slow forward: every frame", facts(11, 11, false, true, true, false, false, 0), V::kShow},
      {"twice the speed: key frames", facts(3, 2, true, true, true, false, false, 0), V::kShow},
      {"twice the speed: not a key frame", facts(3, 2, false, true, true, false, false, 0), V::kPass},
      {"speed 4: the third key frame", facts(3, 4, true, true, true, false, false, 2), V::kShow},
      {"speed 4: a key frame passed over", facts(3, 4, true, true, true, false, false, 1), V::kPassKey},
      {"reverse -3: one in two", facts(2, -3, true, true, true, false, false, 0), V::kPassKey},
      {"reverse: at or after the picture shown", facts(2, -2, true, true, true, false, true, 0), V::kPass},
      {"slow reverse: after the picture shown", facts(10, 10, true, true, true, false, true, 0), V::kPass},
      {"twice the speed: behind the picture shown", facts(3, 2, true, true, true, false, true, 0), V::kShow},
      {"slow reverse: every key frame", facts(10, 10, true, true, true, false, false, 0), V::kShow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JudgeFrame(c.f), c.want);
  }
}

// The decoders' stream: a restart gives the next frame sent a new serial
// unless it follows the last one sent; after a new serial each channel's
// decoder waits for a key frame, and a frame it cannot show is told so.
TEST(PlayerControl, DecoderStream) {
  struct Step {
    const char* name;
    bool restart;  // Restart() before the frame
    int channel;
    bool key;
    uint32_t at, next;
    uint32_t serial;
    bool decodable;
  };
  const Step steps[] = {
      {"the first key frame", false, 0, true, 64, 100, 0, true},
      {"the frame after it", false, 0, false, 100, 200, 0, true},
      {"a restart at the record that follows", true, 0, false, 200, 300, 0, true},
      {"a restart elsewhere", true, 0, false, 500, 600, 1, false},
      {"another channel's key frame", false, 1, true, 600, 700, 1, true},
      {"and its next frame", false, 1, false, 700, 800, 1, true},
      {"the first channel still waits", false, 0, false, 800, 900, 1, false},
      {"until its key frame", false, 0, true, 900, 1000, 1, true},
      {"and goes on", false, 0, false, 1000, 0, 1, true},
      {"a restart going back", true, 0, true, 300, 0, 2, true},
  };
  CDecoderStream stream;
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    if (st.restart) stream.Restart();
    EXPECT_EQ(stream.WouldDecode(st.channel, st.key, st.at), st.decodable);
    bool decodable = !st.decodable;
    EXPECT_EQ(stream.Send(st.channel, st.key, st.at, st.next, &decodable), st.serial);
    EXPECT_EQ(decodable, st.decodable);
  }
}

// Commands given before the reader takes them merge into one record: each
// press of Play builds on the one before, a later seek replaces an earlier
// one; the reader takes them on its next turn and tells the state.
TEST_F(Player, CommandsMergeUntilTheReaderTakesThem) {
  Write(dir, "a", TenSeconds(5000));
  Open(5000);
  sink.shownMask = 1;
  player.Control(LPLAY_PAUSE);
  ASSERT_TRUE(sink.WaitState(LPLAY_PAUSE, 7));
  // Three presses of Play: speed 3.
  for (int i = 0; i < 3; ++i) player.Control(LPLAY_FORWARD);
  ASSERT_TRUE(sink.WaitState(LPLAY_FORWARD, 3));
  player.Control(LPLAY_PAUSE);
  ASSERT_TRUE(sink.WaitState(LPLAY_PAUSE, 7));
  EXPECT_EQ(player.State(), LPLAY_PAUSE);
  EXPECT_EQ(player.Speed(), 7);
  // Two releases of the slider while paused: one step onto the second one.
  const size_t before = sink.Frames().size();
  player.SliderReleased(3);
  player.SliderReleased(6);
  ASSERT_TRUE(sink.WaitPauses(1));
  const auto f = sink.Frames();
  ASSERT_EQ(f.size(), before + 1);
  EXPECT_EQ(f.back().sec, 5006u);
}

TEST_F(Player, NormalSpeedShowsEveryFramePacedByItsTimeAndPausesAtTheEnd) {
  Write(dir, "a", TenSeconds(5000));
  Open(5000);
  EXPECT_EQ(sink.range, 9);
  player.Control(LPLAY_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(1));
  const auto f = sink.Frames();
  ASSERT_EQ(f.size(), 40u);
  for (size_t i = 0; i < f.size(); ++i) {
    EXPECT_EQ(f[i].fill, uint8_t(i));
    EXPECT_EQ(f[i].codec, RecCodec::kH264);
    if (i == 0) continue;
    // A frame is shown when its recorded time (microseconds >> 10) is due,
    // counted from the first.
    const int64_t want =
        (int64_t(f[i].sec) * 1000 + (f[i].usec >> 10)) - (int64_t(f[0].sec) * 1000 + (f[0].usec >> 10));
    EXPECT_EQ(f[i].tick - f[0].tick, want) << i;
  }
  EXPECT_EQ(player.State(), LPLAY_PAUSE);
  EXPECT_EQ(player.Speed(), 7);
  EXPECT_EQ(sink.pos, 9);
  EXPECT_EQ(sink.lastTime, 5009);
}

// A recording whose segment key changes with every frame (two channels of
// two record kinds) is one segment per frame. Played forward it keeps the
// pace of its recorded time across its segments and across the set that
// continues it, in one layout for both channels; a gap of more than three
// seconds between two of its segments re-bases the pacing as inside one
// segment. Another recording that follows re-bases it and chooses its own
// layout.
TEST_F(Player, ManyShortSegmentsPlayAtTheirOwnPaceInOneLayout) {
  std::vector<Rec> recs;
  uint8_t fill = 0;
  auto second = [&](uint32_t sec) {
    for (uint32_t k = 0; k < 2; ++k) {
      recs.push_back({QcifFrame(3, sec, k * 500000, k == 0, fill++, 1)});
      recs.push_back({QcifFrame(10, sec, k * 500000 + 250000, k == 0, fill++, 17)});
    }
  };
  for (uint32_t sec = 5000; sec < 5010; ++sec) second(sec);
  for (uint32_t sec = 5020; sec < 5025; ++sec) second(sec);  // after a gap of ten seconds
  // The roll-over follows the 50th record: the rest continues in a_001.
  const auto names = Write(dir, "a", recs, 64 + 49 * 232);
  ASSERT_EQ(names.size(), 2u);
  const size_t firstSet = recs.size();
  // Another recording, of channel 0 alone, starts right after.
  std::vector<Rec> other;
  for (uint32_t i = 0; i < 4; ++i) other.push_back({QcifFrame(0, 5025 + i / 2, (i % 2) * 500000, i % 2 == 0, uint8_t(200 + i), 1)});
  Write(dir, "b", other);
  Open(5000, "a");
  ASSERT_GE(list.Count(), 61);
  EXPECT_EQ(sink.opened, (1 << 3) | (1 << 10));
  player.Control(LPLAY_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(1));
  const auto f = sink.Frames();
  ASSERT_EQ(f.size(), firstSet + other.size());
  auto ms = [](const Shown& x) { return int64_t(x.sec) * 1000 + (x.usec >> 10); };
  for (size_t i = 0; i < f.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f[i].fill, i < firstSet ? uint8_t(i) : uint8_t(200 + i - firstSet));
    if (i == 0) continue;
    const int64_t step = f[i].tick - f[i - 1].tick;
    if (i == firstSet) {
      EXPECT_EQ(step, 100) << "paced from 100 ms before a recording's first frame";
    } else if (ms(f[i]) - ms(f[i - 1]) > CLocalPlayThread::kGapMs) {
      EXPECT_EQ(step, CLocalPlayThread::kGapMs) << "the wait over a gap ends after three seconds";
    } else {
      EXPECT_EQ(step, ms(f[i]) - ms(f[i - 1])) << "each frame is shown at its recorded time";
    }
  }
  // One layout for the first recording, then b's own.
  EXPECT_EQ(sink.openings, 2);
  EXPECT_EQ(sink.opened, 1 << 0);
}

// A download of two cameras of two record kinds is a segment per frame.
// The slider spans the whole recording and a release lands anywhere in it;
// Step forward and Step back each move every shown camera one frame, across
// the segments, and as many presses back as forward bring it to where it
// was.
TEST_F(Player, StepsAndTheSliderGoThroughARecordingOfManyShortSegments) {
  std::vector<Rec> recs;
  for (uint32_t sec = 5000; sec < 5020; ++sec) {
    recs.push_back({QcifFrame(3, sec, 0, true, uint8_t(sec - 5000), 1)});
    recs.push_back({QcifFrame(10, sec, 500000, true, uint8_t(100 + sec - 5000), 17)});
  }
  Write(dir, "a", recs);
  Open(5000, "a");
  ASSERT_EQ(list.Count(), 40);
  EXPECT_EQ(sink.range, 19) << "the slider spans the recording, not its first segment";
  sink.shownMask = (1u << 3) | (1u << 10);
  player.Control(LPLAY_PAUSE);
  int pauses = 0;
  // The pictures of the two cameras a press brought.
  auto press = [&](std::function<void()> command) {
    const size_t before = sink.Frames().size();
    command();
    EXPECT_TRUE(sink.WaitPauses(++pauses));
    std::map<int, uint32_t> shown;
    const auto f = sink.Frames();
    for (size_t i = before; i < f.size(); ++i) {
      EXPECT_EQ(shown.count(f[i].channel), 0u) << "one frame a camera";
      shown[f[i].channel] = f[i].sec;
    }
    return shown;
  };
  auto both = [](uint32_t sec) { return std::map<int, uint32_t>{{3, sec}, {10, sec}}; };
  // A release in the middle of the slider lands there, paused.
  EXPECT_EQ(press([&] { player.SliderReleased(10); }), both(5010));
  for (uint32_t k = 1; k <= 8; ++k) {
    SCOPED_TRACE(testing::Message() << "step forward " << k);
    EXPECT_EQ(press([&] { player.Control(LPLAY_STEP_FORWARD); }), both(5010 + k));
  }
  for (uint32_t k = 1; k <= 8; ++k) {
    SCOPED_TRACE(testing::Message() << "step back " << k);
    EXPECT_EQ(press([&] { player.Control(LPLAY_STEP_BACK); }), both(5018 - k));
  }
  EXPECT_EQ(sink.lastTime, 5010);
  // And forward again from there.
  EXPECT_EQ(press([&] { player.Control(LPLAY_STEP_FORWARD); }), both(5011));
}

TEST_F(Player, FastAndReverseSpeedsShowKeyFramesOnly) {
  Write(dir, "a", TenSeconds(5000));
  struct Case {
    std::vector<int> codes;
    std::vector<uint8_t> fills;
    int64_t spanMs;  // first to last tick
  };
  const Case cases[] = {
      // Each shown at its recorded time at the speed, counted from 100 ms
      // before the first one shown: 5000 to 5009 at speed 2, 5001 to 5009
      // at speed 3.
      {{3, 3}, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36}, ((9000 + 100) >> 1) - (100 >> 1)},  // speed 2
      {{3, 3, 3}, {4, 12, 20, 28, 36}, ((8000 + 100) >> 2) - (100 >> 2)},  // speed 3: one key frame in 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes.size());
    CPlayList l;
    RecordingEntry e;
    e.playFrom = 5000;
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
    Sink s(&clock);
    CLocalPlayThread p(nullptr);
    p.SetPlayList(&l);
    p.SetSink(&s);
    p.SetClock(&clock);
    p.Control(LPLAY_PAUSE);
    ASSERT_TRUE(p.Start());
    p.Control(LPLAY_PAUSE);
    for (int code : c.codes) p.Control(code);
    ASSERT_TRUE(s.WaitPauses(1));
    p.Stop(false);
    std::vector<uint8_t> fills;
    for (const auto& f : s.Frames()) fills.push_back(f.fill);
    EXPECT_EQ(fills, c.fills);
    const auto f = s.Frames();
    EXPECT_NEAR(double(f.back().tick - f.front().tick), double(c.spanMs), 2.0);
  }
}

TEST_F(Player, ReverseWalksBackAcrossSegmentsToTheFirstRecordAndPauses) {
  // Two segments of one set: seconds 5000-5009 and 5010-5019.
  auto recs = TenSeconds(5000, 0, 1);
  auto more = TenSeconds(5010, 40, 2);
  recs.insert(recs.end(), more.begin(), more.end());
  Write(dir, "a", recs);
  Open(5015);
  ASSERT_EQ(list.Count(), 2);
  player.Control(LPLAY_BACKWARD);
  ASSERT_TRUE(sink.WaitPauses(1));
  std::vector<uint8_t> fills;
  for (const auto& f : sink.Frames()) fills.push_back(f.fill);
  // From where it stood (the opened second, or the segment's end) back to
  // the set's first record: every key frame once, in order.
  ASSERT_FALSE(fills.empty());
  EXPECT_TRUE(fills.front() == 60 || fills.front() == 76) << int(fills.front());
  for (size_t i = 1; i < fills.size(); ++i) EXPECT_EQ(fills[i] + 4, fills[i - 1]);
  EXPECT_EQ(fills.back(), 0);
  EXPECT_EQ(player.State(), LPLAY_PAUSE);
  EXPECT_EQ(player.Speed(), 0);
}

TEST_F(Player, AGapOverThreeSecondsDoesNotStallPlayback) {
  std::vector<Rec> recs;
  recs.push_back({QcifFrame(0, 5000, 0, true, 1)});
  recs.push_back({QcifFrame(0, 5001, 0, true, 2)});
  recs.push_back({QcifFrame(0, 5060, 0, true, 3)});  // a minute later, same segment
  recs.push_back({QcifFrame(0, 5061, 0, true, 4)});
  recs.push_back({QcifFrame(0, 5062, 0, true, 5)});
  Write(dir, "a", recs);
  Open(5000);
  player.Control(LPLAY_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(1));
  const auto f = sink.Frames();
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[1].tick - f[0].tick, 1000);
  // The frame after the gap is shown when the wait for it ends, and pacing
  // starts again from it.
  EXPECT_EQ(f[2].tick - f[1].tick, CLocalPlayThread::kGapMs);
  EXPECT_EQ(f[3].tick - f[2].tick, 1000);
  EXPECT_EQ(f[4].tick - f[3].tick, 1000);
  // The clock moves with the pictures: each second is told as its frame is
  // shown, not before its wait.
  std::lock_guard<std::mutex> l(sink.lock);
  ASSERT_EQ(sink.timesTold.size(), 5u);
  for (size_t i = 0; i < f.size(); ++i) {
    EXPECT_EQ(sink.timesTold[i].first, int32_t(f[i].sec)) << i;
    EXPECT_EQ(sink.timesTold[i].second, f[i].tick) << i;
  }
}

TEST_F(Player, SeeksLandOnANeighbouringFrame) {
  // Seconds 5000-5009 with no frame in 5004-5006, a later chained set
  // 5020-5029 (continuation by roll-over).
  // Second 5009 holds two key frames (9 and 10); then a gap of ten seconds
  // before the continuation's 5020-5022 (20-22).
  std::vector<Rec> recs;
  for (int s = 0; s < 10; ++s)
    if (s < 4 || s > 6) recs.push_back({QcifFrame(0, 5000 + uint32_t(s), 0, true, uint8_t(s))});
  recs.push_back({QcifFrame(0, 5009, 500000, true, 10)});
  for (int s = 20; s < 23; ++s) recs.push_back({QcifFrame(0, 5000 + uint32_t(s), 0, true, uint8_t(s))});
  // The roll-over follows the eighth record (at 64 + 7 x 232).
  ASSERT_EQ(Write(dir, "a", recs, 64 + 7 * 232 - 1).size(), 2u);
  struct Case {
    int32_t target;
    std::vector<uint8_t> landing;  // acceptable first frames after the seek
  };
  const Case cases[] = {{5002, {2}},  {5005, {3, 7}}, {5009, {9}},  {4990, {0}},
                        {5000, {0}},  {5015, {10, 20}}, {5010, {10, 20}}, {5021, {21}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    CPlayList l;
    RecordingEntry e;
    e.playFrom = 5000;
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
    Sink s(&clock);
    s.shownMask = 1;
    CLocalPlayThread p(nullptr);
    p.SetPlayList(&l);
    p.SetSink(&s);
    p.SetClock(&clock);
    ASSERT_TRUE(p.Start());
    p.Control(LPLAY_PAUSE);
    p.SeekTo(c.target);
    p.Control(LPLAY_STEP_FORWARD);
    ASSERT_TRUE(s.WaitPauses(1));
    p.Stop(false);
    const auto f = s.Frames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NE(std::find(c.landing.begin(), c.landing.end(), f[0].fill), c.landing.end()) << int(f[0].fill);
  }
}

TEST_F(Player, ASliderReleaseWhilePausedStepsOntoTheTarget) {
  Write(dir, "a", TenSeconds(5000));
  Open(5000);
  sink.shownMask = 1;
  player.Control(LPLAY_PAUSE);  // from forward: speed 7, a release steps forward
  player.SliderPressed();
  player.SliderMoved();
  player.SliderReleased(6);
  ASSERT_TRUE(sink.WaitPauses(1));
  ASSERT_FALSE(sink.Frames().empty());
  EXPECT_EQ(sink.Frames().back().sec, 5006u);
  EXPECT_TRUE(sink.Frames().back().key);
}

// A download that goes on in a continuation set after a gap: a slider
// release in the gap while paused shows the last frame before it, though
// that is not a key frame (the decoders run up to it from the key frame
// before it); the next step goes on past the gap.
TEST_F(Player, ASliderReleaseInAGapShowsTheLastFrameBeforeIt) {
  std::vector<Rec> recs;
  // 5000-5002 at 4 fps, a key frame each second; then 5008-5009.
  for (int i = 0; i < 12; ++i)
    recs.push_back({QcifFrame(0, 5000 + uint32_t(i / 4), uint32_t(i % 4) * 250000, i % 4 == 0, uint8_t(i))});
  for (int i = 0; i < 8; ++i)
    recs.push_back({QcifFrame(0, 5008 + uint32_t(i / 4), uint32_t(i % 4) * 250000, i % 4 == 0, uint8_t(20 + i))});
  // The roll-over follows the twelfth record, the last before the gap.
  ASSERT_EQ(Write(dir, "a", recs, 64 + 11 * 232 - 1, RecCodec::kH264, RecWriterMode::kDownload).size(), 2u);
  Open(5000);
  ASSERT_EQ(sink.range, 9);
  sink.shownMask = 1;
  player.Control(LPLAY_PAUSE);  // from forward: speed 7, a release steps forward
  player.SliderPressed();
  player.SliderMoved();
  player.SliderReleased(5);
  ASSERT_TRUE(sink.WaitPauses(1));
  auto f = sink.Frames();
  std::vector<uint8_t> fills;
  for (const Shown& x : f) fills.push_back(x.fill);
  EXPECT_EQ(fills, (std::vector<uint8_t>{8, 9, 10, 11}));
  ASSERT_FALSE(f.empty());
  EXPECT_FALSE(f.back().key);
  EXPECT_EQ(player.State(), LPLAY_PAUSE);
  player.Control(LPLAY_STEP_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(2));
  f = sink.Frames();
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f.back().fill, 20);
}

// Four cameras recorded side by side, then a gap: a slider release into the
// gap while paused shows each shown camera's last frame before it, each run
// up from its own key frame (the cameras' key frames lie at other places),
// whether the frames before the gap are one segment or a segment each.
TEST(PlayerGap, AReleaseIntoAGapShowsEveryShownCamerasLastFrameBeforeIt) {
  struct Case {
    const char* name;
    bool segmentEach;  // each frame a segment of its own (two record kinds by turns)
    uint16_t shown;
  };
  const Case cases[] = {
      {"one segment", false, 0x000F},
      {"a segment a frame", true, 0x000F},
      {"two cameras shown", false, 0x0005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // 5000-5002 at 4 frames a second, camera k's key frame at its k-th
    // frame of the second; then 5010-5011. Fill: camera * 50 + frame.
    std::vector<Rec> recs;
    int last[4] = {};
    for (int f = 0; f < 12; ++f)
      for (int ch = 0; ch < 4; ++ch) {
        const uint32_t key = c.segmentEach ? uint32_t(1 + (f * 4 + ch) % 2) : 1;
        recs.push_back({QcifFrame(ch, 5000 + uint32_t(f / 4), uint32_t(f % 4) * 250000, f % 4 == ch, uint8_t(ch * 50 + f),
                                  key)});
        last[ch] = ch * 50 + f;
      }
    for (int f = 0; f < 8; ++f)
      for (int ch = 0; ch < 4; ++ch)
        recs.push_back({QcifFrame(ch, 5010 + uint32_t(f / 4), uint32_t(f % 4) * 250000, f % 4 == 0,
                                  uint8_t(ch * 50 + 20 + f), c.segmentEach ? uint32_t(3 + (f * 4 + ch) % 2) : 2)});
    Write(dir, "a", recs, 0, RecCodec::kH264, RecWriterMode::kDownload);
    CPlayList l;
    RecordingEntry e;
    e.playFrom = 5000;
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
    JumpClock clock;
    Sink sink(&clock);
    sink.shownMask = c.shown;
    CLocalPlayThread p(nullptr);
    p.SetPlayList(&l);
    p.SetSink(&sink);
    p.SetClock(&clock);
    ASSERT_TRUE(p.Start());
    for (int i = 0; i < 60000 && sink.range < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(sink.range, 11);
    p.Control(LPLAY_PAUSE);  // from forward: a release steps forward
    p.SliderPressed();
    p.SliderMoved();
    p.SliderReleased(6);
    ASSERT_TRUE(sink.WaitPauses(1));
    std::map<int, uint8_t> lastShown;
    std::map<int, bool> keyFirst;
    for (const Shown& f : sink.Frames()) {
      if (!keyFirst.count(f.channel)) keyFirst[f.channel] = f.key;
      lastShown[f.channel] = f.fill;
    }
    std::map<int, uint8_t> want;
    for (int ch = 0; ch < 4; ++ch)
      if ((c.shown >> ch) & 1) want[ch] = uint8_t(last[ch]);
    EXPECT_EQ(lastShown, want);
    for (const auto& [ch, key] : keyFirst) EXPECT_TRUE(key) << "camera " << ch << " is run up from a key frame";
    EXPECT_EQ(p.State(), LPLAY_PAUSE);
    // The next step goes on past the gap.
    p.Control(LPLAY_STEP_FORWARD);
    ASSERT_TRUE(sink.WaitPauses(2));
    EXPECT_GE(sink.Frames().back().sec, 5010u);
    p.Stop(false);
  }
}

TEST_F(Player, AStepAfterSlowForwardAndAPauseShowsTheNextFrame) {
  Write(dir, "a", TenSeconds(5000));
  Open(5000);
  sink.shownMask = 1;
  // Paused by the operator after frame 5 (frame 6 is not a key frame).
  sink.onFrame = [&](uint8_t fill) {
    if (fill == 5) player.Control(LPLAY_PAUSE);
  };
  player.Control(LPLAY_SLOW_FORWARD);
  for (int i = 0; i < 60000 && !(player.State() == LPLAY_PAUSE && player.Speed() == 7); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(player.State(), LPLAY_PAUSE);
  sink.onFrame = nullptr;
  ASSERT_EQ(sink.Frames().back().fill, 5);
  player.Control(LPLAY_STEP_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(1));
  const auto f = sink.Frames();
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(f.back().fill, 6);
  EXPECT_FALSE(f.back().key);
}

TEST_F(Player, AStepShowsOneFramePerShownChannel) {
  std::vector<Rec> recs;
  for (int i = 0; i < 12; ++i)
    recs.push_back({QcifFrame(i % 3, 5000 + uint32_t(i / 3), 0, true, uint8_t(i))});
  Write(dir, "a", recs);
  Open(5000);
  sink.shownMask = 0x3;  // channels 0 and 1
  player.Control(LPLAY_PAUSE);
  player.Control(LPLAY_STEP_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(1));
  auto f = sink.Frames();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].fill, 0);
  EXPECT_EQ(f[1].fill, 1);
  player.Control(LPLAY_STEP_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(2));
  f = sink.Frames();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[2].fill, 3);
  EXPECT_EQ(f[3].fill, 4);
}

TEST_F(Player, NewPanesWhilePausedGetThePicturesOfTheShownSecond) {
  // Three channels, each second a key frame then a later frame of each.
  std::vector<Rec> recs;
  for (uint32_t s = 0; s < 6; ++s)
    for (int k = 0; k < 2; ++k)
      for (int ch = 0; ch < 3; ++ch)
        recs.push_back({QcifFrame(ch, 5000 + s, uint32_t(k) * 500000, k == 0, uint8_t(s * 10 + uint32_t(k) * 3 + uint32_t(ch)))});
  Write(dir, "a", recs);
  Open(5000);
  sink.shownMask = 0x1;
  player.Control(LPLAY_PAUSE);
  player.SliderReleased(3);  // paused on second 5003, channel 0 only
  ASSERT_TRUE(sink.WaitPauses(1));
  size_t before = sink.Frames().size();
  ASSERT_GT(before, 0u);
  EXPECT_EQ(sink.Frames().back().sec, 5003u);
  // Paused with channels 1 and 2 on the screen now: each shown pane gets the
  // key frame of that second, and the player pauses again.
  sink.shownMask = 0x7;
  player.RefreshPaused();
  ASSERT_TRUE(sink.WaitPauses(2));
  auto f = sink.Frames();
  ASSERT_EQ(f.size(), before + 3);
  for (size_t i = before; i < f.size(); ++i) {
    EXPECT_EQ(f[i].sec, 5003u);
    EXPECT_TRUE(f[i].key);
    EXPECT_EQ(f[i].channel, int(i - before));
  }
  EXPECT_EQ(player.State(), LPLAY_PAUSE);
  // While playing the call changes nothing: the player plays on to the end.
  size_t told = 0;
  {
    std::lock_guard<std::mutex> l(sink.lock);
    told = sink.states.size();
  }
  player.Control(LPLAY_FORWARD);
  player.RefreshPaused();
  ASSERT_TRUE(sink.WaitPauses(3));
  std::lock_guard<std::mutex> l(sink.lock);
  const std::vector<std::pair<int, int>> after(sink.states.begin() + long(told), sink.states.end());
  EXPECT_EQ(after, (std::vector<std::pair<int, int>>{{LPLAY_FORWARD, 1}, {LPLAY_PAUSE, 7}}));
}

TEST_F(Player, ACutVideoFilePlaysToItsLastWholeFrame) {
  const auto names = Write(dir, "a", TenSeconds(5000));
  const std::string vid = dir.File("a.vid");
  // Drop the trailer and half of the last record.
  std::filesystem::resize_file(vid, std::filesystem::file_size(vid) - 64 - 100);
  Open(5000);
  player.Control(LPLAY_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(1));
  const auto f = sink.Frames();
  ASSERT_EQ(f.size(), 39u);
  EXPECT_EQ(f.back().fill, 38);
}

TEST_F(Player, WatermarksOfWrittenFramesAreCheckedAtNormalSpeed) {
  auto mark = [](Bytes r, bool good) {
    uint8_t* h = r.data();
    const uint16_t sum = uint16_t(SumChunkHeads(h + 192, int(r.size() - 192)));
    h[51] = 2;
    h[54] = uint8_t(sum >> 8);
    h[61] = uint8_t(good ? sum : sum + 1);
    return r;
  };
  std::vector<Rec> recs;
  recs.push_back({mark(QcifFrame(0, 5000, 0, true, 3), true)});
  recs.push_back({QcifFrame(1, 5000, 0, true, 3)});
  recs.push_back({mark(QcifFrame(2, 5001, 0, true, 3), false)});
  recs.push_back({QcifFrame(0, 5002, 0, true, 9)});
  Write(dir, "a", recs);
  sink.watermark = true;
  Open(5000);
  player.Control(LPLAY_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(1));
  EXPECT_EQ(sink.marks[0], 1);
  EXPECT_EQ(sink.marks[1], 0);
  EXPECT_EQ(sink.marks[2], 2);
  EXPECT_EQ(sink.Frames().size(), 3u);  // the changed picture paused it
  EXPECT_EQ(player.State(), LPLAY_PAUSE);
}

TEST_F(Player, SoundPlaysAtNormalSpeedOnly) {
  std::vector<Rec> recs;
  for (int i = 0; i < 40; ++i) {
    for (int ch = 0; ch < 3; ++ch)
      recs.push_back({QcifFrame(ch, 5000 + uint32_t(i / 4), uint32_t(i % 4) * 250000, i % 4 == 0, uint8_t(i))});
    Bytes a = AudioRecord(5000 + uint32_t(i / 4), 0x0006, uint8_t(2 * i));  // channels 1 and 2
    PutBE32(a.data() + 40, 5000 + uint32_t(i / 4));
    PutBE32(a.data() + 44, uint32_t(i % 4) * 250000);
    recs.push_back({a, true});
  }
  Write(dir, "a", recs);
  sink.audioChannel = 2;
  sink.syncAudio = 3;
  Open(5000);
  player.Control(LPLAY_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(1));
  player.Stop(false);
  const auto a = sink.Audio();
  ASSERT_GE(a.size(), 30u);
  // Channel 2 is the second block of each record: fill + 1.
  for (size_t k = 1; k < a.size(); ++k) EXPECT_EQ(uint8_t(a[k] - a[k - 1]), 2) << k;
  EXPECT_EQ(a[0] % 2, 1);
  EXPECT_EQ(sink.audioChannel, 2);
}

// A download with a gap: the node after it starts its sound at the audio
// record written before its first frame (the last of the segment before the
// gap). That record is not paced, so the segment's sound keeps to its
// pictures from the first second on.
// A frame of channel 0 and, behind it, a sound record of channel 0 (block
// fill k for record k), a quarter of a second apart; `frame` and `sound`
// give the times of record k (seconds, microseconds).
using RecordTime = std::function<std::pair<uint32_t, uint32_t>(int k)>;
std::vector<Rec> FramesWithSound(int count, const RecordTime& frame, const RecordTime& sound) {
  std::vector<Rec> recs;
  for (int k = 0; k < count; ++k) {
    const auto [sec, usec] = frame(k);
    recs.push_back({QcifFrame(0, sec, usec, k % 4 == 0, uint8_t(k))});
    const auto [asec, ausec] = sound(k);
    Bytes a = AudioRecord(asec, 0x0001, uint8_t(k));
    PutBE32(a.data() + 44, ausec);
    recs.push_back({a, true});
  }
  return recs;
}

// What one play to the end with sound gave, on a clock that both readers
// move: when each frame was queued (by its fill) and each sound block came.
struct SoundPlay {
  std::map<uint8_t, int64_t> frameTick;
  std::vector<uint8_t> fills;
  std::vector<int64_t> ticks;
};
SoundPlay PlayWithSound(CPlayList& list) {
  SoundPlay out;
  const CLocalPlayThread* running = nullptr;
  LockstepClock clock([&] { return running && running->AudioRunning() ? 2 : 1; });
  Sink sink(&clock);
  CLocalPlayThread player(nullptr);
  running = &player;
  player.SetPlayList(&list);
  player.SetSink(&sink);
  player.SetClock(&clock);
  EXPECT_TRUE(player.Start());
  player.Control(LPLAY_FORWARD);
  EXPECT_TRUE(sink.WaitPauses(1));
  player.Stop(false);
  for (const auto& f : sink.Frames()) out.frameTick[f.fill] = f.tick;
  out.fills = sink.Audio();
  out.ticks = sink.AudioTicks();
  EXPECT_EQ(out.fills.size(), out.ticks.size());
  return out;
}

TEST(PlayerSound, AfterAGapTheSoundKeepsToThePictures) {
  TempDir dir;
  // Seconds 5000-5002 and 5006-5008 at 4 frames a second, each frame
  // followed by an audio record of its time.
  const RecordTime time = [](int k) {
    return std::pair<uint32_t, uint32_t>((k < 12 ? 5000 : 5006) + uint32_t(k % 12 / 4), uint32_t(k % 4) * 250000);
  };
  Write(dir, "d", FramesWithSound(24, time, time), 0, RecCodec::kH264, RecWriterMode::kDownload);
  CPlayList list;
  RecordingEntry e;
  e.playFrom = 5006;
  ASSERT_TRUE(BuildPlayList(dir.path(), e, &list));
  ASSERT_EQ(list.Count(), 2);
  // When each record's block came against when its frame was queued.
  const SoundPlay p = PlayWithSound(list);
  const auto& fills = p.fills;
  const auto& ticks = p.ticks;
  auto frameTick = p.frameTick;
  ASSERT_GE(fills.size(), 12u);
  EXPECT_EQ(fills.front(), 11) << "the sound starts at the record before the segment";
  int compared = 0;
  for (size_t i = 0; i < fills.size(); ++i) {
    if (fills[i] < 12 || !frameTick.count(fills[i])) continue;
    ++compared;
    // One block is 128 samples, 16 ms.
    EXPECT_LT(std::llabs(ticks[i] - frameTick[fills[i]]), 16) << "record " << int(fills[i]);
  }
  EXPECT_GE(compared, 11);
}

// A download whose clock went back an hour after four seconds, a frame and a
// sound record every quarter of a second (record k's block filled with k).
// The sound plays at its recorded pace on both sides of the step, beside
// its pictures; and when its own step comes after the pictures' (a second
// later), it does not wait for the pictures to come back to where they
// were: the sound goes on.
TEST(PlayerSound, AroundAClockSetBackTheSoundKeepsToThePictures) {
  struct Case {
    const char* name;
    int behind;  // records by which the sound's step comes after the pictures'
  };
  const Case cases[] = {{"together", 0}, {"the sound's a second later", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto stepAt = [](int step) {
      return [step](int k) {
        return std::pair<uint32_t, uint32_t>(5000 + uint32_t(k / 4) - (k >= step ? 3600 : 0), uint32_t(k % 4) * 250000);
      };
    };
    Write(dir, "d", FramesWithSound(32, stepAt(16), stepAt(16 + c.behind)), 0, RecCodec::kH264,
          RecWriterMode::kDownload);
    CPlayList list;
    RecordingEntry e;
    e.playFrom = 5000;
    std::snprintf(e.baseName, sizeof e.baseName, "d");
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &list));
    SoundPlay p = PlayWithSound(list);
    // Up to the pictures' end.
    ASSERT_GE(p.fills.size(), size_t(32 - 4));
    // A record every quarter of a second (its time in ms is rounded down),
    // neither rushed nor held.
    for (size_t k = 1; k < p.fills.size(); ++k) {
      EXPECT_EQ(p.fills[k], p.fills[k - 1] + 1);
      EXPECT_LE(p.ticks[k] - p.ticks[k - 1], 300) << "record " << k;
      if (k > 1) EXPECT_GE(p.ticks[k] - p.ticks[k - 1], 200) << "record " << k;
    }
    if (c.behind) continue;
    // Each block with its picture (a block is 16 ms), after the step too.
    for (size_t k = 0; k < p.fills.size(); ++k)
      EXPECT_LT(std::llabs(p.ticks[k] - p.frameTick[p.fills[k]]), 16) << "record " << int(p.fills[k]);
  }
}

TEST_F(Player, ARecordingWithoutSoundMakesNoSoundOutput) {
  Write(dir, "a", TenSeconds(5000));
  Open(5000);
  player.Control(LPLAY_FORWARD);
  ASSERT_TRUE(sink.WaitPauses(1));
  EXPECT_EQ(sink.audioOutputs, 0);
  EXPECT_TRUE(sink.Audio().empty());
}

TEST_F(Player, ANodeThatCannotBeReadEndsTheReader) {
  Write(dir, "a", TenSeconds(5000));
  Write(dir, "b", TenSeconds(6000));
  Open(5000);
  ASSERT_EQ(list.Count(), 2);
  std::filesystem::remove(dir.File("b.vid"));
  player.Control(LPLAY_FORWARD);
  ASSERT_TRUE(sink.WaitEnded());
  EXPECT_EQ(sink.Frames().size(), 40u);  // all of "a"
  EXPECT_FALSE(player.ReaderRunning());
}

// ---- Decoding ahead ----

// A sink whose pictures are decoded ahead: the frames sent ahead are kept by
// token and count as shown, with the clock's tick then, when the reader
// shows them; those it passes over or gives up are dropped.
class AheadSink : public Sink, public IAheadSink {
 public:
  using Sink::Sink;
  struct Sent {
    Shown frame;
    int64_t sentTick;
  };
  void QueueAhead(const FrameInfo& fi, const uint8_t* data, size_t n, RecCodec codec, uint32_t token) override {
    std::lock_guard<std::mutex> l(lock);
    EXPECT_NE(token, 0u);
    EXPECT_EQ(sent.count(token), 0u) << "token " << token << " sent twice";
    EXPECT_EQ(fi.dataLength, n);
    const int64_t now = m_clock->Now();
    sent[token] = {{fi.channel, fi.timeSec, fi.subSec, fi.frameType == 0, n ? data[0] : uint8_t(0), now, codec,
                    fi.streamSerial},
                   now};
    sendTicks.push_back({now, fi.channel});
    maxKept = std::max(maxKept, sent.size());
  }
  void ShowQueued(int channel, uint32_t token, uint32_t) override {
    std::unique_lock<std::mutex> l(lock);
    auto it = sent.find(token);
    if (it == sent.end()) {
      ADD_FAILURE() << "shown token " << token << " was not sent or is gone";
      return;
    }
    EXPECT_EQ(it->second.frame.channel, channel);
    Shown s = it->second.frame;
    s.tick = m_clock->Now();
    // Sent before it was due: at or before the tick it is shown at.
    EXPECT_LE(it->second.sentTick, s.tick);
    shown.push_back(s);
    ++shownAhead;
    sent.erase(it);
    l.unlock();
    if (onFrame) onFrame(s.fill);
  }
  void DropQueued(int channel, uint32_t token) override {
    std::lock_guard<std::mutex> l(lock);
    auto it = sent.find(token);
    if (it == sent.end()) {
      ADD_FAILURE() << "dropped token " << token << " was not sent or is gone";
      return;
    }
    EXPECT_EQ(it->second.frame.channel, channel);
    dropped.push_back(it->second.frame);
    sent.erase(it);
  }
  std::map<uint32_t, Sent> sent;  // sent ahead, neither shown nor dropped yet
  std::vector<Shown> dropped;
  std::vector<std::pair<int64_t, int>> sendTicks;  // tick and channel of each frame sent ahead
  int shownAhead = 0;
  size_t maxKept = 0;  // the most frames kept sent ahead at once
};

// Two channels at 30 frames a second for `seconds` from 5000, a key frame
// each second; fill counts the records.
std::vector<Rec> ThirtyFps(int seconds) {
  std::vector<Rec> v;
  int k = 0;
  for (int i = 0; i < 30 * seconds; ++i)
    for (int ch = 0; ch < 2; ++ch, ++k)
      v.push_back({QcifFrame(ch, 5000 + uint32_t(i / 30), uint32_t(i % 30) * 33333, i % 30 == 0, uint8_t(k))});
  return v;
}

// What one play of a script showed.
struct Played {
  std::vector<Shown> shown;
  // Indices into `shown` before which the test thread gave a command (the
  // clock's time between is the scheduler's, not the player's).
  std::vector<size_t> breaks;
  int pauses = 0;
  int state = 0, speed = 0;
  std::vector<Shown> dropped;
  size_t keptAtStop = 0;
  size_t maxKept = 0;
  int shownAhead = 0;
  std::vector<std::pair<int64_t, int>> sendTicks;
};

// A command given on the reader's thread as frame `at` is shown, then the
// test thread's part.
struct Script {
  const char* name;
  int at;
  std::function<void(CLocalPlayThread&)> onReader;
  std::function<void(CLocalPlayThread&, Sink&, std::vector<size_t>&)> then;
};

Played PlayScript(const TempDir& dir, bool ahead, const Script& sc) {
  Played out;
  CPlayList list;
  RecordingEntry e;
  e.playFrom = 5000;
  EXPECT_TRUE(BuildPlayList(dir.path(), e, &list));
  JumpClock clock;
  std::unique_ptr<Sink> sink = ahead ? std::make_unique<AheadSink>(&clock) : std::make_unique<Sink>(&clock);
  CLocalPlayThread player(nullptr);
  player.SetPlayList(&list);
  player.SetSink(sink.get());
  if (ahead) player.SetAheadSink(static_cast<AheadSink*>(sink.get()));
  player.SetClock(&clock);
  EXPECT_TRUE(player.Start());
  std::atomic<bool> fired{false};
  // Set around the reader's part: a pause that part gives is not one that
  // stops the wait before the part is over.
  std::atomic<bool> inReader{false};
  sink->onFrame = [&](uint8_t fill) {
    if (!fired.load() && int(fill) == sc.at) {
      inReader = true;
      sc.onReader(player);
      fired = true;
      inReader = false;
    }
  };
  player.Control(LPLAY_FORWARD);
  for (int i = 0; i < 60000 && !fired.load() && !sink->ended && (player.State() != LPLAY_PAUSE || inReader.load());
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(fired.load()) << sc.name;
  sc.then(player, *sink, out.breaks);
  player.Stop(false);
  list.FreePlayList();
  out.shown = sink->Frames();
  out.pauses = sink->pauses;
  out.state = player.State();
  out.speed = player.Speed();
  if (ahead) {
    auto* a = static_cast<AheadSink*>(sink.get());
    out.dropped = a->dropped;
    out.keptAtStop = a->sent.size();
    out.shownAhead = a->shownAhead;
    out.maxKept = a->maxKept;
    out.sendTicks = a->sendTicks;
  }
  return out;
}

// Every command gives the same pictures at the same ticks whether the sink
// decodes ahead or not: pause and steps, seeks, reverse, step back, speed
// changes, slow forward and the end of the list.
TEST(PlayerAhead, ShowsWhatQueueingAtTheTimeShowsUnderEveryCommand) {
  TempDir dir;
  Write(dir, "a", ThirtyFps(4));
  auto waitPauses = [](Sink& s, int n) { ASSERT_TRUE(s.WaitPauses(n)); };
  auto nothing = [](CLocalPlayThread&) {};
  auto cmd = [](int code) { return [code](CLocalPlayThread& p) { p.Control(code); }; };
  auto toEnd = [&](CLocalPlayThread&, Sink& s, std::vector<size_t>&) { waitPauses(s, 1); };
  // Paused by the operator, two steps forward, one back, then play on.
  auto steps = [&](CLocalPlayThread& p, Sink& s, std::vector<size_t>& breaks) {
    auto give = [&](int code) {
      breaks.push_back(s.Frames().size());
      p.Control(code);
    };
    give(LPLAY_STEP_FORWARD);
    waitPauses(s, 1);
    give(LPLAY_STEP_FORWARD);
    waitPauses(s, 2);
    give(LPLAY_FORWARD);
    waitPauses(s, 3);
  };
  auto stepBack = [&](CLocalPlayThread& p, Sink& s, std::vector<size_t>& breaks) {
    breaks.push_back(s.Frames().size());
    p.Control(LPLAY_STEP_BACK);
    waitPauses(s, 1);
    breaks.push_back(s.Frames().size());
    p.Control(LPLAY_STEP_FORWARD);
    waitPauses(s, 2);
  };
  const Script scripts[] = {
      {"normal speed to the end", 0, nothing, toEnd},
      {"pause, steps, play on", 41, cmd(LPLAY_PAUSE), steps},
      {"seek while playing", 30, [](CLocalPlayThread& p) { p.SeekTo(5002); }, toEnd},
      {"seek back while playing", 150, [](CLocalPlayThread& p) { p.SeekTo(5001); }, toEnd},
      {"reverse", 101, cmd(LPLAY_BACKWARD), toEnd},
      {"pause, step back", 75, cmd(LPLAY_PAUSE), stepBack},
      {"twice the speed", 20, cmd(LPLAY_FORWARD), toEnd},
      {"slow forward", 150, cmd(LPLAY_SLOW_FORWARD), toEnd},
      {"slow backward", 150, cmd(LPLAY_SLOW_BACKWARD), toEnd},
  };
  for (const Script& sc : scripts) {
    SCOPED_TRACE(sc.name);
    const Played plain = PlayScript(dir, false, sc);
    const Played ahead = PlayScript(dir, true, sc);
    ASSERT_FALSE(plain.shown.empty());
    ASSERT_EQ(ahead.shown.size(), plain.shown.size());
    EXPECT_EQ(ahead.breaks, plain.breaks);
    for (size_t i = 0; i < plain.shown.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ahead.shown[i].channel, plain.shown[i].channel);
      EXPECT_EQ(ahead.shown[i].fill, plain.shown[i].fill);
      const bool afterCommand = std::find(plain.breaks.begin(), plain.breaks.end(), i) != plain.breaks.end();
      if (i > 0 && !afterCommand) {
        EXPECT_EQ(ahead.shown[i].tick - ahead.shown[i - 1].tick, plain.shown[i].tick - plain.shown[i - 1].tick);
      }
    }
    EXPECT_EQ(ahead.pauses, plain.pauses);
    EXPECT_EQ(ahead.state, plain.state);
    EXPECT_EQ(ahead.speed, plain.speed);
    // Every frame sent ahead was shown or given up by the stop.
    EXPECT_EQ(ahead.keptAtStop, 0u);
    // A few frames per channel ahead, wherever the shown frame was before
    // (150 ms at 30 frames a second: five, and the one due next).
    EXPECT_LE(ahead.maxKept, 2u * 6u);
    EXPECT_GT(ahead.shownAhead, 0);
  }
}

TEST(PlayerAhead, AtNormalSpeedFramesGoAheadInBurstsAndShowAtTheirTime) {
  TempDir dir;
  Write(dir, "a", ThirtyFps(3));
  const Played p = PlayScript(dir, true, {"to the end", 0, [](CLocalPlayThread&) {}, [](CLocalPlayThread&, Sink& s, std::vector<size_t>&) {
                                           ASSERT_TRUE(s.WaitPauses(1));
                                         }});
  ASSERT_EQ(p.shown.size(), 180u);
  EXPECT_EQ(p.shownAhead, 180);
  EXPECT_TRUE(p.dropped.empty());
  for (size_t i = 0; i < p.shown.size(); ++i) {
    EXPECT_EQ(p.shown[i].fill, uint8_t(i));
    if (i == 0) continue;
    // Shown when its recorded time is due, counted from the first.
    const auto ms = [](const Shown& f) { return int64_t(f.sec) * 1000 + (f.usec >> 10); };
    EXPECT_EQ(p.shown[i].tick - p.shown[0].tick, ms(p.shown[i]) - ms(p.shown[0])) << i;
  }
  // Each channel's decoder gets several frames at a time.
  std::map<std::pair<int64_t, int>, int> perTick;
  for (const auto& t : p.sendTicks) ++perTick[t];
  int bursts = 0;
  for (const auto& [at, n] : perTick) bursts += n >= 3;
  EXPECT_GE(bursts, 10);
  EXPECT_LT(perTick.size(), p.sendTicks.size() / 2);
}

TEST(PlayerAhead, APauseKeepsWhatWasSentAheadAndAStepShowsTheNextFrame) {
  TempDir dir;
  Write(dir, "a", ThirtyFps(2));
  const int pausedAt = 31;  // channel 1's frame 15
  const Played p = PlayScript(dir, true,
                              {"pause then step", pausedAt, [](CLocalPlayThread& pl) { pl.Control(LPLAY_PAUSE); },
                               [](CLocalPlayThread& pl, Sink& s, std::vector<size_t>& breaks) {
                                 auto& a = static_cast<AheadSink&>(s);
                                 {
                                   std::lock_guard<std::mutex> l(a.lock);
                                   EXPECT_FALSE(a.sent.empty()) << "frames sent ahead are kept through the pause";
                                 }
                                 for (int n = 1; n <= 2; ++n) {
                                   breaks.push_back(s.Frames().size());
                                   pl.Control(LPLAY_STEP_FORWARD);
                                   ASSERT_TRUE(s.WaitPauses(n));
                                 }
                               }});
  ASSERT_EQ(p.breaks.size(), 2u);
  ASSERT_EQ(p.shown.size(), size_t(pausedAt + 1 + 4));
  // Up to the pause, then each step one frame of each channel, in order.
  for (size_t i = 0; i < p.shown.size(); ++i) EXPECT_EQ(p.shown[i].fill, uint8_t(i)) << i;
  EXPECT_TRUE(p.dropped.empty() || p.dropped.front().fill > uint8_t(p.shown.size() - 1));
}

TEST(PlayerAhead, AfterASeekNothingFromBeforeItIsShown) {
  TempDir dir;
  Write(dir, "a", ThirtyFps(4));
  for (int32_t target : {5003, 5001}) {
    SCOPED_TRACE(target);
    const Played p = PlayScript(dir, true,
                                {"seek", 101, [target](CLocalPlayThread& pl) { pl.SeekTo(target); },
                                 [](CLocalPlayThread&, Sink& s, std::vector<size_t>&) { ASSERT_TRUE(s.WaitPauses(1)); }});
    const auto it = std::find_if(p.shown.begin(), p.shown.end(), [](const Shown& f) { return f.fill == 101; });
    ASSERT_NE(it, p.shown.end());
    ASSERT_NE(it + 1, p.shown.end());
    // The next picture is the key frame the seek lands on; what was sent
    // ahead of the seek is dropped, none of it shown.
    EXPECT_EQ((it + 1)->sec, uint32_t(target));
    EXPECT_TRUE((it + 1)->key);
    EXPECT_FALSE(p.dropped.empty());
    for (const Shown& d : p.dropped) {
      EXPECT_GT(d.fill, 101);
      EXPECT_LT(d.fill, 101 + 16) << "no more than a burst sent ahead";
    }
    for (auto f = it + 1; f != p.shown.end(); ++f) EXPECT_GE(f->sec, uint32_t(target));
    EXPECT_EQ(p.keptAtStop, 0u);
  }
}

// What decoding ahead may keep besides what it keeps: a few frames per
// channel and a few megabytes in all, whatever the frames' times; with
// nothing kept, any frame.
TEST(PlayerAhead, KeepsAFewFramesPerChannelAndAFewMegabytes) {
  class Quiet : public IAheadSink {
   public:
    void QueueAhead(const FrameInfo&, const uint8_t*, size_t, RecCodec, uint32_t) override {}
    void ShowQueued(int, uint32_t, uint32_t) override {}
    void DropQueued(int, uint32_t) override {}
  } quiet;
  const size_t perChannel = CReadAhead::kMaxFramesPerChannel, big = CReadAhead::kMaxBytes / 2;
  struct Case {
    const char* name;
    std::vector<std::pair<int, size_t>> kept;  // channel and bytes of each frame kept
    int channel;
    size_t bytes;
    bool room;
  };
  std::vector<std::pair<int, size_t>> full(perChannel, {3, 100});
  std::vector<std::pair<int, size_t>> almost(perChannel - 1, {3, 100});
  const Case cases[] = {
      {"nothing kept, a frame over every bound", {}, 0, CReadAhead::kMaxBytes + 1, true},
      {"a channel at its count", full, 3, 100, false},
      {"another channel beside it", full, 4, 100, true},
      {"a channel one short", almost, 3, 100, true},
      {"bytes at their bound", {{0, big}, {1, big}}, 2, 1, false},
      {"bytes just within", {{0, big}, {1, big - 1}}, 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CReadAhead ahead(&quiet);
    for (const auto& [ch, n] : c.kept) {
      FrameInfo fi{};
      fi.channel = uint8_t(ch);
      ahead.Send(fi, 64, 0, true, nullptr, n, RecCodec::kH264);
    }
    EXPECT_EQ(ahead.HasRoom(c.channel, c.bytes), c.room);
    // Taking a frame out makes room for its channel again.
    if (!c.room && !c.kept.empty()) {
      ahead.Take();
      EXPECT_TRUE(ahead.HasRoom(c.channel, c.bytes));
    }
  }
}

// A camera at 10 frames a second with a key frame every ten, paused by
// the operator at frame 49, then driven by the buttons and the slider:
// each Step forward shows the next frame after the one shown, also after a
// Step back (which shows the key frame before) and after a paused release
// (which shows the landing's key frame); frames sent ahead or read now
// alike.
TEST(PlayerSteps, EachStepForwardShowsTheNextFrameAfterAStepBackOrALanding) {
  TempDir dir;
  std::vector<Rec> recs;
  for (int n = 0; n < 260; ++n)
    recs.push_back({QcifFrame(0, 5000 + uint32_t(n / 10), uint32_t(n % 10) * 100000, n % 10 == 0, uint8_t(n))});
  Write(dir, "gop", recs);
  // A command, or a release of the slider at a second from the range's start.
  struct Press {
    int code;
    int32_t release;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    std::vector<int> shown;  // the frame each press ends on
  };
  const Case cases[] = {
      {"step back, then forward", {{LPLAY_STEP_BACK, 0}, {LPLAY_STEP_FORWARD, 0}, {LPLAY_STEP_FORWARD, 0}}, {40, 41, 42}},
      {"back twice, forward twice",
       {{LPLAY_STEP_BACK, 0}, {LPLAY_STEP_BACK, 0}, {LPLAY_STEP_FORWARD, 0}, {LPLAY_STEP_FORWARD, 0}},
       {40, 30, 31, 32}},
      {"a paused release, then forward", {{0, 24}, {LPLAY_STEP_FORWARD, 0}, {LPLAY_STEP_FORWARD, 0}}, {240, 241, 242}},
      {"forward, back, forward", {{LPLAY_STEP_FORWARD, 0}, {LPLAY_STEP_BACK, 0}, {LPLAY_STEP_FORWARD, 0}}, {50, 40, 41}},
  };
  auto frameOf = [](const Shown& f) { return int(f.sec - 5000) * 10 + int(f.usec / 100000); };
  for (const Case& c : cases) {
    for (bool ahead : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (ahead ? ", decoded ahead" : ", read at the time"));
      std::vector<int> ends;
      const Played p = PlayScript(dir, ahead,
                                  {c.name, 49, [](CLocalPlayThread& pl) { pl.Control(LPLAY_PAUSE); },
                                   [&](CLocalPlayThread& pl, Sink& s, std::vector<size_t>&) {
                                     ASSERT_TRUE(s.WaitState(LPLAY_PAUSE, 7));
                                     ASSERT_EQ(frameOf(s.Frames().back()), 49);
                                     int pauses = 0;
                                     for (const Press& press : c.presses) {
                                       if (press.code)
                                         pl.Control(press.code);
                                       else
                                         pl.SliderReleased(press.release);
                                       ASSERT_TRUE(s.WaitPauses(++pauses));
                                       ends.push_back(frameOf(s.Frames().back()));
                                     }
                                   }});
      EXPECT_EQ(ends, c.shown);
    }
  }
}

// The decoders' stream serial: a new one where the frames sent stop
// following each other (a seek, forward play after reverse, a speed that
// shows key frames only), so that the decoders start again at a key frame;
// the same one where the stream goes on (a pause, a step forward and play
// on at normal speed; reverse, which sends key frames only). Sent ahead or
// queued at the time alike.
TEST(PlayerSerial, ANewStreamWhereTheFramesSentBreakOff) {
  TempDir dir;
  Write(dir, "a", ThirtyFps(4));
  auto waitPauses = [](Sink& s, int n) { ASSERT_TRUE(s.WaitPauses(n)); };
  auto cmd = [](int code) { return [code](CLocalPlayThread& p) { p.Control(code); }; };
  auto toEnd = [&](CLocalPlayThread&, Sink& s, std::vector<size_t>&) { waitPauses(s, 1); };
  auto playOn = [&](CLocalPlayThread& p, Sink& s, std::vector<size_t>&) {
    waitPauses(s, 0);
    p.Control(LPLAY_STEP_FORWARD);
    waitPauses(s, 1);
    p.Control(LPLAY_FORWARD);
    waitPauses(s, 2);
  };
  auto reverseThenForward = [&](CLocalPlayThread& p, Sink& s, std::vector<size_t>&) {
    waitPauses(s, 1);  // at the first frame
    p.Control(LPLAY_FORWARD);
    waitPauses(s, 2);
  };
  struct Case {
    Script script;
    std::vector<int> newAt;  // the records (fills) that start a new stream
  };
  const Case cases[] = {
      {{"normal speed to the end", 0, [](CLocalPlayThread&) {}, toEnd}, {0}},
      {{"pause, step, play on", 41, cmd(LPLAY_PAUSE), playOn}, {0}},
      {{"seek while playing", 30, [](CLocalPlayThread& p) { p.SeekTo(5002); }, toEnd}, {0, 120}},
      {{"seek back while playing", 150, [](CLocalPlayThread& p) { p.SeekTo(5001); }, toEnd}, {0, 60}},
      {{"reverse to the start, then forward", 101, cmd(LPLAY_BACKWARD), reverseThenForward}, {0, 0}},
      {{"twice the speed", 20, cmd(LPLAY_FORWARD), toEnd}, {0, 60}},
  };
  for (const Case& c : cases) {
    for (bool ahead : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.script.name << (ahead ? ", decoded ahead" : ", queued at the time"));
      const Played p = PlayScript(dir, ahead, c.script);
      ASSERT_FALSE(p.shown.empty());
      std::vector<int> newAt;
      for (size_t i = 0; i < p.shown.size(); ++i)
        if (i == 0 || p.shown[i].serial != p.shown[i - 1].serial) {
          EXPECT_TRUE(i == 0 || p.shown[i].serial > p.shown[i - 1].serial);
          newAt.push_back(p.shown[i].fill);
        }
      EXPECT_EQ(newAt, c.newAt);
    }
  }
}

// ---- A clock set back ----

// The pacing's rule on a table of times: a channel's frame earlier than its
// last by more than its interval, and behind the pacing clock by more than
// that, re-bases the pacing so that it is shown for one step of the
// frames; what the frames show of intervals and steps.
TEST(PlayerPace, AFrameWhoseClockWentBackReBasesThePacing) {
  struct Frame {
    int channel;
    int64_t t;
  };
  struct Case {
    const char* name;
    std::vector<Frame> before;  // noted before
    Frame frame;
    int64_t clockMs;
    std::optional<int64_t> origin;
  };
  // Two channels at 4 frames a second, a quarter apart: steps of 125 ms.
  const std::vector<Frame> two = {{0, 5000000}, {1, 5000125}, {0, 5000250}, {1, 5000375}};
  const Case cases[] = {
      {"in step", two, {0, 5000500}, 5000400, std::nullopt},
      {"a channel's first frame", two, {2, 1400000}, 5000400, std::nullopt},
      {"a little back, within its interval", two, {0, 5000100}, 5000400, std::nullopt},
      {"back an hour", two, {0, 1400500}, 5000400, 1400500 - 125},
      {"back an hour, the clock re-based already", two, {1, 1400625}, 1400600, std::nullopt},
      {"back more than its interval, the clock behind it", two, {0, 4999000}, 4998000, std::nullopt},
      {"back a second behind the clock", two, {0, 4999000}, 5000400, 4999000 - 125},
      {"one frame before, no interval known", {{0, 5000000}}, {0, 4000000}, 5000000, 4000000 - kUnknownIntervalMs},
      {"after a gap, the step before it", {{0, 5000000}, {0, 5000500}, {0, 5030000}}, {0, 4000000}, 5030000,
       4000000 - 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaceTimes times;
    for (const Frame& f : c.before) NoteFrameTime(times, f.channel, f.t);
    EXPECT_EQ(StepBackOrigin(times, c.frame.channel, c.frame.t, c.clockMs), c.origin);
  }
  // A re-base forgets the times, not the intervals.
  PaceTimes times;
  for (const Frame& f : two) NoteFrameTime(times, f.channel, f.t);
  EXPECT_EQ(times.channels[0].intervalMs, 250);
  EXPECT_EQ(times.stepMs, 125);
  times.Forget();
  EXPECT_EQ(StepBackOrigin(times, 0, 1400000, 5000400), std::nullopt);
  NoteFrameTime(times, 0, 1400000);
  NoteFrameTime(times, 0, 1400250);
  EXPECT_EQ(StepBackOrigin(times, 0, 1399000, 1400250), 1399000 - 250);
}

// A recording whose clock went back an hour inside its segment, two
// channels at 4 frames a second a quarter apart: two seconds, then two
// more from an hour earlier. Played forward (at normal speed, queued at
// the time or decoded ahead, and at slow speed) every frame waits for its
// recorded step, the first after the step one step of the frames after the
// last before it: the whole play takes the recorded time, not a moment of
// the second stretch is rushed, and what is sent ahead stays within its
// bound.
TEST(PlayerPace, BothStretchesAroundAClockSetBackPlayAtTheirPace) {
  TempDir dir;
  std::vector<Rec> recs;
  std::vector<int64_t> ms;
  for (int i = 0; i < 32; ++i) {
    const int ch = i % 2;
    const uint32_t sec = 5000 + uint32_t(i / 8) - (i >= 16 ? 3600 : 0);
    const uint32_t usec = uint32_t(i % 8) * 125000;
    recs.push_back({QcifFrame(ch, sec, usec, i % 8 < 2, uint8_t(i))});
    ms.push_back(int64_t(sec) * 1000 + (usec >> 10));
  }
  Write(dir, "a", recs);
  struct Case {
    const char* name;
    int code;
    bool ahead;
    int factor;  // wall ms per recorded ms
  };
  const Case cases[] = {
      {"normal speed", LPLAY_FORWARD, false, 1},
      {"normal speed, decoded ahead", LPLAY_FORWARD, true, 1},
      {"slow forward", LPLAY_SLOW_FORWARD, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPlayList l;
    RecordingEntry e;
    e.playFrom = 5000;
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
    JumpClock clock;
    AheadSink sink(&clock);
    CLocalPlayThread p(nullptr);
    p.SetPlayList(&l);
    p.SetSink(&sink);
    if (c.ahead) p.SetAheadSink(&sink);
    p.SetClock(&clock);
    ASSERT_TRUE(p.Start());
    p.Control(c.code);
    ASSERT_TRUE(sink.WaitPauses(1));
    p.Stop(false);
    const int64_t end = sink.pauseTicks.front();
    const auto f = sink.Frames();
    ASSERT_EQ(f.size(), recs.size());
    int64_t recorded = 0;
    for (size_t i = 1; i < f.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(f[i].fill, uint8_t(i));
      // Frame i is shown when its step from the frame before it is due;
      // the first after the clock went back (16) one step of the frames
      // (the one before it) after the last before it.
      const int64_t step = i == 16 ? ms[15] - ms[14] : ms[i] - ms[i - 1];
      EXPECT_EQ(f[i].tick - f[i - 1].tick, step * c.factor);
      recorded += step;
    }
    // The end pauses as the last frame is shown.
    EXPECT_EQ(end - f.front().tick, recorded * c.factor) << "the whole play against its recorded time";
    EXPECT_LE(sink.maxKept, 2 * CReadAhead::kMaxFramesPerChannel);
  }
}

// ---- The play list ----

TEST(PlayList, ChainsSetsAndPlacesTheCursor) {
  TempDir dir;
  // "b" rolls over into b_001 (continuation); "m" lies between them in time.
  std::vector<Rec> b;
  for (int i = 0; i < 6; ++i) b.push_back({QcifFrame(0, 5000 + uint32_t(i), 0, true, uint8_t(i), 1, "kestra16d", 100)});
  const auto names = Write(dir, "b", b, 64 + 3 * 292 - 1);
  ASSERT_EQ(names.size(), 2u);
  Write(dir, "m", {{QcifFrame(3, 5004, 0, true, 50)}});
  // Three segments in one set.
  std::vector<Rec> t;
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 3; ++i)
      t.push_back({QcifFrame(5, 6000 + uint32_t(10 * s + i), 0, true, uint8_t(i), uint32_t(s + 1), "KESTRA16")});
  Write(dir, "t", t, 0, RecCodec::kMpeg4);
  // Not sets: a wrong magic, a missing .vid.
  Write(dir, "w", {{QcifFrame(0, 7000, 0, true, 1)}});
  Bytes idx = ReadFile(dir.File("w.idx"));
  idx[16] ^= 0xFF;
  WriteFile(dir.File("w.idx"), idx);
  Write(dir, "v", {{QcifFrame(0, 7100, 0, true, 1)}});
  std::filesystem::remove(dir.File("v.vid"));

  struct Case {
    const char* name;
    int32_t time;
    bool found;
    std::string vid;
    int segment;
    int32_t playFrom;
  };
  const Case cases[] = {
      {"", 4000, true, "b", 0, 5000},  {"", 5004, true, "b_001", 0, 5004}, {"t", 6021, true, "t", 2, 6021},
      {"t", 6015, false, "", 0, 0},    {"w", 7000, false, "", 0, 0},       {"v", 7100, false, "", 0, 0},
      {"", 9000, false, "", 0, 0},     {"m", 5004, true, "m", 0, 5004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.time);
    CPlayList l;
    RecordingEntry e;
    std::snprintf(e.baseName, sizeof e.baseName, "%s", c.name);
    e.playFrom = c.time;
    ASSERT_EQ(BuildPlayList(dir.path(), e, &l), c.found);
    if (!c.found) {
      EXPECT_EQ(l.m_pPlayHead, nullptr);
      EXPECT_EQ(l.Count(), 0);
      continue;
    }
    // b, b_001 chained despite m between them; then t's three segments.
    std::vector<std::string> order;
    for (PlayNode* n = l.First(); n; n = n->next)
      order.push_back(std::filesystem::path(n->vidPath).stem().string() + ":" + std::to_string(n->segment));
    EXPECT_EQ(order, (std::vector<std::string>{"b:0", "b_001:0", "m:0", "t:0", "t:1", "t:2"}));
    PlayNode* first = l.First();
    EXPECT_EQ(first->intoNext, 1);
    EXPECT_EQ(first->next->fromPrevious, 1);
    EXPECT_EQ(first->next->intoNext, 0);
    EXPECT_EQ(first->next->next->fromPrevious, 0);
    EXPECT_EQ(first->next->next->next->codec, RecCodec::kMpeg4);
    ASSERT_NE(l.m_pPlayHead, nullptr);
    EXPECT_EQ(std::filesystem::path(l.m_pPlayHead->vidPath).stem().string(), c.vid);
    EXPECT_EQ(l.m_pPlayHead->segment, c.segment);
    EXPECT_EQ(l.m_pPlayHead->playFrom, c.playFrom);
    // The start offset is a frame at or after the time.
    CRecSet set;
    ASSERT_TRUE(set.Open(l.m_pPlayHead->IdxPath()));
    FrameRecordHeader h;
    ASSERT_TRUE(set.ReadFrame(l.m_pPlayHead->vidStart, &h));
    EXPECT_GE(int32_t(h.time), std::min(c.time, l.m_pPlayHead->end));
  }
}

// The position slider's range: the recording the node belongs to, every
// segment of its set and of the sets that continue it, from the earliest
// second they hold to the latest; another recording has its own.
TEST(PlayList, TheSliderSpansTheWholeRecording) {
  struct Set {
    const char* base;
    std::vector<std::pair<uint32_t, uint32_t>> frames;  // time and segment key, a frame each
    uint32_t rollOverAfter;                              // frames in its first set (0: no roll-over)
  };
  struct Case {
    const char* name;
    std::vector<Set> sets;
    std::vector<std::pair<int32_t, int32_t>> ranges;  // each node's, in play order
  };
  auto run = [](uint32_t from, int n, uint32_t key) {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (int i = 0; i < n; ++i) v.push_back({from + uint32_t(i), key});
    return v;
  };
  auto join = [](std::vector<std::vector<std::pair<uint32_t, uint32_t>>> parts) {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  const std::pair<int32_t, int32_t> three = {5000, 5042}, chain = {5000, 5005}, alone = {5010, 5011};
  const Case cases[] = {
      {"three segments of a set, with gaps", {{"a", join({run(5000, 3, 1), run(5020, 3, 2), run(5040, 3, 3)}), 0}},
       {three, three, three}},
      {"a frame a segment, two kinds by turns",
       {{"a", {{5000, 1}, {5000, 17}, {5001, 1}, {5001, 17}, {5002, 1}}, 0}},
       {{5000, 5002}, {5000, 5002}, {5000, 5002}, {5000, 5002}, {5000, 5002}}},
      {"a set that another continues, then a recording of its own",
       {{"a", run(5000, 6, 1), 3}, {"z", run(5010, 2, 1), 0}},
       {chain, chain, alone}},
      {"a segment whose clock went back, and one after it",
       {{"a", join({run(5000, 2, 1), run(4000, 2, 1), run(5010, 2, 2)}), 0}},
       {{4000, 5011}, {4000, 5011}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const Set& set : c.sets) {
      std::vector<Rec> recs;
      for (const auto& [t, key] : set.frames) recs.push_back({QcifFrame(0, t, 0, true, 1, key)});
      Write(dir, set.base, recs, set.rollOverAfter ? 64 + 232 * (set.rollOverAfter - 1) : 0);
    }
    CPlayList l;
    RecordingEntry e;
    e.playFrom = 3000;
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
    std::vector<std::pair<int32_t, int32_t>> ranges;
    uint32_t order = 0;
    for (const PlayNode* n = l.First(); n; n = n->next, ++order) {
      ranges.push_back({n->recordingStart, n->recordingEnd});
      EXPECT_EQ(n->order, order);
    }
    EXPECT_EQ(ranges, c.ranges);
  }
}

// A recording whose clock was set back while it was written: one segment
// (the writers start none when time goes back), at one frame a second from
// 5000, then `back` seconds earlier on. Its summary (the file list, the
// calendar and the time line) spans the earliest second it holds to the
// latest; a play from any second it holds enters it at the first frame of
// that second in recorded order; it plays every frame in that order.
TEST(PlayList, ASetWhoseClockWentBackIsListedFoundAndPlayedInRecordedOrder) {
  struct Case {
    const char* name;
    int before, back, after;  // seconds before the step, how far back, seconds after it
    int32_t first, last;      // the seconds it holds
  };
  const Case cases[] = {
      {"back an hour, ending before its start", 3, 3600, 4, 5003 - 3600, 5002},
      {"back past its start, ending before it", 6, 10, 4, 4996, 5005},
      {"back a little, ending after its start", 6, 3, 4, 5000, 5006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<Rec> recs;
    std::vector<int32_t> times;
    for (int i = 0; i < c.before + c.after; ++i) {
      const int32_t t = 5000 + i - (i >= c.before ? c.back : 0);
      times.push_back(t);
      recs.push_back({QcifFrame(0, uint32_t(t), 0, true, uint8_t(i))});
    }
    Write(dir, "b", recs);
    SetSummary sum;
    ASSERT_TRUE(ReadSetSummary(dir.File("b.idx"), &sum));
    ASSERT_EQ(sum.segments.size(), 1u);
    EXPECT_EQ(sum.segments[0].start, c.first);
    EXPECT_EQ(sum.segments[0].end, c.last);
    EXPECT_EQ(sum.start, c.first);
    EXPECT_EQ(sum.end, c.last);
    // The file list plays it from its first frame.
    const std::vector<FileListEntry> rows = BuildFileList({std::make_shared<const SetSummary>(sum)});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].start, c.first);
    EXPECT_EQ(rows[0].end, c.last);
    EXPECT_EQ(rows[0].from, 5000);
    // Each second it holds finds its first frame in recorded order.
    for (size_t i = 0; i < times.size(); ++i) {
      const int32_t t = times[i];
      if (std::find(times.begin(), times.begin() + std::ptrdiff_t(i), t) != times.begin() + std::ptrdiff_t(i)) continue;
      SCOPED_TRACE(t);
      for (const char* name : {"b", ""}) {
        // Without a name a play starts in a node that ends after the time.
        if (!*name && t == c.last) continue;
        SCOPED_TRACE(name);
        CPlayList l;
        RecordingEntry e;
        std::snprintf(e.baseName, sizeof e.baseName, "%s", name);
        e.playFrom = t;
        ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
        ASSERT_NE(l.m_pPlayHead, nullptr);
        EXPECT_EQ(l.m_pPlayHead->start, c.first);
        EXPECT_EQ(l.m_pPlayHead->end, c.last);
        EXPECT_EQ(l.m_pPlayHead->playFrom, t);
        CRecSet set;
        ASSERT_TRUE(set.Open(l.m_pPlayHead->IdxPath()));
        FrameRecordHeader h;
        ASSERT_TRUE(set.ReadFrame(l.m_pPlayHead->vidStart, &h));
        EXPECT_EQ(int32_t(h.time), t);
        EXPECT_EQ(l.m_pPlayHead->vidStart, 64u + 232u * uint32_t(i)) << "the first frame of that second";
      }
    }
    // A second it does not hold, after its latest, finds nothing.
    CPlayList none;
    RecordingEntry late;
    late.playFrom = c.last + 1;
    EXPECT_FALSE(BuildPlayList(dir.path(), late, &none));
    // Played as the file list asks: every frame, in recorded order.
    CPlayList l;
    RecordingEntry e;
    std::snprintf(e.baseName, sizeof e.baseName, "b");
    e.playFrom = rows[0].from;
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
    EXPECT_EQ(l.m_pPlayHead->vidStart, 64u);
    ListPlayer play(&l);
    Sink& sink = play.sink;
    CLocalPlayThread& player = play.player;
    ASSERT_TRUE(player.Start());
    player.Control(LPLAY_FORWARD);
    ASSERT_TRUE(sink.WaitPauses(1));
    std::vector<uint8_t> fills;
    for (const auto& f : sink.Frames()) fills.push_back(f.fill);
    std::vector<uint8_t> want;
    for (size_t i = 0; i < times.size(); ++i) want.push_back(uint8_t(i));
    EXPECT_EQ(fills, want);
    // A seek to a second it holds, then a step, shows that second's first
    // frame in recorded order.
    int pauses = 1;
    for (size_t i = 0; i < times.size(); ++i) {
      const int32_t t = times[i];
      if (std::find(times.begin(), times.begin() + std::ptrdiff_t(i), t) != times.begin() + std::ptrdiff_t(i)) continue;
      SCOPED_TRACE(testing::Message() << "seek to " << t);
      player.SeekTo(t);
      player.Control(LPLAY_STEP_FORWARD);
      ASSERT_TRUE(sink.WaitPauses(++pauses));
      EXPECT_EQ(sink.Frames().back().fill, uint8_t(i));
    }
    player.Stop(false);
  }
}

// A recording whose clock went back, ten seconds from 5000 then an hour
// back (one segment), with one frame's time damaged as a disk or a copy
// damages it: the time that neither the index block nor the pairs around it
// account for does not widen what the file list, the calendar and the play
// list say it holds.
TEST(PlayList, ADamagedFrameTimeDoesNotWidenASetWhoseClockWentBack) {
  const uint32_t damages[] = {0, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 5004 + 86400};
  for (const uint32_t damage : damages) {
    SCOPED_TRACE(testing::Message() << std::hex << damage);
    TempDir dir;
    std::vector<Rec> recs;
    for (int i = 0; i < 20; ++i) recs.push_back({QcifFrame(0, uint32_t(i < 10 ? 5000 + i : 1400 + i - 10), 0, true, uint8_t(i))});
    Write(dir, "d", recs);
    // The fifth frame's time (5004), in its record's header.
    uint32_t at = 0;
    {
      CRecSet set;
      ASSERT_TRUE(set.Open(dir.File("d.idx")));
      IndexPair p;
      ASSERT_TRUE(set.PairAt(set.Segments()[0], 4, &p));
      at = p.vid;
    }
    Bytes vid = ReadFile(dir.File("d.vid"));
    ASSERT_EQ(GetBe(vid, at + 24), 5004u);
    Be(vid, at + 24, damage);
    WriteFile(dir.File("d.vid"), vid);

    SetSummary sum;
    ASSERT_TRUE(ReadSetSummary(dir.File("d.idx"), &sum));
    ASSERT_EQ(sum.segments.size(), 1u);
    EXPECT_EQ(sum.segments[0].start, 1400);
    EXPECT_EQ(sum.segments[0].end, 5009);
    const std::vector<FileListEntry> rows = BuildFileList({std::make_shared<const SetSummary>(sum)});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].start, 1400);
    EXPECT_EQ(rows[0].end, 5009);
    CPlayList l;
    RecordingEntry e;
    std::snprintf(e.baseName, sizeof e.baseName, "d");
    e.playFrom = rows[0].from;
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
    EXPECT_EQ(l.m_pPlayHead->start, 1400);
    EXPECT_EQ(l.m_pPlayHead->end, 5009);
    EXPECT_EQ(l.m_pPlayHead->recordingStart, 1400);
    EXPECT_EQ(l.m_pPlayHead->recordingEnd, 5009);
  }
}

// A live backup whose recorder's clock stepped back after minutes without
// frames: 05:40:00-05:40:29, nothing until 05:55:00-05:55:14, then back to
// 05:45:00-05:45:14; sixty pairs over 315 seconds from its start to its end,
// one segment that does not say it went back. A time search (the time
// line's and the date panel's Play, a named play, a slider release) lands
// on the first frame of the second asked for, in recorded order, and in a
// second without frames on the earliest later one the segment holds.
TEST(PlayList, ATimeSearchLandsWhereThatTimeIsWhateverTheGaps) {
  const int32_t s0 = 1700006400 + 5 * 3600 + 40 * 60;  // 05:40:00
  TempDir dir;
  std::vector<Rec> recs;
  auto stretch = [&](int32_t from, int n) {
    for (int i = 0; i < n; ++i) recs.push_back({QcifFrame(0, uint32_t(from + i), 0, true, uint8_t(recs.size()))});
  };
  stretch(s0, 30);
  stretch(s0 + 900, 15);
  stretch(s0 + 300, 15);
  Write(dir, "g", recs);
  auto frameTime = [&](uint32_t vid) {
    CRecSet set;
    FrameRecordHeader h;
    EXPECT_TRUE(set.Open(dir.File("g.idx")) && set.ReadFrame(vid, &h));
    return int32_t(h.time);
  };
  struct Case {
    const char* name;
    int32_t asked, lands;
  };
  const Case cases[] = {
      {"05:45:00, the first second after the step back", s0 + 300, s0 + 300},
      {"05:45:07", s0 + 307, s0 + 307},
      {"05:40:10, before the gap", s0 + 10, s0 + 10},
      {"05:41:40, in the gap: the earliest later second held", s0 + 100, s0 + 300},
  };
  CPlayList playing;
  RecordingEntry first;
  first.playFrom = s0;
  ASSERT_TRUE(BuildPlayList(dir.path(), first, &playing));
  ListPlayer play(&playing);
  Sink& sink = play.sink;
  CLocalPlayThread& player = play.player;
  ASSERT_TRUE(player.Start());
  int pauses = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"", "g"}) {
      SCOPED_TRACE(*name ? "named" : "any set");
      CPlayList l;
      RecordingEntry e;
      std::snprintf(e.baseName, sizeof e.baseName, "%s", name);
      e.playFrom = c.asked;
      ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
      EXPECT_EQ(frameTime(l.m_pPlayHead->vidStart), c.lands);
    }
    // Dropped there with the slider while paused: the step shows it.
    player.SeekTo(c.asked);
    player.Control(LPLAY_STEP_FORWARD);
    ASSERT_TRUE(sink.WaitPauses(++pauses));
    EXPECT_EQ(int32_t(sink.Frames().back().sec), c.lands);
  }
  player.Stop(false);
}

// Recordings whose times lie more than 2^31 seconds apart (a clock or a
// file gone wrong): frame times 0x7FFFFFFF and 0x80000000 in a segment that
// goes back, and an index block from 0x80000000 to 0x7FFFFFFF. They play to
// their end, the slider's range at most INT32_MAX and every position within
// it, and a release at its end shows a frame.
TEST(PlayerRange, TimesMoreThan2To31SecondsApartKeepTheSliderInRange) {
  struct Case {
    const char* name;
    std::vector<uint32_t> times;
  };
  const Case cases[] = {
      {"a segment that goes back across the sign", {0x7FFFFFFE, 0x7FFFFFFF, 0x80000000, 0x80000001}},
      {"an index block spanning the range", {0x80000000, 0x80000001, 0x7FFFFFFE, 0x7FFFFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<Rec> recs;
    for (size_t i = 0; i < c.times.size(); ++i) recs.push_back({QcifFrame(0, c.times[i], 0, true, uint8_t(i))});
    Write(dir, "r", recs);
    CPlayList l;
    RecordingEntry e;
    std::snprintf(e.baseName, sizeof e.baseName, "r");
    e.playFrom = int32_t(c.times[0]);
    ASSERT_TRUE(BuildPlayList(dir.path(), e, &l));
    EXPECT_EQ(l.m_pPlayHead->recordingStart, INT32_MIN);
    EXPECT_EQ(l.m_pPlayHead->recordingEnd, INT32_MAX);
    ListPlayer play(&l);
    Sink& sink = play.sink;
    CLocalPlayThread& player = play.player;
    std::atomic<int32_t> lowest{INT32_MAX};
    sink.onFrame = [&](uint8_t) { lowest = std::min(lowest.load(), sink.pos.load()); };
    ASSERT_TRUE(player.Start());
    player.Control(LPLAY_FORWARD);
    ASSERT_TRUE(sink.WaitPauses(1));
    EXPECT_EQ(sink.range, INT32_MAX);
    EXPECT_GE(lowest.load(), 0);
    std::vector<uint8_t> fills;
    for (const auto& f : sink.Frames()) fills.push_back(f.fill);
    EXPECT_EQ(fills, (std::vector<uint8_t>{0, 1, 2, 3}));
    const size_t shown = sink.Frames().size();
    player.SliderReleased(INT32_MAX);
    ASSERT_TRUE(sink.WaitPauses(2));
    EXPECT_GT(sink.Frames().size(), shown);
    EXPECT_GE(sink.pos.load(), 0);
    player.Stop(false);
  }
}

// The sub-toolbar's Previous / Next name the neighbouring node's set and
// segment; that request, played, puts the cursor on exactly that node.
TEST(PlayList, NeighbourRecordingsReopenAtTheirNode) {
  TempDir dir;
  Write(dir, "m", {{QcifFrame(3, 5004, 0, true, 50)}});
  std::vector<Rec> t;
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 3; ++i) t.push_back({QcifFrame(5, 6000 + uint32_t(10 * s + i), 0, true, uint8_t(i), uint32_t(s + 1))});
  Write(dir, "t", t);
  CPlayList l;
  RecordingEntry all;
  ASSERT_TRUE(BuildPlayList(dir.path(), all, &l));
  std::vector<const PlayNode*> nodes;
  for (PlayNode* n = l.First(); n; n = n->next) nodes.push_back(n);
  ASSERT_EQ(nodes.size(), 4u);  // m:0, t:0, t:1, t:2

  RecordingEntry out;
  EXPECT_FALSE(NeighbourRecording(nullptr, true, &out));
  EXPECT_FALSE(NeighbourRecording(nodes.front(), false, &out));  // the first has no previous
  EXPECT_FALSE(NeighbourRecording(nodes.back(), true, &out));    // the last no next
  struct Case {
    size_t from;
    bool next;
    size_t to;
    const char* name;
  };
  const Case cases[] = {{0, true, 1, "t"}, {1, false, 0, "m"}, {1, true, 2, "t"}, {3, false, 2, "t"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.next ? " next" : " previous"));
    ASSERT_TRUE(NeighbourRecording(nodes[c.from], c.next, &out));
    EXPECT_STREQ(out.baseName, c.name);
    EXPECT_EQ(out.playFrom, nodes[c.to]->start);
    EXPECT_EQ(out.value2, nodes[c.to]->end);
    CPlayList again;
    ASSERT_TRUE(BuildPlayList(dir.path(), out, &again));
    ASSERT_NE(again.m_pPlayHead, nullptr);
    EXPECT_EQ(again.m_pPlayHead->vidPath, nodes[c.to]->vidPath);
    EXPECT_EQ(again.m_pPlayHead->segment, nodes[c.to]->segment);
  }
}

}  // namespace
