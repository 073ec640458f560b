#pragma once
// Small recording sets for the local search tests, written by the real
// writer: segments of one key frame per second on chosen channels, each with
// its kind (byte 50), event channel mask and codec.
#include <cstdio>
#include <string>
#include <vector>

#include "recfixture.h"
#include "recordings/recwriter.h"
#include "util/bytes.h"

namespace rectest {

struct SegSpec {
  int32_t start = 0;
  int32_t end = 0;              // inclusive: a frame at each second start..end
  uint16_t channels = 1;
  uint8_t kind = 0;
  uint32_t eventMask = 0;
};

// A frame record of 176 x 144 as the writer takes it.
inline Bytes SmallFrame(const char* tag, int ch, uint32_t sec, uint32_t segKey, uint8_t kind, uint32_t eventMask,
                        size_t n = 40) {
  Bytes r = FrameRecord(tag, sec, segKey, ch, n, uint8_t(sec), eventMask, uint32_t(kind) << 8);
  uint8_t* d = r.data() + 128;
  d[0] = uint8_t(n);
  d[2] = 0;  // key frame
  d[4] = 9;
  d[5] = 11;
  vidarc::PutLE32(d + 20, sec);
  vidarc::PutLE32(d + 24, 0);
  return r;
}

// Writes one set; returns the names of the sets written (a roll-over adds
// continuations).
inline std::vector<std::string> WriteSet(const std::string& folder, const std::string& base,
                                         const std::vector<SegSpec>& segs,
                                         vidarc::RecCodec codec = vidarc::RecCodec::kH264, uint32_t rollOver = 0) {
  vidarc::RecWriterSetup s;
  s.codec = codec;
  s.folder = folder;
  s.baseName = base;
  s.mode = vidarc::RecWriterMode::kLiveBackup;
  if (rollOver) s.limits.rollOverOffset = rollOver;
  vidarc::CRecSetWriter w(s);
  const char* tag = codec == vidarc::RecCodec::kMpeg4 ? "kestra16" : "kestra16d";
  uint32_t key = 1;
  for (const SegSpec& g : segs) {
    for (int64_t t = g.start; t <= g.end; ++t)
      for (int c = 0; c < 16; ++c)
        if ((g.channels >> c) & 1) {
          auto q = QueuedFrame(SmallFrame(tag, c, uint32_t(t), key, g.kind, g.eventMask));
          w.Put(q);
        }
    ++key;
  }
  w.Close();
  return w.SetsWritten();
}

// Writes one segment of QCIF key frames of one camera, a frame at each of
// the given seconds in that order (a clock set back goes back in it), as a
// live backup writes them; frame k is filled with k.
inline void WriteSeconds(const std::string& folder, const std::string& base, const std::vector<uint32_t>& seconds,
                         int channel = 0) {
  vidarc::RecWriterSetup s;
  s.folder = folder;
  s.baseName = base;
  s.mode = vidarc::RecWriterMode::kLiveBackup;
  vidarc::CRecSetWriter w(s);
  for (size_t k = 0; k < seconds.size(); ++k) {
    auto q = QueuedFrame(QcifFrame(channel, seconds[k], 0, true, uint8_t(k)));
    w.Put(q);
  }
  w.Close();
}

// Lengthens the pair table of a closed set of one segment to `pairs` pairs
// by pairing its frames again and again, in their order (a crafted index,
// as a long table of a set whose clock went back comes to the reader: its
// index says so, its frames are few). The trailer stays last.
inline void LengthenPairs(const std::string& idxPath, size_t pairs) {
  constexpr size_t kPairsAt = 262336, kPair = 8, kTrailer = 64;
  Bytes b = ReadFile(idxPath);
  const Bytes trailer(b.end() - kTrailer, b.end());
  const Bytes own(b.begin() + kPairsAt, b.end() - kTrailer);
  const size_t n = own.size() / kPair;
  b.resize(kPairsAt);
  b.reserve(kPairsAt + pairs * kPair + kTrailer);
  for (size_t i = 0; i < pairs; ++i) {
    const auto at = own.begin() + std::ptrdiff_t((i % n) * kPair);
    b.insert(b.end(), at, at + kPair);
  }
  Append(b, trailer);
  WriteFile(idxPath, b);
}

// Makes a closed set look never closed by an older writer: no trailers and
// an all-zero information block.
inline void UncloseSet(const std::string& folder, const std::string& name) {
  for (const char* ext : {".idx", ".vid", ".aud"}) {
    const std::string p = folder + "/" + name + ext;
    if (!Exists(p)) continue;
    Bytes b = ReadFile(p);
    if (b.size() > 64) b.resize(b.size() - 64);
    if (std::string(ext) == ".idx")
      for (size_t i = 64; i < 192 && i < b.size(); ++i) b[i] = 0;
    WriteFile(p, b);
  }
}

}  // namespace rectest
