#pragma once
// The index file of the set a recording writer has open: the pairs (the
// first frame of every second that differs from the last one paired, and
// the first of every segment), each segment's index block in its slot and
// the info block. While the set is written the open segment's block and the
// info block are rewritten at every pair, after the data they count, so
// that a reader finds the set whole up to its last frame.
//
// Threads: the writer's.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "net/recformat.h"
#include "recordings/recfs.h"

namespace vidarc {

class CSetIndexWriter {
 public:
  // `download`: the blocks count each channel's bytes.
  CSetIndexWriter(IRecFileSystem& fs, RecCodec codec, bool download) : m_fs(fs), m_codec(codec), m_download(download) {}

  // A new set's index file, holding no pair yet.
  void Begin(int fd);
  // The set is closed: no segment open, none finished.
  void End();

  bool SegmentOpen() const { return m_seg.open; }
  uint32_t SegmentKey() const { return m_seg.key; }
  // Finishes the open segment (its block and the info block written when a
  // pair describes it) and opens one of `key` from `time`; false (errno
  // set) when a write failed.
  bool StartSegment(uint32_t key, int32_t time);
  // A frame of `channel`, `bytes` long, of second `time` went into the open
  // segment, with the frame record's recorder bytes and event mask.
  void Frame(int channel, size_t bytes, int32_t time, const uint8_t recorder[4], uint32_t eventMask);
  // An audio record of `mask` goes into the open segment, and once it is
  // written, its `bytes`.
  void Audio(uint32_t mask) { m_seg.audioMask |= mask; }
  void AudioWritten(uint32_t mask, size_t bytes);
  // Whether a frame of second `time` is paired: the first of its second, or
  // of its segment.
  bool PairDue(uint32_t time) const { return !m_pairSecondSet || time != m_pairSecond || m_newSegment; }
  // Writes the pair of a frame at `vid` (the audio record beside it at
  // `aud`) of second `time`; false (errno set) when the write failed, the
  // pairs ending at PairsEnd().
  bool WritePair(uint32_t vid, uint32_t aud, uint32_t time);
  // Rewrites the open segment's block and the info block counting it.
  bool DescribeOpenSegment();
  // Writes the open segment's block and the info block without it, once a
  // pair describes it, and closes it.
  bool FinishSegment();
  // The info block of the finished segments.
  bool WriteInfo() { return WriteInfo(m_blocks, false); }

  uint32_t PairsEnd() const { return m_pairPos; }
  uint32_t FinishedSegments() const { return m_blocks; }

 private:
  struct Segment {
    bool open = false;
    bool described = false;  // a pair and its block are written
    uint32_t key = 0;
    int32_t start = 0;
    int32_t end = 0;
    uint32_t pairOffset = 0;
    uint32_t videoMask = 0;
    uint32_t audioMask = 0;
    uint8_t recorder[4] = {};
    uint32_t eventMask = 0;
    uint64_t videoBytes[16] = {};
    uint32_t audioShare[16] = {};
  };

  bool WriteBlock(const Segment& s, uint32_t slot);
  bool WriteInfo(uint32_t count, bool withOpen);

  IRecFileSystem& m_fs;
  const RecCodec m_codec;
  const bool m_download;
  int m_fd = -1;
  uint32_t m_pairPos = kIndexPairsAt;  // where the next pair goes
  uint32_t m_blocks = 0;               // finished segments
  std::vector<std::pair<int32_t, int32_t>> m_blockTimes;  // start and end of each finished one
  Segment m_seg;
  bool m_pairSecondSet = false;
  uint32_t m_pairSecond = 0;
  bool m_newSegment = false;
};

}  // namespace vidarc
