#include "recordings/playreader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

bool IsForward(int state) {
  return state == LPLAY_FORWARD || state == LPLAY_SLOW_FORWARD || state == LPLAY_STEP_FORWARD;
}
bool IsBackward(int state) {
  return state == LPLAY_BACKWARD || state == LPLAY_SLOW_BACKWARD || state == LPLAY_STEP_BACK;
}
bool IsStep(int state) { return state == LPLAY_STEP_FORWARD || state == LPLAY_STEP_BACK; }
// The states whose frames wait for their recorded time.
bool IsPaced(int state) {
  return state == LPLAY_FORWARD || state == LPLAY_BACKWARD || state == LPLAY_SLOW_BACKWARD ||
         state == LPLAY_SLOW_FORWARD;
}

// The camera name of the frame record into the frame's information.
void NameFrame(const FrameRecordHeader& h, FrameInfo& fi) {
  const std::string name = CameraNameOf(h);
  std::memset(fi.channelName, 0, sizeof fi.channelName);
  std::memcpy(fi.channelName, name.data(), std::min(name.size(), sizeof fi.channelName - 1));
}

// The watermark of a frame this program wrote, its data `data`.
int MarkOf(const FrameRecordHeader& h, const std::vector<uint8_t>& data) {
  if (h.recorder[3] != 2) return 0;
  const uint16_t want = uint16_t((h.recorder[6] << 8) | h.recorder[13]);
  const uint16_t got = uint16_t(SumChunkHeads(data.data(), int(data.size())));
  return want == got ? 1 : 2;
}

}  // namespace

CPlayReader::CPlayReader(const Parts& parts) : m_parts(parts), m_ahead(parts.ahead) {
  // A read that grows with the file (a pair table walked) gives up at Stop.
  m_cur.stop = [this] { return m_parts.player.Stopping(); };
}

// At normal speed, with a sink that decodes ahead, the reader sends frames
// to their decoders a little before their time, a burst at a time
// (CReadAhead), and shows each held picture when it is due; every other
// state takes the frames sent ahead first, by the same rule as frames read
// now, and the backward states, seeks and stops give them up.
void CPlayReader::Run() {
  // The state it starts in (Start's), before any command.
  m_parts.sink.PlayerState(m_parts.facts.State(), m_parts.facts.Speed());
  while (!m_parts.player.Stopping() && Turn()) {
  }
  m_ahead.DropAll();
  m_parts.sound.Stop();
}

bool CPlayReader::Turn() {
  const Taken c = TakeControl();
  if (c != Taken::kGoOn) return c != Taken::kEnd;
  const int state = m_parts.facts.State();
  const int speed = m_parts.facts.Speed();
  const bool forward = IsForward(state);
  if (!PrepareRunUp(state)) return false;
  if (!forward) DropAhead();
  if (forward && SendAhead(state, speed)) return true;
  if (m_cur.atEnd) return AtNodeEnd(state, forward);
  PlayRecord rec;
  if (!m_cur.ReadRecord(forward, &rec)) return true;
  if (state == LPLAY_STEP_FORWARD && m_runUp.Running())
    RunUpFrame(rec, state, speed);
  else
    FileFrame(rec, state, speed, forward);
  return true;
}

// ---- Take the commands ----

CPlayReader::Taken CPlayReader::TakeControl() {
  if (m_needOpen) {
    if (!OpenNode(m_parts.facts.State(), Entry::kReset)) return Taken::kEnd;
    m_needOpen = false;
  }
  PlayerCommand cmd;
  if (m_parts.player.TakeCommand(&cmd)) Take(cmd);
  const int state = m_parts.facts.State();
  const int speed = m_parts.facts.Speed();
  if (m_seekTo) return Seek(state) ? Taken::kTurnDone : Taken::kEnd;
  if (state == LPLAY_PAUSE || (state == LPLAY_FORWARD && speed == 0) || (!IsForward(state) && !IsBackward(state))) {
    m_panes.StepOver();
    m_parts.clock.WaitUntil(m_parts.clock.Now() + 50, [&] { return m_parts.player.Interrupted(); });
    return Taken::kTurnDone;
  }
  return Taken::kGoOn;
}

