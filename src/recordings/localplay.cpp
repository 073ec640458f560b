#include "recordings/localplay.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>

#include "net/playrules.h"
#include "recordings/playlist.h"
#include "recordings/playwalk.h"
#include "recordings/readahead.h"
#include "recordings/recset.h"
#include "util/checks.h"
#include "util/records.h"

namespace vidarc {

namespace {

class CSteadyPlayClock : public IPlayClock {
 public:
  int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void WaitUntil(int64_t tick, const std::function<bool()>& interrupt) override {
    std::unique_lock<std::mutex> lock(m_lock);
    const auto until = std::chrono::steady_clock::time_point(std::chrono::milliseconds(tick));
    while (!interrupt() && std::chrono::steady_clock::now() < until) {
      // Control wakes the wait; the bounded step covers a command that
      // came between the check and the wait.
      m_cv.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));
    }
  }
  void Wake() override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_cv.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
};

bool IsKey(const FrameInfo& fi) { return fi.frameType == 0; }

// The frame's time in milliseconds.
int64_t FrameMs(const FrameInfo& fi) { return int64_t(fi.timeSec) * 1000 + int64_t(fi.subSec >> 10); }

// The codec of one frame record: its own tag when it names one, else the
// set's.
RecCodec FrameCodec(const FrameRecordHeader& h, RecCodec setCodec) {
  const RecCodec c = CodecOfTag(h.tag);
  return c == RecCodec::kNone ? setCodec : c;
}

// The pacing delay of a frame at a speed (state 10 and 11 double it).
bool PaceDelta(int state, int speed, int64_t t, int64_t origin, int64_t* delta) {
  if (state == LPLAY_SLOW_BACKWARD) return *delta = (origin - t) * 2, true;
  if (state == LPLAY_SLOW_FORWARD) return *delta = (t - origin) * 2, true;
  switch (speed) {
    case 1: *delta = t - origin; return true;
    case 2: *delta = (t - origin) >> 1; return true;
    case 3: *delta = (t - origin) >> 2; return true;
    case 4: *delta = (t - origin) >> 4; return true;
    case 5: *delta = (t - origin) >> 6; return true;
    case 6: *delta = (t - origin) >> 8; return true;
    case -2: *delta = origin - t; return true;
    case -3: *delta = (origin - t) >> 2; return true;
    case -4: *delta = (origin - t) >> 4; return true;
    case -5: *delta = (origin - t) >> 6; return true;
    case -6: *delta = (origin - t) >> 8; return true;
    default: return false;
  }
}

// Of the key frames, speeds 3 to 6 (and -3 to -6) show one in 2 to 5.
int KeyDivisor(int speed) {
  const int s = speed < 0 ? -speed : speed;
  return s >= 3 && s <= 6 ? s - 1 : 1;
}

}  // namespace

std::unique_ptr<IPlayClock> MakeSteadyPlayClock() { return std::make_unique<CSteadyPlayClock>(); }

CLocalPlayThread::CLocalPlayThread(ILocalPlayOwner* owner) : m_pOwner(owner) {
  // The first frame re-bases the pacing (clock flag); nothing is to be
  // shown again yet.
  m_byRefresh = 0;
  m_byClockRebase = 1;
}

CLocalPlayThread::~CLocalPlayThread() {
  DestroyWindow();
  StopAudio();
}

void CLocalPlayThread::SetClock(IPlayClock* clock) { m_pClockSource = clock; }

void CLocalPlayThread::Wake() {
  if (m_pClockSource) m_pClockSource->Wake();
}

bool CLocalPlayThread::Start() {
  if (!m_pList || !m_pList->m_pPlayHead || !m_pSink || m_reader.joinable()) return false;
  if (!m_pClockSource) {
    m_ownClock = MakeSteadyPlayClock();
    m_pClockSource = m_ownClock.get();
  }
  m_nState = LPLAY_FORWARD;
  m_nSpeed = 0;
  m_bStop = false;
  m_bRunning = true;
  m_pCurNode = m_pList->m_pPlayHead;
  m_reader = std::thread([this] { PlayLoop(); });
  return true;
}

