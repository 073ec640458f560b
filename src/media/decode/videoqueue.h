#pragma once
// One encoded picture on its way from a producer (the connection's receive
// thread, the local player) to the decoding thread of its channel: the frame
// information parsed from the recorder's descriptor (its stream serial
// among it), the frame's time, then the encoded bytes. Made by the
// producer, owned and freed by the decoding thread.
//
// The bytes sit in a buffer with room in front for the stream header that a
// decoder puts before a stream's first key frame, and zeroed padding behind
// for decoders that read ahead, so that the decoding thread hands the item's
// own bytes to the decoder without copying them again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "media/decode/picturedecoder.h"
#include "util/frameinfo.h"

namespace vidarc {

struct VideoQueueItem {
  FrameInfo info{};
  // The decoder the picture needs (DecoderKind); 0: the thread's own. Local
  // playback sets it from each frame record's tag.
  uint8_t codec = 0;
  // Not a picture: the decoding thread starts over when it takes this item
  // (CVideoThread::Restart).
  bool restart = false;
  // A player's token for a picture that is held until its time (its
  // VideoPicture::hold); 0: shown as soon as it is decoded.
  uint32_t hold = 0;
  // The frame's time (recorder seconds) as its producer knows it: the live
  // message's time word, a recording's frame time. A live picture is shown
  // with it; a played one with its playback clock's time.
  uint32_t frameTime = 0;

  // The encoded bytes.
  const uint8_t* Data() const { return m_buffer.data() + kStreamHeaderRoom; }
  uint8_t* Data() { return m_buffer.data() + kStreamHeaderRoom; }
  size_t Size() const { return m_size; }
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(Data(), Data() + m_size); }
  // Bytes the buffer holds without growing (reused items keep theirs).
  size_t Capacity() const {
    return m_buffer.capacity() > kStreamHeaderRoom + kDecodePadding
               ? m_buffer.capacity() - kStreamHeaderRoom - kDecodePadding
               : 0;
  }
  // The stream header goes right in front of the bytes: the decoder's input
  // then starts at Data() - length. Refused when longer than the room.
  bool PutStreamHeader(const uint8_t* header, size_t length) {
    if (length > kStreamHeaderRoom) return false;
    if (length) std::memcpy(Data() - length, header, length);
    return true;
  }
  // Cuts the bytes to n (no more than there are), padding kept behind them.
  void Truncate(size_t n) {
    if (n >= m_size) return;
    m_size = n;
    std::memset(Data() + n, 0, kDecodePadding);
  }

  // An item for `info` at `time` that copies `n` encoded bytes and sets the
  // data length (and clips the frame length) to them.
  static std::unique_ptr<VideoQueueItem> Make(const FrameInfo& info, uint32_t time, const uint8_t* bytes, size_t n) {
    auto item = std::make_unique<VideoQueueItem>();
    item->Assign(info, time, bytes, n);
    return item;
  }

  // Makes this item over again as Make would (an item being reused keeps
  // its buffer's capacity; nothing else of it stays).
  void Assign(const FrameInfo& fi, uint32_t time, const uint8_t* bytes, size_t n) {
    info = fi;
    frameTime = time;
    codec = 0;
    restart = false;
    hold = 0;
    if (!bytes) n = 0;
    // The buffer only grows: a reused item takes a frame into the bytes it
    // already holds instead of zero-filling them before they are copied over.
    const size_t need = kStreamHeaderRoom + n + kDecodePadding;
    if (m_buffer.size() < need) m_buffer.resize(need);
    if (n) std::memcpy(Data(), bytes, n);
    std::memset(Data() + n, 0, kDecodePadding);
    m_size = n;
    info.dataLength = uint32_t(n);
    ClipFrameLength(&info);
  }

 private:
  std::vector<uint8_t> m_buffer;
  size_t m_size = 0;
};

}  // namespace vidarc