void CPlayReader::Take(const PlayerCommand& cmd) {
  if (cmd.sliderChanged) m_sliderHeld = cmd.sliderHeld;
  Apply(cmd.control);
  if (cmd.seek) m_seekTo = cmd.target;
  const int state = m_parts.facts.State();
  if (cmd.refreshPaused && state == LPLAY_PAUSE && !m_seekTo && m_parts.facts.FramesRead() > 0) {
    // New panes while paused: land on the key frame of the shown second
    // again and step once, so that every shown pane gets its picture (the
    // decoders restart there; a picture between key frames cannot be
    // shown alone).
    m_seekTo = int32_t(m_shownMs / 1000);
    Apply(NextPlayerControl(state, m_parts.facts.Speed(), LPLAY_STEP_FORWARD));
  }
}

void CPlayReader::Apply(const PlayerControl& c) {
  if (!c.known) return;
  if (c.restart) m_stream.Restart();
  if (c.rebase) m_pace.Rebase();
  if (c.stopSound) m_parts.sound.Stop();
  const bool changed = m_parts.facts.State() != c.state || m_parts.facts.Speed() != c.speed;
  m_parts.facts.SetState(c.state, c.speed);
  if (changed) m_parts.sink.PlayerState(c.state, c.speed);
}

bool CPlayReader::Seek(int state) {
  const int32_t target = *m_seekTo;
  m_seekTo.reset();
  m_seeking = true;
  m_runUp.End();
  m_ahead.DropAll();
  m_parts.sound.Stop();
  PlayNode* n = m_parts.list.m_pPlayHead;
  while (n->end < target && n->next) n = n->next;
  while (n->start > target && n->prev) n = n->prev;
  if (n != m_parts.list.m_pPlayHead || !m_cur.opened) {
    m_parts.list.m_pPlayHead = n;
    if (!OpenNode(state, Entry::kContinued)) return false;
  }
  m_cur.pos = SeekLanding(*m_cur.set, *m_cur.seg, target, m_cur.stop);
  // Past the segment's last second: a step shows its last frame.
  m_runUp.Landed(target > n->end ? m_cur.pos : 0);
  m_cur.atEnd = false;
  // The decoders start anew at the landing (a key frame: a step passes
  // over what they cannot show), and the pacing from it.
  m_stream.Restart();
  m_pace.Rebase();
  m_panes.Forget();
  m_seeking = false;
  return true;
}

bool CPlayReader::PrepareRunUp(int state) {
  const uint32_t gapLast = m_runUp.TakeLanding();
  if (state != LPLAY_STEP_FORWARD) m_runUp.End();
  return !gapLast || state != LPLAY_STEP_FORWARD || StartRunUp(gapLast);
}

// The step after a seek into a gap shows each shown channel's last frame
// before it: the run begins at the earliest of the key frames those frames
// are decoded from, in the segment before the gap or one before it in the
// recording, and queues each channel's frames from its own key frame on.
bool CPlayReader::StartRunUp(uint32_t gapLast) {
  PlayNode* gap = m_cur.node;
  const uint16_t wanted = uint16_t(m_parts.sink.ShownMask() & (gap->recordingMask | gap->videoMask));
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
  uint64_t from[16], last[16];
  for (int c = 0; c < 16; ++c) {
    const bool keyed = (plan.keyed >> c) & 1;
    from[c] = keyed ? place(plan.key[c]) : 0;
    last[c] = keyed ? place(plan.last[c]) : 0;
  }
  m_runUp.Begin(m_cur.PlaceOf(gapLast), from, last);
  if (hops[plan.start.hop] != gap) {
    m_parts.list.m_pPlayHead = hops[plan.start.hop];
    if (!OpenNode(LPLAY_STEP_FORWARD, Entry::kContinued)) return false;
  }
  m_cur.pos = plan.start.at;
  m_cur.atEnd = false;
  return true;
}

// ---- Place the cursor ----

// The slider's range: the node's recording, every segment of its set and of
// the sets chained to it.
void CPlayReader::SetRange(const PlayNode* n) {
  m_parts.facts.SetRange(n->recordingStart, n->recordingEnd);
  m_parts.sink.SliderRange(SliderSpan(n->recordingStart, n->recordingEnd));
}

