#pragma once
// The reader every user of the local recordings goes through: it opens one
// file set, finds its segments and their bounds in the data files, and reads
// frame and audio records without ever reading outside the files, whatever
// their bytes say.
//
// Rules:
// - A set is taken when its .idx header carries the version magic and its
//   tag names H.264 ("kestra16d") or MPEG-4 ("kestra16"), in any case; the
//   codec is reported for the decoder choice. A missing .vid makes the set
//   unreadable; a missing .aud leaves it without audio.
// - Segments come from the info block's count (at most the 1024 slots). A
//   set without its info block (never closed by an older writer) takes the
//   leading slots that hold index blocks. Blocks whose pairs lie outside the
//   pairs, or not after the previous segment's, are left out.
// - A closed file ends at its trailer. A file without a trailer (the writer
//   died, or a disk filled) is read to its last whole record: frames from the
//   last pair that holds one, audio from the last pair's audio record.
// - Pair .aud offset 0 means no audio record yet: audio starts at 64.
//
// - A segment whose clock went back has its pairs walked: each pair's frame
//   time counts for the seconds it holds when its index accounts for it (its
//   block's first or last second, or a time the pair before or after it
//   goes on from or to within kAccountedSeconds), so that one damaged frame
//   time does not widen it.
//
// Reads go through IRecSource so that tests and the fuzzer hold the files in
// memory. A CRecSet is opened on one thread and then read from any (its
// reads are positioned and change nothing). Walks over a segment's pairs
// grow with its pair table: they read it a stretch at a time into a buffer
// of their own (bounded), ask their RecStop between stretches and give up
// once it holds; what a walk of a file on disk found is remembered by the
// files' identity, so that the panels, the play list, the player and its
// sound pay one walk per version of a set (a bounded memo).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/recformat.h"

namespace vidarc {

// One file of a set, read at offsets.
class IRecSource {
 public:
  virtual ~IRecSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at offset; false when they are not all there.
  virtual bool ReadAt(uint64_t offset, uint8_t* out, size_t n) const = 0;
};
// A file opened for reading; null when it cannot be opened.
std::unique_ptr<IRecSource> OpenFileSource(const std::string& path);

// What a long read asks between its stretches: true once it is to give up
// (a window closing, Quit, a newer request). Empty: never.
using RecStop = std::function<bool()>;
inline bool StopAsked(const RecStop& stop) { return stop && stop(); }

// How far (seconds) the pair before or after a pair may lie in time for
// its frame's time to count as one its index accounts for.
constexpr int32_t kAccountedSeconds = 3600;

struct RecOpenOptions {
  bool withAudio = true;  // the sound file too
  // The seconds its segments whose clock went back hold (RecSegment::first
  // and last), a walk of their pairs; without, a look at the segments
  // alone, first and last are their blocks'.
  bool heldSeconds = true;
  RecStop stop;
};
// Bytes held in memory (copied).
std::unique_ptr<IRecSource> MemorySource(const uint8_t* data, size_t size);

struct RecSegment {
  int32_t start = 0;          // recorder seconds, from its index block: its
  int32_t end = 0;            // first and last frame's
  // The earliest and latest second its frames hold: start and end, unless
  // its times go back (a clock set back while it was written: its end
  // before its start, or more pairs than seconds between them), when the
  // frames of its pairs tell (a writer pairs the first frame of every
  // second that differs from the last one paired).
  int32_t first = 0;
  int32_t last = 0;
  bool goesBack = false;
  uint32_t pairOffset = 0;    // .idx offset of its first pair
  uint32_t pairCount = 0;     // its pairs that point at readable frames
  uint16_t videoMask = 0;     // vid_enc_chs AND the mask at 44
  uint16_t audioMask = 0;     // audio_channels AND the mask at 44
  uint32_t eventMask = 0;
  uint8_t kind = 0;           // byte 50 of its last frame record
  uint32_t vidBegin = 0;      // its frame records: [vidBegin, vidEnd)
  uint32_t vidEnd = 0;
  uint32_t audBegin = 0;      // its audio records: [audBegin, audEnd)
  uint32_t audEnd = 0;
  uint32_t slot = 0;          // its index block's slot
  IndexBlock block;           // as stored
  bool HasAudio() const { return audioMask != 0 && audBegin != audEnd; }
};

enum class RecSetError {
  kNone = 0,
  kNoIndex,      // the .idx cannot be read or is shorter than its header
  kNoVideo,      // the .vid is missing or shorter than its header
  kBadVersion,   // the .idx header's magic is not the version magic
  kUnknownTag,   // neither tag
  kNoSegments,   // no segment with a readable frame
  kAbandoned,    // its RecStop held before it was read
};

class CRecSet {
 public:
  CRecSet() = default;
  CRecSet(const CRecSet&) = delete;
  CRecSet& operator=(const CRecSet&) = delete;

