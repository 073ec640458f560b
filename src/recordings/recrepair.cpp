#include "recordings/recrepair.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/trace.h"
#include "recordings/recset.h"
#include "util/bytes.h"

namespace vidarc {

namespace {

// A file opened for the repair; closed (and unlocked) when it goes.
struct Fd {
  int fd = -1;
  explicit Fd(const std::string& path, int flags) : fd(::open(path.c_str(), flags | O_CLOEXEC)) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  uint64_t Size() const {
    struct stat st {};
    return fd >= 0 && ::fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
  }
};

// Repeats a positioned read or write until all of it is done; false on an
// error or an end of file.
template <typename Byte, typename Io>
bool WholeAt(Io io, int fd, uint64_t offset, Byte* p, size_t n) {
  while (n) {
    const ssize_t k = io(fd, p, n, off_t(offset));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
    offset += uint64_t(k);
  }
  return true;
}

bool WriteAll(int fd, uint64_t offset, const uint8_t* p, size_t n) { return WholeAt(::pwrite, fd, offset, p, n); }

bool ReadAll(int fd, uint64_t offset, uint8_t* p, size_t n) { return WholeAt(::pread, fd, offset, p, n); }

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

uint64_t SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

std::string NameOf(const std::string& idxPath) {
  const std::string file = std::filesystem::path(idxPath).filename().string();
  return file.size() > 4 ? file.substr(0, file.size() - 4) : file;
}

// Whether an index shorter than its header is the remains of our own
// writer that died at once: an empty index, and data files no longer than
// their headers.
bool EmptyRemains(const Fd& idx, const std::string& vidPath, const std::string& audPath) {
  if (idx.Size() != 0) return false;
  for (const std::string& p : {vidPath, audPath})
    if (Exists(p) && SizeOf(p) > kRecFileHeaderSize) return false;
  return true;
}

// Whether a video file holds a whole frame record at its first offset.
bool StartsWithWholeFrame(const std::string& vidPath) {
  Fd vid(vidPath, O_RDONLY);
  uint8_t h[kFrameRecordHeaderSize];
  const uint64_t size = vid.Size();
  if (vid.fd < 0 || size < kDataRecordsAt + kFrameRecordHeaderSize) return false;
  if (!ReadAll(vid.fd, kDataRecordsAt, h, sizeof h) || GetBE32(h + 16) != kFrameRecordMagic) return false;
  return GetBE32(h + 28) <= size - kDataRecordsAt - kFrameRecordHeaderSize;
}

bool WriteTrailer(int fd, uint64_t at, const uint8_t tag[16], uint32_t fileId, uint32_t lastFrame) {
  RecFileHeader t;
  std::copy(tag, tag + 16, t.tag);
  t.magic = kRecTrailerMagic;
  t.fileId = fileId;
  t.lastFrame = lastFrame;
  uint8_t raw[kRecFileHeaderSize];
  EncodeFileHeader(t, raw);
  return WriteAll(fd, at, raw, sizeof raw);
}

// The open sign of a set's index (0 when it has none or is not ours).
uint32_t OpenMarkOf(const Fd& idx) {
  uint8_t raw[kRecFileHeaderSize];
  if (idx.Size() < kRecFileHeaderSize || !ReadAll(idx.fd, 0, raw, sizeof raw)) return 0;
  const RecFileHeader h = DecodeFileHeader(raw);
  if (h.magic != kRecVersionMagic) return 0;
  return h.openMark == kSetOpenLiveBackup || h.openMark == kSetOpenDownload ? h.openMark : 0;
}

// The index of an open set as its writer would have closed it after the
// last whole records: the index blocks from the last segment on and the
// pairs after the last one that the last block describes. The writer
// writes a frame, then (when it starts a second or a segment) its pair,
// then the segment's block and the info block; audio records come
// between frames. So what follows the last described pair is frames of its
// second, audio records, and at most one frame that starts a second or a
// segment and lost its pair or block: every audio record after that pair
// was written before such a frame.
struct IndexTail {
  struct Slot {
    uint32_t slot = 0;
    IndexBlock block;
  };
  std::vector<Slot> blocks;            // to write, the last one open
  std::vector<IndexPair> pairs;        // to append at pairsFrom
  uint32_t pairsFrom = 0;              // .idx offset of the first of them
  uint32_t pairsEnd = 0;               // where the pairs end (the trailer)
};

IndexTail RebuildTail(const CRecSet& set, bool download) {
  const auto& segments = set.Segments();
  const RecSegment& last = segments.back();
  auto frameAt = [&](uint32_t at, FrameRecordHeader* h) { return set.ReadFrame(at, h); };
  // The last pair the block describes: its frame is the block's last second.
  uint32_t described = 0;
  IndexPair dp;
  FrameRecordHeader dh;
  bool found = false;
  for (uint32_t k = last.pairCount; k-- > 0;) {
    IndexPair p;
    FrameRecordHeader h;
    if (!set.PairAt(last, k, &p) || !frameAt(p.vid, &h)) continue;
    if (int32_t(h.time) <= last.block.end || k == 0) {
      described = k;
      dp = p;
      dh = h;
      found = true;
      break;
    }
  }
  IndexTail t;
  IndexTail::Slot cur{last.slot, last.block};
  t.pairsFrom = last.pairOffset + kIndexPairSize * (described + 1);
  t.pairsEnd = t.pairsFrom;
  if (!found) {
    t.pairsFrom = t.pairsEnd = last.pairOffset + kIndexPairSize * last.pairCount;
    t.blocks.push_back(cur);
    return t;
  }

  // The audio records after the described pair's frame, and the last of
  // all (the one a new pair names).
  struct Audio {
    uint32_t at, mask, length;
  };
  std::vector<Audio> audio;
  uint32_t lastAudio = dp.aud;
  {
    uint32_t at = kDataRecordsAt;
    AudioRecordHeader a;
    if (dp.aud >= kDataRecordsAt) at = set.ReadAudio(dp.aud, &a) ? dp.aud + kAudioRecordHeaderSize + a.payloadLength : 0;
    while (at && set.ReadAudio(at, &a)) {
      audio.push_back({at, a.mask & 0xFFFF, uint32_t(kAudioRecordHeaderSize) + a.payloadLength});
      lastAudio = at;
      at += kAudioRecordHeaderSize + a.payloadLength;
    }
  }
  bool audioTaken = false;
  auto takeAudio = [&](IndexBlock& b) {
    if (audioTaken) return;
    audioTaken = true;
    for (const Audio& a : audio) {
      b.audioMask |= a.mask;
      const int n = AudioBlockCount(a.mask);
      if (download && n > 0)
        for (int c = 0; c < 16; ++c)
          if ((a.mask >> c) & 1) b.audioShare[c] = a.length / uint32_t(n);
    }
  };

  // A download's block counts the bytes of each channel's frames: counted
  // again from the segment's first frame, as the block on disk may already
  // count some of those after the described pair (a segment finished but
  // for the block of the one after it).
  if (download) {
    std::fill(std::begin(cur.block.videoBytes), std::end(cur.block.videoBytes), 0u);
    for (uint32_t at = last.vidBegin;;) {
      FrameRecordHeader h;
      if (!frameAt(at, &h)) break;
      cur.block.videoBytes[FrameChannel(h)] += uint32_t(kFrameRecordHeaderSize) + h.dataLength;
      uint32_t next;
      if (at == dp.vid || !set.NextFrame(last, at, &next)) break;
      at = next;
    }
  }
  uint32_t key = dh.segmentKey;
  uint32_t pairSecond = dh.time;
  uint32_t prevTime = dh.time;
  uint32_t at = dp.vid;
  for (uint32_t next; set.NextFrame(last, at, &next);) {
    at = next;
    FrameRecordHeader h;
    if (!frameAt(at, &h)) break;
    bool newSegment = h.segmentKey != key;
    if (download && int32_t(h.time - prevTime) >= 2) newSegment = true;
    prevTime = h.time;
    if (newSegment) {
      takeAudio(cur.block);
      t.blocks.push_back(cur);
      IndexBlock b;
      std::copy(cur.block.tag, cur.block.tag + 16, b.tag);
      b.magic = kIndexBlockMagic;
      b.start = int32_t(h.time);
      b.pairOffset = t.pairsEnd;
      cur = {cur.slot + 1, b};
      key = h.segmentKey;
    }
    const int ch = FrameChannel(h);
    cur.block.videoMask |= 1u << ch;
    cur.block.videoMask2 = cur.block.videoMask;
    if (download) cur.block.videoBytes[ch] += uint32_t(kFrameRecordHeaderSize) + h.dataLength;
    cur.block.end = int32_t(h.time);
    std::copy(h.recorder, h.recorder + 4, cur.block.recorder);
    cur.block.eventMask = h.eventMask;
    if (h.time != pairSecond || newSegment) {
      takeAudio(cur.block);
      pairSecond = h.time;
      t.pairs.push_back({at, lastAudio});
      t.pairsEnd += kIndexPairSize;
    }
  }
  takeAudio(cur.block);
  t.blocks.push_back(cur);
  return t;
}

// A writer that died between the set's first frame and its description
// (the pair or the block) left an index without a segment: described here
// as the writer describes a set's first frame, so that the set reads and
// the rest closes as any other. The audio records before that frame count
// in no segment; the pair names the last of them.
bool DescribeFirstFrame(const Fd& idx, const std::string& vidPath, const std::string& audPath, bool download) {
  uint8_t raw[kIndexBlockSize];
  if (!ReadAll(idx.fd, 0, raw, kRecFileHeaderSize)) return false;
  const RecFileHeader head = DecodeFileHeader(raw);
  Fd vid(vidPath, O_RDONLY);
  uint8_t fr[kFrameRecordHeaderSize];
  if (vid.fd < 0 || !ReadAll(vid.fd, kDataRecordsAt, fr, sizeof fr)) return false;
  const FrameRecordHeader h = DecodeFrameHeader(fr);
  uint32_t lastAudio = 0;
  {
    Fd aud(audPath, O_RDONLY);
    const uint64_t size = aud.Size();
    uint64_t at = kDataRecordsAt;
    uint8_t ah[kAudioRecordHeaderSize];
    while (aud.fd >= 0 && at + kAudioRecordHeaderSize <= size && ReadAll(aud.fd, at, ah, sizeof ah)) {
      const AudioRecordHeader a = DecodeAudioHeader(ah);
      if (a.magic != kAudioRecordMagic || a.payloadLength != kAudioBlockSize * size_t(AudioBlockCount(a.mask)) ||
          a.payloadLength > size - at - kAudioRecordHeaderSize)
        break;
      lastAudio = uint32_t(at);
      at += kAudioRecordHeaderSize + a.payloadLength;
    }
  }
  IndexBlock b;
  std::copy(head.tag, head.tag + 16, b.tag);
  b.magic = kIndexBlockMagic;
  b.start = b.end = int32_t(h.time);
  b.pairOffset = kIndexPairsAt;
  b.videoMask = b.videoMask2 = 1u << FrameChannel(h);
  std::copy(h.recorder, h.recorder + 4, b.recorder);
  b.eventMask = h.eventMask;
  if (download) b.videoBytes[FrameChannel(h)] = uint32_t(kFrameRecordHeaderSize) + h.dataLength;
  RecInfoBlock info;
  std::copy(head.tag, head.tag + 16, info.tag);
  info.magic = kRecInfoMagic;
  info.start = info.end = int32_t(h.time);
  info.count = 1;
  uint8_t pr[kIndexPairSize];
  EncodeIndexPair({kDataRecordsAt, lastAudio}, pr);
  EncodeIndexBlock(b, raw);
  bool ok = WriteAll(idx.fd, kIndexPairsAt, pr, sizeof pr) && WriteAll(idx.fd, kIndexBlocksAt, raw, kIndexBlockSize);
  EncodeInfoBlock(info, raw);
  return ok && WriteAll(idx.fd, kRecFileHeaderSize, raw, kRecInfoBlockSize);
}

}  // namespace

bool CloseOpenSet(const std::string& idxPath, RepairResult* result) {
  const std::string vidPath = CompanionPath(idxPath, "vid");
  const std::string audPath = CompanionPath(idxPath, "aud");
  Fd idx(idxPath, O_RDWR);
  if (idx.fd < 0) return false;
  // A writer holds its set's index locked while the set is open.
  if (::flock(idx.fd, LOCK_EX | LOCK_NB) != 0) return false;

  *result = RepairResult{};
  result->name = NameOf(idxPath);
  // Only a set its writer left open is closed here: one that was closed
  // and damaged later has no open sign and stays as it is (its reader
  // says what it finds).
  const uint32_t mark = OpenMarkOf(idx);
  const bool download = mark == kSetOpenDownload;
  if (mark == 0 && idx.Size() != 0) return false;
  CRecSet set;
  bool readable = set.Open(idxPath);
  if (!readable && mark != 0 && set.Error() == RecSetError::kNoSegments && !set.IndexClosed() &&
      StartsWithWholeFrame(vidPath)) {
    if (!DescribeFirstFrame(idx, vidPath, audPath, mark == kSetOpenDownload)) return false;
    readable = set.Open(idxPath);
  }
  if (!readable) {
    // Only the remains of a writer that died before its first whole frame
    // go (an empty index: it died before it could write its sign);
    // anything else that no reader takes is left as it is.
    const RecSetError e = set.Error();
    bool remove = false;
    if (e == RecSetError::kNoIndex)
      remove = EmptyRemains(idx, vidPath, audPath);
    else if (e == RecSetError::kNoVideo)
      remove = mark != 0 && Exists(vidPath);  // made, but not even its header written
    else if (e == RecSetError::kNoSegments)
      remove = mark != 0 && !set.IndexClosed() && !StartsWithWholeFrame(vidPath);
    if (!remove) return false;
    result->removed = true;
    result->bytesCut = idx.Size() + SizeOf(vidPath) + SizeOf(audPath);
    ::unlink(vidPath.c_str());
    ::unlink(audPath.c_str());
    ::unlink(idxPath.c_str());
    return true;
  }
  if (mark == 0) return false;

  uint8_t tag[16];
  PutTag(tag, set.Codec());
  uint64_t cut = 0;
  bool ok = true;
  const uint32_t lastFrame = set.LastFrameOffset();
  if (!set.VideoClosed()) {
    Fd vid(vidPath, O_RDWR);
    const uint64_t size = vid.Size();
    cut += size > set.VideoEnd() ? size - set.VideoEnd() : 0;
    ok = ok && vid.fd >= 0 && ::ftruncate(vid.fd, off_t(set.VideoEnd())) == 0 &&
         WriteTrailer(vid.fd, set.VideoEnd(), tag, 0, lastFrame) && ::fsync(vid.fd) == 0;
  }
  if (set.HasAudioFile() && !set.AudioClosed()) {
    Fd aud(audPath, O_RDWR);
    const uint64_t size = aud.Size();
    const uint64_t end = std::max<uint64_t>(set.AudioEnd(), kDataRecordsAt);
    cut += size > end ? size - end : 0;
    if (size < kDataRecordsAt) {
      // Not even its header was written: it gets one.
      RecFileHeader h;
      std::copy(tag, tag + 16, h.tag);
      h.magic = kRecVersionMagic;
      h.fileId = set.FileId();
      uint8_t raw[kRecFileHeaderSize];
      EncodeFileHeader(h, raw);
      ok = ok && aud.fd >= 0 && WriteAll(aud.fd, 0, raw, sizeof raw);
    }
    ok = ok && aud.fd >= 0 && ::ftruncate(aud.fd, off_t(end)) == 0 && WriteTrailer(aud.fd, end, tag, 0, lastFrame) &&
         ::fsync(aud.fd) == 0;
  }
  if (!set.IndexClosed()) {
    const IndexTail tail = RebuildTail(set, download);
    const uint64_t size = idx.Size();
    cut += size > tail.pairsEnd ? size - tail.pairsEnd : 0;
    uint8_t raw[kIndexBlockSize];
    for (const auto& b : tail.blocks) {
      EncodeIndexBlock(b.block, raw);
      ok = ok && WriteAll(idx.fd, kIndexBlocksAt + uint64_t(kIndexBlockSize) * b.slot, raw, kIndexBlockSize);
    }
    uint64_t at = tail.pairsFrom;
    for (const IndexPair& p : tail.pairs) {
      uint8_t pr[kIndexPairSize];
      EncodeIndexPair(p, pr);
      ok = ok && WriteAll(idx.fd, at, pr, sizeof pr);
      at += kIndexPairSize;
    }
    // Earliest start and latest end, as the writer takes them (a 0 counts
    // as unset).
    RecInfoBlock info;
    std::copy(tag, tag + 16, info.tag);
    info.magic = kRecInfoMagic;
    auto take = [&info](int32_t start, int32_t end) {
      if (info.start == 0 || start < info.start) info.start = start;
      if (info.end == 0 || end > info.end) info.end = end;
    };
    const auto& segments = set.Segments();
    for (size_t i = 0; i + 1 < segments.size(); ++i) take(segments[i].block.start, segments[i].block.end);
    for (const auto& b : tail.blocks) take(b.block.start, b.block.end);
    info.count = tail.blocks.back().slot + 1;
    EncodeInfoBlock(info, raw);
    ok = ok && WriteAll(idx.fd, kRecFileHeaderSize, raw, kRecInfoBlockSize) &&
         ::ftruncate(idx.fd, off_t(tail.pairsEnd)) == 0 && WriteTrailer(idx.fd, tail.pairsEnd, tag, 0, 0);
  }
  // Closed: the open sign goes last.
  const uint8_t closed[4] = {0, 0, 0, 0};
  ok = ok && ::fsync(idx.fd) == 0 && WriteAll(idx.fd, 20, closed, sizeof closed) && ::fsync(idx.fd) == 0;
  if (!ok) {
    // Its open sign stays (it goes last, after everything it guards): the
    // set is not closed, and the next start tries again.
    result->failed = true;
    result->error = errno ? errno : EIO;
    Trace("recording: closing %s failed (%d)\n", idxPath.c_str(), result->error);
    return false;
  }
  result->wholeTo = set.LastFrameTime() ? set.LastFrameTime() : uint32_t(set.Segments().back().end);
  result->bytesCut = cut;
  return true;
}

std::vector<RepairResult> CloseOpenSets(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() < 5) continue;
    std::string ext = file.substr(file.size() - 4);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".idx" && it->is_regular_file(ec)) paths.push_back(it->path().string());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<RepairResult> out;
  for (const auto& p : paths) {
    RepairResult r;
    if (CloseOpenSet(p, &r) || r.failed) out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> RepairReportLines(const std::vector<RepairResult>& results,
                                           const std::function<std::string(uint32_t)>& text,
                                           const std::function<std::string(uint32_t)>& formatTime) {
  constexpr size_t kLineLimit = 259;
  std::vector<std::string> lines;
  if (results.empty()) return lines;
  lines.push_back(text(5950));
  std::vector<std::string> entries;
  for (const auto& r : results) {
    std::string e = r.name + ": ";
    if (r.failed)
      e += text(5970) + " (" + std::strerror(r.error) + ")";
    else if (r.removed)
      e += text(5953);
    else
      e += text(5951) + " " + formatTime(r.wholeTo) + ", " + std::to_string(r.bytesCut) + " " + text(5952);
    entries.push_back(std::move(e));
  }
  size_t i = 0;
  for (int line = 0; line < 2 && i < entries.size(); ++line) {
    std::string l = entries[i++].substr(0, kLineLimit);
    while (i < entries.size() && l.size() + 2 + entries[i].size() <= kLineLimit) l += "; " + entries[i++];
    lines.push_back(std::move(l));
  }
  if (i < entries.size()) {
    // Room for the count of the rest on the last line.
    const std::string more = " (+" + std::to_string(entries.size() - i) + " " + text(5954) + ")";
    std::string& l = lines.back();
    if (l.size() + more.size() > kLineLimit) l.resize(kLineLimit - more.size());
    l += more;
  }
  return lines;
}

}  // namespace vidarc