void CLocalPlayThread::Control(int code) {
  const int state = m_nState.load();
  const int speed = m_nSpeed.load();
  switch (code) {
    case LPLAY_STEP_BACK:
    case LPLAY_STEP_FORWARD:
      m_nState = code;
      break;
    case LPLAY_BACKWARD:
      m_nState = code;
      m_nSpeed = (speed >= 0 || speed == -6) ? -2 : speed - 1;
      m_byClockRebase = 1;
      break;
    case LPLAY_FORWARD:
      m_nState = code;
      m_nSpeed = (speed >= 1 && speed <= 5) ? speed + 1 : 1;
      m_byRefresh = 1;
      break;
    case LPLAY_PAUSE: {
      const bool fromReverse = state == LPLAY_BACKWARD || state == LPLAY_SLOW_BACKWARD;
      const bool fromForward = state == LPLAY_FORWARD || state == LPLAY_SLOW_FORWARD;
      m_nState = code;
      if (fromReverse) m_nSpeed = 0;
      else if (fromForward) m_nSpeed = 7;
      m_byClockRebase = 1;
      // Slow forward showed every frame: the decoders' stream goes on, so a
      // step after the pause shows the very next frame.
      if (fromReverse || (state == LPLAY_FORWARD && speed >= 2 && speed <= 6)) m_byRefresh = 1;
      break;
    }
    case LPLAY_SLOW_BACKWARD:
    case LPLAY_SLOW_FORWARD:
      m_nState = code;
      m_nSpeed = code;
      m_byRefresh = 1;
      break;
    default:
      return;
  }
  if (code != LPLAY_FORWARD || m_nSpeed.load() > 1) StopAudio();
  Wake();
}

int CLocalPlayThread::GetSpeed() const { return LocalSpeedMark(m_nState.load(), m_nSpeed.load()); }

void CLocalPlayThread::SliderReleased(int32_t pos) {
  m_nSeekTarget = m_nStartTime.load() + pos;
  m_nSeekState = 3;
  if (m_nState.load() == LPLAY_PAUSE) Control(m_nSpeed.load() == 7 ? LPLAY_STEP_FORWARD : LPLAY_STEP_BACK);
  Wake();
}

void CLocalPlayThread::RefreshPaused() {
  if (m_nState.load() != LPLAY_PAUSE) return;
  m_byRefreshPaused = 1;
  Wake();
}

void CLocalPlayThread::SeekTo(int32_t target) {
  m_nSeekTarget = target;
  m_nSeekState = 3;
  Wake();
}

bool CLocalPlayThread::Interrupted(int speed) const {
  const int state = m_nState.load();
  return m_bStop.load() || m_nSpeed.load() != speed || state == LPLAY_STEP_BACK || state == LPLAY_PAUSE ||
         state == LPLAY_STEP_FORWARD || m_nSeekState.load() == 3;
}

void CLocalPlayThread::DestroyWindow() {
  m_bStop = true;
  Wake();
  if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id()) m_reader.join();
}

void CLocalPlayThread::Stop(bool keepSubBar) {
  (void)keepSubBar;
  m_nSpeed = 0;
  StopAudio();
  DestroyWindow();
}

// ---- The video reader ----

// The reader's view of the node being played: its set (opened once per
// file) and the record it stands at.
struct CLocalPlayThread::Reader {
  std::map<std::string, std::unique_ptr<CRecSet>> sets;
  CRecSet* set = nullptr;
  const RecSegment* seg = nullptr;
  PlayNode* node = nullptr;
  uint32_t pos = 0;      // the record to read next
  bool atEnd = false;    // forward: no record left; backward: none before
  bool opened = false;