  // Opens the set of an index file (the other two beside it). False, with
  // Error() saying why, when the set is not readable or the read was given
  // up.
  bool Open(const std::string& idxPath, const RecOpenOptions& options = {});
  // The same over given sources (aud may be null; `withAudio` is not read).
  bool Open(std::unique_ptr<IRecSource> idx, std::unique_ptr<IRecSource> vid, std::unique_ptr<IRecSource> aud,
            const RecOpenOptions& options = {});

  RecSetError Error() const { return m_error; }
  RecCodec Codec() const { return m_codec; }
  uint32_t FileId() const { return m_fileId; }     // the .idx header's id
  uint32_t NextId() const { return m_nextId; }     // the .idx trailer's (0 without one)
  // The writer's open sign in the .idx header (0: none, as in every closed
  // set).
  uint32_t OpenMark() const { return m_openMark; }
  // Closed by its writer and damaged since: no open sign, yet a file
  // without its trailer.
  bool Damaged() const { return m_openMark == 0 && !Closed(); }
  bool IndexClosed() const { return m_idxClosed; }
  bool VideoClosed() const { return m_vidClosed; }
  bool AudioClosed() const { return m_audClosed; }
  bool Closed() const { return m_idxClosed && m_vidClosed && (m_audClosed || !m_aud); }
  bool HasAudioFile() const { return m_aud != nullptr; }
  // The info block as stored (zero when absent).
  const RecInfoBlock& Info() const { return m_info; }
  const std::vector<RecSegment>& Segments() const { return m_segments; }
  // The earliest and the latest second the segments hold.
  int32_t Start() const;
  int32_t End() const;

  // Where the readable records end in each data file, and where the pairs
  // end in the .idx.
  uint32_t VideoEnd() const { return m_vidEnd; }
  uint32_t AudioEnd() const { return m_audEnd; }
  uint32_t PairsEnd() const { return m_pairsEnd; }
  // The offset and time of the last whole frame record (0 when none).
  uint32_t LastFrameOffset() const { return m_lastFrame; }
  uint32_t LastFrameTime() const { return m_lastFrameTime; }
  uint64_t IndexSize() const { return m_idx ? m_idx->Size() : 0; }
  uint64_t VideoSize() const { return m_vid ? m_vid->Size() : 0; }
  uint64_t AudioSize() const { return m_aud ? m_aud->Size() : 0; }

  // Pair k of a segment (k < pairCount).
  bool PairAt(const RecSegment& s, uint32_t k, IndexPair* out) const;
  // The pair of second t of a segment: the pair at start + (t - start),
  // clamped to the segment's pairs, then stepped over by frame times to the
  // first frame at or after t (the last frame before t when none is later).
  // When that frame is not of second t (a gap, or times that went back
  // without the segment saying so) and the segment may go back, and in a
  // segment whose times go back, the pairs are walked: the earliest time
  // its index accounts for at or after t (the latest before it when none
  // is), the first in recorded order of equal ones. Returns the pair's
  // index, -1 when the segment has no pair or the walk was given up.
  int64_t FindSecond(const RecSegment& s, int32_t t, IndexPair* out, const RecStop& stop = {}) const;

