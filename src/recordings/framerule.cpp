#include "recordings/framerule.h"

#include <algorithm>
#include <iterator>

#include "recordings/playcommand.h"

namespace vidarc {

int KeyDivisor(int speed) {
  const int s = speed < 0 ? -speed : speed;
  return s >= 3 && s <= 6 ? s - 1 : 1;
}

FrameVerdict JudgeFrame(const FrameFacts& f) {
  if (f.state == LPLAY_STEP_FORWARD || f.state == LPLAY_STEP_BACK) {
    if (f.behind) return FrameVerdict::kPass;
    // The next picture of a pane the step showed, of whatever kind: the
    // step rests before it, so that the next step starts there.
    if (f.stepped) return FrameVerdict::kStepDone;
    if (!f.paneShown) return FrameVerdict::kPass;
    if (f.state == LPLAY_STEP_BACK && !f.key) return FrameVerdict::kPass;
    if (!f.decodable) return FrameVerdict::kPass;
    return FrameVerdict::kShow;
  }
  const bool everyFrame = (f.state == LPLAY_FORWARD && f.speed == 1) || f.state == LPLAY_SLOW_FORWARD;
  if (everyFrame) return FrameVerdict::kShow;
  // Reverse goes back from the picture shown: not first to the frames read
  // ahead of it, nor to it again.
  if ((f.state == LPLAY_BACKWARD || f.state == LPLAY_SLOW_BACKWARD) && f.behind) return FrameVerdict::kPass;
  if (!f.key) return FrameVerdict::kPass;
  const int div = f.state == LPLAY_SLOW_BACKWARD ? 1 : KeyDivisor(f.speed);
  if (div > 1 && f.keysPassed < div - 1) return FrameVerdict::kPassKey;
  return FrameVerdict::kShow;
}

void CShownPanes::Fill(int channel, uint64_t place, bool forward, FrameFacts* f) const {
  const int ch = channel & 15;
  f->stepped = (m_stepMask >> ch) & 1;
  f->behind = m_shownAt[ch] && (forward ? place <= m_shownAt[ch] : place >= m_shownAt[ch]);
  f->keysPassed = m_skip[ch];
}

void CShownPanes::Shown(int channel, uint64_t place, bool step) {
  const int ch = channel & 15;
  m_shownAt[ch] = place;
  m_skip[ch] = 0;
  if (step) m_stepMask = uint16_t(m_stepMask | (1u << ch));
}

void CShownPanes::Forget() {
  std::fill(std::begin(m_shownAt), std::end(m_shownAt), 0);
  m_stepMask = 0;
}

void CShownPanes::ForgetKeys() { std::fill(std::begin(m_skip), std::end(m_skip), 0); }

}  // namespace vidarc
