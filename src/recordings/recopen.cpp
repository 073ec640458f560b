#include "recordings/recopen.h"

#include <algorithm>

#include "recordings/recwalk.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

constexpr uint64_t kMaxOffset = 0xFFFFFFFFu;  // offsets in the files are 32-bit
// How many pairs back from the end an unclosed set looks for a whole frame.
constexpr int kTailPairTries = 256;

// Whether the last 64 bytes of a file are a trailer.
bool HasTrailer(const IRecSource& src) {
  const uint64_t size = src.Size();
  if (size < 2 * kRecFileHeaderSize) return false;
  uint8_t t[kRecFileHeaderSize];
  if (!src.ReadAt(size - kRecFileHeaderSize, t, sizeof t)) return false;
  return GetBE32(t + 16) == kRecTrailerMagic;
}

uint32_t Cap(uint64_t v) { return uint32_t(std::min(v, kMaxOffset)); }

// Reads one set's layout: the header, the pairs' end, the index blocks,
// the ends of the data files and the segments.
class CLayoutReader {
 public:
  CLayoutReader(const IRecSource* idx, const IRecSource* vid, const IRecSource* aud, RecSetLayout& layout)
      : m_idx(idx), m_vid(vid), m_aud(aud), m_l(layout) {}
  RecSetError Read(const std::string& identity, const RecOpenOptions& options);

 private:
  RecSetError Fail(RecSetError e) {
    m_l.segments.clear();
    return e;
  }
  bool LastPair(IndexPair* out) const;
  void FindVideoEnd();
  void FindAudioEnd();

  const IRecSource* m_idx;
  const IRecSource* m_vid;
  const IRecSource* m_aud;
  RecSetLayout& m_l;
};

bool CLayoutReader::LastPair(IndexPair* out) const {
  if (m_l.pairsEnd < kIndexPairsAt + kIndexPairSize) return false;
  uint8_t raw[kIndexPairSize];
  if (!m_idx->ReadAt(m_l.pairsEnd - kIndexPairSize, raw, sizeof raw)) return false;
  *out = DecodeIndexPair(raw);
  return true;
}

void CLayoutReader::FindVideoEnd() {
  const uint64_t size = m_vid->Size();
  const uint64_t limit = m_l.vidClosed ? size - kRecFileHeaderSize : size;
  // The last pair that points at a whole frame record, then the records
  // after it while they are whole.
  uint64_t at = 0;
  FrameRecordHeader h;
  for (int i = 0; i < kTailPairTries; ++i) {
    const uint64_t pos = uint64_t(m_l.pairsEnd) - kIndexPairSize * uint64_t(i + 1);
    if (pos < kIndexPairsAt || pos > m_l.pairsEnd) break;
    uint8_t raw[kIndexPairSize];
    if (!m_idx->ReadAt(pos, raw, sizeof raw)) break;
    const IndexPair p = DecodeIndexPair(raw);
    if (WholeFrameAt(*m_vid, p.vid, limit, &h)) {
      at = p.vid;
      break;
    }
  }
  if (at == 0) {
    m_l.vidEnd = Cap(m_l.vidClosed ? limit : kDataRecordsAt);
    return;
  }
  uint64_t end = at + kFrameRecordHeaderSize + h.dataLength;
  m_l.lastFrame = uint32_t(at);
  m_l.lastFrameTime = h.time;
  while (end <= kMaxOffset && WholeFrameAt(*m_vid, end, limit, &h)) {
    m_l.lastFrame = uint32_t(end);
    m_l.lastFrameTime = h.time;
    end += kFrameRecordHeaderSize + h.dataLength;
  }
  m_l.vidEnd = Cap(m_l.vidClosed ? limit : end);
}

void CLayoutReader::FindAudioEnd() {
  if (!m_aud) {
    m_l.audEnd = 0;
    return;
  }
  const uint64_t size = m_aud->Size();
  if (size < kDataRecordsAt) {
    m_l.audEnd = 0;
    return;
  }
  if (m_l.audClosed) {
    m_l.audEnd = Cap(size - kRecFileHeaderSize);
    return;
  }
  // The record a pair names was whole before the pair was written.
  IndexPair last;
  uint64_t at = LastPair(&last) && last.aud >= kDataRecordsAt ? last.aud : kDataRecordsAt;
  AudioRecordHeader h;
  if (at > size) at = kDataRecordsAt;
  while (at <= kMaxOffset && WholeAudioAt(m_aud, at, size, &h)) at += kAudioRecordHeaderSize + h.payloadLength;
  m_l.audEnd = Cap(std::min(at, size));
}

