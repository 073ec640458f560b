/*
 * Gives each sent frame its stream serial. Send takes a pending restart: unless the frame is at
 * the record that continues the stream, it raises the serial and makes every decoder wait for a
 * key frame. WouldDecode predicts this outcome without changing any state.
 */
#include "recordings/playstream.h"

namespace vidarc {

bool CDecoderStream::WouldDecode(int channel, bool key, uint32_t at) const {
  if (key) return true;
  if (m_restart && at != m_contAt) return false;
  return !((m_needKey >> (channel & 15)) & 1);
}

uint32_t CDecoderStream::Send(int channel, bool key, uint32_t at, uint32_t next, bool* decodable) {
  // Judged before the restart is taken, so the answer reflects the stream as it stood when the
  // frame was sent.
  if (decodable) *decodable = WouldDecode(channel, key, at);
  if (m_restart) {
    if (at != m_contAt) {
      ++m_serial;
      m_needKey = 0xFFFF;
    }
    m_restart = false;
  }
  if (key) m_needKey = uint16_t(m_needKey & ~(1u << (channel & 15)));
  m_contAt = next;
  return m_serial;
}

}  // namespace vidarc
