// Writes the seed corpus of recset_fuzz into the folder given (the files in
// fuzz/corpus/recset were made by it): sets written by the program's own
// writer (closed, still open, rolled over, a download with gaps, without
// audio), packed as recset_input.h describes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "net/protocol.h"
#include "recordings/recwriter.h"
#include "recset_input.h"
#include "util/bytes.h"

using namespace vidarc;
using Bytes = std::vector<uint8_t>;

namespace {

// Reads the whole file into a byte vector; a file that cannot be opened gives an empty vector, and
// that empty part is what gets packed.
Bytes Read(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Wraps a record the way the transfer layer delivers it: MakeTransRecord with four zero words,
// TRANS_DATA, the given kind and no second payload, filling t.bytes and t.size for the writer's
// Put.
TransRecord Queued(const Bytes& r, uint8_t kind) {
  const uint32_t words[4] = {0, 0, 0, 0};
  TransRecord t;
  t.bytes = MakeTransRecord(words, TRANS_DATA, kind, r.data(), r.size(), nullptr, 0, &t.size);
  return t;
}

// Builds a 192-byte header followed by n payload bytes, each set to uint8_t(t + ch), so
// neighbouring frames differ; t = 1000 and ch = 2 give bytes of 234. Big-endian fields are a fixed
// value at 16, the time at 24, the payload length at 28 and the key at 40. Byte 130 marks a key
// frame with 0 and any other frame with 0x40, byte 164 holds the channel, and the time is repeated
// little-endian at 148.
Bytes Frame(uint32_t t, uint32_t key, int ch, size_t n, bool keyFrame) {
  Bytes r(192 + n, uint8_t(t + ch));
  std::fill(r.begin(), r.begin() + 192, 0);
  std::memcpy(r.data(), "kestra16d", 9);
  PutBE32(r.data() + 16, 0x20061123);
  PutBE32(r.data() + 24, t);
  PutBE32(r.data() + 28, uint32_t(n));
  PutBE32(r.data() + 40, key);
  PutBE32(r.data() + 44, 0xFFFF);
  std::memcpy(r.data() + 96, "Door", 4);
  r[128 + 2] = keyFrame ? 0 : 0x40;
  r[128 + 36] = uint8_t(ch);
  PutLE32(r.data() + 128 + 20, t);
  return r;
}

// The channel count is the number of set mask bits; mask 0x5 sets channels 0 and 2, giving a 64 +
// 96 = 160-byte record whose length field says 96.
Bytes Audio(uint32_t t, uint32_t mask) {
  int n = 0;
  for (int c = 0; c < 16; ++c) n += (mask >> c) & 1;
  Bytes r(64 + 48 * size_t(n), uint8_t(t));
  std::fill(r.begin(), r.begin() + 64, 0);
  PutBE32(r.data() + 16, 0x2518F049);
  PutBE32(r.data() + 24, t);
  PutBE32(r.data() + 28, uint32_t(48 * n));
  PutBE32(r.data() + 36, mask);
  PutBE32(r.data() + 48, mask);
  return r;
}

// One seed file: its name, the writer's mode and roll-over offset, whether the writer is closed,
// and whether the packed input keeps its audio.
struct Seed {
  const char* name;
  RecWriterMode mode;
  uint32_t rollOver;
  bool close;
  bool audio;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: recset_seeds FOLDER\n");
    return 2;
  }
  const std::string out = argv[1];
  // Each seed writes into a fresh copy of this folder, so no earlier set's files carry over.
  const std::string work = std::filesystem::temp_directory_path() / "recset_seeds";
  const Seed seeds[] = {
      {"closed", RecWriterMode::kLiveBackup, kRollOverOffset, true, true},
      {"open", RecWriterMode::kLiveBackup, kRollOverOffset, false, true},
      {"rolled", RecWriterMode::kLiveBackup, 600, true, true},
      {"download", RecWriterMode::kDownload, kRollOverOffset, true, true},
      {"noaudio", RecWriterMode::kLiveBackup, kRollOverOffset, true, false},
  };
  for (const Seed& s : seeds) {
    std::filesystem::remove_all(work);
    RecWriterSetup setup;
    setup.folder = work;
    setup.baseName = "s";
    setup.mode = s.mode;
    setup.limits.rollOverOffset = s.rollOver;
    CRecSetWriter w(setup);
    // 24 frames at four per second, at times 1000 to 1005. In download mode, frames from i = 12 on
    // are shifted 3 seconds (i = 11 is at 1002, i = 12 at 1006), leaving a gap. Key 1 covers the
    // first 16 frames and key 2 the rest, with channel i % 3 and a key frame every fourth. An
    // audio record follows each fourth frame at that frame's time.
    for (uint32_t i = 0; i < 24; ++i) {
      const uint32_t t = 1000 + i / 4 + (s.mode == RecWriterMode::kDownload && i >= 12 ? 3 : 0);
      auto f = Queued(Frame(t, i < 16 ? 1 : 2, int(i % 3), 10 + i, i % 4 == 0), kTransKindFrame);
      w.Put(f);
      if (i % 4 == 3) {
        auto a = Queued(Audio(t, 0x5), kTransKindAudio);
        w.Put(a);
      }
    }
    // For the "open" seed, the files are read while the writer is still alive and unclosed, so
    // they hold only what Put has written.
    if (s.close) w.Close();
    const std::string base = work + "/s";
    const Bytes idx = Read(base + ".idx"), vid = Read(base + ".vid"), aud = Read(base + ".aud");
    // Keeps 192 + 256 * 4 = 1216 head bytes. For "noaudio", flag bit 0 is set, so the fuzzer
    // ignores the .aud bytes even though Pack still appends them.
    const Bytes packed = recfuzz::Pack(idx, 4, vid, aud, s.audio);
    std::ofstream f(out + "/" + s.name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
  }
  std::filesystem::remove_all(work);
  return 0;
}