void CPlayReader::FullReset(PlayNode* n) {
  for (int c = 0; c < 16; ++c) m_parts.sink.WatermarkMark(c, -1);
  m_panes.ForgetKeys();
  m_parts.sound.Stop();
  m_runUp.Reset();
  m_stream.Restart();
  m_pace.Rebase();
  m_panes.StepOver();
  // The layout of the whole recording, so that its segments, whatever
  // channels each holds, play in one.
  const int layout = n->recordingMask | n->videoMask;
  if (layout != m_lastVideoMask) {
    m_lastVideoMask = layout;
    m_parts.sink.NodeOpened(uint16_t(layout));
  }
  SetRange(n);
}

// Opens the cursor's node for the state; false when it cannot be read.
// Playing into the neighbouring segment of the same recording, either way,
// keeps the pacing and the layout (going forward its sound starts again in
// the new segment); entering any other node that does not continue the one
// before resets both.
bool CPlayReader::OpenNode(int state, Entry entry) {
  PlayNode* n = m_parts.list.m_pPlayHead;
  if (!n) return false;
  const bool seeking = m_seeking;
  if (entry == Entry::kReset && !seeking) FullReset(n);
  if (entry == Entry::kNextSegment && !seeking) m_parts.sound.Stop();
  if (!m_cur.Open(n)) return false;
  m_parts.facts.SetNode(n);
  m_parts.facts.SetNodeAudio(n->hasAudio ? n->audioMask : uint16_t(0));
  m_cur.atEnd = false;
  // Within a recording the frames shown move the slider; a step that opens
  // the next segment only to stop at its first frame leaves it where it is.
  const bool slider = !seeking && entry == Entry::kReset && !m_sliderHeld;
  if (IsBackward(state)) {
    m_cur.pos = m_cur.LastFrame();
    if (slider) m_parts.sink.SliderPos(SliderPosOf(m_parts.facts.RangeStart(), m_parts.facts.RangeEnd(), n->end));
  } else {
    m_cur.pos = m_firstOpening ? n->vidStart : m_cur.seg->vidBegin;
    if (m_cur.pos < m_cur.seg->vidBegin || m_cur.pos >= m_cur.seg->vidEnd) m_cur.pos = m_cur.seg->vidBegin;
    if (slider)
      m_parts.sink.SliderPos(
          SliderPosOf(m_parts.facts.RangeStart(), m_parts.facts.RangeEnd(), m_firstOpening ? n->playFrom : n->start));
  }
  m_firstOpening = false;
  m_cur.opened = true;
  return true;
}

// Moves the cursor one node on (dir 1) or back (dir 2); false when the node
// cannot be read (the caller has checked that there is one).
bool CPlayReader::MoveNode(int dir, int state) {
  PlayNode* cur = m_parts.list.m_pPlayHead;
  PlayNode* to = dir == 1 ? cur->next : cur->prev;
  if (!to) return false;
  Entry entry = Entry::kReset;
  if (dir == 1 ? to->fromPrevious : to->intoNext)
    entry = Entry::kContinued;
  else if (dir == 1 && SameRecording(*cur, *to))
    entry = Entry::kNextSegment;
  else if (dir == 2 && SameRecording(*to, *cur))
    entry = Entry::kContinued;  // back into the segment before, at the same pace
  m_parts.list.m_pPlayHead = to;
  return OpenNode(state, entry);
}

