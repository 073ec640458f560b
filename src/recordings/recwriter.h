#pragma once
// The engine both recording writers share: it takes TransRecords one after
// another and writes them into file sets, splitting the stream into segments
// and rolling over to continuation sets. It runs on one thread (the
// writer's) and touches nothing but its files.
//
// Sets:
// - A set is created at the first record after the start or a roll-over:
//   its three files made new (never over an existing file; a taken name
//   moves to the next free one of its pattern) and its index file locked
//   for as long as the set is open.
// - While a set is written its .idx describes it: at every pair and every
//   finished segment the open segment's index block and the info block are
//   rewritten, after the data they count. A reader finds such a set whole
//   up to its last frame whatever happens to the program.
// - Index blocks exist only for segments that hold frames; a set closed
//   without any frame is removed.
// - A write that fails (full disk, file size limit, I/O error) cuts the
//   unfinished record, closes the set if it can and ends the writing: every
//   record after it is dropped and counted, and the failure is reported.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/transrecord.h"
#include "recordings/recfs.h"
#include "recordings/recindex.h"

namespace vidarc {

enum class RecWriterMode {
  kLiveBackup,  // segments follow the frames' segment key
  kDownload,    // also a gap of two seconds or more; per-channel byte counts
};

struct RecWriterLimits {
  uint32_t rollOverOffset = kRollOverOffset;      // a record written above this ends the set
  uint32_t rollOverSegments = kRollOverSegments;  // and so do this many finished segments
};

struct RecWriterSetup {
  std::string folder;    // the Download folder
  std::string baseName;  // empty: hex names
  RecCodec codec = RecCodec::kH264;  // the tag of everything written
  RecWriterMode mode = RecWriterMode::kLiveBackup;
  RecWriterLimits limits;
  IRecFileSystem* fs = nullptr;  // null: the real one
};

// What a failed writer kept and lost.
struct RecWriteFailure {
  std::string setName;     // the set being written (or that could not be made)
  std::string folder;
  int error = 0;           // errno of the failed operation
  bool setClosed = false;  // the set was closed after the failure
  uint32_t wholeTo = 0;    // recorder seconds of the last frame kept (0: none)
};

// The lines of the status box that says a writer stopped: text 5955 (live
// backup) or 5956 (download); "<set> <text 5957> <time>" when a frame was
// kept, the set's name alone otherwise; the system's text of the error.
// `text` gives a resource text, `formatTime` a recorder time.
std::vector<std::string> WriteFailureLines(const RecWriteFailure& f, bool download,
                                           const std::function<std::string(uint32_t)>& text,
                                           const std::function<std::string(uint32_t)>& formatTime);

enum class RecPut {
  kWritten,
  kDropped,   // malformed, or another command: counted, nothing written
  kClosed,    // TRANS_ON_DONE or TRANS_ON_FAIL: the set is closed, the writer ends
  kFailed,    // a write failed (now or before): dropped
};

class CRecSetWriter {
 public:
  explicit CRecSetWriter(RecWriterSetup setup);
  ~CRecSetWriter();
  CRecSetWriter(const CRecSetWriter&) = delete;
  CRecSetWriter& operator=(const CRecSetWriter&) = delete;

  // One record; the record's bytes may be changed (the back link).
  RecPut Put(TransRecord& rec);
  // Closes the open set (the last of its recording: next id 0).
  void Close();

  bool Failed() const { return m_failed; }
  const RecWriteFailure& Failure() const { return m_failure; }
  // Called once, at the failure.
  void SetFailureHandler(std::function<void(const RecWriteFailure&)> h) { m_onFailure = std::move(h); }

  // Counts since construction.
  uint64_t FramesWritten() const { return m_counts.frames; }
  uint64_t AudioWritten() const { return m_counts.audio; }
  uint64_t RecordsDropped() const { return m_counts.dropped; }   // malformed or other commands
  uint64_t RecordsLost() const { return m_counts.lost; }         // after a failure
  // Recorder seconds of the last frame written whole with its index (0:
  // none yet): how far what the sets hold is whole.
  uint32_t WholeTo() const { return m_wholeTo; }
  // The names of the sets made, in order (a set removed for holding no
  // frame is left out).
  const std::vector<std::string>& SetsWritten() const { return m_sets; }

 private:
  struct Counts {
    uint64_t frames = 0, audio = 0, dropped = 0, lost = 0;
  };

  bool OpenSet();
  bool CloseSet(uint32_t nextId);
  bool WriteFrame(TransRecord& rec);
  bool WriteAudio(TransRecord& rec);
  void Fail(int error, int fd, uint64_t cutTo);
  bool Valid(const TransRecord& rec) const;
  uint32_t NewFileId();

  RecWriterSetup m_setup;
  IRecFileSystem& m_fs;
  std::function<void(const RecWriteFailure&)> m_onFailure;

  // The open set.
  bool m_setOpen = false;
  int m_idx = -1, m_vid = -1, m_aud = -1;
  std::string m_name;
  uint32_t m_fileId = 0;       // of the open set, or of the next one
  uint32_t m_lastFileId = 0;
  uint32_t m_part = 0;         // the base name's next number
  uint64_t m_vidPos = 0, m_audPos = 0;
  uint32_t m_lastFrameOff = 0;
  uint32_t m_prevFrameOff = kDataRecordsAt;  // the back link to write next
  uint32_t m_lastAudioOff = 0;
  // Its index: the pairs, the segments' blocks and the info block.
  CSetIndexWriter m_index;
  bool m_anyFrame = false;
  // Download: the previous frame's time.
  bool m_prevTimeSet = false;
  uint32_t m_prevTime = 0;

  bool m_failed = false;
  RecWriteFailure m_failure;
  uint32_t m_wholeTo = 0;
  Counts m_counts;
  std::vector<std::string> m_sets;
};

}  // namespace vidarc
