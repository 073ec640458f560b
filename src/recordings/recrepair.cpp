#include "recordings/recrepair.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

bool WriteAll(int fd, uint64_t offset, const uint8_t* p, size_t n) {
  while (n) {
    const ssize_t k = ::pwrite(fd, p, n, off_t(offset));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
    offset += uint64_t(k);
  }
  return true;
}

bool ReadAll(int fd, uint64_t offset, uint8_t* p, size_t n) {
  while (n) {
    const ssize_t k = ::pread(fd, p, n, off_t(offset));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
    offset += uint64_t(k);
  }
  return true;
}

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
  CRecSet set;
  const bool readable = set.Open(idxPath);
  if (!readable) {
    // Only the remains of a writer that died before its first whole frame
    // go; anything else that no reader takes is left as it is.
    const RecSetError e = set.Error();
    bool remove = false;
    if (e == RecSetError::kNoIndex)
      remove = EmptyRemains(idx, vidPath, audPath);
    else if (e == RecSetError::kNoSegments)
      remove = !set.IndexClosed() && !StartsWithWholeFrame(vidPath);
    if (!remove) return false;
    result->removed = true;
    result->bytesCut = idx.Size() + SizeOf(vidPath) + SizeOf(audPath);
    ::unlink(vidPath.c_str());
    ::unlink(audPath.c_str());
    ::unlink(idxPath.c_str());
    return true;
  }
  if (set.Closed()) return false;

  const auto& segments = set.Segments();
  const RecSegment& last = segments.back();
  uint8_t tag[16];
  PutTag(tag, set.Codec());

  // The channels of what the last segment's block may not count yet: the
  // frames and audio records after its last pair.
  IndexBlock block = last.block;
  IndexPair lastPair;
  if (set.PairAt(last, last.pairCount - 1, &lastPair)) {
    FrameRecordHeader h;
    for (uint32_t at = lastPair.vid; set.ReadFrame(at, &h);) {
      block.videoMask |= 1u << FrameChannel(h);
      block.videoMask2 |= 1u << FrameChannel(h);
      std::copy(h.recorder, h.recorder + 4, block.recorder);
      block.eventMask = h.eventMask;
      if (!set.NextFrame(last, at, &at)) break;
    }
    AudioRecordHeader a;
    if (last.audBegin != last.audEnd) {
      const uint32_t from = std::max(lastPair.aud, last.audBegin);
      for (uint32_t at = from; set.ReadAudio(at, &a);) {
        block.audioMask |= a.mask & 0xFFFF;
        if (!set.NextAudio(last, at, &at)) break;
      }
    }
  }
  block.end = last.end;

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
    const uint64_t pairsEnd = uint64_t(last.pairOffset) + uint64_t(kIndexPairSize) * last.pairCount;
    const uint64_t size = idx.Size();
    cut += size > pairsEnd ? size - pairsEnd : 0;
    uint8_t raw[kIndexBlockSize];
    EncodeIndexBlock(block, raw);
    ok = ok && WriteAll(idx.fd, kIndexBlocksAt + uint64_t(kIndexBlockSize) * last.slot, raw, kIndexBlockSize);
    RecInfoBlock info;
    std::copy(tag, tag + 16, info.tag);
    info.magic = kRecInfoMagic;
    for (const RecSegment& s : segments) {
      const int32_t end = &s == &last ? block.end : s.end;
      if (info.start == 0 || s.start < info.start) info.start = s.start;
      if (info.end == 0 || end > info.end) info.end = end;
    }
    info.count = last.slot + 1;
    EncodeInfoBlock(info, raw);
    ok = ok && WriteAll(idx.fd, kRecFileHeaderSize, raw, kRecInfoBlockSize) &&
         ::ftruncate(idx.fd, off_t(pairsEnd)) == 0 && WriteTrailer(idx.fd, pairsEnd, tag, 0, 0) &&
         ::fsync(idx.fd) == 0;
  }
  result->wholeTo = set.LastFrameTime() ? set.LastFrameTime() : uint32_t(last.end);
  result->bytesCut = cut;
  if (!ok) Trace("recording: closing %s failed\n", idxPath.c_str());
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
    if (CloseOpenSet(p, &r)) out.push_back(std::move(r));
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
    if (r.removed)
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