bool CPlayReader::AtNodeEnd(int state, bool forward) {
  // Play goes on into any node; a step only within the recording the
  // operator opened (the segments of its set and the sets that continue it).
  const bool stepping = state == LPLAY_STEP_FORWARD || state == LPLAY_STEP_BACK;
  PlayNode* cur = m_parts.list.m_pPlayHead;
  PlayNode* to = forward ? cur->next : cur->prev;
  const bool sameRecording = to && (forward ? SameRecording(*cur, *to) : SameRecording(*to, *cur));
  if (m_runUp.Running() && (m_runUp.Reached() || !sameRecording)) {
    // The run is done: the step rests on the last frame before the gap.
    // The next frame to decode lies past the gap, so the decoders start
    // afresh there.
    if (m_runUp.Reached()) m_cur.pos = uint32_t(m_runUp.To());
    m_cur.atEnd = false;
    m_runUp.End();
    m_stream.Restart();
    m_pace.Rebase();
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

// The reader pauses as the pause button does, and tells it (the window's
// state of the player and the buttons' looks follow what it tells).
void CPlayReader::PauseHere() {
  m_panes.StepOver();
  Apply(NextPlayerControl(m_parts.facts.State(), m_parts.facts.Speed(), LPLAY_PAUSE));
  m_parts.sink.ReaderPaused();
}

// ---- The frame rule ----

FrameFacts CPlayReader::FactsOf(const FrameInfo& fi, uint32_t at, int state, int speed, bool forward,
                                             bool decodable) const {
  const int ch = fi.channel & 15;
  const uint64_t place = m_cur.PlaceOf(at);
  FrameFacts f;
  f.state = state;
  f.speed = speed;
  f.key = IsKey(fi);
  f.decodable = decodable;
  f.paneShown = (m_parts.sink.ShownMask() >> ch) & 1;
  m_panes.Fill(ch, place, forward, &f);
  return f;
}

// Each shown channel's frames from its own key frame to its last before the
// gap, none pausing the step; the decoders' queues bound the run.
void CPlayReader::RunUpFrame(PlayRecord& rec, int state, int speed) {
  const int ch = rec.fi.channel;
  const uint64_t place = m_cur.PlaceOf(rec.at);
  if (m_runUp.Reach(place)) m_cur.atEnd = true;
  if (!m_runUp.Queues(ch, place)) return;
  if (!((m_parts.sink.ShownMask() >> ch) & 1)) return;
  while (m_parts.sink.QueuedFrames(ch) > kMaxQueued && !m_parts.player.Interrupted())
    m_parts.clock.WaitUntil(m_parts.clock.Now() + 5, [&] { return m_parts.player.Interrupted(); });
  if (!m_cur.ReadData(rec)) return;
  ShowRead(rec, state, speed, true);
}

// A frame read from the file now: judged, and when shown, sent to its
// decoder once it is due. A frame whose wait a command ends stays for the
// next turn, unshown.
void CPlayReader::FileFrame(PlayRecord& rec, int state, int speed, bool forward) {
  const int ch = rec.fi.channel;
  const bool decodable = m_stream.WouldDecode(ch, IsKey(rec.fi), rec.at);
  switch (JudgeFrame(FactsOf(rec.fi, rec.at, state, speed, forward, decodable))) {
    case FrameVerdict::kPassKey:
      m_panes.KeyPassed(ch);
      return;
    case FrameVerdict::kPass:
      return;
    case FrameVerdict::kStepDone:
      // The step rests before this record: the next one starts here.
      m_cur.pos = rec.at;
      m_cur.atEnd = false;
      PauseHere();
      return;
    case FrameVerdict::kShow:
      break;
  }
  if (!IsStep(state) && !WaitForDecoder(ch)) {
    m_cur.pos = rec.at;
    m_cur.atEnd = false;
    return;
  }
  if (!Due(FrameMs(rec.fi), ch, state, speed, false)) {
    m_cur.pos = rec.at;
    m_cur.atEnd = false;
    return;
  }
  if (!m_cur.ReadData(rec)) return;
  ShowRead(rec, state, speed, forward);
}

// The decoders bound the read-ahead, at every speed: off normal and slow
// forward speed, times that go back are not waited for, and would queue
// frames as fast as they are read.
bool CPlayReader::WaitForDecoder(int channel) {
  while (m_parts.sink.QueuedFrames(channel) > kMaxQueued) {
    if (m_parts.player.Interrupted()) return false;
    m_parts.clock.WaitUntil(m_parts.clock.Now() + 5, [&] { return m_parts.player.Interrupted(); });
  }
  return true;
}

// ---- Show a frame ----

// The frame's stream serial as it is sent (CDecoderStream); whether its
// decoder can show it.
bool CPlayReader::Stamp(FrameInfo& fi, uint32_t at, uint32_t next) {
  bool decodable = false;
  fi.streamSerial = m_stream.Send(fi.channel, IsKey(fi), at, next, &decodable);
  return decodable;
}

// What showing a frame reports: the playback clock, the slider (unless the
// operator holds it or a seek runs) and the time the sound keeps to.
void CPlayReader::Announce(const FrameInfo& fi) {
  m_shownMs = FrameMs(fi);
  m_parts.facts.SetVideoTimeMs(m_shownMs);
  m_parts.sink.PlayTime(int32_t(fi.timeSec));
  if (!m_seeking && !m_sliderHeld) {
    // Recorder seconds are signed, as in the play list.
    const int32_t t = int32_t(fi.timeSec);
    const int64_t pos = int64_t(t) - m_parts.facts.RangeStart();
    if (pos >= 0 && pos <= int64_t(m_parts.facts.RangeEnd()) - m_parts.facts.RangeStart())
      m_parts.sink.SliderPos(SliderPosOf(m_parts.facts.RangeStart(), m_parts.facts.RangeEnd(), t));
  }
}

// After a frame was shown: its watermark mark (`mark` when it is checked);
// false when a changed picture paused the reader.
bool CPlayReader::Shown(const FrameInfo& fi, const std::function<int()>& mark, int speed) {
  m_parts.facts.CountFrame();
  if (speed == 1 && m_parts.sink.WatermarkOn()) {
    const int m = mark();
    m_parts.sink.WatermarkMark(fi.channel, m);
    if (m == 2) {
      PauseHere();
      return false;
    }
  } else {
    m_parts.sink.WatermarkMark(fi.channel, -1);
  }
  return true;
}

void CPlayReader::ShowRead(PlayRecord& rec, int state, int speed, bool forward) {
  NameFrame(rec.h, rec.fi);
  Stamp(rec.fi, rec.at, forward && rec.more ? rec.following : 0);
  StartSound(state, speed, FrameMs(rec.fi), rec.at);
  Announce(rec.fi);
  m_panes.Shown(rec.fi.channel, m_cur.PlaceOf(rec.at), IsStep(state));
  m_parts.sink.QueueFrame(rec.fi, m_cur.data.data(), m_cur.data.size(), FrameCodec(rec.h, m_cur.set->Codec()));
  Shown(rec.fi, [&] { return MarkOf(rec.h, m_cur.data); }, speed);
}

// The sound of the node at normal forward speed, from the frame at `at`.
void CPlayReader::StartSound(int state, int speed, int64_t frameMs, uint32_t at) {
  CLocalSoundReader& sound = m_parts.sound;
  if (state == LPLAY_FORWARD && speed == 1 && !sound.Running() && m_cur.node->hasAudio && sound.MayStart() &&
      !m_cur.node->audioSearchFailed)
    sound.Start(m_cur.node, *m_cur.set, frameMs, at, m_parts.clock, m_parts.sink);
}

// ---- Send frames ahead (normal speed) ----

// Going forward the frames sent ahead come first: true when the turn took
// one (or waits for room).
bool CPlayReader::SendAhead(int state, int speed) {
  bool full = false;
  Refill(state, speed, m_shownMs, &full);
  if (!m_ahead.Empty()) {
    TakeAhead(state, speed);
    return true;
  }
  if (full) {
    // Nothing kept and the decoder of the next frame still busy with frames
    // shown (a rush through times that went back).
    m_parts.clock.WaitUntil(m_parts.clock.Now() + 5, [&] { return m_parts.player.Interrupted(); });
    return true;
  }
  return false;
}

// Reads the record at the position at normal speed and sends it ahead to its
// decoding thread: kRead, or kEnd at the node's end or a record that cannot
// be read (which ends the node there), or kFull (the file left at the
// record) when its channel or the bytes kept are at their bound, or its
// decoder has as many frames queued as off normal speed.
CPlayReader::Ahead CPlayReader::ReadAhead() {
  FrameRecordHeader h;
  const uint32_t at = m_cur.pos;
  if (!m_cur.ReadHeader(&h)) {
    m_cur.atEnd = true;
    return Ahead::kEnd;
  }
  FrameInfo fi{};
  ParseFrameDescriptor(h.descriptor, &fi);
  fi.channel &= 15;
  const bool valid = IsValidResolution(fi.width, fi.height);
  if (valid &&
      (!m_ahead.HasRoom(fi.channel, h.dataLength) || m_parts.sink.QueuedFrames(fi.channel) >= kMaxQueued))
    return Ahead::kFull;
  uint32_t following = 0;
  const bool more = m_cur.set->NextFrame(*m_cur.seg, at, &following);
  m_cur.pos = more ? following : at;
  m_cur.atEnd = !more;
  if (!valid) return Ahead::kRead;
  if (!m_cur.set->ReadFrame(at, &h, &m_cur.data)) {
    m_cur.atEnd = true;
    return Ahead::kEnd;
  }
  fi.dataLength = uint32_t(m_cur.data.size());
  ClipFrameLength(&fi);
  NameFrame(h, fi);
  const bool decodable = Stamp(fi, at, more ? following : 0);
  const int mark = m_parts.sink.WatermarkOn() ? MarkOf(h, m_cur.data) : 0;
  m_ahead.Send(fi, at, mark, decodable, m_cur.data.data(), m_cur.data.size(), FrameCodec(h, m_cur.set->Codec()));
  return Ahead::kRead;
}

// At normal speed with a sink that decodes ahead: tops the frames sent ahead
// up past the frame shown at `shownMs`, in one burst, within the bounds;
// true when it read any. `full` tells whether a bound stopped it.
bool CPlayReader::Refill(int state, int speed, int64_t shownMs, bool* full) {
  if (full) *full = false;
  if (!m_parts.ahead || state != LPLAY_FORWARD || speed != 1 || !m_ahead.NeedsRefill(shownMs)) return false;
  bool read = false;
  while (!m_cur.atEnd && m_ahead.LeadMs(shownMs) < CReadAhead::kAheadMs && !m_parts.player.Interrupted()) {
    const Ahead a = ReadAhead();
    if (a == Ahead::kFull) {
      if (full) *full = true;
      break;
    }
    read = a == Ahead::kRead || read;
  }
  return read;
}

// Shows a frame sent ahead (its picture is decoded and held).
void CPlayReader::ShowAhead(const CReadAhead::Frame& f, int state, int speed) {
  StartSound(state, speed, FrameMs(f.info), f.at);
  Announce(f.info);
  m_panes.Shown(f.info.channel, m_cur.PlaceOf(f.at), IsStep(state));
  m_ahead.Show(f);
  Shown(f.info, [&] { return f.mark; }, speed);
}

// The frames sent ahead and not shown are given up: the reader reads on from
// the oldest of them.
void CPlayReader::DropAhead() {
  if (m_ahead.Empty()) return;
  m_cur.pos = m_ahead.Front().at;
  m_cur.atEnd = false;
  m_ahead.DropAll();
}

// The frame sent ahead next, going forward, by the rule a frame read now
// goes by. It stays kept (and counted against the bounds) while it waits
// for its time; the one a step rests before, and one whose wait a command
// ends, stay for the next turn.
void CPlayReader::TakeAhead(int state, int speed) {
  const CReadAhead::Frame f = m_ahead.Front();
  const int ch = f.info.channel & 15;
  switch (JudgeFrame(FactsOf(f.info, f.at, state, speed, true, f.decodable))) {
    case FrameVerdict::kPassKey:
      m_panes.KeyPassed(ch);
      m_ahead.Drop(m_ahead.Take());
      return;
    case FrameVerdict::kPass:
      m_ahead.Drop(m_ahead.Take());
      return;
    case FrameVerdict::kStepDone:
      PauseHere();
      return;
    case FrameVerdict::kShow:
      break;
  }
  if (!Due(FrameMs(f.info), ch, state, speed, true)) return;
  ShowAhead(m_ahead.Take(), state, speed);
}

// ---- Pace ----

// Waits until the frame at `t` is due (CLocalPacer), topping the frames sent
// ahead up meanwhile when asked; false when a command or the stop came
// first.
bool CPlayReader::Due(int64_t t, int channel, int state, int speed, bool refill) {
  m_pace.Begin(t, channel, state, speed, m_parts.clock.Now());
  if (!IsPaced(state)) return true;
  for (;;) {
    if (m_pace.Due(t, m_parts.clock.Now())) return true;
    if (m_parts.player.Interrupted()) return false;
    if (refill && Refill(state, speed, t)) continue;
    m_parts.clock.WaitUntil(m_pace.WakeAt(), [&] { return m_parts.player.Interrupted(); });
  }
}

}  // namespace vidarc
