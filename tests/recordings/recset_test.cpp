// The set reader over good and damaged sets: segment bounds, seconds found
// by their pairs, frame walks both ways, audio by rank, the camera-name
// rule, and sets that are cut, never closed or lie about their counts and
// offsets.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "recfixture.h"
#include "setwriter.h"
#include "recordings/recset.h"
#include "recordings/recwriter.h"
#include "util/crc32.h"

using namespace vidarc;
using namespace rectest;

namespace {

constexpr char kTag[] = "kestra16d";

// A live set "s": segment 0 (key 1) seconds 1000, 1001, 1003 (1002 missing),
// two frames a second on channels 0 and 1, an audio record (channels 0 and
// 2) after each second's frames; segment 1 (key 2) seconds 1004 and 1005.
struct SetMaker {
  TempDir dir;
  TestFs fs;
  std::unique_ptr<CRecSetWriter> writer;
  std::vector<uint32_t> frameOffsets;  // as written, in order
  uint32_t next = 64;

  void Start() {
    RecWriterSetup s;
    s.folder = dir.path();
    s.baseName = "s";
    s.fs = &fs;
    writer = std::make_unique<CRecSetWriter>(s);
  }
  void Frame(uint32_t t, uint32_t key, int ch, size_t n) {
    auto q = QueuedFrame(FrameRecord(kTag, t, key, ch, n, uint8_t(t + ch)));
    ASSERT_EQ(writer->Put(q), RecPut::kWritten);
    frameOffsets.push_back(next);
    next += uint32_t(192 + n);
  }
  void Audio(uint32_t t, uint32_t mask) {
    auto q = QueuedAudio(AudioRecord(t, mask, uint8_t(t)));
    ASSERT_EQ(writer->Put(q), RecPut::kWritten);
  }
  void WriteAll(bool close = true) {
    Start();
    for (uint32_t t : {1000u, 1001u, 1003u, 1004u, 1005u}) {
      const uint32_t key = t < 1004 ? 1 : 2;
      Frame(t, key, 0, 100 + t % 7);
      Frame(t, key, 1, 50);
      Audio(t, 0x5);
    }
    if (close) writer->Close();
  }
  std::string Idx() const { return dir.File("s.idx"); }
  std::string Vid() const { return dir.File("s.vid"); }
  std::string Aud() const { return dir.File("s.aud"); }
};

TEST(RecSet, ClosedSetSegmentsBoundsAndSeconds) {
  SetMaker m;
  m.WriteAll();
  CRecSet set;
  ASSERT_TRUE(set.Open(m.Idx())) << int(set.Error());
  EXPECT_TRUE(set.Closed());
  EXPECT_EQ(set.Codec(), RecCodec::kH264);
  ASSERT_EQ(set.Segments().size(), 2u);
  const RecSegment& s0 = set.Segments()[0];
  const RecSegment& s1 = set.Segments()[1];
  EXPECT_EQ(s0.start, 1000);
  EXPECT_EQ(s0.end, 1003);
  EXPECT_EQ(s0.pairCount, 3u);  // 1000, 1001, 1003
  EXPECT_EQ(s0.videoMask, 0x3);
  EXPECT_EQ(s0.audioMask, 0x3 & 0x5);  // the audio mask is read through the video mask
  EXPECT_EQ(s0.vidBegin, 64u);
  EXPECT_EQ(s0.vidEnd, m.frameOffsets[6]);
  EXPECT_EQ(s1.vidBegin, m.frameOffsets[6]);
  EXPECT_EQ(s1.vidEnd, std::filesystem::file_size(m.Vid()) - 64);
  EXPECT_EQ(s0.audBegin, 64u);  // the first pair's .aud offset 0: from 64
  EXPECT_EQ(s1.audEnd, std::filesystem::file_size(m.Aud()) - 64);
  EXPECT_EQ(s0.audEnd, s1.audBegin);
  EXPECT_EQ(set.Start(), 1000);
  EXPECT_EQ(set.End(), 1005);

  // Second t: the first frame at or after it; a missing second lands on a
  // neighbour; seconds outside the segment clamp to its ends.
  struct Case {
    int32_t t;
    uint32_t frame;  // index into frameOffsets
  } cases[] = {{1000, 0}, {1001, 2}, {1002, 4}, {1003, 4}, {999, 0}, {1200, 4}};
  for (const auto& c : cases) {
    IndexPair p;
    ASSERT_GE(set.FindSecond(s0, c.t, &p), 0) << c.t;
    EXPECT_EQ(p.vid, m.frameOffsets[c.frame]) << c.t;
  }
}

TEST(RecSet, FramesWalkBothWaysWithinTheirSegment) {
  SetMaker m;
  m.WriteAll();
  CRecSet set;
  ASSERT_TRUE(set.Open(m.Idx()));
  const RecSegment& s0 = set.Segments()[0];
  const RecSegment& s1 = set.Segments()[1];
  std::vector<uint32_t> forward;
  uint32_t at = s0.vidBegin;
  do forward.push_back(at);
  while (set.NextFrame(s0, at, &at));
  EXPECT_EQ(forward, std::vector<uint32_t>(m.frameOffsets.begin(), m.frameOffsets.begin() + 6));
  std::vector<uint32_t> backward;
  at = forward.back();
  do backward.insert(backward.begin(), at);
  while (set.PrevFrame(s0, at, &at));
  EXPECT_EQ(backward, forward);
  // The first record of segment 1 links back into segment 0: that is its start.
  uint32_t prev = 0;
  EXPECT_FALSE(set.PrevFrame(s1, s1.vidBegin, &prev));
  FrameRecordHeader h;
  std::vector<uint8_t> data;
  ASSERT_TRUE(set.ReadFrame(m.frameOffsets[3], &h, &data));
  EXPECT_EQ(h.time, 1001u);
  EXPECT_EQ(FrameChannel(h), 1);
  EXPECT_EQ(data, std::vector<uint8_t>(50, uint8_t(1001 + 1)));
  // Not a record start: refused.
  EXPECT_FALSE(set.ReadFrame(m.frameOffsets[3] + 4, &h));
}

TEST(RecSet, AudioBlocksByRankAndCameraNames) {
  SetMaker m;
  m.WriteAll();
  CRecSet set;
  ASSERT_TRUE(set.Open(m.Idx()));
  const RecSegment& s0 = set.Segments()[0];
  AudioRecordHeader a;
  std::vector<uint8_t> blocks;
  ASSERT_TRUE(set.ReadAudio(s0.audBegin, &a, &blocks));
  EXPECT_EQ(a.mask, 0x5u);
  ASSERT_EQ(blocks.size(), 96u);
  // Mask 0x0005: channel 0 at 64, channel 2 at 112 of the record.
  EXPECT_EQ(CRecSet::AudioBlockOf(a, blocks, 0), blocks.data());
  EXPECT_EQ(CRecSet::AudioBlockOf(a, blocks, 2), blocks.data() + 48);
  EXPECT_EQ(CRecSet::AudioBlockOf(a, blocks, 1), nullptr);
  int records = 1;
  for (uint32_t at = s0.audBegin; set.NextAudio(s0, at, &at);) ++records;
  // Segment 1's first pair names the audio record written just before its
  // first frame (second 1003's): there segment 0's audio ends.
  EXPECT_EQ(records, 2);

  FrameRecordHeader h;
  h.descriptor[36] = 2;
  std::memcpy(h.name, "Gate", 4);
  h.nameCrc = Crc32(0, h.name, 32);
  EXPECT_EQ(CameraNameOf(h), "Gate");
  h.nameCrc ^= 1;
  EXPECT_EQ(CameraNameOf(h), "CH3");
}

// Damaged and unusual sets, each a change to a good closed set.
struct Damage {
  const char* name;
  std::function<void(SetMaker&)> change;
  bool readable;
  RecSetError error;
  size_t segments;
};

void PutTagText(const std::string& path, const char* tag) {
  Bytes b = ReadFile(path);
  std::memset(b.data(), 0, 16);
  Text(b, 0, tag);
  WriteFile(path, b);
}

void Put32(const std::string& path, size_t at, uint32_t v) {
  Bytes b = ReadFile(path);
  Be(b, at, v);
  WriteFile(path, b);
}

TEST(RecSet, DamagedSets) {
  const Damage cases[] = {
      {"missing aud", [](SetMaker& m) { std::filesystem::remove(m.Aud()); }, true, RecSetError::kNone, 2},
      {"missing vid", [](SetMaker& m) { std::filesystem::remove(m.Vid()); }, false, RecSetError::kNoVideo, 0},
      {"wrong version magic", [](SetMaker& m) { Put32(m.Idx(), 16, 0x20070517); }, false, RecSetError::kBadVersion, 0},
      {"upper-case tag", [](SetMaker& m) { PutTagText(m.Idx(), "KESTRA16D"); }, true, RecSetError::kNone, 2},
      {"unknown tag", [](SetMaker& m) {
         PutTagText(m.Idx(), "kestra17d");
         PutTagText(m.Vid(), "kestra17d");
       }, false, RecSetError::kUnknownTag, 0},
      {"count 5000", [](SetMaker& m) { Put32(m.Idx(), 64 + 32, 5000); }, true, RecSetError::kNone, 2},
      {"pair offset into the header", [](SetMaker& m) { Put32(m.Idx(), 192 + 32, 100); }, true, RecSetError::kNone, 1},
      {"pair offset past the pairs", [](SetMaker& m) { Put32(m.Idx(), 192 + 256 + 32, 0x7FFFFFF8); }, true,
       RecSetError::kNone, 1},
      {"every pair offset broken", [](SetMaker& m) {
         Put32(m.Idx(), 192 + 32, 3);
         Put32(m.Idx(), 192 + 256 + 32, 0xFFFFFFFF);
       }, false, RecSetError::kNoSegments, 0},
      {"pair pointing past the video", [](SetMaker& m) { Put32(m.Idx(), 262336 + 8 * 3, 0x40000000); }, true,
       RecSetError::kNone, 1},
      {"index shorter than its header", [](SetMaker& m) { std::filesystem::resize_file(m.Idx(), 40); }, false,
       RecSetError::kNoIndex, 0},
      {"index cut inside the slots", [](SetMaker& m) { std::filesystem::resize_file(m.Idx(), 1000); }, false,
       RecSetError::kNoSegments, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetMaker m;
    m.WriteAll();
    c.change(m);
    CRecSet set;
    EXPECT_EQ(set.Open(m.Idx()), c.readable);
    EXPECT_EQ(set.Error(), c.error);
    EXPECT_EQ(set.Segments().size(), c.segments);
    // Whatever was left, every frame of every segment reads.
    for (const auto& s : set.Segments()) {
      uint32_t at = s.vidBegin;
      FrameRecordHeader h;
      int n = 0;
      do {
        ASSERT_TRUE(set.ReadFrame(at, &h));
        ++n;
      } while (set.NextFrame(s, at, &at));
      EXPECT_GT(n, 0);
    }
  }
}

TEST(RecSet, BothTagsAreTakenAndNamedForTheDecoder) {
  uint8_t tag[16] = {};
  struct Case {
    const char* text;
    RecCodec codec;
  } cases[] = {{"kestra16d", RecCodec::kH264}, {"Kestra16D", RecCodec::kH264}, {"kestra16dx", RecCodec::kH264},
               {"kestra16", RecCodec::kMpeg4},  {"KESTRA16", RecCodec::kMpeg4}, {"kestra1", RecCodec::kNone},
               {"", RecCodec::kNone},           {"morvid16d", RecCodec::kNone}};
  for (const auto& c : cases) {
    std::memset(tag, 0, sizeof tag);
    std::memcpy(tag, c.text, std::strlen(c.text));
    EXPECT_EQ(CodecOfTag(tag), c.codec) << c.text;
  }
}

// A set as its writer leaves it at any moment: the .idx describes what is
// written; without trailers the reader goes to the last whole record.
// Files larger than what an opening reads whole (a .vid of some megabytes)
// are read through windows: the segments, their bounds and seconds are the
// same as those of a small file.
TEST(RecSet, LargeVideoFileOpensLikeASmallOne) {
  SetMaker m;
  m.Start();
  const size_t n = 400000;
  for (uint32_t t : {1000u, 1001u, 1003u, 1004u, 1005u}) m.Frame(t, t < 1004 ? 1 : 2, 0, n);
  m.writer->Close();
  ASSERT_GT(std::filesystem::file_size(m.Vid()), 1u << 20);
  CRecSet set;
  ASSERT_TRUE(set.Open(m.Idx())) << int(set.Error());
  EXPECT_TRUE(set.Closed());
  ASSERT_EQ(set.Segments().size(), 2u);
  const RecSegment& s0 = set.Segments()[0];
  const RecSegment& s1 = set.Segments()[1];
  EXPECT_EQ(s0.pairCount, 3u);
  EXPECT_EQ(s1.pairCount, 2u);
  EXPECT_EQ(s0.vidBegin, 64u);
  EXPECT_EQ(s0.vidEnd, m.frameOffsets[3]);
  EXPECT_EQ(s1.vidBegin, m.frameOffsets[3]);
  EXPECT_EQ(s1.vidEnd, std::filesystem::file_size(m.Vid()) - 64);
  EXPECT_EQ(set.LastFrameOffset(), m.frameOffsets.back());
  for (auto [t, frame] : std::vector<std::pair<int32_t, size_t>>{{1000, 0}, {1001, 1}, {1002, 2}, {1003, 2}}) {
    IndexPair p;
    ASSERT_GE(set.FindSecond(s0, t, &p), 0) << t;
    EXPECT_EQ(p.vid, m.frameOffsets[frame]) << t;
  }
  std::vector<uint8_t> data;
  FrameRecordHeader h;
  ASSERT_TRUE(set.ReadFrame(m.frameOffsets[4], &h, &data));
  EXPECT_EQ(h.time, 1005u);
  EXPECT_EQ(data.size(), n);
}

// A set on a disk is read in a few requests where its records lie; the
// same bytes held in memory are read record by record. Both must give the
// same set: many index blocks (more than the first request holds), a set
// without its info block (its slots read in runs), and an index whose
// trailer starts a page (the last pairs lie in the page before).
TEST(RecSet, SetOnDiskOpensLikeTheSameBytesInMemory) {
  struct Shape {
    const char* name;
    int segments;
    int longSegments;  // of two seconds; the others one
    bool unclose;
    uint64_t idxSize;  // as written, to show the shape holds (0: not checked)
  } shapes[] = {
      {"300 blocks, closed", 300, 0, false, 0},
      {"300 blocks, info block and trailers gone", 300, 0, true, 0},
      {"trailer at a page start", 300, 188, false, 266304},
  };
  for (const Shape& sh : shapes) {
    SCOPED_TRACE(sh.name);
    TempDir dir;
    std::vector<SegSpec> segs;
    int32_t t = 1000;
    for (int i = 0; i < sh.segments; ++i) {
      const int32_t len = i < sh.longSegments ? 1 : 0;
      segs.push_back({t, t + len, 0x7, uint8_t(i % 6), 0});
      t += len + 3;
    }
    ASSERT_EQ(WriteSet(dir.path(), "s", segs).size(), 1u);
    if (sh.unclose) UncloseSet(dir.path(), "s");
    const std::string idx = dir.File("s.idx");
    if (sh.idxSize) ASSERT_EQ(std::filesystem::file_size(idx), sh.idxSize);
    ASSERT_GT(std::filesystem::file_size(dir.File("s.vid")), 128u * 1024);

    CRecSet disk, memory;
    ASSERT_TRUE(disk.Open(idx)) << int(disk.Error());
    auto source = [&](const char* ext) {
      const Bytes b = ReadFile(dir.File(std::string("s.") + ext));
      return MemorySource(b.data(), b.size());
    };
    ASSERT_TRUE(memory.Open(source("idx"), source("vid"), source("aud")));
    EXPECT_EQ(disk.Closed(), !sh.unclose);
    EXPECT_EQ(disk.IndexClosed(), memory.IndexClosed());
    EXPECT_EQ(disk.VideoClosed(), memory.VideoClosed());
    EXPECT_EQ(disk.AudioClosed(), memory.AudioClosed());
    EXPECT_EQ(disk.NextId(), memory.NextId());
    EXPECT_EQ(disk.PairsEnd(), memory.PairsEnd());
    EXPECT_EQ(disk.VideoEnd(), memory.VideoEnd());
    EXPECT_EQ(disk.AudioEnd(), memory.AudioEnd());
    EXPECT_EQ(disk.LastFrameOffset(), memory.LastFrameOffset());
    EXPECT_EQ(disk.LastFrameTime(), memory.LastFrameTime());
    ASSERT_EQ(disk.Segments().size(), size_t(sh.segments));
    ASSERT_EQ(memory.Segments().size(), size_t(sh.segments));
    for (size_t i = 0; i < disk.Segments().size(); ++i) {
      const RecSegment& a = disk.Segments()[i];
      const RecSegment& b = memory.Segments()[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(a.start, segs[i].start);
      EXPECT_EQ(a.end, segs[i].end);
      EXPECT_EQ(a.kind, segs[i].kind);
      EXPECT_EQ(a.slot, b.slot);
      EXPECT_EQ(a.pairOffset, b.pairOffset);
      EXPECT_EQ(a.pairCount, b.pairCount);
      EXPECT_EQ(a.vidBegin, b.vidBegin);
      EXPECT_EQ(a.vidEnd, b.vidEnd);
      EXPECT_EQ(a.audBegin, b.audBegin);
      EXPECT_EQ(a.audEnd, b.audEnd);
      EXPECT_EQ(a.videoMask, b.videoMask);
    }
    // Reads after opening go to the files: the last segment's last second.
    const RecSegment& last = disk.Segments().back();
    IndexPair p, q;
    ASSERT_GE(disk.FindSecond(last, last.end, &p), 0);
    ASSERT_GE(memory.FindSecond(memory.Segments().back(), last.end, &q), 0);
    EXPECT_EQ(p.vid, q.vid);
    FrameRecordHeader h;
    ASSERT_TRUE(disk.ReadFrame(p.vid, &h));
    EXPECT_EQ(int32_t(h.time), last.end);
  }
}

TEST(RecSet, NeverClosedSetReadsToItsLastWholeFrame) {
  SetMaker m;
  m.WriteAll(false);  // the writer still holds it open
  CRecSet set;
  ASSERT_TRUE(set.Open(m.Idx())) << int(set.Error());
  EXPECT_FALSE(set.Closed());
  EXPECT_FALSE(set.IndexClosed());
  ASSERT_EQ(set.Segments().size(), 2u);
  EXPECT_EQ(set.Segments()[1].end, 1005);
  EXPECT_EQ(set.VideoEnd(), std::filesystem::file_size(m.Vid()));
  EXPECT_EQ(set.LastFrameOffset(), m.frameOffsets.back());
  EXPECT_EQ(set.AudioEnd(), std::filesystem::file_size(m.Aud()));
  EXPECT_EQ(set.Segments()[1].pairCount, 2u);

  // Cut in the middle of the last frame, and of the last audio record: both
  // end at the record before.
  std::filesystem::resize_file(m.Vid(), m.frameOffsets.back() + 100);
  std::filesystem::resize_file(m.Aud(), std::filesystem::file_size(m.Aud()) - 10);
  CRecSet cut;
  ASSERT_TRUE(cut.Open(m.Idx()));
  EXPECT_EQ(cut.VideoEnd(), m.frameOffsets.back());
  EXPECT_EQ(cut.LastFrameOffset(), m.frameOffsets[m.frameOffsets.size() - 2]);
  EXPECT_EQ(cut.AudioEnd(), std::filesystem::file_size(m.Aud()) + 10 - 160);
  uint32_t at = cut.Segments()[1].vidBegin;
  int frames = 1;
  while (cut.NextFrame(cut.Segments()[1], at, &at)) ++frames;
  EXPECT_EQ(frames, 3);

  // Cut inside the first frame: nothing is readable.
  std::filesystem::resize_file(m.Vid(), 64 + 100);
  CRecSet none;
  EXPECT_FALSE(none.Open(m.Idx()));
  EXPECT_EQ(none.Error(), RecSetError::kNoSegments);
}

TEST(RecSet, OlderWritersGhostBlockIsNoSegment) {
  // Stopped before any frame: one index block of tag and magic only, an info
  // block with count 1, no pairs; closed.
  TempDir dir;
  Bytes idx(262336, 0);
  Text(idx, 0, kTag);
  Be(idx, 16, 0x20070516);
  Text(idx, 64, kTag);
  Be(idx, 80, 0xCAFECAFE);
  Be(idx, 96, 1);
  Text(idx, 192, kTag);
  Be(idx, 208, 0xBC987302);
  Bytes t(64, 0);
  Text(t, 0, kTag);
  Be(t, 16, 0x19720505);
  Append(idx, t);
  Bytes vid(64, 0);
  Text(vid, 0, kTag);
  Be(vid, 16, 0x20070516);
  Append(vid, t);
  WriteFile(dir.File("g.idx"), idx);
  WriteFile(dir.File("g.vid"), vid);
  WriteFile(dir.File("g.aud"), vid);
  CRecSet set;
  EXPECT_FALSE(set.Open(dir.File("g.idx")));
  EXPECT_EQ(set.Error(), RecSetError::kNoSegments);
}

// A source that counts the bytes read of it.
class CountingSource : public IRecSource {
 public:
  CountingSource(const Bytes& b, std::atomic<size_t>* bytes) : m_inner(MemorySource(b.data(), b.size())), m_bytes(bytes) {}
  uint64_t Size() const override { return m_inner->Size(); }
  bool ReadAt(uint64_t offset, uint8_t* out, size_t n) const override {
    *m_bytes += n;
    return m_inner->ReadAt(offset, out, n);
  }

 private:
  std::unique_ptr<IRecSource> m_inner;
  std::atomic<size_t>* m_bytes;
};

// A set whose index says its clock went back (one segment: ten seconds
// from 5000, then an hour back), its pair table made 100,000 pairs long.
// Opening it and finding a second in it walk the pairs; each walk gives up
// at its next stretch once its stop holds, having read a stretch of the
// table, not all of it.
TEST(RecSet, AWalkOfALongPairTableGivesUpWhenAsked) {
  TempDir dir;
  std::vector<uint32_t> seconds;
  for (uint32_t i = 0; i < 20; ++i) seconds.push_back(i < 10 ? 5000 + i : 1400 + i - 10);
  WriteSeconds(dir.path(), "g", seconds);
  constexpr int kPairs = 100000;
  LengthenPairs(dir.File("g.idx"), kPairs);
  const Bytes idx = ReadFile(dir.File("g.idx")), vid = ReadFile(dir.File("g.vid"));
  std::atomic<size_t> read{0};  // bytes of the index
  std::atomic<size_t> unused{0};
  auto open = [&](CRecSet& set, const RecStop& stop) {
    RecOpenOptions o;
    o.stop = stop;
    return set.Open(std::make_unique<CountingSource>(idx, &read), std::make_unique<CountingSource>(vid, &unused),
                    nullptr, o);
  };
  const size_t table = size_t(kPairs) * 8;
  // A stop asked after its first look.
  int asked = 0;
  auto second = [&asked] { return ++asked > 1; };

  CRecSet abandoned;
  read = 0;
  EXPECT_FALSE(open(abandoned, second));
  EXPECT_EQ(abandoned.Error(), RecSetError::kAbandoned);
  EXPECT_LT(read.load(), table / 4) << "the walk read on after its stop";

  CRecSet set;
  ASSERT_TRUE(open(set, {}));
  ASSERT_EQ(set.Segments().size(), 1u);
  const RecSegment& s = set.Segments()[0];
  EXPECT_TRUE(s.goesBack);
  EXPECT_EQ(s.pairCount, uint32_t(kPairs));
  EXPECT_EQ(s.first, 1400);
  EXPECT_EQ(s.last, 5009);
  // A second in the gap between the stretches: every pair is looked at.
  IndexPair p;
  asked = 0;
  read = 0;
  EXPECT_EQ(set.FindSecond(s, 3000, &p, second), -1);
  EXPECT_LT(read.load(), table / 4) << "the search read on after its stop";
  ASSERT_EQ(set.FindSecond(s, 3000, &p), 0);
  EXPECT_EQ(p.vid, 64u) << "the earliest second after it: 5000, first in recorded order";
}

}  // namespace
