// The files a writer makes, byte for byte, against expectations typed from
// the format's tables: audio before the first frame, two segment keys, a
// download's two-second gap, the close, and a roll-over at a small limit.
#include <gtest/gtest.h>

#include "recfixture.h"
#include "recordings/recwriter.h"

using namespace vidarc;
using namespace rectest;

namespace {

constexpr uint32_t kPairs = 262336;

Bytes FileHead(const char* tag, uint32_t magic, uint32_t at32 = 0, uint32_t at36 = 0) {
  Bytes b(64, 0);
  Text(b, 0, tag);
  Be(b, 16, magic);
  Be(b, 32, at32);
  Be(b, 36, at36);
  return b;
}

struct Block {
  int32_t start, end;
  uint32_t pairs, video, audio, bytes48, eventMask;
  uint32_t videoBytes[16];
  uint32_t audioShare[16];
};

// The whole index file: header, info block, the given blocks in slots 0.., the
// pairs, the trailer.
Bytes IndexFile(const char* tag, uint32_t fileId, int32_t start, int32_t end, const std::vector<Block>& blocks,
                const std::vector<std::pair<uint32_t, uint32_t>>& pairs, uint32_t nextId) {
  Bytes b = FileHead(tag, 0x20070516, fileId);
  b.resize(kPairs, 0);
  Text(b, 64, tag);
  Be(b, 64 + 16, 0xCAFECAFE);
  Be(b, 64 + 24, uint32_t(start));
  Be(b, 64 + 28, uint32_t(end));
  Be(b, 64 + 32, uint32_t(blocks.size()));
  for (size_t i = 0; i < blocks.size(); ++i) {
    const size_t at = 192 + 256 * i;
    const Block& k = blocks[i];
    Text(b, at, tag);
    Be(b, at + 16, 0xBC987302);
    Be(b, at + 24, uint32_t(k.start));
    Be(b, at + 28, uint32_t(k.end));
    Be(b, at + 32, k.pairs);
    Be(b, at + 36, k.video);
    Be(b, at + 40, k.audio);
    Be(b, at + 44, k.video);
    Be(b, at + 48, k.bytes48);
    Be(b, at + 52, k.eventMask);
    for (int c = 0; c < 16; ++c) {
      Be(b, at + 80 + 4 * c, k.videoBytes[c]);
      Be(b, at + 144 + 4 * c, k.audioShare[c]);
    }
  }
  for (const auto& p : pairs) {
    const size_t at = b.size();
    Be(b, at, p.first);
    Be(b, at + 4, p.second);
  }
  Append(b, FileHead(tag, 0x19720505, nextId));
  return b;
}

// A record as the data file holds it: with its back link at 32.
Bytes Linked(Bytes r, uint32_t backLink) {
  Be(r, 32, backLink);
  return r;
}

struct Golden : testing::Test {
  TempDir dir;
  TestFs fs;
  RecWriterSetup Setup(const char* base, RecWriterMode mode) {
    RecWriterSetup s;
    s.folder = dir.path();
    s.baseName = base;
    s.mode = mode;
    s.fs = &fs;
    return s;
  }
  void Put(CRecSetWriter& w, vidarc::TransRecord r) { ASSERT_EQ(w.Put(r), RecPut::kWritten); }
  void ExpectFile(const std::string& name, const Bytes& want) {
    const Bytes got = ReadFile(dir.File(name));
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << name << " differs first at byte " << i;
  }
};

TEST_F(Golden, LiveBackupWithAudioBeforeTheFirstFrameAndTwoKeys) {
  const char* tag = "kestra16d";
  const Bytes a0 = AudioRecord(100, 0x1, 0xA0);
  const Bytes f0 = FrameRecord(tag, 100, 7, 0, 10, 0x11);
  const Bytes a1 = AudioRecord(100, 0x5, 0xB0);
  const Bytes f1 = FrameRecord(tag, 101, 7, 2, 5, 0x22, 0x0004, 0x0A0B0C0D);
  const Bytes f2 = FrameRecord(tag, 101, 8, 0, 3, 0x33);
  {
    CRecSetWriter w(Setup("cam", RecWriterMode::kLiveBackup));
    Put(w, QueuedAudio(a0));
    Put(w, QueuedFrame(f0));
    Put(w, QueuedAudio(a1));
    Put(w, QueuedFrame(f1));
    Put(w, QueuedFrame(f2));
    w.Close();
    EXPECT_EQ(w.SetsWritten(), std::vector<std::string>{"cam"});
  }
  // .vid: frames at 64, 266, 463; the trailer names the last.
  Bytes vid = FileHead(tag, 0x20070516);
  Append(vid, Linked(f0, 64));
  Append(vid, Linked(f1, 64));
  Append(vid, Linked(f2, 266));
  Append(vid, FileHead(tag, 0x19720505, 0, 463));
  ExpectFile("cam.vid", vid);
  // .aud: the records as received, at 64 and 176.
  Bytes aud = FileHead(tag, 0x20070516);
  Append(aud, a0);
  Append(aud, a1);
  Append(aud, FileHead(tag, 0x19720505, 0, 463));
  ExpectFile("cam.aud", aud);
  // Segment 0 counts the audio of its own time only (the mask of the record
  // before its first frame is not its); segment 1 begins at the new key.
  ExpectFile("cam.idx", IndexFile(tag, 0, 100, 101,
                                  {{100, 101, kPairs, 0x5, 0x5, 0x0A0B0C0D, 0x0004, {}, {}},
                                   {101, 101, kPairs + 16, 0x1, 0x0, 0, 0xFFFF, {}, {}}},
                                  {{64, 64}, {266, 176}, {463, 176}}, 0));
}

TEST_F(Golden, DownloadBreaksAtATwoSecondGapAndCountsBytesPerChannel) {
  const char* tag = "kestra16d";
  const Bytes f0 = FrameRecord(tag, 200, 5, 1, 4, 0x41, 0x0002);
  const Bytes a0 = AudioRecord(200, 0x3, 0xC0, 5);
  const Bytes f1 = FrameRecord(tag, 201, 5, 1, 4, 0x42, 0x0002);
  const Bytes f2 = FrameRecord(tag, 203, 5, 3, 6, 0x43, 0x0008, 0x00000100);
  const Bytes a1 = AudioRecord(203, 0x8, 0xD0, 5);
  const Bytes f3 = FrameRecord(tag, 203, 5, 1, 2, 0x44, 0x0002, 0x00000400);
  {
    CRecSetWriter w(Setup("dl", RecWriterMode::kDownload));
    Put(w, QueuedFrame(f0));
    Put(w, QueuedAudio(a0));
    Put(w, QueuedFrame(f1));
    Put(w, QueuedFrame(f2));
    Put(w, QueuedAudio(a1));
    Put(w, QueuedFrame(f3));
    auto done = QueuedClose(TRANS_ON_DONE);
    EXPECT_EQ(w.Put(done), RecPut::kClosed);
  }
  Bytes vid = FileHead(tag, 0x20070516);
  Append(vid, Linked(f0, 64));
  Append(vid, Linked(f1, 64));
  Append(vid, Linked(f2, 260));
  Append(vid, Linked(f3, 456));
  Append(vid, FileHead(tag, 0x19720505, 0, 654));
  ExpectFile("dl.vid", vid);
  Bytes aud = FileHead(tag, 0x20070516);
  Append(aud, a0);
  Append(aud, a1);
  Append(aud, FileHead(tag, 0x19720505, 0, 654));
  ExpectFile("dl.aud", aud);
  // Same key, but 201 -> 203 opens segment 1; F3 shares second 203: no pair.
  Block s0{200, 201, kPairs, 0x2, 0x3, 0, 0x0002, {}, {}};
  s0.videoBytes[1] = 196 + 196;
  s0.audioShare[0] = s0.audioShare[1] = 160 / 2;
  Block s1{203, 203, kPairs + 16, 0xA, 0x8, 0x00000400, 0x0002, {}, {}};
  s1.videoBytes[3] = 198;
  s1.videoBytes[1] = 194;
  s1.audioShare[3] = 112;
  ExpectFile("dl.idx", IndexFile(tag, 0, 200, 203, {s0, s1}, {{64, 0}, {260, 64}, {456, 64}}, 0));
}

TEST_F(Golden, RollOverAtASmallLimitChainsTheSetsByFileId) {
  const char* tag = "kestra16";  // a Kestra recorder's sets keep their tag
  const Bytes f0 = FrameRecord(tag, 300, 1, 0, 8, 0x51);
  const Bytes f1 = FrameRecord(tag, 300, 1, 0, 8, 0x52);
  const Bytes f2 = FrameRecord(tag, 301, 1, 0, 8, 0x53);
  const Bytes a0 = AudioRecord(301, 0x1, 0xE0, 1);
  const Bytes f3 = FrameRecord(tag, 302, 1, 0, 8, 0x54);
  fs.now = 0x5F001234;
  {
    RecWriterSetup s = Setup("r", RecWriterMode::kLiveBackup);
    s.codec = RecCodec::kMpeg4;
    s.limits.rollOverOffset = 300;
    CRecSetWriter w(s);
    Put(w, QueuedFrame(f0));
    Put(w, QueuedFrame(f1));
    Put(w, QueuedFrame(f2));  // written at 464 > 300: the last of set r
    Put(w, QueuedAudio(a0));  // opens r_001
    Put(w, QueuedFrame(f3));
    w.Close();
    EXPECT_EQ(w.SetsWritten(), (std::vector<std::string>{"r", "r_001"}));
  }
  const uint32_t id = 0x5F001234;
  Bytes vid = FileHead(tag, 0x20070516);
  Append(vid, Linked(f0, 64));
  Append(vid, Linked(f1, 64));
  Append(vid, Linked(f2, 264));
  Append(vid, FileHead(tag, 0x19720505, 0, 464));
  ExpectFile("r.vid", vid);
  Bytes aud = FileHead(tag, 0x20070516);
  Append(aud, FileHead(tag, 0x19720505, 0, 464));
  ExpectFile("r.aud", aud);
  ExpectFile("r.idx", IndexFile(tag, 0, 300, 301, {{300, 301, kPairs, 0x1, 0x0, 0, 0xFFFF, {}, {}}},
                                {{64, 0}, {464, 0}}, id));
  // The continuation: every header carries the id, the first frame's back
  // link is 64 again.
  Bytes vid1 = FileHead(tag, 0x20070516, id);
  Append(vid1, Linked(f3, 64));
  Append(vid1, FileHead(tag, 0x19720505, 0, 64));
  ExpectFile("r_001.vid", vid1);
  Bytes aud1 = FileHead(tag, 0x20070516, id);
  Append(aud1, a0);
  Append(aud1, FileHead(tag, 0x19720505, 0, 64));
  ExpectFile("r_001.aud", aud1);
  ExpectFile("r_001.idx", IndexFile(tag, id, 302, 302, {{302, 302, kPairs, 0x1, 0x0, 0, 0xFFFF, {}, {}}},
                                    {{64, 64}}, 0));
}

}  // namespace
