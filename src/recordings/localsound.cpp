#include "recordings/localsound.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "recordings/playclock.h"
#include "recordings/playcommand.h"
#include "recordings/playpace.h"
#include "recordings/playlist.h"
#include "recordings/playwalk.h"
#include "recordings/recset.h"

namespace vidarc {

bool CLocalSoundReader::Start(PlayNode* node, const CRecSet& set, int64_t frameTimeMs, uint32_t frameOffset,
                              IPlayClock& clock, ILocalSoundOutput& output) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_thread.joinable()) return false;
  if (node->segment < 0 || size_t(node->segment) >= set.Segments().size()) return false;
  const RecSegment& s = set.Segments()[size_t(node->segment)];
  // A search that failed once is not repeated for the node.
  uint32_t audStart = 0;
  if (!FindAudioStart(set, s, frameTimeMs, frameOffset, &audStart)) {
    node->audioSearchFailed = 1;
    return false;
  }
  m_pOut = output.MakeAudioOutput();
  if (!m_pOut) return false;
  int channel = output.AudioChannel();
  if (channel < 0 || channel > 15 || !((node->audioMask >> channel) & 1)) {
    channel = 0;
    while (channel < 16 && !((node->audioMask >> channel) & 1)) ++channel;
    if (channel == 16) {
      m_pOut.reset();
      return false;
    }
    output.SetAudioChannel(channel);
  }
  m_pClock = &clock;
  m_bMayStart = false;
  m_bStop = false;
  m_bRunning = true;
  m_thread = std::thread([this, node, audStart, channel] { Loop(node, audStart, channel); });
  return true;
}

void CLocalSoundReader::Stop() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_bStop = true;
  m_bMayStart = true;
  if (m_pClock) m_pClock->Wake();
  if (m_thread.joinable()) m_thread.join();
  if (m_pOut) {
    m_pOut->Stop(false);
    m_pOut.reset();
  }
}

bool CLocalSoundReader::Stopped() const {
  const int st = m_lead.State();
  return m_bStop.load() || m_lead.Stopping() || m_lead.Speed() != 1 || st == LPLAY_PAUSE ||
         st == LPLAY_SLOW_BACKWARD || st == LPLAY_SLOW_FORWARD;
}

void CLocalSoundReader::Loop(PlayNode* node, uint32_t audStart, int channel) {
  CRecSet set;
  IPlayClock& clock = *m_pClock;
  const auto stopped = [this] { return Stopped(); };
  RecOpenOptions o;
  o.stop = stopped;
  if (set.Open(node->IdxPath(), o) && node->segment >= 0 && size_t(node->segment) < set.Segments().size() &&
      set.HasAudioFile()) {
    const RecSegment& s = set.Segments()[size_t(node->segment)];
    uint32_t at = audStart;
    bool first = true;
    int64_t origin = 0, originTick = 0, offset = 0;
    bool offsetSet = false;
    PaceTimes times;  // the records' times, for a clock set back
    int64_t lastVideo = 0;
    std::vector<uint8_t> blocks;
    while (!stopped()) {
      AudioRecordHeader h;
      // A record that is not a whole audio record ends the node's sound.
      if (!set.ReadAudio(at, &h, &blocks)) break;
      const uint8_t* block = CRecSet::AudioBlockOf(h, blocks, channel);
      const int64_t rec = (int64_t(h.timeSec) - s.start) * 1000 + int64_t(h.timeUsec >> 10);
      if (first) {
        // The record before the segment's first frame (after a gap it is
        // the previous segment's last) is played unpaced: its time would
        // put the origin seconds early and the sound behind the pictures.
        if (int64_t(h.time) < int64_t(s.start)) {
          if (block) m_pOut->AppendRecord(block);
          uint32_t next;
          if (!set.NextAudio(s, at, &next)) break;
          at = next;
          continue;
        }
        // The first record goes with the picture shown as the sound starts:
        // it is due now.
        first = false;
        origin = rec;
        originTick = clock.Now();
      }
      const int64_t waitStart = clock.Now();
      // A record whose clock went back re-bases the pacing as the pictures'
      // does, and its place beside the pictures is measured again.
      if (const std::optional<int64_t> o = StepBackOrigin(times, 0, rec, origin + (waitStart - originTick))) {
        origin = *o;
        originTick = waitStart;
        offsetSet = false;
      }
      NoteFrameTime(times, 0, rec);
      const int64_t video = m_lead.VideoTimeMs() - int64_t(s.start) * 1000;
      // Pictures whose clock went back first never come back to this
      // record: the place beside them is measured again as well.
      if (offsetSet && video < lastVideo - 1000) offsetSet = false;
      lastVideo = video;
      if (video > 0 && rec > 0 && !offsetSet) {
        offset = video - rec;
        offsetSet = true;
      }
      const int64_t lead = offsetSet ? offset - video + rec : 0;
      if (lead > 1000) {
        // Ahead of the pictures: hold back until they catch up.
        while (!stopped()) {
          const int64_t v = m_lead.VideoTimeMs() - int64_t(s.start) * 1000;
          if (offset - v + rec < 100) break;
          clock.WaitUntil(clock.Now() + 20, stopped);
        }
      } else {
        const int64_t delta = rec - origin;
        while (!stopped()) {
          const int64_t now = clock.Now();
          if (now - originTick >= delta) break;
          if (now - waitStart >= kLongestWaitMs) {
            origin = rec;
            originTick = now;
            break;
          }
          clock.WaitUntil(std::min(originTick + delta, waitStart + kLongestWaitMs), stopped);
        }
      }
      // Each block goes out when it is due, as each picture is shown.
      if (block && !stopped()) m_pOut->AppendRecord(block);
      uint32_t next;
      if (!set.NextAudio(s, at, &next)) break;
      at = next;
    }
  }
  m_bRunning = false;
}

}  // namespace vidarc