  bool Open(PlayNode* n) {
    node = n;
    auto& s = sets[n->IdxPath()];
    if (!s) {
      s = std::make_unique<CRecSet>();
      if (!s->Open(n->IdxPath())) {
        s.reset();
        sets.erase(n->IdxPath());
        return false;
      }
    }
    set = s.get();
    if (n->segment < 0 || size_t(n->segment) >= set->Segments().size()) return false;
    seg = &set->Segments()[size_t(n->segment)];
    return true;
  }
  uint32_t LastFrame() const { return LastFrameOf(*set, *seg); }
};

// At normal speed, with a sink that decodes ahead, the reader sends frames
// to their decoders a little before their time, a burst at a time
// (CReadAhead), and shows each held picture when it would have queued its
// frame otherwise; every other state takes the frames sent ahead first, by
// its own rules, and the backward states, seeks and stops give them up.
void CLocalPlayThread::PlayLoop() {
  Reader r;
  std::vector<uint8_t> data;
  int64_t origin = 0, originTick = 0, delta = 0;
  uint16_t stepMask = 0;
  int skip[16] = {};
  int lastVideoMask = -1;
  bool firstOpening = true;
  bool needOpen = true;
  bool seekLanding = false;
  // A seek into the gap after a segment: the segment's last frame, which
  // the next step shows (0: none).
  uint32_t gapLast = 0;
  // The step that shows it runs the decoders up to it from the key frame
  // before it: the last record of the run (0: no run), and the channels
  // whose key frame came in it.
  uint32_t runUpTo = 0;
  uint16_t runUpKeys = 0;
  IPlayClock& clock = *m_pClockSource;
  CReadAhead ahead(m_pAheadSink);
  const bool aheadSink = m_pAheadSink != nullptr;
  int64_t shownMs = 0;  // the time of the frame shown last
  // The record after the last frame sent to the decoders going forward (0:
  // none, or it went backward), and whether the pending re-base with
  // restart has had its serial.
  uint32_t contAt = 0;
  bool restartTaken = false;

  // The slider's range: the node and the nodes chained to it across
  // continuation sets.
  auto setRange = [&](const PlayNode* n) {
    const PlayNode* a = n;
    while (a->fromPrevious && a->prev) a = a->prev;
    const PlayNode* b = n;
    while (b->intoNext && b->next) b = b->next;
    m_nStartTime = a->start;
    m_nRangeEnd = b->end;
    m_pSink->SliderRange(b->end - a->start);
  };

  auto fullReset = [&](PlayNode* n) {
    for (int c = 0; c < 16; ++c) m_pSink->WatermarkMark(c, -1);
    std::fill(std::begin(skip), std::end(skip), 0);
    StopAudio();
    seekLanding = false;
    gapLast = runUpTo = 0;
    m_byRefresh = 1;
    m_byClockRebase = 1;
    stepMask = 0;
    // The layout of the whole recording, so that its segments, whatever
    // channels each holds, play in one.
    const int layout = n->recordingMask | n->videoMask;
    if (layout != lastVideoMask) {
      lastVideoMask = layout;
      m_pSink->NodeOpened(uint16_t(layout));
    }
    setRange(n);
  };

  // Opens the cursor's node for the state; false when it cannot be read.
  // Playing forward into the next segment of the same set keeps the pacing
  // and the layout (its sound starts again in the new segment); entering
  // any other node that does not continue the one before resets both.
  enum class Entry { kContinued, kNextSegment, kReset };
  auto openNode = [&](int state, Entry entry) -> bool {
    PlayNode* n = m_pList->m_pPlayHead;
    if (!n) return false;
    const bool seeking = m_nSeekState.load() >= 3;
    if (entry == Entry::kReset && !seeking) fullReset(n);
    if (entry == Entry::kNextSegment && !seeking) {
      StopAudio();
      setRange(n);
    }
    if (!r.Open(n)) return false;
    m_pCurNode = n;
    m_nNodeAudio = n->hasAudio ? n->audioMask : uint16_t(0);
    r.atEnd = false;
    const bool backward = state == LPLAY_STEP_BACK || state == LPLAY_BACKWARD || state == LPLAY_SLOW_BACKWARD;
    if (backward) {
      r.pos = r.LastFrame();
      if (!seeking) m_pSink->SliderPos(n->end - m_nStartTime.load());
    } else {
      r.pos = firstOpening ? n->vidStart : r.seg->vidBegin;
      if (r.pos < r.seg->vidBegin || r.pos >= r.seg->vidEnd) r.pos = r.seg->vidBegin;
      if (!seeking) m_pSink->SliderPos((firstOpening ? n->playFrom : n->start) - m_nStartTime.load());
    }
    firstOpening = false;
    r.opened = true;
    return true;
  };

  // The reader pauses as the pause button does; the buttons' looks are
  // the sink's to post.
  auto pauseHere = [&] {
    stepMask = 0;
    Control(LPLAY_PAUSE);
    m_pSink->ReaderPaused();
  };

  // Moves the cursor one node on (dir 1) or back (dir 2); false at the
  // list's end.
  auto moveNode = [&](int dir, int state) -> bool {
    PlayNode* cur = m_pList->m_pPlayHead;
    PlayNode* to = dir == 1 ? cur->next : cur->prev;
    if (!to) return false;
    Entry entry = Entry::kReset;
    if (dir == 1 ? to->fromPrevious : to->intoNext)
      entry = Entry::kContinued;
    else if (dir == 1 && SameRecording(*cur, *to))
      entry = Entry::kNextSegment;
    m_pList->m_pPlayHead = to;
    return openNode(state, entry);
  };

  auto seek = [&](int state) -> bool {
    m_nSeekState = 4;
    runUpTo = 0;
    ahead.DropAll();
    StopAudio();
    const int32_t target = m_nSeekTarget.load();
    PlayNode* n = m_pList->m_pPlayHead;
    while (n->end < target && n->next) n = n->next;
    while (n->start > target && n->prev) n = n->prev;
    if (n != m_pList->m_pPlayHead || !r.opened) {
      m_pList->m_pPlayHead = n;
      if (!openNode(state, Entry::kContinued)) return false;
    }
    r.pos = SeekLanding(*r.set, *r.seg, target);
    // Past the segment's last second: a step shows its last frame.
    gapLast = target > n->end ? r.pos : 0;
    r.atEnd = false;
    m_byRefresh = 1;
    restartTaken = false;  // a re-base of its own, even if one was pending
    seekLanding = true;
    stepMask = 0;
    m_nSeekState = 0;
    return true;
  };

  // What showing a frame reports; the pacing re-bases on it when asked.
  auto announce = [&](const FrameInfo& fi) {
    shownMs = FrameMs(fi);
    m_pSink->PlayTime(int32_t(fi.timeSec));
    m_nShownSecond = int32_t(fi.timeSec);
    if (m_nSeekState.load() == 0) {
      const int64_t pos = int64_t(fi.timeSec) - m_nStartTime.load();
      if (pos >= 0 && pos <= int64_t(m_nRangeEnd.load()) - m_nStartTime.load()) m_pSink->SliderPos(int32_t(pos));
    }
    if (m_byRefresh.load() || m_byClockRebase.load()) {
      origin = FrameMs(fi) - 100;
      originTick = clock.Now();
      m_byRefresh = 0;
      m_byClockRebase = 0;
      restartTaken = false;
    }
  };

  // The camera name of the frame record into the frame's information.
  auto nameFrame = [](const FrameRecordHeader& h, FrameInfo& fi) {
    const std::string name = CameraNameOf(h);
    std::memset(fi.channelName, 0, sizeof fi.channelName);
    std::memcpy(fi.channelName, name.data(), std::min(name.size(), sizeof fi.channelName - 1));
  };

  // The watermark of a frame this program wrote, read into `data`.
  auto markOf = [&](const FrameRecordHeader& h) -> int {
    if (h.recorder[3] != 2) return 0;
    const uint16_t want = uint16_t((h.recorder[6] << 8) | h.recorder[13]);
    const uint16_t got = uint16_t(SumChunkHeads(data.data(), int(data.size())));
    return want == got ? 1 : 2;
  };

  // After a frame was shown: its watermark mark (`mark` when it is
  // checked); false when a changed picture paused the reader.
  auto shown = [&](const FrameInfo& fi, const std::function<int()>& mark, int speed) -> bool {
    ++m_nReads;
    if (speed == 1 && m_pSink->WatermarkOn()) {
      const int m = mark();
      m_pSink->WatermarkMark(fi.channel, m);
      if (m == 2) {
        pauseHere();
        return false;
      }
    } else {
      m_pSink->WatermarkMark(fi.channel, -1);
    }
    return true;
  };

  // The decoders' stream serial of a frame about to be sent (at `at`; the
  // record after it going forward at `next`, 0 when none or going
  // backward). A re-base with restart starts a new stream, whose decoders
  // wait for a key frame, unless the frame follows the last one sent
  // directly: a pause and play on at normal speed goes on with the stream.
  auto stamp = [&](FrameInfo& fi, uint32_t at, uint32_t next) {
    if (m_byRefresh.load() && !restartTaken) {
      if (at != contAt) ++m_nSerial;
      restartTaken = true;
    }
    fi.streamSerial = m_nSerial;
    contAt = next;
  };

  // The header of the record at the position; false when it cannot be read
  // or its data would not fit the record buffer.
  auto readHeader = [&](FrameRecordHeader* h) -> bool {
    return r.set->ReadFrame(r.pos, h, nullptr) && h->dataLength <= kRecordBufferSize;
  };

  // Reads the record at the position at normal speed and sends it ahead
  // to its decoding thread: kRead, or kEnd at the node's end or a record
  // that cannot be read (which ends the node there), or kFull (the file
  // left at the record) when its channel or the bytes kept are at their
  // bound, or its decoder has as many frames queued as off normal speed.
  enum class Ahead { kRead, kEnd, kFull };
  auto readAhead = [&]() -> Ahead {
    FrameRecordHeader h;
    const uint32_t at = r.pos;
    if (!readHeader(&h)) {
      r.atEnd = true;
      return Ahead::kEnd;
    }
    FrameInfo fi{};
    ParseFrameDescriptor(h.descriptor, &fi);
    fi.channel &= 15;
    const bool valid = IsValidResolution(fi.width, fi.height);
    if (valid && (!ahead.HasRoom(fi.channel, h.dataLength) || m_pSink->QueuedFrames(fi.channel) >= kMaxQueued))
      return Ahead::kFull;
    uint32_t following = 0;
    const bool more = r.set->NextFrame(*r.seg, at, &following);
    r.pos = more ? following : at;
    r.atEnd = !more;
    if (!valid) return Ahead::kRead;
    if (!r.set->ReadFrame(at, &h, &data)) {
      r.atEnd = true;
      return Ahead::kEnd;
    }
    fi.dataLength = uint32_t(data.size());
    ClipFrameLength(&fi);
    nameFrame(h, fi);
    stamp(fi, at, more ? following : 0);
    ahead.Send(fi, at, m_pSink->WatermarkOn() ? markOf(h) : 0, data.data(), data.size(), FrameCodec(h, r.set->Codec()));
    seekLanding = false;
    return Ahead::kRead;
  };
  // At normal speed with a sink that decodes ahead: tops the frames sent
  // ahead up past the frame shown at `shownMs`, in one burst, within the
  // bounds; true when it read any. `full` tells whether a bound stopped it.
  auto refill = [&](int state, int speed, int64_t shownMs, bool* full = nullptr) -> bool {
    if (full) *full = false;
    if (!aheadSink || state != LPLAY_FORWARD || speed != 1 || !ahead.NeedsRefill(shownMs)) return false;
    bool read = false;
    while (!r.atEnd && ahead.LeadMs(shownMs) < CReadAhead::kAheadMs && !Interrupted(speed)) {
      const Ahead a = readAhead();
      if (a == Ahead::kFull) {
        if (full) *full = true;
        break;
      }
      read = a == Ahead::kRead || read;
    }
    return read;
  };

  // Waits until the frame at `t` shown last is due at the speed (topping
  // the frames sent ahead up meanwhile).
  auto pace = [&](int64_t t, int state, int speed) {
    if (state != LPLAY_FORWARD && state != LPLAY_BACKWARD && state != LPLAY_SLOW_BACKWARD &&
        state != LPLAY_SLOW_FORWARD)
      return;
    m_videoTime = t;
    const int64_t waitStart = clock.Now();
    PaceDelta(state, speed, t, origin, &delta);
    while (!Interrupted(speed) && !m_byRefresh.load()) {
      const int64_t now = clock.Now();
      if (now - originTick >= delta) break;
      if (now - waitStart >= kGapMs) {
        origin = t;
        originTick = now;
        break;
      }
      if (refill(state, speed, t)) continue;
      clock.WaitUntil(std::min(originTick + delta, waitStart + kGapMs), [&] { return Interrupted(speed); });
    }
  };

  // Queues the frame read into `data`, then paces it.
  auto queueFrame = [&](const FrameRecordHeader& h, FrameInfo& fi, uint32_t at, uint32_t next, int state,
                        int speed) {
    nameFrame(h, fi);
    stamp(fi, at, next);
    announce(fi);
    m_pSink->QueueFrame(fi, data.data(), data.size(), FrameCodec(h, r.set->Codec()));
    if (!shown(fi, [&] { return markOf(h); }, speed)) return;
    pace(FrameMs(fi), state, speed);
  };

  // Shows a frame sent ahead, then paces it.
  auto showAhead = [&](const CReadAhead::Frame& f, int state, int speed) {
    if (state == LPLAY_FORWARD && speed == 1 && !m_sound.Running() && r.node->hasAudio && m_sound.MayStart() &&
        !r.node->audioSearchFailed)
      m_sound.Start(r.node, *r.set, FrameMs(f.info), f.at, clock, *m_pSink);
    seekLanding = false;
    announce(f.info);
    ahead.Show(f);
    if (!shown(f.info, [&] { return f.mark; }, speed)) return;
    pace(FrameMs(f.info), state, speed);
  };

  // The frames sent ahead and not shown are given up: the reader reads on
  // from the oldest of them.
  auto dropAhead = [&] {
    if (ahead.Empty()) return;
    r.pos = ahead.Front().at;
    r.atEnd = false;
    ahead.DropAll();
  };

  // The frame sent ahead next, going forward: the rules of the state as for a
  // frame read from the file; the one a step stops at stays for the next.
  auto takeAhead = [&](int state, int speed) {
    const CReadAhead::Frame f = ahead.Take();
    const int ch = f.info.channel;
    const bool key = IsKey(f.info);
    if (state == LPLAY_STEP_FORWARD) {
      if (seekLanding && !key) {
        ahead.Drop(f);
        return;
      }
      if ((stepMask >> ch) & 1) {
        ahead.PutBack(f);
        if (seekLanding) m_byRefresh = 1;
        seekLanding = false;
        pauseHere();
        return;
      }
      if (!((m_pSink->ShownMask() >> ch) & 1) || (!key && m_byRefresh.load())) {
        ahead.Drop(f);
        return;
      }
      stepMask = uint16_t(stepMask | (1u << ch));
      showAhead(f, state, speed);
      return;
    }
    const bool everyFrame = (state == LPLAY_FORWARD && speed == 1) || state == LPLAY_SLOW_FORWARD;
    if (!everyFrame) {
      const int div = KeyDivisor(speed);
      if (!key || (div > 1 && skip[ch] < div - 1)) {
        if (key) ++skip[ch];
        ahead.Drop(f);
        return;
      }
      if (div > 1) skip[ch] = 0;
    }
    showAhead(f, state, speed);
  };

  while (!m_bStop.load()) {
    const int state = m_nState.load();
    const int speed = m_nSpeed.load();
    if (needOpen) {
      if (!openNode(state, Entry::kReset)) break;
      needOpen = false;
    }
    if (m_nSeekState.load() == 3) {
      if (!seek(state)) break;
      continue;
    }
    if (state == LPLAY_PAUSE || (state == LPLAY_FORWARD && speed == 0)) {
      stepMask = 0;
      if (state == LPLAY_PAUSE && m_byRefreshPaused.exchange(0) && m_nReads.load() > 0) {
        // New panes while paused: land on the key frame of the shown second
        // again and step once, so that every shown pane gets its picture
        // (the decoders restart there; a picture between key frames cannot
        // be shown alone).
        m_nSeekTarget = m_nShownSecond.load();
        m_nSeekState = 3;
        Control(LPLAY_STEP_FORWARD);
        continue;
      }
      clock.WaitUntil(clock.Now() + 50, [&] {
        return m_bStop.load() || m_nState.load() != state || m_nSpeed.load() != speed ||
               m_nSeekState.load() == 3 || m_byRefreshPaused.load();
      });
      continue;
    }
    const bool forward = state == LPLAY_FORWARD || state == LPLAY_SLOW_FORWARD || state == LPLAY_STEP_FORWARD;
    const bool backward = state == LPLAY_BACKWARD || state == LPLAY_SLOW_BACKWARD || state == LPLAY_STEP_BACK;
    if (!forward && !backward) {
      clock.WaitUntil(clock.Now() + 50, [&] { return m_bStop.load() || m_nState.load() != state; });
      continue;
    }
    if (gapLast) {
      if (state == LPLAY_STEP_FORWARD) {
        runUpTo = gapLast;
        runUpKeys = 0;
        r.pos = KeyFrameBefore(*r.set, *r.seg, gapLast);
        r.atEnd = false;
        seekLanding = false;
      }
      gapLast = 0;
    }
    if (state != LPLAY_STEP_FORWARD) runUpTo = 0;
    if (backward) dropAhead();
    if (forward) {
      bool full = false;
      refill(state, speed, shownMs, &full);
      if (!ahead.Empty()) {
        takeAhead(state, speed);
        continue;
      }
      if (full) {
        // Nothing kept and the decoder of the next frame still busy with
        // frames shown (a rush through times that went back).
        clock.WaitUntil(clock.Now() + 5, [&] { return Interrupted(speed); });
        continue;
      }
    }
    if (r.atEnd && runUpTo) {
      // The run is done: the step rests on the last frame before the gap.
      // The next frame to decode lies past the gap, so the decoders start
      // afresh there.
      r.pos = runUpTo;
      r.atEnd = false;
      runUpTo = 0;
      m_byRefresh = 1;
      pauseHere();
      continue;
    }
    if (r.atEnd) {
      const bool stepping = state == LPLAY_STEP_FORWARD || state == LPLAY_STEP_BACK;
      PlayNode* cur = m_pList->m_pPlayHead;
      PlayNode* to = forward ? cur->next : cur->prev;
      const bool continued = to && (forward ? to->fromPrevious : to->intoNext);
      if (to && (!stepping || continued)) {
        if (!moveNode(forward ? 1 : 2, state)) break;
        continue;
      }
      // The list's end, or a step that would leave its recording: pause on
      // the last whole frame (forward) or the first (backward).
      r.pos = forward ? r.LastFrame() : r.seg->vidBegin;
      r.atEnd = false;
      pauseHere();
      continue;
    }
    // Read the record at the position.
    FrameRecordHeader h;
    const uint32_t at = r.pos;
    if (!readHeader(&h)) {
      // A record that cannot be read ends the node here.
      r.atEnd = true;
      continue;
    }
    uint32_t following = 0;
    const bool more = forward ? r.set->NextFrame(*r.seg, at, &following) : r.set->PrevFrame(*r.seg, at, &following);
    r.pos = more ? following : at;
    r.atEnd = !more;
    FrameInfo fi{};
    ParseFrameDescriptor(h.descriptor, &fi);
    fi.channel &= 15;
    if (!IsValidResolution(fi.width, fi.height)) continue;
    const int ch = fi.channel;
    const bool key = IsKey(fi);

    if (state == LPLAY_STEP_FORWARD && runUpTo) {
      // Every shown channel's frames from its key frame on, none pausing
      // the step; the decoders' queues bound the run.
      if (at == runUpTo) r.atEnd = true;
      if (key) runUpKeys = uint16_t(runUpKeys | (1u << ch));
      if (!((runUpKeys >> ch) & 1) || !((m_pSink->ShownMask() >> ch) & 1)) continue;
      while (m_pSink->QueuedFrames(ch) > kMaxQueued && !m_bStop.load() && m_nState.load() == state)
        clock.WaitUntil(clock.Now() + 5, [&] { return m_bStop.load() || m_nState.load() != state; });
      if (!r.set->ReadFrame(at, &h, &data)) {
        r.atEnd = true;
        continue;
      }
      fi.dataLength = uint32_t(data.size());
      ClipFrameLength(&fi);
      queueFrame(h, fi, at, more ? following : 0, state, speed);
      continue;
    }
    if (state == LPLAY_STEP_FORWARD || state == LPLAY_STEP_BACK) {
      if (state == LPLAY_STEP_BACK && !key) continue;
      if (seekLanding && !key) continue;
      if ((stepMask >> ch) & 1) {
        // The next picture of a channel already shown: the step is done;
        // the file stands at that record again.
        r.pos = at;
        r.atEnd = false;
        if (state == LPLAY_STEP_BACK || seekLanding) m_byRefresh = 1;
        seekLanding = false;
        pauseHere();
        continue;
      }
      if (!((m_pSink->ShownMask() >> ch) & 1)) continue;
      if (state == LPLAY_STEP_FORWARD && !key && m_byRefresh.load()) continue;
      if (!r.set->ReadFrame(at, &h, &data)) {
        r.atEnd = true;
        continue;
      }
      stepMask = uint16_t(stepMask | (1u << ch));
      fi.dataLength = uint32_t(data.size());
      ClipFrameLength(&fi);
      queueFrame(h, fi, at, forward && more ? following : 0, state, speed);
      continue;
    }
    const bool everyFrame = (state == LPLAY_FORWARD && speed == 1) || state == LPLAY_SLOW_FORWARD;
    // The decoders bound the read-ahead, at every speed: times that go back
    // are not waited for, and would queue frames as fast as they are read.
    while (m_pSink->QueuedFrames(ch) > kMaxQueued && !Interrupted(speed))
      clock.WaitUntil(clock.Now() + 5, [&] { return Interrupted(speed); });
    if (!everyFrame) {
      if (!key) continue;
      const int div = state == LPLAY_SLOW_BACKWARD ? 1 : KeyDivisor(speed);
      if (div > 1) {
        if (skip[ch] < div - 1) {
          ++skip[ch];
          continue;
        }
        skip[ch] = 0;
      }
    }
    if (!r.set->ReadFrame(at, &h, &data)) {
      r.atEnd = true;
      continue;
    }
    fi.dataLength = uint32_t(data.size());
    ClipFrameLength(&fi);
    if (state == LPLAY_FORWARD && speed == 1 && !m_sound.Running() && r.node->hasAudio && m_sound.MayStart() &&
        !r.node->audioSearchFailed)
      m_sound.Start(r.node, *r.set, FrameMs(fi), at, clock, *m_pSink);
    seekLanding = false;
    queueFrame(h, fi, at, forward && more ? following : 0, state, speed);
  }
  ahead.DropAll();
  StopAudio();
  m_bRunning = false;
  // A reader that ends by itself (a node that cannot be read) says so; one
  // that was stopped leaves the rest to whoever stopped it.
  if (!m_bStop.load()) m_pSink->ReaderEnded();
}

}  // namespace vidarc
