#pragma once
// One encoded picture on its way from a producer (the connection's receive
// thread, the local player) to the decoding thread of its channel: the frame
// information parsed from the recorder's descriptor, the 16-byte message
// header as received (host order), then the encoded bytes. Made by the
// producer, owned and freed by the decoding thread.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "util/frameinfo.h"

namespace vidarc {

struct VideoQueueItem {
  FrameInfo info{};
  // The message header: the channel in bits 6-9 of the fragment word, the
  // frame time in the last 32-bit word (host order).
  uint8_t header[16]{};
  std::vector<uint8_t> data;

  uint32_t FrameTime() const {
    uint32_t t;
    std::memcpy(&t, header + 12, 4);
    return t;
  }
  void SetFrameTime(uint32_t t) { std::memcpy(header + 12, &t, 4); }

  // An item for `info` that copies `n` encoded bytes and sets the data length
  // (and clips the frame length) to them.
  static std::unique_ptr<VideoQueueItem> Make(const FrameInfo& info, const uint8_t* header16, const uint8_t* bytes,
                                              size_t n) {
    auto item = std::make_unique<VideoQueueItem>();
    item->Assign(info, header16, bytes, n);
    return item;
  }

  // Makes this item over again as Make would (an item being reused keeps
  // its data buffer's capacity; nothing else of it stays).
  void Assign(const FrameInfo& fi, const uint8_t* header16, const uint8_t* bytes, size_t n) {
    info = fi;
    if (header16) std::memcpy(header, header16, sizeof header);
    else std::memset(header, 0, sizeof header);
    if (bytes && n) data.assign(bytes, bytes + n);
    else data.clear();
    info.dataLength = uint32_t(data.size());
    ClipFrameLength(&info);
  }
};

}  // namespace vidarc
