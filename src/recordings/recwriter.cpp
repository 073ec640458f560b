/*
 * Turns a stream of transfer records into a recording set of three files (.idx, .vid, .aud) that
 * the reader can open. Put checks each record, opens a set on the first valid data record, and
 * sends frames and audio to their writers. Each frame goes through the segment index (m_index),
 * which decides segments and pairs. When a limit is reached, CloseSet writes the trailers and the
 * next set continues the file-id chain. After the first failure, Fail cuts the partial record,
 * closes the set and reports it, and every later record counts as lost.
 */
#include "recordings/recwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "net/protocol.h"
#include "platform/trace.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

// Names tried for one set before the writer gives up.
constexpr uint32_t kNameTries = 10000;

}  // namespace

CRecSetWriter::CRecSetWriter(RecWriterSetup setup)
    : m_setup(std::move(setup)), m_fs(m_setup.fs ? *m_setup.fs : RealRecFileSystem()),
      m_index(m_fs, m_setup.codec, m_setup.mode == RecWriterMode::kDownload) {}

CRecSetWriter::~CRecSetWriter() { Close(); }

// Ids only increase: if Now() gives 100 twice, the second roll-over gets 101, and a later Now() of
// 101 gets 102.
uint32_t CRecSetWriter::NewFileId() {
  // The PC's time of the roll-over; two roll-overs in one second still get
  // ids of their own, so that the chain cannot fork.
  uint32_t id = m_fs.Now();
  if (id <= m_lastFileId) id = m_lastFileId + 1;
  m_lastFileId = id;
  return id;
}

// A record is accepted only when its header's length field accounts for exactly the bytes
// received. For audio, that length must also equal one block per channel the mask names.
bool CRecSetWriter::Valid(const TransRecord& rec) const {
  if (!rec.Whole()) return false;
  const size_t n = rec.size - kTransRecordHeadSize;
  if (n > kRecordBufferSize) return false;
  const uint8_t* d = rec.Data();
  if (rec.Kind() == kTransKindFrame) {
    return n >= kFrameRecordHeaderSize && GetBE32(d + 16) == kFrameRecordMagic &&
           uint64_t(GetBE32(d + 28)) + kFrameRecordHeaderSize == n;
  }
  return n >= kAudioRecordHeaderSize && GetBE32(d + 16) == kAudioRecordMagic &&
         GetBE32(d + 28) == kAudioBlockSize * size_t(AudioBlockCount(GetBE32(d + 48))) &&
         uint64_t(GetBE32(d + 28)) + kAudioRecordHeaderSize == n;
}

RecPut CRecSetWriter::Put(TransRecord& rec) {
  const uint16_t command = rec.Command();
  // Done and fail commands close the set even after a failure, because Close does nothing once
  // m_failed is set.
  if (command == TRANS_ON_DONE || command == TRANS_ON_FAIL) {
    Close();
    return RecPut::kClosed;
  }
  if (m_failed) {
    ++m_counts.lost;
    return RecPut::kFailed;
  }
  if (command != TRANS_DATA || !Valid(rec)) {
    ++m_counts.dropped;
    return RecPut::kDropped;
  }
  // Nothing is created until a valid data record arrives, so a transfer that brings none leaves no
  // files.
  if (!m_setOpen && !OpenSet()) return RecPut::kFailed;
  const bool ok = rec.Kind() == kTransKindFrame ? WriteFrame(rec) : WriteAudio(rec);
  return ok ? RecPut::kWritten : RecPut::kFailed;
}

