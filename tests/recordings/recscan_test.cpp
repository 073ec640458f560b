// The folder scan, the caller's order and the chains of continuation sets;
// the live record builders; the main window's record of the local play list.
#include <gtest/gtest.h>

#include "recfixture.h"
#include "recordings/playorigin.h"
#include "recordings/recscan.h"
#include "recordings/recwriter.h"
#include "util/bytes.h"
#include "util/crc32.h"

using namespace vidarc;
using namespace rectest;

namespace {

// Writes a recording of `frames` frames starting at `t0`, one a second,
// rolling over after every `perSet` frames.
std::vector<std::string> Record(const TempDir& dir, TestFs& fs, const char* base, uint32_t t0, int frames, int perSet,
                                RecCodec codec = RecCodec::kH264) {
  RecWriterSetup s;
  s.folder = dir.path();
  s.baseName = base;
  s.codec = codec;
  s.fs = &fs;
  // The limit is the 64-byte file header plus perSet-1 frames of 212 bytes (192 of record header
  // and 20 of data), less one: for perSet 3 it is 64 + 424 - 1 = 487, and the test expects 7
  // frames at that limit to fill three sets.
  s.limits.rollOverOffset = uint32_t(64 + (perSet - 1) * 212 - 1);  // frames of 212 bytes
  CRecSetWriter w(s);
  for (int i = 0; i < frames; ++i) {
    // The tag follows the codec, "kestra16" for MPEG-4 and "kestra16d" otherwise; each frame is
    // one second after the last, on channel 0 with key 1, and carries 20 bytes filled with its own
    // index.
    auto q = QueuedFrame(FrameRecord(codec == RecCodec::kMpeg4 ? "kestra16" : "kestra16d", t0 + uint32_t(i), 1, 0,
                                     20, uint8_t(i)));
    EXPECT_EQ(w.Put(q), RecPut::kWritten);
    // Moves the TestFs clock on by one with every frame written.
    ++fs.now;
  }
  w.Close();
  // The base names of the sets in the order the writer made them.
  return w.SetsWritten();
}

TEST(RecScan, OrdersAndChainsSetsByFileId) {
  TempDir dir;
  TestFs fs;
  // Seven frames at three per set: "b" holds seconds 5000 to 5002, "b_001" holds 5003 to 5005 and
  // "b_002" holds 5006.
  EXPECT_EQ(Record(dir, fs, "b", 5000, 7, 3), (std::vector<std::string>{"b", "b_001", "b_002"}));
  EXPECT_EQ(Record(dir, fs, "a", 9000, 2, 5), std::vector<std::string>{"a"});
  EXPECT_EQ(Record(dir, fs, "k", 7000, 2, 5, RecCodec::kMpeg4), std::vector<std::string>{"k"});
  // A 100-byte file with an index's extension but none of its content, which the scan must pass
  // over.
  WriteFile(dir.File("junk.idx"), Bytes(100, 1));
  auto sets = ScanRecordingSets(dir.path());
  ASSERT_EQ(sets.size(), 5u);  // the junk is not a set
  SortRecordingSets(sets, ByLatestEnd);
  std::vector<std::string> names;
  for (const auto& e : sets) names.push_back(e.name);
  // The expected order is by ascending last second: 5002, 5005, 5006, then "k" at 7001 and "a" at
  // 9001.
  EXPECT_EQ(names, (std::vector<std::string>{"b", "b_001", "b_002", "k", "a"}));
  EXPECT_EQ(sets[0].start, 5000);
  EXPECT_EQ(sets[0].end, 5002);
  EXPECT_EQ(sets[3].codec, RecCodec::kMpeg4);
  EXPECT_EQ(sets[4].codec, RecCodec::kH264);
  for (const auto& e : sets) EXPECT_TRUE(e.closed) << e.name;
  // For each entry, the index of the set that continues it, or -1: the three "b" sets form one
  // chain, and "k" and "a" stand alone.
  const auto next = ChainRecordingSets(sets);
  EXPECT_EQ(next, (std::vector<int>{1, 2, -1, -1, -1}));
  EXPECT_NE(sets[0].nextId, 0u);
  // A link is made when one set's nextId equals another set's fileId.
  EXPECT_EQ(sets[1].fileId, sets[0].nextId);
  // Another key: by name length, then name.
  SortRecordingSets(sets, [](const RecSetEntry& e) { return int64_t(e.name.size()); });
  names.clear();
  for (const auto& e : sets) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "k", "b_001", "b_002"}));
}