RecSetError CLayoutReader::Read(const std::string& identity, const RecOpenOptions& options) {
  m_l.segments.clear();
  m_l.info = RecInfoBlock{};
  m_l.fileId = m_l.nextId = m_l.openMark = 0;
  m_l.lastFrame = m_l.lastFrameTime = 0;
  if (!m_idx || m_idx->Size() < kRecFileHeaderSize) return Fail(RecSetError::kNoIndex);
  if (!m_vid || m_vid->Size() < kRecFileHeaderSize) return Fail(RecSetError::kNoVideo);

  uint8_t raw[kIndexBlockSize];
  if (!m_idx->ReadAt(0, raw, kRecFileHeaderSize)) return Fail(RecSetError::kNoIndex);
  const RecFileHeader header = DecodeFileHeader(raw);
  if (header.magic != kRecVersionMagic) return Fail(RecSetError::kBadVersion);
  m_l.codec = CodecOfTag(header.tag);
  if (m_l.codec == RecCodec::kNone) {
    uint8_t vh[kRecFileHeaderSize];
    if (m_vid->ReadAt(0, vh, sizeof vh)) m_l.codec = CodecOfTag(DecodeFileHeader(vh).tag);
  }
  if (m_l.codec == RecCodec::kNone) return Fail(RecSetError::kUnknownTag);
  m_l.fileId = header.fileId;
  m_l.openMark = header.openMark;

  // The pairs run from 262,336 to the trailer, or to the last whole pair.
  const uint64_t idxSize = m_idx->Size();
  m_l.idxClosed = idxSize >= kIndexPairsAt + kRecFileHeaderSize &&
                (idxSize - kRecFileHeaderSize - kIndexPairsAt) % kIndexPairSize == 0 && HasTrailer(*m_idx);
  uint64_t pairsEnd = kIndexPairsAt;
  if (m_l.idxClosed) {
    uint8_t t[kRecFileHeaderSize];
    if (m_idx->ReadAt(idxSize - kRecFileHeaderSize, t, sizeof t)) m_l.nextId = DecodeFileHeader(t).fileId;
    pairsEnd = idxSize - kRecFileHeaderSize;
  } else if (idxSize > kIndexPairsAt) {
    pairsEnd = kIndexPairsAt + (idxSize - kIndexPairsAt) / kIndexPairSize * kIndexPairSize;
  }
  if (pairsEnd > kMaxOffset) pairsEnd = kIndexPairsAt + (kMaxOffset - kIndexPairsAt) / kIndexPairSize * kIndexPairSize;
  m_l.pairsEnd = uint32_t(pairsEnd);
  m_l.vidClosed = HasTrailer(*m_vid);
  m_l.audClosed = m_aud && HasTrailer(*m_aud);

  // The segments the info block counts; without one (a set never closed by
  // an older writer) the leading slots that hold index blocks.
  if (m_idx->ReadAt(kRecFileHeaderSize, raw, kRecInfoBlockSize)) m_l.info = DecodeInfoBlock(raw);
  uint32_t count = 0;
  if (m_l.info.magic == kRecInfoMagic)
    count = std::min(m_l.info.count, kIndexSlots);
  else if (!m_l.idxClosed)
    count = kIndexSlots;
  struct Candidate {
    IndexBlock block;
    IndexPair first;
    uint32_t slot;
  };
  // The slots are read in runs (one request each on a cold disk): all the
  // info block counts at once; without one, those the first read of the
  // file holds, then as many again while no empty slot ends them. A slot
  // the file does not hold ends the blocks.
  const uint64_t held = idxSize > kIndexBlocksAt ? (idxSize - kIndexBlocksAt) / kIndexBlockSize : 0;
  if (count > held) count = uint32_t(held);
  const uint32_t run = m_l.info.magic == kRecInfoMagic ? std::max(count, 1u)
                                                       : uint32_t((kRecHeadBytes - kIndexBlocksAt) / kIndexBlockSize);
  std::vector<uint8_t> table;
  uint32_t tableFrom = 0, tableCount = 0;  // the slots `table` holds
  std::vector<Candidate> blocks;
  blocks.reserve(std::min(count, run));
  uint32_t lastPairOffset = 0;
  uint32_t lastVid = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (i >= tableFrom + tableCount) {
      tableFrom = i;
      tableCount = std::min(run, count - i);
      table.resize(size_t(tableCount) * kIndexBlockSize);
      const uint64_t from = kIndexBlocksAt + uint64_t(kIndexBlockSize) * i;
      if (!m_idx->ReadAt(from, table.data(), table.size())) {
        // A run that fails is taken slot by slot: those before a bad one count.
        tableCount = 1;
        if (!m_idx->ReadAt(from, table.data(), kIndexBlockSize)) break;
      }
    }
    const uint8_t* at = table.data() + size_t(kIndexBlockSize) * (i - tableFrom);
    const IndexBlock b = DecodeIndexBlock(at);
    if (b.magic != kIndexBlockMagic) break;
    const uint32_t po = b.pairOffset;
    if (po < kIndexPairsAt || (po - kIndexPairsAt) % kIndexPairSize != 0 ||
        uint64_t(po) + kIndexPairSize > m_l.pairsEnd)
      continue;
    if (!blocks.empty() && po <= lastPairOffset) continue;
    uint8_t pr[kIndexPairSize];
    if (!m_idx->ReadAt(po, pr, sizeof pr)) continue;
    const IndexPair first = DecodeIndexPair(pr);
    if (first.vid < kDataRecordsAt || (!blocks.empty() && first.vid <= lastVid)) continue;
    blocks.push_back({b, first, i});
    lastPairOffset = po;
    lastVid = first.vid;
  }

  FindVideoEnd();
  FindAudioEnd();
  m_l.segments.reserve(blocks.size());

  for (size_t i = 0; i < blocks.size(); ++i) {
    const IndexBlock& b = blocks[i].block;
    const IndexPair& first = blocks[i].first;
    const bool last = i + 1 == blocks.size();
    RecSegment s;
    s.start = b.start;
    s.end = b.end;
    s.pairOffset = b.pairOffset;
    s.videoMask = uint16_t(b.videoMask & b.videoMask2);
    s.audioMask = uint16_t(b.audioMask & b.videoMask2);
    s.eventMask = b.eventMask;
    s.kind = b.recorder[2];
    s.slot = blocks[i].slot;
    s.block = b;
    s.vidBegin = first.vid;
    s.vidEnd = last ? m_l.vidEnd : blocks[i + 1].first.vid;
    if (s.vidEnd > m_l.vidEnd) s.vidEnd = m_l.vidEnd;
    FrameRecordHeader h;
    if (s.vidBegin >= s.vidEnd || !WholeFrameAt(*m_vid, s.vidBegin, s.vidEnd, &h)) continue;
    // Its pairs, without those past its readable frames (pairs ascend).
    const uint32_t nextPairs = last ? m_l.pairsEnd : blocks[i + 1].block.pairOffset;
    uint32_t lo = 1, hi = (nextPairs - s.pairOffset) / kIndexPairSize;
    // Mostly every pair is readable: the last one says so at once.
    if (hi > 1) {
      uint8_t pr[kIndexPairSize];
      const IndexPair p = m_idx->ReadAt(s.pairOffset + uint64_t(kIndexPairSize) * (hi - 1), pr, sizeof pr)
                              ? DecodeIndexPair(pr)
                              : IndexPair{};
      if (p.vid < s.vidEnd && p.vid >= s.vidBegin) lo = hi;
    }
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      IndexPair p;
      uint8_t pr[kIndexPairSize];
      const bool ok = m_idx->ReadAt(s.pairOffset + uint64_t(kIndexPairSize) * mid, pr, sizeof pr);
      p = DecodeIndexPair(pr);
      if (ok && p.vid < s.vidEnd && p.vid >= s.vidBegin)
        lo = mid + 1;
      else
        hi = mid;
    }
    s.pairCount = lo;
    if (m_aud && m_l.audEnd >= kDataRecordsAt) {
      auto audOf = [](uint32_t a) { return a == 0 ? kDataRecordsAt : a; };
      s.audBegin = audOf(first.aud);
      s.audEnd = last ? m_l.audEnd : audOf(blocks[i + 1].first.aud);
      if (s.audBegin > s.audEnd || s.audEnd > m_l.audEnd) s.audBegin = s.audEnd = 0;
    }
    // A segment still being written when the writer stopped reaches its last
    // whole frame, which its block may not count yet.
    if (last && !m_l.vidClosed && m_l.lastFrame >= s.vidBegin && int32_t(m_l.lastFrameTime) > s.end)
      s.end = int32_t(m_l.lastFrameTime);
    if (options.heldSeconds) {
      if (!CPairWalk(*m_idx, *m_vid, identity).FindHeldSeconds(s, options.stop)) return Fail(RecSetError::kAbandoned);
    } else {
      s.first = std::min(s.start, s.end);
      s.last = std::max(s.start, s.end);
      s.goesBack = s.end < s.start || int64_t(s.pairCount) > int64_t(s.end) - s.start + 1;
    }
    m_l.segments.push_back(s);
  }
  if (m_l.segments.empty()) return Fail(RecSetError::kNoSegments);
  return RecSetError::kNone;
}

}  // namespace

RecSetError ReadSetLayout(const IRecSource* idx, const IRecSource* vid, const IRecSource* aud,
                          const std::string& identity, const RecOpenOptions& options, RecSetLayout& layout) {
  return CLayoutReader(idx, vid, aud, layout).Read(identity, options);
}

}  // namespace vidarc