bool CRecSetWriter::OpenSet() {
  const std::string& folder = m_setup.folder;
  m_fs.MakeFolder(folder);
  const bool named = !m_setup.baseName.empty();
  if (named && !IsValidBaseName(m_setup.baseName)) {
    m_name = m_setup.baseName;
    Fail(EINVAL, -1, 0);
    return false;
  }
  uint32_t seconds = m_fs.Now();
  int err = 0;
  // Every try moves to the next name, even when it fails, so no name is tried twice. After
  // kNameTries taken names, the loop ends and the failure reports EEXIST.
  for (uint32_t tries = 0; tries < kNameTries; ++tries) {
    const std::string name = named ? SetName(m_setup.baseName, m_part, 0) : SetName({}, 0, seconds);
    // The next name of the pattern, whether this one is taken or not.
    if (named)
      ++m_part;
    else
      ++seconds;
    const std::string idxPath = SetFilePath(folder, name, "idx");
    const std::string vidPath = SetFilePath(folder, name, "vid");
    const std::string audPath = SetFilePath(folder, name, "aud");
    const int idx = m_fs.CreateNew(idxPath);
    if (idx == -EEXIST) continue;
    if (idx < 0) {
      err = -idx;
      m_name = name;
      break;
    }
    if (!m_fs.TryLock(idx)) {
      // Someone else works on a file of this name: leave it to them.
      m_fs.Close(idx);
      continue;
    }
    const int vid = m_fs.CreateNew(vidPath);
    const int aud = vid >= 0 ? m_fs.CreateNew(audPath) : -1;
    // If .vid or .aud cannot be created, the files already made for this name are removed, so no
    // partial set stays behind. Only a name clash moves on to the next name.
    if (vid < 0 || aud < 0) {
      const int e = vid < 0 ? -vid : -aud;
      if (vid >= 0) {
        m_fs.Close(vid);
        m_fs.Remove(vidPath);
      }
      m_fs.Remove(idxPath);
      m_fs.Close(idx);
      if (e == EEXIST) continue;
      err = e;
      m_name = name;
      break;
    }
    m_idx = idx;
    m_vid = vid;
    m_aud = aud;
    m_name = name;
    m_setOpen = true;
    break;
  }
  if (!m_setOpen) {
    if (m_name.empty()) m_name = named ? m_setup.baseName : SetName({}, 0, seconds);
    Fail(err ? err : EEXIST, -1, 0);
    return false;
  }
  Trace("MakeFileOpen...\n");

  // The first frame's back link points at kDataRecordsAt, which is its own offset. A pair audio
  // offset of 0 means no audio record has been written yet.
  m_vidPos = m_audPos = kDataRecordsAt;
  m_lastFrameOff = 0;
  m_prevFrameOff = kDataRecordsAt;
  m_lastAudioOff = 0;
  m_index.Begin(m_idx);
  m_anyFrame = false;

  RecFileHeader h;
  PutTag(h.tag, m_setup.codec);
  h.magic = kRecVersionMagic;
  h.fileId = m_fileId;
  uint8_t head[kRecFileHeaderSize];
  // The index file is laid out whole at once: blocks go into their slots
  // and pairs after them without growing anything but the pairs. Its
  // header says the set is open until the close clears that.
  h.openMark = m_setup.mode == RecWriterMode::kDownload ? kSetOpenDownload : kSetOpenLiveBackup;
  EncodeFileHeader(h, head);
  std::vector<uint8_t> zero(kIndexPairsAt - kRecFileHeaderSize, 0);
  // If this header write fails, Fail truncates the file and closes the still frameless set, which
  // removes all three files.
  if (!m_fs.WriteAt(m_idx, 0, head, sizeof head, zero.data(), zero.size())) {
    Fail(errno, m_idx, 0);
    return false;
  }
  // The data files carry the same header but never the open sign.
  h.openMark = 0;
  EncodeFileHeader(h, head);
  if (!m_fs.WriteAt(m_vid, 0, head, sizeof head)) {
    Fail(errno, m_vid, 0);
    return false;
  }
  if (!m_fs.WriteAt(m_aud, 0, head, sizeof head)) {
    Fail(errno, m_aud, 0);
    return false;
  }
  return true;
}

bool CRecSetWriter::WriteFrame(TransRecord& rec) {
  uint8_t* d = rec.Data();
  const size_t n = rec.size - kTransRecordHeadSize;
  const uint32_t time = GetBE32(d + 24);
  const uint32_t key = GetBE32(d + 40);
  // The channel is the low four bits of a byte inside the frame's payload.
  const int channel = d[128 + 36] & 15;

  bool newKey = !m_index.SegmentOpen() || key != m_index.SegmentKey();
  if (m_setup.mode == RecWriterMode::kDownload) {
    // A gap of two seconds or more in a download starts a new segment.
    if (m_prevTimeSet && int32_t(time - m_prevTime) >= 2) newKey = true;
    m_prevTime = time;
    m_prevTimeSet = true;
  }
  if (newKey && !m_index.StartSegment(key, int32_t(time))) {
    Fail(errno, -1, 0);
    return false;
  }

  const uint64_t at = m_vidPos;
  // The back link is written into the frame's own header before the write, so PrevFrame can step
  // from record to record.
  PutBE32(d + 32, m_prevFrameOff);
  if (!m_fs.WriteAt(m_vid, at, d, n)) {
    Fail(errno, m_vid, at);
    return false;
  }
  m_vidPos += n;
  m_lastFrameOff = uint32_t(at);
  m_prevFrameOff = uint32_t(at);
  m_index.Frame(channel, n, int32_t(time), d + 48, GetBE32(d + 44));
  m_anyFrame = true;
  ++m_counts.frames;

  if (m_index.PairDue(time)) {
    if (!m_index.WritePair(uint32_t(at), m_lastAudioOff, time)) {
      // Cutting to PairsEnd removes any partly written pair, so the pair table ends on a whole
      // one.
      Fail(errno, m_idx, m_index.PairsEnd());
      return false;
    }
    if (!m_index.DescribeOpenSegment()) {
      Fail(errno, -1, 0);
      return false;
    }
  }
  // Fail reports this value as the last second written in full.
  m_wholeTo = time;

  // The frame that reaches a limit stays in this set; the next record opens
  // the continuation.
  if (at > m_setup.limits.rollOverOffset || m_audPos > m_setup.limits.rollOverOffset ||
      m_index.FinishedSegments() >= m_setup.limits.rollOverSegments) {
    const uint32_t next = NewFileId();
    // The trailer's next id becomes this set's m_fileId and goes into the next set's header, which
    // links the two files.
    if (!CloseSet(next)) {
      Fail(errno, -1, 0);
      return false;
    }
    m_fileId = next;
  }
  return true;
}

