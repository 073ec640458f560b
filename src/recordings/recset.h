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
// - A segment whose clock went back has its pairs walked (CPairWalk).
//
// Reads go through IRecSource so that tests and the fuzzer hold the files in
// memory. A CRecSet is opened on one thread and then read from any (its
// reads are positioned and change nothing). Opening reads what the files
// say of the set once (ReadSetLayout); walks over a segment's pairs grow
// with its pair table, ask their RecStop between stretches and are
// remembered per version of a set (recwalk.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/recformat.h"
#include "recordings/recopen.h"
#include "recordings/recsegment.h"

namespace vidarc {

// A file opened for reading; null when it cannot be opened.
std::unique_ptr<IRecSource> OpenFileSource(const std::string& path);
// Bytes held in memory (copied).
std::unique_ptr<IRecSource> MemorySource(const uint8_t* data, size_t size);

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
  RecCodec Codec() const { return m_l.codec; }
  uint32_t FileId() const { return m_l.fileId; }     // the .idx header's id
  uint32_t NextId() const { return m_l.nextId; }     // the .idx trailer's (0 without one)
  // The writer's open sign in the .idx header (0: none, as in every closed
  // set).
  uint32_t OpenMark() const { return m_l.openMark; }
  // Closed by its writer and damaged since: no open sign, yet a file
  // without its trailer.
  bool Damaged() const { return m_l.openMark == 0 && !Closed(); }
  bool IndexClosed() const { return m_l.idxClosed; }
  bool VideoClosed() const { return m_l.vidClosed; }
  bool AudioClosed() const { return m_l.audClosed; }
  bool Closed() const { return m_l.idxClosed && m_l.vidClosed && (m_l.audClosed || !m_aud); }
  bool HasAudioFile() const { return m_aud != nullptr; }
  // The info block as stored (zero when absent).
  const RecInfoBlock& Info() const { return m_l.info; }
  const std::vector<RecSegment>& Segments() const { return m_l.segments; }
  // The earliest and the latest second the segments hold.
  int32_t Start() const;
  int32_t End() const;

  // Where the readable records end in each data file, and where the pairs
  // end in the .idx.
  uint32_t VideoEnd() const { return m_l.vidEnd; }
  uint32_t AudioEnd() const { return m_l.audEnd; }
  uint32_t PairsEnd() const { return m_l.pairsEnd; }
  // The offset and time of the last whole frame record (0 when none).
  uint32_t LastFrameOffset() const { return m_l.lastFrame; }
  uint32_t LastFrameTime() const { return m_l.lastFrameTime; }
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
  bool OpenSources(std::unique_ptr<IRecSource> idx, std::unique_ptr<IRecSource> vid, std::unique_ptr<IRecSource> aud,
                   const RecOpenOptions& options);

  std::unique_ptr<IRecSource> m_idx, m_vid, m_aud;
  // The identity of the .idx and .vid on disk (empty for sources in
  // memory): the key of what walks of their pairs found.
  std::string m_identity;
  RecSetError m_error = RecSetError::kNone;
  RecSetLayout m_l;
};

}  // namespace vidarc
