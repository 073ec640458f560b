// Writes the seed corpus of decode_fuzz into the folder given (the files in
// fuzz/corpus/decode were made by it): each seed is the option byte and the
// frames that decode_fuzz.cpp describes, at the sizes the recorders send
// (176, 352 and 704 wide; 120, 240, 480 lines and the 144, 288, 576 of the
// other television system) for both decoders. The H.264 frames are lossless
// test pictures without parameter sets (the decoding thread writes its own)
// or a camera-like coder's pictures (its own parameter sets after the
// thread's), the MPEG-4 ones FFmpeg's encoder's pictures cut to their
// picture start code, as the recorders send them.
#include <cstdio>
#include <string>
#include <vector>

#include "h264camera.h"
#include "h264pcm.h"
#include "media/decode/picturedecoder.h"
#include "media/picture.h"
#include "mpeg4gen.h"
#include "util/bytes.h"

extern "C" {
#include <libavutil/log.h>
}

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

// The camera-like stream: a key frame, then pictures that refer to it.
Bytes CameraStream(int channel, int w, int h, int frames, uint8_t options) {
  const auto s = streamgen::CameraH264Loop(channel, w, h, frames, frames);
  Bytes out{options};
  for (size_t i = 0; i < s->packets.size(); ++i)
    Frame(out, 0, Descriptor(channel, s->key[i] ? 0 : 1, w, h, uint32_t(s->packets[i].size())), s->packets[i],
          s->packets[i].size());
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

// A seed without its frames is refused: with an encoder missing it would
// hold the option byte alone and reach nothing.
bool Written(const std::string& folder, const char* name, const Bytes& b) {
  if (b.size() < 1 + 4 + 64 + 16) {
    std::fprintf(stderr, "no frames for %s: is the encoder there?\n", name);
    return false;
  }
  return Write(folder, name, b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are of no use here
  bool ok = true;
  // Small pictures first: they cost the fuzzer least.
  ok &= Written(folder, "h264_planes", H264Stream(3, 48, 32, 3, 0x02));
  ok &= Written(folder, "h264_rgb_localplay", H264Stream(0, 32, 32, 2, 0x04));
  ok &= Written(folder, "mpeg4_planes", Mpeg4Stream(5, 48, 32, 3, 0x03));
  ok &= Written(folder, "mpeg4_rgb", Mpeg4Stream(1, 32, 32, 2, 0x01));
  // The recorders' sizes. H.264: the lossless pictures at the smallest
  // sizes (the thread's parameter sets are the only ones), the camera-like
  // ones at the larger; 480 and 576 lines with and without deinterlacing.
  ok &= Written(folder, "h264_176x120_planes", H264Stream(6, 176, 120, 2, 0x02));
  ok &= Written(folder, "h264_176x144_rgb", H264Stream(7, 176, 144, 2, 0x00));
  ok &= Written(folder, "h264_352x240_planes", CameraStream(2, 352, 240, 2, 0x02));
  ok &= Written(folder, "h264_352x288_rgb_localplay", CameraStream(8, 352, 288, 2, 0x04));
  ok &= Written(folder, "h264_704x480_planes_no_deinterlace", CameraStream(10, 704, 480, 2, 0x12));
  ok &= Written(folder, "h264_704x576_rgb", CameraStream(11, 704, 576, 2, 0x00));
  // MPEG-4, the Kestra recorders'.
  ok &= Written(folder, "mpeg4_176x144_planes", Mpeg4Stream(4, 176, 144, 3, 0x03));
  ok &= Written(folder, "mpeg4_352x240_planes", Mpeg4Stream(2, 352, 240, 3, 0x03));
  ok &= Written(folder, "mpeg4_352x288_rgb", Mpeg4Stream(9, 352, 288, 2, 0x01));
  ok &= Written(folder, "mpeg4_704x240_planes", Mpeg4Stream(13, 704, 240, 2, 0x03));
  ok &= Written(folder, "mpeg4_704x480_planes", Mpeg4Stream(14, 704, 480, 2, 0x03));
  ok &= Written(folder, "mpeg4_704x576_rgb_no_deinterlace", Mpeg4Stream(15, 704, 576, 2, 0x11));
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
