/*
 * Handles three notices on the receive thread: the recorder's time, its DST table and camera
 * presence. Each result is kept under m_csClock so other threads can copy it out. Register must be
 * called on the connection's command table before receiving starts. Every handler reads its whole
 * payload before judging the payload's size, so a dropped notice still leaves the socket at the
 * next message header. A failed read returns false, which ends the receive thread.
 */
#include "net/recorderclock.h"

#include <cstring>
#include <vector>

#include "platform/trace.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

// Reads a whole payload into `out` (false when a read failed).
bool ReadWhole(INetLink& link, const NetHeader& h, std::vector<uint8_t>& out) {
  // A zero-length payload reads nothing and counts as success.
  out.resize(h.PayloadSize());
  return out.empty() || link.ReadPayload(out.data(), out.size());
}

}  // namespace

CRecorderClock::CRecorderClock(INetLink& link, const IRecorderSession& session, INetOwner* owner)
    : m_link(link), m_session(session), m_owner(owner) {
  // Starting every byte at 1 makes every camera count as present until CAM_INFO_CHANGE replaces
  // the table.
  std::memset(m_CamInfo, 1, sizeof(m_CamInfo));
}

void CRecorderClock::Register(CCommandTable& table) {
  table.Register(DVR_TIME_ACK, [this](const NetHeader& h) { return RecvFn_DvrTimeAck(h); });
  table.Register(DST_INFO, [this](const NetHeader& h) { return RecvFn_DstInfo(h); });
  table.Register(CAM_INFO_CHANGE, [this](const NetHeader& h) { return RecvFn_CamInfoChange(h); });
}

bool CRecorderClock::RecvFn_DvrTimeAck(const NetHeader& h) {
  std::vector<uint8_t> p;
  if (!ReadWhole(m_link, h, p)) return false;
  // A payload shorter than 4 bytes is consumed, nothing is posted, and the connection goes on.
  if (p.size() < 4) return true;
  // The first word is posted in host order as the WPARAM, to whichever page SetDstPage last set.
  PostMessage(m_hDstPage.load(), WM_DVR_TIME_ACK, WPARAM(GetBE32(p.data())));
  return true;
}

bool CRecorderClock::RecvFn_DstInfo(const NetHeader& h) {
  std::vector<uint8_t> p;
  if (!ReadWhole(m_link, h, p)) return false;
  // A wrong-sized table is consumed and dropped; the previous table stays in force.
  if (p.size() != kDstInfoSize) {
    Trace("connection: DST table of %zu bytes dropped\n", p.size());
    return true;
  }
  const uint32_t word = GetBE32(p.data());
  std::lock_guard<std::mutex> g(m_csClock);
  std::memcpy(m_DstInfo, p.data(), kDstInfoSize);
  // After the raw copy, only the first word is overwritten in host order; the rest of the table
  // stays as received and is parsed by ReadDstRule.
  std::memcpy(m_DstInfo, &word, 4);
  return true;
}

DstRule CRecorderClock::DstEntry(int index) const {
  std::lock_guard<std::mutex> g(m_csClock);
  return ReadDstRule(m_DstInfo, sizeof m_DstInfo, index);
}

uint32_t CRecorderClock::DstWord() const {
  std::lock_guard<std::mutex> g(m_csClock);
  uint32_t w;
  std::memcpy(&w, m_DstInfo, 4);
  return w;
}

int CRecorderClock::CameraInfo(int channel) const {
  if (channel < 0 || channel > 15) return 0;
  std::lock_guard<std::mutex> g(m_csClock);
  return m_CamInfo[channel];
}

bool CRecorderClock::RecvFn_CamInfoChange(const NetHeader& h) {
  std::vector<uint8_t> p;
  if (!ReadWhole(m_link, h, p)) return false;
  uint16_t present;
  {
    std::lock_guard<std::mutex> g(m_csClock);
    // A payload of the wrong size leaves the presence bytes unchanged, but the mask is still
    // recomputed and both owner calls below still run.
    if (p.size() == kCamInfoSize) std::memcpy(m_CamInfo, p.data(), kCamInfoSize);
    // The mask is taken under the lock, but the owner is called after the lock is released.
    present = CameraPresentMask(m_CamInfo);
  }
  // The live channels are only updated while live video is on.
  if (m_session.IsLiveOn()) m_owner->LiveChannels(present);
  m_owner->HiddenChannelsChanged(false);  // repaints the display window
  return true;
}

}  // namespace vidarc
