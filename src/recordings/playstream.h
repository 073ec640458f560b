#pragma once
// The stream of frames the local player sends its decoding threads, kept
// apart from its threads so that it is checked on a table: the serial each
// frame goes with (a decoder that sees a new one drops what it had and
// waits for a key frame), whether the next frame sent starts a new stream,
// and the channels whose decoders wait for a key frame since it last did.
#include <cstdint>

namespace vidarc {

class CDecoderStream {
 public:
  // The next frame sent starts a new stream, unless it follows the last one
  // sent directly (a pause and play on at normal speed goes on with the
  // stream).
  void Restart() { m_restart = true; }
  // Whether the decoder of a frame of `channel` at record `at` could show it
  // if it were sent now.
  bool WouldDecode(int channel, bool key, uint32_t at) const;
  // Sends a frame at record `at` (`next`: the record after it going
  // forward; 0 when none or going back): the serial it goes with, and in
  // `decodable` whether its decoder can show it.
  uint32_t Send(int channel, bool key, uint32_t at, uint32_t next, bool* decodable);

 private:
  bool m_restart = false;
  uint16_t m_needKey = 0xFFFF;  // a decoder starts waiting for a key frame
  uint32_t m_contAt = 0;        // the record after the last frame sent going forward
  uint32_t m_serial = 0;
};

}  // namespace vidarc
