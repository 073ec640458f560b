#include "recordings/playreader.h"

#include <algorithm>
#include <cstring>

#include "recordings/playwalk.h"
#include "util/checks.h"
#include "util/records.h"

namespace vidarc {

namespace {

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

bool IsForward(int state) {
  return state == LPLAY_FORWARD || state == LPLAY_SLOW_FORWARD || state == LPLAY_STEP_FORWARD;
}
bool IsBackward(int state) {
  return state == LPLAY_BACKWARD || state == LPLAY_SLOW_BACKWARD || state == LPLAY_STEP_BACK;
}

}  // namespace

bool PlayCursor::SetOf(const PlayNode* n, CRecSet** outSet, const RecSegment** outSeg) {
  auto& s = sets[n->IdxPath()];
  if (!s) {
    s = std::make_unique<CRecSet>();
    RecOpenOptions o;
    o.stop = stop;
    if (!s->Open(n->IdxPath(), o)) {
      s.reset();
      sets.erase(n->IdxPath());
      return false;
    }
  }
  if (n->segment < 0 || size_t(n->segment) >= s->Segments().size()) return false;
  *outSet = s.get();
  *outSeg = &s->Segments()[size_t(n->segment)];
  return true;
}

bool PlayCursor::Open(PlayNode* n) {
  node = n;
  return SetOf(n, &set, &seg);
}

uint32_t PlayCursor::LastFrame() const { return LastFrameOf(*set, *seg); }

CLocalPlayThread::Reader::Reader(CLocalPlayThread& player)
    : m_p(player), m_clock(*player.m_pClockSource), m_ahead(player.m_pAheadSink),
      m_aheadSink(player.m_pAheadSink != nullptr) {
  // A read that grows with the file (a pair table walked) gives up at Stop.
  m_cur.stop = [this] { return m_p.m_bStop.load(); };
}

// At normal speed, with a sink that decodes ahead, the reader sends frames
// to their decoders a little before their time, a burst at a time
// (CReadAhead), and shows each held picture when it would have queued its
// frame otherwise; every other state takes the frames sent ahead first, by
// its own rules, and the backward states, seeks and stops give them up.
void CLocalPlayThread::Reader::Run() {
  while (!m_p.m_bStop.load() && Turn()) {
  }
  m_ahead.DropAll();
  m_p.StopAudio();
}

bool CLocalPlayThread::Reader::Turn() {
  const int state = m_p.m_nState.load();
  const int speed = m_p.m_nSpeed.load();
  const Taken c = TakeControl(state, speed);
  if (c != Taken::kGoOn) return c != Taken::kEnd;
  const bool forward = IsForward(state);
  if (!PrepareRunUp(state)) return false;
  if (!forward) DropAhead();
  if (forward && SendAhead(state, speed)) return true;
  if (m_cur.atEnd) return AtNodeEnd(state, forward);
  Record rec;
  if (!ReadRecord(forward, &rec)) return true;
  if (state == LPLAY_STEP_FORWARD && m_runUpTo)
    RunUpFrame(rec, state, speed);
  else if (state == LPLAY_STEP_FORWARD || state == LPLAY_STEP_BACK)
    StepFrame(rec, state, speed, forward);
  else
    PlayFrame(rec, state, speed, forward);
  return true;
}

// ---- Take a control ----

CLocalPlayThread::Reader::Taken CLocalPlayThread::Reader::TakeControl(int state, int speed) {
  if (m_needOpen) {
    if (!OpenNode(state, Entry::kReset)) return Taken::kEnd;
    m_needOpen = false;
  }
  if (m_p.m_nSeekState.load() == 3) return Seek(state) ? Taken::kTurnDone : Taken::kEnd;
  if (state == LPLAY_PAUSE || (state == LPLAY_FORWARD && speed == 0)) {
    m_stepMask = 0;
    if (state == LPLAY_PAUSE && m_p.m_byRefreshPaused.exchange(0) && m_p.m_nReads.load() > 0) {
      // New panes while paused: land on the key frame of the shown second
      // again and step once, so that every shown pane gets its picture
      // (the decoders restart there; a picture between key frames cannot
      // be shown alone).
      m_p.m_nSeekTarget = m_p.m_nShownSecond.load();
      m_p.m_nSeekState = 3;
      m_p.Control(LPLAY_STEP_FORWARD);
      return Taken::kTurnDone;
    }
    m_clock.WaitUntil(m_clock.Now() + 50, [&] {
      return m_p.m_bStop.load() || m_p.m_nState.load() != state || m_p.m_nSpeed.load() != speed ||
             m_p.m_nSeekState.load() == 3 || m_p.m_byRefreshPaused.load();
    });
    return Taken::kTurnDone;
  }
  if (!IsForward(state) && !IsBackward(state)) {
    m_clock.WaitUntil(m_clock.Now() + 50, [&] { return m_p.m_bStop.load() || m_p.m_nState.load() != state; });
    return Taken::kTurnDone;
  }
  return Taken::kGoOn;
}

bool CLocalPlayThread::Reader::Seek(int state) {
  m_p.m_nSeekState = 4;
  m_runUpTo = 0;
  m_ahead.DropAll();
  m_p.StopAudio();
  const int32_t target = m_p.m_nSeekTarget.load();
  PlayNode* n = m_p.m_pList->m_pPlayHead;
  while (n->end < target && n->next) n = n->next;
  while (n->start > target && n->prev) n = n->prev;
  if (n != m_p.m_pList->m_pPlayHead || !m_cur.opened) {
    m_p.m_pList->m_pPlayHead = n;
    if (!OpenNode(state, Entry::kContinued)) return false;
  }
  m_cur.pos = SeekLanding(*m_cur.set, *m_cur.seg, target, m_cur.stop);
  // Past the segment's last second: a step shows its last frame.
  m_gapLast = target > n->end ? m_cur.pos : 0;
  m_cur.atEnd = false;
  m_p.m_byRefresh = 1;
  m_restartTaken = false;  // a re-base of its own, even if one was pending
  m_seekLanding = true;
  m_stepMask = 0;
  std::fill(std::begin(m_shownAt), std::end(m_shownAt), 0);
  m_p.m_nSeekState = 0;
  return true;
}

bool CLocalPlayThread::Reader::PrepareRunUp(int state) {
  const uint32_t gapLast = m_gapLast;
  m_gapLast = 0;
  if (state != LPLAY_STEP_FORWARD) m_runUpTo = 0;
  return !gapLast || state != LPLAY_STEP_FORWARD || StartRunUp(gapLast);
}

// The step after a seek into a gap shows each shown channel's last frame
// before it: the run begins at the earliest of the key frames those frames
// are decoded from, in the segment before the gap or one before it in the
// recording, and queues each channel's frames from its own key frame on.
bool CLocalPlayThread::Reader::StartRunUp(uint32_t gapLast) {
  PlayNode* gap = m_cur.node;
  const uint16_t wanted = uint16_t(m_p.m_pSink->ShownMask() & (gap->recordingMask | gap->videoMask));
  // Hop k is the k-th node before the gap's, all of one recording.
  std::vector<PlayNode*> hops{gap};
  auto before = [&](uint32_t hop, const CRecSet** set, const RecSegment** seg) {
    PlayNode* n = hops.back();
    if (hop != hops.size() || !n->prev || !SameRecording(*n->prev, *n)) return false;
    CRecSet* s = nullptr;
    if (!m_cur.SetOf(n->prev, &s, seg)) return false;
    *set = s;
    hops.push_back(n->prev);
    return true;
  };
  const RunUpPlan plan = PlanRunUp(*m_cur.set, *m_cur.seg, gapLast, wanted, before, kRunUpRecords);
  auto place = [&](const RunUpPlan::Place& p) { return uint64_t(hops[p.hop]->order) << 32 | p.at; };
  for (int c = 0; c < 16; ++c) {
    const bool keyed = (plan.keyed >> c) & 1;
    m_runFrom[c] = keyed ? place(plan.key[c]) : 0;
    m_runLast[c] = keyed ? place(plan.last[c]) : 0;
  }
  m_runUpTo = PlaceOf(gapLast);
  m_runUpReached = false;
  if (hops[plan.start.hop] != gap) {
    m_p.m_pList->m_pPlayHead = hops[plan.start.hop];
    if (!OpenNode(LPLAY_STEP_FORWARD, Entry::kContinued)) return false;
  }
  m_cur.pos = plan.start.at;
  m_cur.atEnd = false;
  m_seekLanding = false;
  return true;
}

// ---- Place the cursor ----

// The slider's range: the node's recording, every segment of its set and of
// the sets chained to it.
void CLocalPlayThread::Reader::SetRange(const PlayNode* n) {
  m_p.m_nStartTime = n->recordingStart;
  m_p.m_nRangeEnd = n->recordingEnd;
  m_p.m_pSink->SliderRange(SliderSpan(n->recordingStart, n->recordingEnd));
}

void CLocalPlayThread::Reader::FullReset(PlayNode* n) {
  for (int c = 0; c < 16; ++c) m_p.m_pSink->WatermarkMark(c, -1);
  std::fill(std::begin(m_skip), std::end(m_skip), 0);
  m_p.StopAudio();
  m_seekLanding = false;
  m_gapLast = m_runUpTo = 0;
  m_p.m_byRefresh = 1;
  m_p.m_byClockRebase = 1;
  m_stepMask = 0;
  // The layout of the whole recording, so that its segments, whatever
  // channels each holds, play in one.
  const int layout = n->recordingMask | n->videoMask;
  if (layout != m_lastVideoMask) {
    m_lastVideoMask = layout;
    m_p.m_pSink->NodeOpened(uint16_t(layout));
  }
  SetRange(n);
}

// Opens the cursor's node for the state; false when it cannot be read.
// Playing forward into the next segment of the same set keeps the pacing
// and the layout (its sound starts again in the new segment); entering any
// other node that does not continue the one before resets both.
bool CLocalPlayThread::Reader::OpenNode(int state, Entry entry) {
  PlayNode* n = m_p.m_pList->m_pPlayHead;
  if (!n) return false;
  const bool seeking = m_p.m_nSeekState.load() >= 3;
  if (entry == Entry::kReset && !seeking) FullReset(n);
  if (entry == Entry::kNextSegment && !seeking) m_p.StopAudio();
  if (!m_cur.Open(n)) return false;
  m_p.m_pCurNode = n;
  m_p.m_nNodeAudio = n->hasAudio ? n->audioMask : uint16_t(0);
  m_cur.atEnd = false;
  // Within a recording the frames shown move the slider; a step that opens
  // the next segment only to stop at its first frame leaves it where it is.
  const bool slider = !seeking && entry == Entry::kReset;
  if (IsBackward(state)) {
    m_cur.pos = m_cur.LastFrame();
    if (slider) m_p.m_pSink->SliderPos(SliderPosOf(m_p.m_nStartTime.load(), m_p.m_nRangeEnd.load(), n->end));
  } else {
    m_cur.pos = m_firstOpening ? n->vidStart : m_cur.seg->vidBegin;
    if (m_cur.pos < m_cur.seg->vidBegin || m_cur.pos >= m_cur.seg->vidEnd) m_cur.pos = m_cur.seg->vidBegin;
    if (slider)
      m_p.m_pSink->SliderPos(
          SliderPosOf(m_p.m_nStartTime.load(), m_p.m_nRangeEnd.load(), m_firstOpening ? n->playFrom : n->start));
  }
  m_firstOpening = false;
  m_cur.opened = true;
  return true;
}

// Moves the cursor one node on (dir 1) or back (dir 2); false when the node
// cannot be read (the caller has checked that there is one).
bool CLocalPlayThread::Reader::MoveNode(int dir, int state) {
  PlayNode* cur = m_p.m_pList->m_pPlayHead;
  PlayNode* to = dir == 1 ? cur->next : cur->prev;
  if (!to) return false;
  Entry entry = Entry::kReset;
  if (dir == 1 ? to->fromPrevious : to->intoNext)
    entry = Entry::kContinued;
  else if (dir == 1 && SameRecording(*cur, *to))
    entry = Entry::kNextSegment;
  else if (state == LPLAY_STEP_BACK && SameRecording(*to, *cur))
    entry = Entry::kContinued;  // a step back goes on in the segment before
  m_p.m_pList->m_pPlayHead = to;
  return OpenNode(state, entry);
}

bool CLocalPlayThread::Reader::AtNodeEnd(int state, bool forward) {
  // Play goes on into any node; a step only within the recording the
  // operator opened (the segments of its set and the sets that continue it).
  const bool stepping = state == LPLAY_STEP_FORWARD || state == LPLAY_STEP_BACK;
  PlayNode* cur = m_p.m_pList->m_pPlayHead;
  PlayNode* to = forward ? cur->next : cur->prev;
  const bool sameRecording = to && (forward ? SameRecording(*cur, *to) : SameRecording(*to, *cur));
  if (m_runUpTo && (m_runUpReached || !sameRecording)) {
    // The run is done: the step rests on the last frame before the gap.
    // The next frame to decode lies past the gap, so the decoders start
    // afresh there.
    if (m_runUpReached) m_cur.pos = uint32_t(m_runUpTo);
    m_cur.atEnd = false;
    m_runUpTo = 0;
    m_p.m_byRefresh = 1;
    PauseHere();
    return true;
  }
  if (to && (!stepping || sameRecording)) return MoveNode(forward ? 1 : 2, state);
  // The list's end, or a step that would leave its recording: pause on the
  // last whole frame (forward) or the first (backward).
  m_cur.pos = forward ? m_cur.LastFrame() : m_cur.seg->vidBegin;
  m_cur.atEnd = false;
  PauseHere();
  return true;
}

// The reader pauses as the pause button does; the buttons' looks are the
// sink's to post.
void CLocalPlayThread::Reader::PauseHere() {
  m_stepMask = 0;
  m_p.Control(LPLAY_PAUSE);
  m_p.m_pSink->ReaderPaused();
}

// ---- Read the next record ----

// The header of the record at the position; false when it cannot be read or
// its data would not fit the record buffer.
bool CLocalPlayThread::Reader::ReadHeader(FrameRecordHeader* h) {
  return m_cur.set->ReadFrame(m_cur.pos, h, nullptr) && h->dataLength <= kRecordBufferSize;
}

bool CLocalPlayThread::Reader::ReadRecord(bool forward, Record* rec) {
  rec->at = m_cur.pos;
  if (!ReadHeader(&rec->h)) {
    // A record that cannot be read ends the node here.
    m_cur.atEnd = true;
    return false;
  }
  rec->more = forward ? m_cur.set->NextFrame(*m_cur.seg, rec->at, &rec->following)
                      : m_cur.set->PrevFrame(*m_cur.seg, rec->at, &rec->following);
  m_cur.pos = rec->more ? rec->following : rec->at;
  m_cur.atEnd = !rec->more;
  ParseFrameDescriptor(rec->h.descriptor, &rec->fi);
  rec->fi.channel &= 15;
  return IsValidResolution(rec->fi.width, rec->fi.height);
}

bool CLocalPlayThread::Reader::ReadData(Record& rec) {
  if (!m_cur.set->ReadFrame(rec.at, &rec.h, &m_data)) {
    m_cur.atEnd = true;
    return false;
  }
  rec.fi.dataLength = uint32_t(m_data.size());
  ClipFrameLength(&rec.fi);
  return true;
}

uint64_t CLocalPlayThread::Reader::PlaceOf(uint32_t at) const { return uint64_t(m_cur.node->order) << 32 | at; }

// ---- The state's rule for a frame ----

// Each shown channel's frames from its own key frame to its last before the
// gap, none pausing the step; the decoders' queues bound the run.
void CLocalPlayThread::Reader::RunUpFrame(Record& rec, int state, int speed) {
  const int ch = rec.fi.channel;
  const uint64_t place = PlaceOf(rec.at);
  if (place == m_runUpTo) m_cur.atEnd = m_runUpReached = true;
  if (!m_runFrom[ch] || place < m_runFrom[ch] || place > m_runLast[ch]) return;
  if (!((m_p.m_pSink->ShownMask() >> ch) & 1)) return;
  while (m_p.m_pSink->QueuedFrames(ch) > kMaxQueued && !m_p.m_bStop.load() && m_p.m_nState.load() == state)
    m_clock.WaitUntil(m_clock.Now() + 5, [&] { return m_p.m_bStop.load() || m_p.m_nState.load() != state; });
  if (!ReadData(rec)) return;
  QueueFrame(rec.h, rec.fi, rec.at, rec.more ? rec.following : 0, state, speed);
}

// A step shows one frame of each shown channel (key frames only going
// back) and pauses at the next frame of a channel it showed.
void CLocalPlayThread::Reader::StepFrame(Record& rec, int state, int speed, bool forward) {
  const int ch = rec.fi.channel;
  const bool key = IsKey(rec.fi);
  if (state == LPLAY_STEP_BACK && !key) return;
  if (m_seekLanding && !key) return;
  const uint64_t place = PlaceOf(rec.at);
  if (m_shownAt[ch] && (forward ? place <= m_shownAt[ch] : place >= m_shownAt[ch])) return;
  if ((m_stepMask >> ch) & 1) {
    // The next picture of a channel already shown: the step is done; the
    // file stands at that record again.
    m_cur.pos = rec.at;
    m_cur.atEnd = false;
    if (state == LPLAY_STEP_BACK || m_seekLanding) m_p.m_byRefresh = 1;
    m_seekLanding = false;
    PauseHere();
    return;
  }
  if (!((m_p.m_pSink->ShownMask() >> ch) & 1)) return;
  if (state == LPLAY_STEP_FORWARD && !key && m_p.m_byRefresh.load()) return;
  if (!ReadData(rec)) return;
  m_stepMask = uint16_t(m_stepMask | (1u << ch));
  QueueFrame(rec.h, rec.fi, rec.at, forward && rec.more ? rec.following : 0, state, speed);
}

// Play at a speed: every frame at normal and slow forward speed, key frames
// (one in a few at the fastest speeds) otherwise.
void CLocalPlayThread::Reader::PlayFrame(Record& rec, int state, int speed, bool forward) {
  const int ch = rec.fi.channel;
  const bool everyFrame = (state == LPLAY_FORWARD && speed == 1) || state == LPLAY_SLOW_FORWARD;
  // The decoders bound the read-ahead, at every speed: off normal and slow
  // forward speed, times that go back are not waited for, and would queue
  // frames as fast as they are read.
  while (m_p.m_pSink->QueuedFrames(ch) > kMaxQueued && !m_p.Interrupted(speed))
    m_clock.WaitUntil(m_clock.Now() + 5, [&] { return m_p.Interrupted(speed); });
  if (!everyFrame) {
    if (!IsKey(rec.fi)) return;
    const int div = state == LPLAY_SLOW_BACKWARD ? 1 : KeyDivisor(speed);
    if (div > 1) {
      if (m_skip[ch] < div - 1) {
        ++m_skip[ch];
        return;
      }
      m_skip[ch] = 0;
    }
  }
  if (!ReadData(rec)) return;
  StartSound(state, speed, FrameMs(rec.fi), rec.at);
  m_seekLanding = false;
  QueueFrame(rec.h, rec.fi, rec.at, forward && rec.more ? rec.following : 0, state, speed);
}

// ---- Queue a frame ----

// The camera name of the frame record into the frame's information.
void CLocalPlayThread::Reader::NameFrame(const FrameRecordHeader& h, FrameInfo& fi) const {
  const std::string name = CameraNameOf(h);
  std::memset(fi.channelName, 0, sizeof fi.channelName);
  std::memcpy(fi.channelName, name.data(), std::min(name.size(), sizeof fi.channelName - 1));
}

// The watermark of a frame this program wrote, read into `m_data`.
int CLocalPlayThread::Reader::MarkOf(const FrameRecordHeader& h) const {
  if (h.recorder[3] != 2) return 0;
  const uint16_t want = uint16_t((h.recorder[6] << 8) | h.recorder[13]);
  const uint16_t got = uint16_t(SumChunkHeads(m_data.data(), int(m_data.size())));
  return want == got ? 1 : 2;
}

// The decoders' stream serial of a frame about to be sent (at `at`; the
// record after it going forward at `next`, 0 when none or going backward).
// A re-base with restart starts a new stream, whose decoders wait for a key
// frame, unless the frame follows the last one sent directly: a pause and
// play on at normal speed goes on with the stream.
void CLocalPlayThread::Reader::Stamp(FrameInfo& fi, uint32_t at, uint32_t next) {
  if (m_p.m_byRefresh.load() && !m_restartTaken) {
    if (at != m_contAt) ++m_p.m_nSerial;
    m_restartTaken = true;
  }
  fi.streamSerial = m_p.m_nSerial;
  m_contAt = next;
}

// What showing a frame reports; the pacing re-bases on it when asked.
void CLocalPlayThread::Reader::Announce(const FrameInfo& fi) {
  m_shownMs = FrameMs(fi);
  m_p.m_pSink->PlayTime(int32_t(fi.timeSec));
  m_p.m_nShownSecond = int32_t(fi.timeSec);
  if (m_p.m_nSeekState.load() == 0) {
    // Recorder seconds are signed, as in the play list.
    const int32_t t = int32_t(fi.timeSec);
    const int64_t pos = int64_t(t) - m_p.m_nStartTime.load();
    if (pos >= 0 && pos <= int64_t(m_p.m_nRangeEnd.load()) - m_p.m_nStartTime.load())
      m_p.m_pSink->SliderPos(SliderPosOf(m_p.m_nStartTime.load(), m_p.m_nRangeEnd.load(), t));
  }
  if (m_p.m_byRefresh.load() || m_p.m_byClockRebase.load()) {
    m_origin = FrameMs(fi) - 100;
    m_originTick = m_clock.Now();
    m_times.Forget();
    m_p.m_byRefresh = 0;
    m_p.m_byClockRebase = 0;
    m_restartTaken = false;
  }
}

// After a frame was shown: its watermark mark (`mark` when it is checked);
// false when a changed picture paused the reader.
bool CLocalPlayThread::Reader::Shown(const FrameInfo& fi, const std::function<int()>& mark, int speed) {
  ++m_p.m_nReads;
  if (speed == 1 && m_p.m_pSink->WatermarkOn()) {
    const int m = mark();
    m_p.m_pSink->WatermarkMark(fi.channel, m);
    if (m == 2) {
      PauseHere();
      return false;
    }
  } else {
    m_p.m_pSink->WatermarkMark(fi.channel, -1);
  }
  return true;
}

// Queues the frame read into `m_data`, then paces it.
void CLocalPlayThread::Reader::QueueFrame(const FrameRecordHeader& h, FrameInfo& fi, uint32_t at, uint32_t next,
                                          int state, int speed) {
  NameFrame(h, fi);
  Stamp(fi, at, next);
  Announce(fi);
  m_shownAt[fi.channel & 15] = PlaceOf(at);
  m_p.m_pSink->QueueFrame(fi, m_data.data(), m_data.size(), FrameCodec(h, m_cur.set->Codec()));
  if (!Shown(fi, [&] { return MarkOf(h); }, speed)) return;
  Pace(FrameMs(fi), fi.channel, state, speed);
}

// The sound of the node at normal forward speed, from the frame at `at`.
void CLocalPlayThread::Reader::StartSound(int state, int speed, int64_t frameMs, uint32_t at) {
  CLocalSoundReader& sound = m_p.m_sound;
  if (state == LPLAY_FORWARD && speed == 1 && !sound.Running() && m_cur.node->hasAudio && sound.MayStart() &&
      !m_cur.node->audioSearchFailed)
    sound.Start(m_cur.node, *m_cur.set, frameMs, at, m_clock, *m_p.m_pSink);
}

// ---- Send frames ahead (normal speed) ----

// Going forward the frames sent ahead come first: true when the turn took
// one (or waits for room).
bool CLocalPlayThread::Reader::SendAhead(int state, int speed) {
  bool full = false;
  Refill(state, speed, m_shownMs, &full);
  if (!m_ahead.Empty()) {
    TakeAhead(state, speed);
    return true;
  }
  if (full) {
    // Nothing kept and the decoder of the next frame still busy with frames
    // shown (a rush through times that went back).
    m_clock.WaitUntil(m_clock.Now() + 5, [&] { return m_p.Interrupted(speed); });
    return true;
  }
  return false;
}

// Reads the record at the position at normal speed and sends it ahead to its
// decoding thread: kRead, or kEnd at the node's end or a record that cannot
// be read (which ends the node there), or kFull (the file left at the
// record) when its channel or the bytes kept are at their bound, or its
// decoder has as many frames queued as off normal speed.
CLocalPlayThread::Reader::Ahead CLocalPlayThread::Reader::ReadAhead() {
  FrameRecordHeader h;
  const uint32_t at = m_cur.pos;
  if (!ReadHeader(&h)) {
    m_cur.atEnd = true;
    return Ahead::kEnd;
  }
  FrameInfo fi{};
  ParseFrameDescriptor(h.descriptor, &fi);
  fi.channel &= 15;
  const bool valid = IsValidResolution(fi.width, fi.height);
  if (valid &&
      (!m_ahead.HasRoom(fi.channel, h.dataLength) || m_p.m_pSink->QueuedFrames(fi.channel) >= kMaxQueued))
    return Ahead::kFull;
  uint32_t following = 0;
  const bool more = m_cur.set->NextFrame(*m_cur.seg, at, &following);
  m_cur.pos = more ? following : at;
  m_cur.atEnd = !more;
  if (!valid) return Ahead::kRead;
  if (!m_cur.set->ReadFrame(at, &h, &m_data)) {
    m_cur.atEnd = true;
    return Ahead::kEnd;
  }
  fi.dataLength = uint32_t(m_data.size());
  ClipFrameLength(&fi);
  NameFrame(h, fi);
  Stamp(fi, at, more ? following : 0);
  m_ahead.Send(fi, at, m_p.m_pSink->WatermarkOn() ? MarkOf(h) : 0, m_data.data(), m_data.size(),
               FrameCodec(h, m_cur.set->Codec()));
  m_seekLanding = false;
  return Ahead::kRead;
}

// At normal speed with a sink that decodes ahead: tops the frames sent ahead
// up past the frame shown at `shownMs`, in one burst, within the bounds;
// true when it read any. `full` tells whether a bound stopped it.
bool CLocalPlayThread::Reader::Refill(int state, int speed, int64_t shownMs, bool* full) {
  if (full) *full = false;
  if (!m_aheadSink || state != LPLAY_FORWARD || speed != 1 || !m_ahead.NeedsRefill(shownMs)) return false;
  bool read = false;
  while (!m_cur.atEnd && m_ahead.LeadMs(shownMs) < CReadAhead::kAheadMs && !m_p.Interrupted(speed)) {
    const Ahead a = ReadAhead();
    if (a == Ahead::kFull) {
      if (full) *full = true;
      break;
    }
    read = a == Ahead::kRead || read;
  }
  return read;
}

// Shows a frame sent ahead, then paces it.
void CLocalPlayThread::Reader::ShowAhead(const CReadAhead::Frame& f, int state, int speed) {
  StartSound(state, speed, FrameMs(f.info), f.at);
  m_seekLanding = false;
  Announce(f.info);
  m_shownAt[f.info.channel & 15] = PlaceOf(f.at);
  m_ahead.Show(f);
  if (!Shown(f.info, [&] { return f.mark; }, speed)) return;
  Pace(FrameMs(f.info), f.info.channel, state, speed);
}

// The frames sent ahead and not shown are given up: the reader reads on from
// the oldest of them.
void CLocalPlayThread::Reader::DropAhead() {
  if (m_ahead.Empty()) return;
  m_cur.pos = m_ahead.Front().at;
  m_cur.atEnd = false;
  m_ahead.DropAll();
}

// The frame sent ahead next, going forward: the rules of the state as for a
// frame read from the file; the one a step stops at stays for the next.
void CLocalPlayThread::Reader::TakeAhead(int state, int speed) {
  const CReadAhead::Frame f = m_ahead.Take();
  const int ch = f.info.channel;
  const bool key = IsKey(f.info);
  if (state == LPLAY_STEP_FORWARD) {
    if (m_seekLanding && !key) {
      m_ahead.Drop(f);
      return;
    }
    if ((m_stepMask >> ch) & 1) {
      m_ahead.PutBack(f);
      if (m_seekLanding) m_p.m_byRefresh = 1;
      m_seekLanding = false;
      PauseHere();
      return;
    }
    if (!((m_p.m_pSink->ShownMask() >> ch) & 1) || (!key && m_p.m_byRefresh.load())) {
      m_ahead.Drop(f);
      return;
    }
    m_stepMask = uint16_t(m_stepMask | (1u << ch));
    ShowAhead(f, state, speed);
    return;
  }
  const bool everyFrame = (state == LPLAY_FORWARD && speed == 1) || state == LPLAY_SLOW_FORWARD;
  if (!everyFrame) {
    const int div = KeyDivisor(speed);
    if (!key || (div > 1 && m_skip[ch] < div - 1)) {
      if (key) ++m_skip[ch];
      m_ahead.Drop(f);
      return;
    }
    if (div > 1) m_skip[ch] = 0;
  }
  ShowAhead(f, state, speed);
}

// ---- Pace ----

// Waits until the frame at `t` shown last is due at the speed (topping the
// frames sent ahead up meanwhile). Going forward at normal or slow speed a
// frame whose clock went back re-bases the pacing (StepBackOrigin).
void CLocalPlayThread::Reader::Pace(int64_t t, int channel, int state, int speed) {
  if (state != LPLAY_FORWARD && state != LPLAY_BACKWARD && state != LPLAY_SLOW_BACKWARD &&
      state != LPLAY_SLOW_FORWARD)
    return;
  m_p.m_videoTime = t;
  const int64_t waitStart = m_clock.Now();
  const bool slow = state == LPLAY_SLOW_FORWARD;
  if (slow || (state == LPLAY_FORWARD && speed == 1)) {
    const int64_t clockMs = m_origin + (waitStart - m_originTick) / (slow ? 2 : 1);
    if (const std::optional<int64_t> origin = StepBackOrigin(m_times, channel, t, clockMs)) {
      m_origin = *origin;
      m_originTick = waitStart;
    }
    NoteFrameTime(m_times, channel, t);
  }
  PaceDelta(state, speed, t, m_origin, &m_delta);
  while (!m_p.Interrupted(speed) && !m_p.m_byRefresh.load()) {
    const int64_t now = m_clock.Now();
    if (now - m_originTick >= m_delta) break;
    if (now - waitStart >= kGapMs) {
      m_origin = t;
      m_originTick = now;
      break;
    }
    if (Refill(state, speed, t)) continue;
    m_clock.WaitUntil(std::min(m_originTick + m_delta, waitStart + kGapMs), [&] { return m_p.Interrupted(speed); });
  }
}

}  // namespace vidarc
