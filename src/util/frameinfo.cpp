/*
 * Unpacks the descriptor's bit fields at fixed byte offsets into FrameInfo.
 */
#include "util/frameinfo.h"

#include "util/bytes.h"

namespace vidarc {

void ParseFrameDescriptor(const uint8_t* d, FrameInfo* info) {
  info->channel = d[36] & 0x0F;
  info->frameType = uint8_t(d[2] >> 6);
  info->flag = uint8_t((d[3] >> 6) & 1);
  info->timeSec = GetLE32(d + 20);
  info->subSec = GetLE32(d + 24);
  // Twenty bits, whose top nibble shares byte 2 with the frame type.
  info->frameLength = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2] & 0x0F) << 16;
  info->width = uint16_t(d[5] << 4);
  info->height = uint16_t(d[4] << 4);
}

}  // namespace vidarc