bool CRecSetWriter::WriteAudio(TransRecord& rec) {
  const uint8_t* d = rec.Data();
  const size_t n = rec.size - kTransRecordHeadSize;
  // Only the low 16 bits are the channel mask.
  const uint32_t mask = GetBE32(d + 48) & 0xFFFF;
  m_index.Audio(mask);
  const uint64_t at = m_audPos;
  if (!m_fs.WriteAt(m_aud, at, d, n)) {
    Fail(errno, m_aud, at);
    return false;
  }
  m_audPos += n;
  m_lastAudioOff = uint32_t(at);
  ++m_counts.audio;
  m_index.AudioWritten(mask, n);
  return true;
}

bool CRecSetWriter::CloseSet(uint32_t nextId) {
  if (!m_setOpen) return true;
  Trace("MakeFileClose...%x\n", nextId);
  bool ok = true;
  // Each ok step is skipped once one has failed, so a damaged close leaves the open sign set.
  if (m_anyFrame) {
    ok = m_index.FinishSegment();
    RecFileHeader t;
    PutTag(t.tag, m_setup.codec);
    t.magic = kRecTrailerMagic;
    t.lastFrame = m_lastFrameOff;
    uint8_t raw[kRecFileHeaderSize];
    EncodeFileHeader(t, raw);
    ok = ok && m_fs.WriteAt(m_vid, m_vidPos, raw, sizeof raw);
    ok = ok && m_fs.WriteAt(m_aud, m_audPos, raw, sizeof raw);
    ok = ok && m_index.WriteInfo();
    t.lastFrame = 0;
    t.fileId = nextId;
    EncodeFileHeader(t, raw);
    ok = ok && m_fs.WriteAt(m_idx, m_index.PairsEnd(), raw, sizeof raw);
    ok = ok && m_fs.Sync(m_vid) && m_fs.Sync(m_aud) && m_fs.Sync(m_idx);
    // Closed: the open sign goes last, once everything it guards is down.
    const uint8_t closed[4] = {0, 0, 0, 0};
    // Bytes 20 to 23 of the .idx header hold the open sign. They are cleared only after all three
    // files are synced.
    ok = ok && m_fs.WriteAt(m_idx, 20, closed, sizeof closed) && m_fs.Sync(m_idx);
    if (std::find(m_sets.begin(), m_sets.end(), m_name) == m_sets.end()) m_sets.push_back(m_name);
  } else {
    // A set that holds no frame is no recording: it goes.
    m_fs.Remove(SetFilePath(m_setup.folder, m_name, "vid"));
    m_fs.Remove(SetFilePath(m_setup.folder, m_name, "aud"));
    m_fs.Remove(SetFilePath(m_setup.folder, m_name, "idx"));
  }
  // errno is saved across the Close calls, so a caller's Fail(errno) reports the failed write, not
  // the closing.
  const int err = errno;
  m_fs.Close(m_vid);
  m_fs.Close(m_aud);
  m_fs.Close(m_idx);
  m_idx = m_vid = m_aud = -1;
  m_setOpen = false;
  m_index.End();
  errno = err;
  return ok;
}

void CRecSetWriter::Close() {
  if (m_failed) return;
  if (!CloseSet(0)) Fail(errno, -1, 0);
  // Sets opened after an explicit Close carry file id 0 in their header.
  m_fileId = 0;
}

void CRecSetWriter::Fail(int error, int fd, uint64_t cutTo) {
  // Only the first failure is recorded and reported.
  if (m_failed) return;
  m_failed = true;
  // The unfinished record goes, so that the file ends on a whole one.
  if (fd >= 0) m_fs.Truncate(fd, cutTo);
  m_failure.setName = m_name;
  m_failure.folder = m_setup.folder;
  m_failure.error = error;
  m_failure.wholeTo = m_wholeTo;
  if (m_setOpen) {
    const bool hadFrame = m_anyFrame;
    // A set that held no frame is removed by CloseSet, so it never counts as closed.
    m_failure.setClosed = CloseSet(0) && hadFrame;
  }
  Trace("recording: writing %s failed (%d)\n", m_failure.setName.c_str(), error);
  if (m_onFailure) m_onFailure(m_failure);
}

std::vector<std::string> WriteFailureLines(const RecWriteFailure& f, bool download,
                                           const std::function<std::string(uint32_t)>& text,
                                           const std::function<std::string(uint32_t)>& formatTime) {
  // Line one is the download or live message, line two the set name (with the time it is whole to,
  // when one is known), line three the system error text. Each line is cut to 259 characters.
  std::vector<std::string> lines{text(download ? 5956 : 5955)};
  lines.push_back(f.wholeTo ? f.setName + " " + text(5957) + " " + formatTime(f.wholeTo) : f.setName);
  if (f.error) lines.push_back(std::strerror(f.error));
  for (auto& l : lines)
    if (l.size() > 259) l.resize(259);
  return lines;
}

}  // namespace vidarc
