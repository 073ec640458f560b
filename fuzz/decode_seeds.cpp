// Writes the seed corpus of decode_fuzz into the folder given (the files in
// fuzz/corpus/decode were made by it): each seed is the option byte and the
// frames that decode_fuzz.cpp describes. The H.264 frames are lossless test
// pictures without parameter sets (the decoding thread writes its own), the
// MPEG-4 ones FFmpeg's encoder's pictures cut to their picture start code,
// as the recorders send them.
#include <cstdio>
#include <string>
#include <vector>

#include "h264pcm.h"
#include "media/decode/picturedecoder.h"
#include "media/picture.h"
#include "mpeg4gen.h"
#include "util/bytes.h"

using namespace vidarc;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Descriptor(int channel, int frameType, int width, int height, uint32_t length, bool flag = false) {
  Bytes d(64, 0);
  d[0] = uint8_t(length);
  d[1] = uint8_t(length >> 8);
  d[2] = uint8_t(((length >> 16) & 0x0F) | ((frameType & 3) << 6));
  d[3] = uint8_t(flag ? 0x40 : 0);
  d[4] = uint8_t(height / 16);
  d[5] = uint8_t(width / 16);
  PutLE32(d.data() + 20, 0x4E000000);
  d[36] = uint8_t(channel & 15);
  return d;
}

// One frame record: control, the 3-byte length, the descriptor, the data
// (with `stretch` only its first `present` bytes).
void Frame(Bytes& out, uint8_t control, const Bytes& descriptor, const Bytes& data, size_t length) {
  out.push_back(control);
  out.push_back(uint8_t(length >> 16));
  out.push_back(uint8_t(length >> 8));
  out.push_back(uint8_t(length));
  out.insert(out.end(), descriptor.begin(), descriptor.end());
  out.insert(out.end(), data.begin(), data.end());
}

bool Write(const std::string& folder, const char* name, const Bytes& b) {
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

Bytes H264Stream(int channel, int w, int h, int frames, uint8_t options) {
  streamgen::H264PcmWriter writer(w, h);
  Bytes out{options};
  std::vector<uint8_t> pic, prev;
  for (int i = 0; i < frames; ++i) {
    streamgen::DrawTestPicture(channel, i, w, h, pic);
    const Bytes au = i == 0 ? writer.KeyFrame(pic.data()) : writer.PFrame(pic.data(), prev.data());
    Frame(out, 0, Descriptor(channel, i == 0 ? 0 : 1, w, h, uint32_t(au.size())), au, au.size());
    prev = pic;
  }
  return out;
}

Bytes Mpeg4Stream(int channel, int w, int h, int frames, uint8_t options) {
  std::vector<std::vector<uint8_t>> pics(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) streamgen::DrawTestPicture(channel, i, w, h, pics[size_t(i)]);
  const streamgen::Mpeg4Stream s = streamgen::EncodeMpeg4(pics, w, h, frames);
  Bytes out{options};
  for (size_t i = 0; i < s.packets.size(); ++i) {
    const Bytes p = streamgen::CutToPicture(s.packets[i]);
    Frame(out, 0, Descriptor(channel, s.key[i] ? 0 : 1, w, h, uint32_t(p.size()), true), p, p.size());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  ok &= Write(folder, "h264_planes", H264Stream(3, 48, 32, 3, 0x02));
  ok &= Write(folder, "h264_rgb_localplay", H264Stream(0, 32, 32, 2, 0x04));
  ok &= Write(folder, "mpeg4_planes", Mpeg4Stream(5, 48, 32, 3, 0x03));
  ok &= Write(folder, "mpeg4_rgb", Mpeg4Stream(1, 32, 32, 2, 0x01));
  // Lengths at and past what the frame buffer takes: zero-filled data of
  // the largest admitted length, one byte more, and the cap.
  const size_t limit = kFrameBufferBytes - kStreamHeaderRoom;
  for (auto [name, length] : {std::pair<const char*, size_t>{"h264_at_limit", limit},
                              {"h264_past_limit", limit + 1},
                              {"h264_far_past_limit", kFrameBufferBytes + 4096}}) {
    Bytes out{0x02};
    Frame(out, 0x02, Descriptor(2, 0, 720, 576, uint32_t(length & 0xFFFFF)), Bytes{0, 0, 0, 1, 0x65}, length);
    ok &= Write(folder, name, out);
  }
  {
    // A picture larger than the frame buffer takes, then one of the smallest
    // side, then a key frame of another channel.
    Bytes out{0x02};
    Frame(out, 0, Descriptor(4, 0, 736, 576, 8), Bytes(8, 0x11), 8);
    Frame(out, 0, Descriptor(4, 0, 16, 16, 8), Bytes(8, 0x22), 8);
    Frame(out, 0, Descriptor(9, 0, 32, 32, 8), Bytes(8, 0x33), 8);
    ok &= Write(folder, "sizes_and_channels", out);
  }
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write the seeds into %s\n", argv[0], folder.c_str());
    return 1;
  }
  return 0;
}