TEST(RecScan, ChainsNeverLoopOrFork) {
  auto entry = [](const char* name, uint32_t id, uint32_t next) {
    RecSetEntry e;
    e.name = name;
    e.fileId = id;
    e.nextId = next;
    return e;
  };
  // Two sets naming each other; two sets claiming the same continuation;
  // a set naming itself; a dangling id.
  std::vector<RecSetEntry> sets = {entry("p", 7, 8), entry("q", 8, 7), entry("r", 0, 20), entry("s", 0, 20),
                                   entry("t", 20, 0), entry("u", 30, 30), entry("v", 0, 99)};
  const auto next = ChainRecordingSets(sets);
  // p links to q, but q would link back to p and is refused; r gets t, and s, which claims the
  // same t later in the list, gets nothing; u, which names itself, and v, whose 99 matches no set,
  // also get -1.
  EXPECT_EQ(next, (std::vector<int>{1, -1, 4, -1, -1, -1, -1}));
}

TEST(LiveRecords, FrameRecordHeaderAsTheTableSays) {
  uint8_t descriptor[64];
  for (int i = 0; i < 64; ++i) descriptor[i] = uint8_t(0x80 + i);
  char name[32] = "Lobby";
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  // Word 0 packs 0x1234 in its top 16 bits, 18 in bits 7 to 15 and 5 in bits 0 to 6; the builder
  // must replace only the middle field.
  const uint32_t header[4] = {0x12340000u | (18u << 7) | 5u, 0x40000000u | (3u << 22), 0, 1234};
  for (RecCodec codec : {RecCodec::kH264, RecCodec::kMpeg4}) {
    size_t size = 0;
    auto rec = BuildLiveFrameRecord({header, 1234, descriptor, 77, 88, data, 5, 42, name, codec}, &size);
    // 21 bytes of message header (four words, a kind byte at 16 and a length at 17), the 192-byte
    // frame header, and the 5 data bytes.
    ASSERT_EQ(size, 21u + 192 + 5);
    uint32_t w[4];
    std::memcpy(w, rec.get(), 16);
    EXPECT_EQ((w[0] >> 7) & 0x1FF, 295u);  // TRANS_DATA
    EXPECT_EQ(w[0] & 0x7F, 5u);            // parameter bits kept
    EXPECT_EQ(w[0] >> 16, 0x1234u);
    EXPECT_EQ(w[1], header[1]);
    EXPECT_EQ(rec[16], 1);
    uint32_t n;
    std::memcpy(&n, rec.get() + 17, 4);
    // The length counts everything after the 21-byte header: 192 + 5.
    EXPECT_EQ(n, 197u);
    const uint8_t* r = rec.get() + 21;
    EXPECT_STREQ(reinterpret_cast<const char*>(r), codec == RecCodec::kH264 ? "kestra16d" : "kestra16");
    const struct {
      size_t at;
      uint32_t v;
    } words[] = {{16, 0x20061123}, {20, 0},    {24, 1234}, {28, 5},  {32, 0}, {36, 0xFFFF},
                 {40, 42},         {44, 0xFFFF}, {80, 77}, {84, 88}, {88, 0}};
    for (const auto& x : words) EXPECT_EQ(GetBE32(r + x.at), x.v) << x.at;
    for (int i = 48; i < 80; ++i) EXPECT_EQ(r[i], 0) << i;
    // The CRC covers all 32 bytes of the name, including the zeros after "Lobby".
    EXPECT_EQ(GetBE32(r + 92), Crc32(0, reinterpret_cast<const uint8_t*>(name), 32));
    EXPECT_EQ(std::memcmp(r + 96, name, 32), 0);
    EXPECT_EQ(std::memcmp(r + 128, descriptor, 64), 0);
    EXPECT_EQ(std::memcmp(r + 192, data, 5), 0);
  }
}

// A live audio block with records for the channels of its mask, record k
// filled with 0x10 + channel.
Bytes AudioMessage(uint32_t mask, size_t extra = 0) {
  // 64 bytes of header with the mask at 36 and the block's time at 40 and 44, followed by one
  // 48-byte block for each channel set in the mask, in ascending order.
  Bytes m(64, 0);
  Be(m, 16, 0x2518F049);
  Be(m, 20, 0x11111111);
  Be(m, 36, mask);
  Be(m, 40, 555);
  Be(m, 44, 666000);
  for (int c = 0; c < 16; ++c)
    if ((mask >> c) & 1) m.insert(m.end(), 48, uint8_t(0x10 + c));
  m.insert(m.end(), extra, 0xEE);
  return m;
}

