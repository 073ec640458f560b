/*
 * Simulates the recorder's archive playback over the recorder simulator's connection. CPlaybackSim
 * registers its handlers on the CRecorderSim and keeps a cache of encoded test frames per channel,
 * which Prepare builds. OnRequest checks a play request, resets the position, speed and allowance,
 * announces the channels and the time, and then starts Loop on its own thread. OnCommand runs
 * under m_lock and changes the allowance, pause, step, speed code, channel mask or event position,
 * then wakes Loop. Loop sends one frame for each channel in the mask per tick as PLAY_DATA
 * fragments, spending one credit each, and holds m_lock except while sending.
 */
#include "play_sim.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "g726gen.h"
#include "h264camera.h"
#include "h264pcm.h"
#include "mpeg4gen.h"
#include "recorder_sim.h"
#include "net/recformat.h"
#include "util/bytes.h"
#include "util/crc32.h"

namespace vidarc::sim {

namespace {

// Written at offset 16 of every audio block SendAudio builds.
constexpr uint32_t kAudioMarker = 0x2518F049;
// Forward presses raise the code from 11 up to 16, and backward presses lower it from 9 down to 4;
// Loop moves the position by 0 for code 10.
constexpr int kSpeedForward = 11, kSpeedBackward = 9;

}  // namespace

// Returns 0 for codes outside 4 to 9, so forward play is paced only by credits. For example, code
// 6 at fps 25 uses kTimes[2] = 16, giving 1000 / 400 = 2 ms; code 4 at fps 25 gives 1000 / 6400 =
// 0, so no pacing.
int BackwardTickMs(int code, int fps) {
  // The client paces forward frames by their times and grants frames as it
  // shows them; backward, at the first speed (code 9) it keeps the delay of
  // the frame before, so the recorder sends at the pace the code stands
  // for: 9 and 8 normal speed, then 4, 16, 64 and 256 times as fast.
  static constexpr int kTimes[] = {256, 64, 16, 4, 1, 1};  // codes 4 to 9
  if (code < 4 || code > kSpeedBackward) return 0;
  return 1000 / (std::max(1, fps) * kTimes[code - 4]);
}

namespace {

}  // namespace

CPlaybackSim::CPlaybackSim(CRecorderSim& sim) : m_sim(sim) {}

// Stop joins the worker before the members it uses are destroyed.
CPlaybackSim::~CPlaybackSim() { Stop(); }

void CPlaybackSim::Attach() {
  for (uint16_t c : {PLAY_ON_REQ, EVENT_PLAY_REQ})
    m_sim.SetHandler(c, [this](CRecorderSim&, const Message& m) { OnRequest(m); });
  for (uint16_t c : {PLAY_CH_SET, PLAY_PAUSE, PLAY_FORWARD, PLAY_BACKWARD, PLAY_NEXT_STEP, PLAY_PREV_STEP,
                     PLAY_CH_CHANGE, PLAY_VIEW_CH, RPLAY_STOP, RPLAY_FORWARD_MODE, RPLAY_BACKWARD_MODE})
    m_sim.SetHandler(c, [this](CRecorderSim&, const Message& m) { OnCommand(m); });
}

// m_quit is set and the wait is woken before the join, so a Loop blocked in wait_for or wait_until
// sees the flag and returns.
void CPlaybackSim::Stop() {
  m_quit = true;
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
  m_run = false;
}

int CPlaybackSim::Width() const { return m_sim.live().width; }
int CPlaybackSim::Height() const { return m_sim.live().height; }

// Whole seconds only: frame 60 at fps 25 gives start + 2.
uint32_t CPlaybackSim::TimeOf(int64_t frame) const {
  return m_cfg.start + uint32_t(frame / std::max(1, m_cfg.fps));
}

std::vector<uint8_t> CPlaybackSim::Picture(int channel, int64_t frame) const {
  std::vector<uint8_t> pic;
  const int loop = std::max(1, m_cfg.loop);
  streamgen::DrawTestPicture(channel, int(frame % loop), Width(), Height(), pic);
  return pic;
}

// Prepare runs first so the cache matches the current live settings. The channel is masked to 0 to
// 15, the index wraps at the loop length, and an empty channel yields an empty vector.
std::vector<uint8_t> CPlaybackSim::FrameData(int channel, int64_t frame) {
  Prepare();
  std::lock_guard<std::mutex> g(m_framesLock);
  const auto& f = m_frames[channel & 15];
  if (f.empty()) return {};
  return f[size_t(frame % int64_t(f.size()))];
}

// A channel with no key list counts every frame as key.
bool CPlaybackSim::FrameIsKey(int channel, int64_t frame) {
  Prepare();
  std::lock_guard<std::mutex> g(m_framesLock);
  const auto& k = m_keys[channel & 15];
  return k.empty() || k[size_t(frame % int64_t(k.size()))];
}

// Rebuilds only when size, codec, camera mode, loop length or key interval changed, or channel 0
// is empty. With channel_num 0, channel 0 stays empty, so every call rebuilds.
void CPlaybackSim::Prepare() {
  std::lock_guard<std::mutex> g(m_framesLock);
  const int w = Width(), h = Height();
  const bool mpeg4 = m_sim.LiveIsMpeg4();
  const bool camera = !mpeg4 && m_sim.live().cameraH264;
  const int loop = std::max(1, m_cfg.loop);
  const int keyInterval = std::max(1, m_cfg.keyInterval);
  if (w == m_w && h == m_h && mpeg4 == m_mpeg4 && camera == m_camera && loop == m_loop &&
      keyInterval == m_keyInterval && !m_frames[0].empty())
    return;
  // Channels at or beyond channel_num keep empty lists, and SendFrame skips them.
  const int channels = std::min<int>(m_sim.profile().hello.channel_num, 16);
  for (int c = 0; c < 16; ++c) {
    m_frames[c].clear();
    m_keys[c].clear();
    if (c >= channels) continue;
    if (camera) {
      const int interval = std::max(1, m_sim.live().keyInterval);
      // Rounded down to whole key intervals, with at least one: loopFrames 100 and interval 30
      // give 90 frames.
      const int frames = std::max(m_sim.live().loopFrames, interval) / interval * interval;
      auto s = streamgen::CameraH264Loop(c, w, h, frames, interval);
      m_frames[c] = s->packets;
      m_keys[c] = s->key;
      continue;
    }
    if (mpeg4) {
      auto s = streamgen::Mpeg4TestLoop(c, w, h, loop, keyInterval);
      for (const auto& p : s->packets) m_frames[c].push_back(streamgen::CutToPicture(p));
      m_keys[c] = s->key;
    } else {
      streamgen::H264PcmWriter writer(w, h);
      std::vector<uint8_t> pic, prev;
      for (int i = 0; i < loop; ++i) {
        streamgen::DrawTestPicture(c, i, w, h, pic);
        // The first frame is always key (0 % k == 0), so PFrame is only reached once prev holds a
        // picture; the swap keeps the last picture as the reference.
        const bool key = i % keyInterval == 0;
        m_frames[c].push_back(key ? writer.KeyFrame(pic.data()) : writer.PFrame(pic.data(), prev.data()));
        m_keys[c].push_back(key);
        prev.swap(pic);
      }
    }
  }
  // Stored only after the build, so the next call can skip it.
  m_w = w;
  m_h = h;
  m_mpeg4 = mpeg4;
  m_camera = camera;
  m_loop = loop;
  m_keyInterval = keyInterval;
}

// Checks in order: silent means no reply at all, a configured reason gives a NACK, and a wrong
// size gives NACK 1.
void CPlaybackSim::OnRequest(const Message& m) {
  if (m_cfg.silent) return;
  if (m_cfg.nackReason != 0) {
    m_sim.SendReason(PLAY_ON_NACK, m_cfg.nackReason);
    return;
  }
  if (m.payload.size() != 24) {
    m_sim.SendReason(PLAY_ON_NACK, 1);
    return;
  }
  // Layout: channel mask at 0, event type byte at 4, event ids at 8 to 15, start time at 16.
  const uint32_t mask = GetBE32(m.payload.data());
  const uint32_t from = GetBE32(m.payload.data() + 16);
  // A time outside the archive moves it to the 86400-second day holding that time. For example,
  // from = 90000 gives start 86400 and 86400 seconds.
  if (from < m_cfg.start || from >= m_cfg.start + m_cfg.seconds) {
    // Every day the search window finds has its recordings: the archive
    // moves to the day asked.
    m_cfg.start = from - from % 86400;
    m_cfg.seconds = 86400;
  }
  // The old worker is joined before its state is reset, so only one Loop thread ever runs.
  Stop();
  Prepare();
  const int channels = std::min<int>(m_sim.profile().hello.channel_num, 16);
  // Only existing channels survive: 4 channels give 0xF, and 0 channels give 0, which leaves Loop
  // idle.
  const uint32_t available = channels >= 16 ? 0xFFFFu : ((1u << channels) - 1);
  m_mask = mask & available;
  // Position counts frames: (from − start) seconds × fps.
  m_pos = int64_t(from - m_cfg.start) * m_cfg.fps;
  m_code = kSpeedForward;
  m_paused = false;
  m_stepPending = 0;
  // Nothing is sent until the client grants frames with PLAY_CH_SET.
  m_credits = 0;
  m_sent = 0;
  m_granted = 0;
  m_exceeded = false;
  m_doneSent = false;
  m_tickChannel = 0;
  m_tickDue = {};
  // A step before any frame is sent moves relative to the start position.
  m_lastSent = m_pos.load();
  // An event playback remembers its event: the jumps name it again.
  m_eventPlay = m.header.Command() == EVENT_PLAY_REQ;
  m_eventTypes = m.payload[4];
  std::copy(m.payload.begin() + 8, m.payload.begin() + 16, m_eventIds.begin());
  m_sim.SendMessage(PLAY_ON_ACK);
  std::vector<uint8_t> info(4);
  PutBE32(info.data(), m_mask.load());
  m_sim.SendMessage(PLAY_CHANNEL_INFO, info);
  std::vector<uint8_t> abs(8, 0);
  PutBE32(abs.data(), from);
  m_sim.SendMessage(PLAY_ABSTIME_CHANGE, abs);
  if (m_cfg.shortRecordFirst) m_sim.SendMessage(PLAY_DATA, std::vector<uint8_t>(100, 0x11), kSpeedForward, true);
  // Cleared only after Stop has joined the old thread.
  m_quit = false;
  m_run = true;
  m_thread = std::thread(&CPlaybackSim::Loop, this);
}

void CPlaybackSim::OnCommand(const Message& m) {
  const uint16_t cmd = m.header.Command();
  const auto& p = m.payload;
  std::lock_guard<std::mutex> g(m_lock);
  switch (cmd) {
    case PLAY_CH_SET:
      if (p.size() == 4) {
        // A new allowance replaces what was left of the last one.
        m_credits = int64_t(GetBE32(p.data()));
        m_granted += GetBE32(p.data());
      }
      break;
    case PLAY_PAUSE:
      // A pause ends the allowance: frames go again when the client grants.
      m_paused = true;
      m_credits = 0;
      break;
    case PLAY_NEXT_STEP:
    case PLAY_PREV_STEP:
      // The step is taken from the last frame sent. Loop sends that frame for every masked channel
      // and then clears m_stepPending.
      m_stepPending = cmd == PLAY_NEXT_STEP ? 1 : -1;
      m_pos = m_lastSent + m_stepPending.load();
      m_tickChannel = 0;
      break;
    case PLAY_FORWARD:
    case PLAY_BACKWARD: {
      const bool fwd = cmd == PLAY_FORWARD;
      // Same layout as the play request: mask at 0, time at 16. A time before the archive start
      // leaves the position unchanged.
      if (p.size() == 24) {
        // Leaving a pause: from the given time, for the given channels.
        const uint32_t t = GetBE32(p.data() + 16);
        m_mask = GetBE32(p.data()) & 0xFFFF;
        if (t >= m_cfg.start) m_pos = int64_t(t - m_cfg.start) * m_cfg.fps;
        m_code = fwd ? kSpeedForward : kSpeedBackward;
      } else if (m_paused) {
        // Out of a pause or a step: normal speed.
        m_code = fwd ? kSpeedForward : kSpeedBackward;
      } else {
        // Each press the next speed in its direction.
        const int c = m_code.load();
        // Forward: 11 goes to 12 and so on, 16 stays at 16, and any other code goes to 11.
        // Backward mirrors this from 9 down to 4.
        if (fwd) m_code = (c >= kSpeedForward && c < 16) ? c + 1 : (c == 16 ? 16 : kSpeedForward);
        else m_code = (c <= kSpeedBackward && c > 4) ? c - 1 : (c == 4 ? 4 : kSpeedBackward);
      }
      m_paused = false;
      m_stepPending = 0;
      m_tickChannel = 0;
      m_doneSent = false;
      m_tickDue = {};  // the new speed's pace starts now
      break;
    }
    case PLAY_CH_CHANGE:
    case PLAY_VIEW_CH:
      if (p.size() == 4) m_mask = GetBE32(p.data()) & 0xFFFF;
      break;
    case RPLAY_STOP:
      // Does not join the thread; Loop ends at its next check of m_quit.
      m_quit = true;
      m_sim.SendMessage(PLAY_OFF_ACK);
      break;
    case RPLAY_FORWARD_MODE:
    case RPLAY_BACKWARD_MODE:
      if (p.size() == 16) {
        // Only in an event playback, for its event (the ids as sent) and
        // the kind it asked for (the kind byte's bit in the type mask).
        const bool ours = m_eventPlay && std::equal(m_eventIds.begin(), m_eventIds.end(), p.begin()) &&
                          p[12] < 8 && (1u << p[12]) == m_eventTypes;
        if (!ours) {
          ++m_jumpsIgnored;
          break;
        }
        // To the start of the next or previous event of the archive.
        const uint32_t t = GetBE32(p.data() + 8);
        const uint32_t sp = std::max<uint32_t>(1, m_cfg.eventSpacing);
        uint32_t rel = t > m_cfg.start ? t - m_cfg.start : 0;
        // With spacing 600 and t = start + 1300: forward gives 1800 and backward gives 600; rel
        // 500 backward gives 0. The result is then kept inside the archive.
        rel = cmd == RPLAY_FORWARD_MODE ? (rel / sp + 1) * sp : (rel >= sp ? (rel / sp - 1) * sp : 0);
        rel = std::min(rel, m_cfg.seconds - 1);
        m_pos = int64_t(rel) * m_cfg.fps;
        m_tickChannel = 0;
        std::vector<uint8_t> abs(8, 0);
        PutBE32(abs.data(), m_cfg.start + rel);
        m_sim.SendMessage(PLAY_ABSTIME_CHANGE, abs);
      }
      break;
    default:
      break;
  }
  // Loop is woken after every command, even an ignored one.
  m_wake.notify_all();
}

// Returns true for an empty channel, since there is nothing to send. It returns false only when
// SendBytes fails, and that ends Loop.
bool CPlaybackSim::SendFrame(int c, int64_t frame) {
  std::vector<uint8_t> data;
  bool key = true;
  {
    std::lock_guard<std::mutex> g(m_framesLock);
    const auto& f = m_frames[c];
    if (f.empty()) return true;
    const size_t i = size_t(frame % int64_t(f.size()));
    data = f[i];
    if (i < m_keys[c].size()) key = m_keys[c][i];
  }
  const int fps = std::max(1, m_cfg.fps);
  const uint32_t sec = TimeOf(frame);
  // Sub-second part in units of 1/1048576: frame 60 at fps 25 gives 10 × 41943 = 419430.
  const uint32_t sub = uint32_t(frame % fps) * (1048576u / uint32_t(fps));
  FrameRecordHeader h;
  h.magic = kFrameRecordMagic;
  h.time = sec;
  h.dataLength = uint32_t(data.size());
  h.timeSec = sec;
  h.timeUsec = sub;
  char name[32] = {};
  std::snprintf(name, sizeof name, "Archive %d", c + 1);
  std::memcpy(h.name, name, sizeof h.name);
  h.nameCrc = Crc32(0, h.name, sizeof h.name);
  // The frame type is 0 for a key frame and 1 otherwise.
  BuildFrameDescriptor(c, key ? 0 : 1, m_w, m_h, uint32_t(data.size()), sec, sub, h.descriptor, m_mpeg4);
  std::vector<uint8_t> msg(kFrameRecordHeaderSize + data.size());
  EncodeFrameHeader(h, msg.data());
  std::memcpy(msg.data() + kFrameRecordHeaderSize, data.data(), data.size());
  // Cut into fragments, each header carrying the speed code and the time.
  std::vector<uint8_t> bytes;
  // The fragment size comes from the live settings, defaults to 16384 and is capped at
  // kMaxPayload. For example, a 40000-byte record goes out as 16384, 16384 and 7232 bytes, and
  // only the last fragment carries the last-fragment flag.
  const size_t frag = std::min<size_t>(m_sim.live().fragmentSize ? m_sim.live().fragmentSize : 16384, kMaxPayload);
  for (size_t done = 0; done < msg.size();) {
    const size_t n = std::min(frag, msg.size() - done);
    NetHeader hd = MakeHeader(PLAY_DATA, uint16_t(n), uint32_t(m_code.load()) & 0x3F);
    hd.SetLastFragment(done + n == msg.size());
    hd.word[3] = sec;
    uint8_t raw[kNetHeaderSize];
    EncodeHeader(hd, raw);
    bytes.insert(bytes.end(), raw, raw + kNetHeaderSize);
    bytes.insert(bytes.end(), msg.begin() + long(done), msg.begin() + long(done + n));
    done += n;
  }
  return m_sim.SendBytes(bytes);
}

// A 64-byte head is followed by 48 bytes for each channel in the audio mask, using the tone of the
// channel's parity. Mask 0x5 gives 64 + 96 = 160 bytes.
void CPlaybackSim::SendAudio(int64_t frame) {
  const uint16_t amask = m_cfg.audioMask;
  if (!amask) return;
  std::vector<uint8_t> block(64, 0);
  PutBE32(block.data() + 16, kAudioMarker);
  PutBE32(block.data() + 36, amask);
  PutBE32(block.data() + 40, TimeOf(frame));
  for (int c = 0; c < 16; ++c) {
    if (!((amask >> c) & 1)) continue;
    static const std::vector<uint8_t> tone[2] = {streamgen::MakeG726Tone(0, 16), streamgen::MakeG726Tone(1, 16)};
    const auto& a = tone[c & 1];
    const size_t at = size_t(frame % 16) * 48;
    block.insert(block.end(), a.begin() + long(at), a.begin() + long(at + 48));
  }
  m_sim.SendMessage(PLAY_DATA, block, uint32_t(m_code.load()) & 0x3F, true);
}

// The archive length in frames; positions outside 0 to frames − 1 end the playback.
void CPlaybackSim::Loop() {
  const int64_t frames = int64_t(m_cfg.seconds) * std::max(1, m_cfg.fps);
  int failCount = 0;
  std::unique_lock<std::mutex> lk(m_lock);
  while (!m_quit && !m_sim.StopRequested()) {
    const bool stepping = m_stepPending.load() != 0;
    // Idles while paused without a step, without credits or without channels, waiting 20 ms or
    // until OnCommand notifies.
    if ((m_paused && !stepping) || m_credits.load() <= 0 || m_mask.load() == 0) {
      m_wake.wait_for(lk, std::chrono::milliseconds(20));
      continue;
    }
    const int64_t pos = m_pos.load();
    if (pos < 0 || pos >= frames) {
      // PLAY_ON_DONE goes once: the position is clamped and paused until a forward or backward
      // press clears m_doneSent.
      if (!m_doneSent.exchange(true)) {
        m_pos = std::clamp<int64_t>(pos, 0, frames - 1);
        m_paused = true;
        lk.unlock();
        m_sim.SendMessage(PLAY_ON_DONE);
        lk.lock();
      }
      continue;
    }
    // Backward, each archive frame has its time: the tick waits for it.
    if (!stepping && m_tickChannel == 0) {
      if (const int tickMs = BackwardTickMs(m_code.load(), m_cfg.fps); tickMs > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now < m_tickDue) {
          m_wake.wait_until(lk, m_tickDue);
          continue;
        }
        // A tick that fell behind (credits, a slow client) is not caught up.
        const auto period = std::chrono::milliseconds(tickMs);
        // A late tick restarts from now rather than bursting. For example, with period 40, due 100
        // and now 190: 90 > 40, so the next tick is due at 230.
        m_tickDue = (now - m_tickDue > period ? now : m_tickDue) + period;
      }
    }
    // The next channel of this tick.
    const uint32_t mask = m_mask.load();
    int c = m_tickChannel;
    while (c < 16 && !((mask >> c) & 1)) ++c;
    if (c >= 16) {
      // The tick is whole: on to the next frame (a step stays where it is).
      m_tickChannel = 0;
      if (stepping) {
        m_stepPending = 0;
        continue;
      }
      const int code = m_code.load();
      // Audio follows the video of a tick, and only at normal forward speed.
      if (code == kSpeedForward) {
        lk.unlock();
        SendAudio(pos);
        lk.lock();
      }
      m_pos = pos + (code >= kSpeedForward ? 1 : code <= kSpeedBackward ? -1 : 0);
      continue;
    }
    m_tickChannel = c + 1;
    // One credit per channel frame. spent is read under the lock, so PLAY_DATA_FINISH follows the
    // frame that used the last credit.
    m_credits = m_credits.load() - 1;
    ++m_sent;
    if (m_sent.load() > m_granted.load()) m_exceeded = true;
    m_lastSent = pos;
    const bool spent = m_credits.load() == 0;
    lk.unlock();
    if (!SendFrame(c, pos)) return;
    // The allowance is used up: the client may grant more.
    if (spent) m_sim.SendMessage(PLAY_DATA_FINISH);
    // A negative value disables this; 0 fails after the first frame, since failCount is 1 by then.
    if (m_cfg.failAfterFrames >= 0 && ++failCount >= m_cfg.failAfterFrames) {
      m_sim.SendReason(PLAY_ON_FAIL, m_cfg.failReason);
      lk.lock();
      break;
    }
    lk.lock();
  }
  m_run = false;
}

}  // namespace vidarc::sim
