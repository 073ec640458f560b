/*
 * Tracks the open segment in m_seg and the finished ones by count and times. A segment opens with
 * StartSegment and gathers frames and audio. Its block goes to slot m_blocks only once WritePair
 * has marked it described. The info block is rewritten after each block so that it never counts a
 * slot not yet written.
 */
#include "recordings/recindex.h"

#include <cstring>

namespace vidarc {

// Resets every per-set position and flag, so the pairs start again at kIndexPairsAt and the blocks
// at slot 0.
void CSetIndexWriter::Begin(int fd) {
  m_fd = fd;
  m_pairPos = kIndexPairsAt;
  m_blocks = 0;
  m_blockTimes.clear();
  m_seg = Segment{};
  m_pairSecondSet = false;
  m_newSegment = false;
}

void CSetIndexWriter::End() {
  m_fd = -1;
  m_seg = Segment{};
  m_blocks = 0;
}

bool CSetIndexWriter::StartSegment(uint32_t key, int32_t time) {
  // If the old segment's block cannot be written, it stays open and no new one starts.
  if (!FinishSegment()) return false;
  m_seg = Segment{};
  m_seg.open = true;
  m_seg.key = key;
  m_seg.start = time;
  // The new segment's first pair will be written here.
  m_seg.pairOffset = m_pairPos;
  // Makes PairDue true for the next frame even within the same second, so each segment begins with
  // a pair.
  m_newSegment = true;
  return true;
}

void CSetIndexWriter::Frame(int channel, size_t bytes, int32_t time, const uint8_t recorder[4], uint32_t eventMask) {
  // The channel indexes the 16 byte counters, so it must lie in 0..15.
  m_seg.videoMask |= 1u << channel;
  if (m_download) m_seg.videoBytes[channel] += bytes;
  m_seg.end = time;
  std::memcpy(m_seg.recorder, recorder, 4);
  m_seg.eventMask = eventMask;
}

void CSetIndexWriter::AudioWritten(uint32_t mask, size_t bytes) {
  if (!m_download) return;
  // Each channel of the mask gets the written bytes divided by AudioBlockCount with integer
  // division, replacing its earlier share; a count of 0 skips the loop.
  const int k = AudioBlockCount(mask);
  for (int c = 0; c < 16 && k > 0; ++c)
    if ((mask >> c) & 1) m_seg.audioShare[c] = uint32_t(bytes / size_t(k));
}

bool CSetIndexWriter::WritePair(uint32_t vid, uint32_t aud, uint32_t time) {
  m_newSegment = false;
  m_pairSecondSet = true;
  m_pairSecond = time;
  IndexPair p{vid, aud};
  uint8_t raw[kIndexPairSize];
  EncodeIndexPair(p, raw);
  // The position advances only after a successful write, so a later pair lands in the same place.
  if (!m_fs.WriteAt(m_fd, m_pairPos, raw, sizeof raw)) return false;
  m_pairPos += kIndexPairSize;
  // Being described lets FinishSegment give the segment a slot.
  m_seg.described = true;
  return true;
}

bool CSetIndexWriter::WriteBlock(const Segment& s, uint32_t slot) {
  IndexBlock b;
  PutTag(b.tag, m_codec);
  b.magic = kIndexBlockMagic;
  b.start = s.start;
  b.end = s.end;
  b.pairOffset = s.pairOffset;
  b.videoMask = s.videoMask;
  b.audioMask = s.audioMask;
  // The reader keeps only the channels in both videoMask and videoMask2, so both carry the same
  // mask.
  b.videoMask2 = s.videoMask;
  std::memcpy(b.recorder, s.recorder, 4);
  b.eventMask = s.eventMask;
  if (m_download) {
    for (int c = 0; c < 16; ++c) {
      // Byte totals are cut to 32 bits in the block.
      b.videoBytes[c] = uint32_t(s.videoBytes[c]);
      b.audioShare[c] = s.audioShare[c];
    }
  }
  uint8_t raw[kIndexBlockSize];
  EncodeIndexBlock(b, raw);
  // Slots are fixed-size: slot 2 lies at kIndexBlocksAt plus twice kIndexBlockSize.
  return m_fs.WriteAt(m_fd, kIndexBlocksAt + uint64_t(kIndexBlockSize) * slot, raw, sizeof raw);
}

bool CSetIndexWriter::WriteInfo(uint32_t count, bool withOpen) {
  // Earliest start and latest end, signed; a running 0 counts as unset.
  RecInfoBlock info;
  PutTag(info.tag, m_codec);
  info.magic = kRecInfoMagic;
  auto take = [&info](int32_t start, int32_t end) {
    // Example: blocks (100,200) and (50,180) give a start of 50 and an end of 200; a real time of
    // 0 is replaced by the next one taken.
    if (info.start == 0 || start < info.start) info.start = start;
    if (info.end == 0 || end > info.end) info.end = end;
  };
  for (const auto& t : m_blockTimes) take(t.first, t.second);
  if (withOpen) take(m_seg.start, m_seg.end);
  info.count = count;
  uint8_t raw[kRecInfoBlockSize];
  EncodeInfoBlock(info, raw);
  return m_fs.WriteAt(m_fd, kRecFileHeaderSize, raw, sizeof raw);
}

// The open segment is written into the next free slot and counted in the info block, but it does
// not join the finished ones.
bool CSetIndexWriter::DescribeOpenSegment() { return WriteBlock(m_seg, m_blocks) && WriteInfo(m_blocks + 1, true); }

bool CSetIndexWriter::FinishSegment() {
  // A segment that no pair describes gets no block; its slot stays free for the next one.
  if (!m_seg.open || !m_seg.described) {
    m_seg.open = false;
    return true;
  }
  if (!WriteBlock(m_seg, m_blocks)) return false;
  // The times are recorded before the count rises, so WriteInfo's count and m_blockTimes agree.
  m_blockTimes.emplace_back(m_seg.start, m_seg.end);
  ++m_blocks;
  m_seg.open = false;
  return WriteInfo(m_blocks, false);
}

}  // namespace vidarc