TEST(LiveRecords, AudioRecordHoldsExactlyTheChannelsOfBothMasks) {
  struct Case {
    const char* name;
    uint32_t blockMask;
    uint16_t backupMask;
    bool audioOn;
    size_t cut;         // bytes taken off the message's end
    uint32_t expected;  // the record's mask; 0: no record
  } cases[] = {
      {"all shown", 0x000F, 0xFFFF, true, 0, 0x000F},
      {"fewer shown", 0x000F, 0x0005, true, 0, 0x0005},
      {"shown without audio", 0x000A, 0x00F0, true, 0, 0},
      {"sparse block mask", 0x8421, 0x8401, true, 0, 0x8401},
      {"audio off", 0x000F, 0xFFFF, false, 0, 0},
      {"block shorter than its mask", 0x000F, 0xFFFF, true, 1, 0},
  };
  const uint32_t header[4] = {18u << 7, 0, 0, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes msg = AudioMessage(c.blockMask);
    // Removing a single byte leaves the last channel's block short of its 48 bytes.
    msg.resize(msg.size() - c.cut);
    size_t size = 0;
    // 4321 and 9 are expected back at offsets 24 and 32 of the record; in these cases the record's
    // mask is the block mask ANDed with the backup mask, so 0x000A & 0x00F0 gives no record.
    auto rec = BuildLiveAudioRecord({header, 4321, msg.data(), msg.size(), 9, c.backupMask, c.audioOn}, &size);
    if (c.expected == 0) {
      EXPECT_EQ(rec, nullptr);
      continue;
    }
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec[16], 0);  // an audio record
    const uint8_t* r = rec.get() + 21;
    int n = 0;
    for (int ch = 0; ch < 16; ++ch) n += (c.expected >> ch) & 1;
    // For 0x8401 that is three channels: 21 + 64 + 144 = 229 bytes.
    ASSERT_EQ(size, 21u + 64 + 48 * size_t(n));
    EXPECT_EQ(GetBE32(r + 16), 0x2518F049u);
    EXPECT_EQ(GetBE32(r + 20), 0x11111111u);  // as received
    EXPECT_EQ(GetBE32(r + 24), 4321u);
    EXPECT_EQ(GetBE32(r + 28), 48u * uint32_t(n));
    EXPECT_EQ(GetBE32(r + 32), 9u);
    EXPECT_EQ(GetBE32(r + 36), c.expected);
    EXPECT_EQ(GetBE32(r + 40), 555u);  // the block's own time
    EXPECT_EQ(GetBE32(r + 44), 666000u);
    EXPECT_EQ(GetBE32(r + 48), c.expected);
    // Each channel's block, in ascending order, from its rank in the block.
    int k = 0;
    for (int ch = 0; ch < 16; ++ch) {
      if (!((c.expected >> ch) & 1)) continue;
      // In the sparse case, channel 15 is the fourth block of the message but the third of the
      // record, so the right block is found only when it is picked by its channel.
      EXPECT_EQ(Bytes(r + 64 + 48 * k, r + 64 + 48 * (k + 1)), Bytes(48, uint8_t(0x10 + ch))) << ch;
      ++k;
    }
  }
}

TEST(PlayOrigin, ClearFreesTheSegmentsAndZeroesTheRecord) {
  LocalPlayOrigin o;
  o.active = 1;
  o.panel = kPlayPanelTimeLine;
  o.eventKind = 2;
  o.time = 12345;
  o.listRow = 7;
  // Each segment gets mask bit i mod 16, kind i mod 3, and a span from i to i + 10.
  for (int i = 0; i < 100000; ++i) o.segments.Append(1u << (i % 16), uint8_t(i % 3), i, i + 10);
  DaySegmentList copy = o.segments;
  EXPECT_EQ(copy.Count(), 100000);
  EXPECT_EQ(copy.Tail()->start, 99999);
  ClearPlayOrigin(&o);
  EXPECT_EQ(o.active, 0);
  EXPECT_EQ(o.panel, kPlayPanelNone);
  EXPECT_EQ(o.eventKind, 0);
  EXPECT_EQ(o.time, 0);
  EXPECT_EQ(o.listRow, 0);
  EXPECT_EQ(o.segments.Head(), nullptr);
  EXPECT_EQ(o.segments.Count(), 0);
  // The copy is its own.
  int n = 0;
  // The nodes are counted by following next pointers, not taken from Count(), so they are shown to
  // be still linked after the original was cleared.
  for (const DaySegmentNode* p = copy.Head(); p; p = p->next) ++n;
  EXPECT_EQ(n, 100000);
}

}  // namespace