  // The frame record at offset: its header, and with `data` its encoded
  // bytes. False unless the whole record lies in the readable frames and
  // carries the frame magic.
  bool ReadFrame(uint32_t offset, FrameRecordHeader* head, std::vector<uint8_t>* data = nullptr) const;
  // The record after `offset`, whole within the segment; false at its end.
  bool NextFrame(const RecSegment& s, uint32_t offset, uint32_t* next) const;
  // The record before `offset` by its back link; false at the segment's
  // first record (or a back link that does not lead back into it).
  bool PrevFrame(const RecSegment& s, uint32_t offset, uint32_t* prev) const;

  // The audio record at offset with its blocks; false unless the whole
  // record lies in the readable audio and its length fits its mask.
  bool ReadAudio(uint32_t offset, AudioRecordHeader* head, std::vector<uint8_t>* blocks = nullptr) const;
  // The record after `offset`, whole within the segment; false at its end.
  bool NextAudio(const RecSegment& s, uint32_t offset, uint32_t* next) const;
  // The 48-byte block of a channel in an audio record read by ReadAudio;
  // null when the record holds none for it.
  static const uint8_t* AudioBlockOf(const AudioRecordHeader& head, const std::vector<uint8_t>& blocks, int channel);

 private:
  bool Fail(RecSetError e);
  bool FrameWhole(uint64_t offset, uint64_t limit, FrameRecordHeader* head) const;
  bool AudioWhole(uint64_t offset, uint64_t limit, AudioRecordHeader* head) const;
  void FindVideoEnd();
  void FindAudioEnd();
  bool LastPair(IndexPair* out) const;
  // The time of the frame of pair k, when it is a whole frame of the segment.
  bool PairTime(const RecSegment& s, uint32_t k, int32_t* time) const;
  // Walks the segment's pairs in recorded order, reading the table a
  // stretch at a time: `visit(k, pair, time, whole)` for each (`whole`
  // false, `time` 0, when its frame is not a whole frame of the segment)
  // until it returns false. False when `stop` held first.
  using PairVisit = std::function<bool(uint32_t k, const IndexPair& p, int32_t time, bool whole)>;
  bool WalkPairs(const RecSegment& s, const RecStop& stop, const PairVisit& visit) const;
  // The time of the frame record at offset, when it is whole below limit
  // (read through a walk's reader).
  class WalkReader;
  bool FrameTime(WalkReader& frames, uint64_t offset, uint64_t limit, int32_t* time) const;
  // What a walk of the segment's pairs is remembered by (empty: not
  // remembered, a set held in memory).
  std::string WalkKey(const RecSegment& s) const;
  // The walk of FindSecond over the pairs; -2 when given up. Learns
  // whether the segment's times ascend when it reads them all.
  int64_t WalkSecond(const RecSegment& s, int32_t t, const RecStop& stop) const;
  // The seconds the segment holds (first, last, goesBack); false when the
  // walk was given up.
  bool FindHeldSeconds(RecSegment& s, const RecStop& stop) const;
  bool OpenSources(std::unique_ptr<IRecSource> idx, std::unique_ptr<IRecSource> vid, std::unique_ptr<IRecSource> aud,
                   const RecOpenOptions& options);

  std::unique_ptr<IRecSource> m_idx, m_vid, m_aud;
  // The identity of the .idx and .vid on disk (empty for sources in
  // memory): the key of what walks of their pairs found.
  std::string m_identity;
  RecSetError m_error = RecSetError::kNone;
  RecCodec m_codec = RecCodec::kNone;
  uint32_t m_fileId = 0;
  uint32_t m_nextId = 0;
  uint32_t m_openMark = 0;
  bool m_idxClosed = false, m_vidClosed = false, m_audClosed = false;
  RecInfoBlock m_info;
  std::vector<RecSegment> m_segments;
  uint32_t m_pairsEnd = kIndexPairsAt;
  uint32_t m_vidEnd = kDataRecordsAt;
  uint32_t m_audEnd = 0;
  uint32_t m_lastFrame = 0;
  uint32_t m_lastFrameTime = 0;
};

}  // namespace vidarc
