#include "recordings/recset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "util/bytes.h"

namespace vidarc {

namespace {

constexpr uint64_t kMaxOffset = 0xFFFFFFFFu;  // offsets in the files are 32-bit
// How many pairs back from the end an unclosed set looks for a whole frame.
constexpr int kTailPairTries = 256;
// What a cold open reads first of an .idx: its header, info block and the
// first 255 index blocks.
constexpr uint64_t kHeadBytes = 64 * 1024;

class FileSource : public IRecSource {
 public:
  FileSource(int fd, uint64_t size, std::string identity) : m_fd(fd), m_size(size), m_identity(std::move(identity)) {}
  // Which file, and which version of it (device, inode, size, time).
  const std::string& Identity() const { return m_identity; }
  ~FileSource() override { ::close(m_fd); }
  // Tells the kernel how the file is about to be read (POSIX_FADV_*).
  void Advise(int advice) const { ::posix_fadvise(m_fd, 0, 0, advice); }
  uint64_t Size() const override { return m_size; }
  bool ReadAt(uint64_t offset, uint8_t* out, size_t n) const override {
    if (offset > m_size || n > m_size - offset) return false;
    size_t done = 0;
    while (done < n) {
      const ssize_t k = ::pread(m_fd, out + done, n - done, off_t(offset + done));
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) return false;
      done += size_t(k);
    }
    return true;
  }

 private:
  int m_fd;
  uint64_t m_size;
  std::string m_identity;
};

class BufferSource : public IRecSource {
 public:
  BufferSource(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}
  uint64_t Size() const override { return m_bytes.size(); }
  bool ReadAt(uint64_t offset, uint8_t* out, size_t n) const override {
    if (offset > m_bytes.size() || n > m_bytes.size() - offset) return false;
    if (n) std::memcpy(out, m_bytes.data() + offset, n);
    return true;
  }

 private:
  std::vector<uint8_t> m_bytes;
};

// Whether the last 64 bytes of a file are a trailer.
bool HasTrailer(const IRecSource& src) {
  const uint64_t size = src.Size();
  if (size < 2 * kRecFileHeaderSize) return false;
  uint8_t t[kRecFileHeaderSize];
  if (!src.ReadAt(size - kRecFileHeaderSize, t, sizeof t)) return false;
  return GetBE32(t + 16) == kRecTrailerMagic;
}

uint32_t Cap(uint64_t v) { return uint32_t(std::min(v, kMaxOffset)); }

// What opening a set reads lies in a few places of each file: the header,
// info block and index blocks at the start of the .idx, each block's first
// pair, the frame that begins each segment, the trailer and the last pairs.
// Two windows of a file serve the reads near one another with one read each
// instead of one read a record (on a cold disk each read costs a request); a
// read that neither window holds fills the older one, and a long read (the
// block table) that neither holds goes straight to the file. Windows are a
// page (a request costs more the more it reads), but the read of a file's
// header takes kHeadBytes, as an .idx's index blocks follow it. The kernel's
// read-ahead is off meanwhile: it would fetch four times what a read at the
// start of a file asks, where opening needs a few pages of a large file.
// Used while a set of files on a disk opens only, so later reads see the
// file as it is then, with the kernel's usual read-ahead for playback.
class WindowedSource : public IRecSource {
 public:
  static constexpr uint64_t kPage = 4096;
  static constexpr uint64_t kWindow = kPage;
  // A file up to this size is read whole at the first read (a short .vid,
  // the .aud).
  static constexpr uint64_t kWholeFile = 128 * 1024;
  explicit WindowedSource(std::unique_ptr<FileSource> inner) : m_inner(std::move(inner)), m_size(m_inner->Size()) {
    m_inner->Advise(POSIX_FADV_RANDOM);
  }
  std::unique_ptr<IRecSource> Release() {
    m_inner->Advise(POSIX_FADV_NORMAL);
    return std::move(m_inner);
  }
  uint64_t Size() const override { return m_size; }
  bool ReadAt(uint64_t offset, uint8_t* out, size_t n) const override {
    if (offset > m_size || n > m_size - offset) return false;
    for (const Window& w : m_windows)
      if (w.size && offset >= w.at && offset + n <= w.at + w.size) {
        std::memcpy(out, w.bytes.get() + (offset - w.at), n);
        return true;
      }
    if (n > kWindow / 2 && m_size > kWholeFile) return m_inner->ReadAt(offset, out, n);
    // Whole pages from the read's page on; near the end, the last page
    // holds the trailer and the last pairs or records before it.
    Window& w = m_windows[m_nNext];
    m_nNext ^= 1;
    uint64_t at = 0, end = m_size;
    if (m_size > kWholeFile) {
      at = offset & ~(kPage - 1);
      const uint64_t want = offset == 0 ? kHeadBytes : kWindow;
      end = std::min(m_size, (std::max(at + want, offset + n) + kPage - 1) & ~(kPage - 1));
    }
    const size_t len = size_t(end - at);
    if (w.capacity < len) {
      w.bytes.reset(new uint8_t[len]);  // left uninitialised: the read fills it
      w.capacity = len;
    }
    w.at = at;
    w.size = len;
    if (!m_inner->ReadAt(w.at, w.bytes.get(), len)) {
      w.size = 0;
      return m_inner->ReadAt(offset, out, n);
    }
    std::memcpy(out, w.bytes.get() + (offset - w.at), n);
    return true;
  }

 private:
  struct Window {
    uint64_t at = 0;
    size_t size = 0;  // 0: holds nothing
    size_t capacity = 0;
    std::unique_ptr<uint8_t[]> bytes;
  };
  std::unique_ptr<FileSource> m_inner;
  uint64_t m_size;
  mutable Window m_windows[2];
  mutable int m_nNext = 0;
};

// A file of a set opened for reading; null when it cannot be opened.
std::unique_ptr<FileSource> OpenFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  const std::string identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
                               std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                               std::to_string(st.st_mtim.tv_nsec);
  return std::make_unique<FileSource>(fd, st.st_size > 0 ? uint64_t(st.st_size) : 0, identity);
}

// Pairs a walk reads at once (32 KB): between two stretches it asks its
// RecStop.
constexpr uint32_t kWalkStretch = 4096;

// What walks of a segment's pairs found, by the set's files (their
// identity) and the segment: the seconds it holds, and whether its times
// ascend. At most kEntries are kept, the oldest forgotten first.
struct WalkFacts {
  bool held = false;  // first and last known
  int32_t first = 0, last = 0;
  int8_t ascends = -1;  // -1 not known, 0 no, 1 yes
};

class WalkMemo {
 public:
  static constexpr size_t kEntries = 4096;
  bool Find(const std::string& key, WalkFacts* out) {
    if (key.empty()) return false;
    std::lock_guard<std::mutex> l(m_lock);
    const auto it = m_facts.find(key);
    if (it == m_facts.end()) return false;
    *out = it->second;
    return true;
  }
  void Note(const std::string& key, const std::function<void(WalkFacts&)>& edit) {
    if (key.empty()) return;
    std::lock_guard<std::mutex> l(m_lock);
    auto [it, added] = m_facts.try_emplace(key);
    edit(it->second);
    if (!added) return;
    m_order.push_back(key);
    if (m_order.size() > kEntries) {
      m_facts.erase(m_order.front());
      m_order.pop_front();
    }
  }

 private:
  std::mutex m_lock;
  std::map<std::string, WalkFacts> m_facts;
  std::deque<std::string> m_order;  // oldest first
};

WalkMemo& Memo() {
  static WalkMemo memo;
  return memo;
}

// Decides, in recorded order and at most one pair behind the walk, which
// pairs' frame times the segment's index accounts for: its block's first
// or last second, or a time the pair before it goes on to, or the pair after
// it goes on from, within kAccountedSeconds (the writer pairs the first
// frame of each second it meets, so a time that neither neighbour comes
// near is a damaged one). `take(k, t)` is told of each such pair.
class AccountedTimes {
 public:
  using Take = std::function<void(uint32_t k, int32_t t)>;
  AccountedTimes(const RecSegment& s, Take take) : m_start(s.start), m_end(s.end), m_take(std::move(take)) {}
  void Next(uint32_t k, int32_t t, bool whole) {
    if (m_pending && whole && Near(m_pendingTime, t)) m_take(m_pendingAt, m_pendingTime);
    m_pending = false;
    if (!whole) {
      m_havePrev = false;
      return;
    }
    if (t == m_start || t == m_end || (m_havePrev && Near(m_prev, t)))
      m_take(k, t);
    else
      m_pending = true, m_pendingAt = k, m_pendingTime = t;
    m_havePrev = true;
    m_prev = t;
  }

 private:
  static bool Near(int32_t before, int32_t after) {
    const int64_t d = int64_t(after) - before;
    return d >= 1 && d <= kAccountedSeconds;
  }
  const int32_t m_start, m_end;
  const Take m_take;
  bool m_havePrev = false;
  int32_t m_prev = 0;
  bool m_pending = false;
  uint32_t m_pendingAt = 0;
  int32_t m_pendingTime = 0;
};

}  // namespace

std::unique_ptr<IRecSource> OpenFileSource(const std::string& path) { return OpenFile(path); }

std::unique_ptr<IRecSource> MemorySource(const uint8_t* data, size_t size) {
  return std::make_unique<BufferSource>(data, size);
}

bool CRecSet::Fail(RecSetError e) {
  m_error = e;
  m_segments.clear();
  return false;
}

bool CRecSet::Open(const std::string& idxPath, const RecOpenOptions& options) {
  // Files on a disk are read through windows while the set opens, and
  // directly afterwards.
  auto windowed = [](std::unique_ptr<FileSource> f) -> std::unique_ptr<IRecSource> {
    if (!f) return nullptr;
    return std::make_unique<WindowedSource>(std::move(f));
  };
  std::unique_ptr<FileSource> idx = OpenFile(idxPath), vid = OpenFile(CompanionPath(idxPath, "vid"));
  m_identity = idx && vid ? idx->Identity() + "/" + vid->Identity() : std::string();
  const bool ok = OpenSources(windowed(std::move(idx)), windowed(std::move(vid)),
                              options.withAudio ? windowed(OpenFile(CompanionPath(idxPath, "aud"))) : nullptr, options);
  for (std::unique_ptr<IRecSource>* f : {&m_idx, &m_vid, &m_aud})
    if (*f) *f = static_cast<WindowedSource*>(f->get())->Release();
  return ok;
}

bool CRecSet::Open(std::unique_ptr<IRecSource> idx, std::unique_ptr<IRecSource> vid, std::unique_ptr<IRecSource> aud,
                   const RecOpenOptions& options) {
  m_identity.clear();
  return OpenSources(std::move(idx), std::move(vid), std::move(aud), options);
}

bool CRecSet::FrameWhole(uint64_t offset, uint64_t limit, FrameRecordHeader* head) const {
  if (offset < kDataRecordsAt || offset > limit || limit - offset < kFrameRecordHeaderSize) return false;
  uint8_t raw[kFrameRecordHeaderSize];
  if (!m_vid->ReadAt(offset, raw, sizeof raw)) return false;
  *head = DecodeFrameHeader(raw);
  if (head->magic != kFrameRecordMagic) return false;
  return head->dataLength <= limit - offset - kFrameRecordHeaderSize;
}

bool CRecSet::AudioWhole(uint64_t offset, uint64_t limit, AudioRecordHeader* head) const {
  if (!m_aud || offset < kDataRecordsAt || offset > limit || limit - offset < kAudioRecordHeaderSize) return false;
  uint8_t raw[kAudioRecordHeaderSize];
  if (!m_aud->ReadAt(offset, raw, sizeof raw)) return false;
  *head = DecodeAudioHeader(raw);
  if (head->magic != kAudioRecordMagic) return false;
  if (head->payloadLength != kAudioBlockSize * size_t(AudioBlockCount(head->mask))) return false;
  return head->payloadLength <= limit - offset - kAudioRecordHeaderSize;
}

bool CRecSet::LastPair(IndexPair* out) const {
  if (m_pairsEnd < kIndexPairsAt + kIndexPairSize) return false;
  uint8_t raw[kIndexPairSize];
  if (!m_idx->ReadAt(m_pairsEnd - kIndexPairSize, raw, sizeof raw)) return false;
  *out = DecodeIndexPair(raw);
  return true;
}

void CRecSet::FindVideoEnd() {
  const uint64_t size = m_vid->Size();
  const uint64_t limit = m_vidClosed ? size - kRecFileHeaderSize : size;
  // The last pair that points at a whole frame record, then the records
  // after it while they are whole.
  uint64_t at = 0;
  FrameRecordHeader h;
  for (int i = 0; i < kTailPairTries; ++i) {
    const uint64_t pos = uint64_t(m_pairsEnd) - kIndexPairSize * uint64_t(i + 1);
    if (pos < kIndexPairsAt || pos > m_pairsEnd) break;
    uint8_t raw[kIndexPairSize];
    if (!m_idx->ReadAt(pos, raw, sizeof raw)) break;
    const IndexPair p = DecodeIndexPair(raw);
    if (FrameWhole(p.vid, limit, &h)) {
      at = p.vid;
      break;
    }
  }
  if (at == 0) {
    m_vidEnd = Cap(m_vidClosed ? limit : kDataRecordsAt);
    return;
  }
  uint64_t end = at + kFrameRecordHeaderSize + h.dataLength;
  m_lastFrame = uint32_t(at);
  m_lastFrameTime = h.time;
  while (end <= kMaxOffset && FrameWhole(end, limit, &h)) {
    m_lastFrame = uint32_t(end);
    m_lastFrameTime = h.time;
    end += kFrameRecordHeaderSize + h.dataLength;
  }
  m_vidEnd = Cap(m_vidClosed ? limit : end);
}

void CRecSet::FindAudioEnd() {
  if (!m_aud) {
    m_audEnd = 0;
    return;
  }
  const uint64_t size = m_aud->Size();
  if (size < kDataRecordsAt) {
    m_audEnd = 0;
    return;
  }
  if (m_audClosed) {
    m_audEnd = Cap(size - kRecFileHeaderSize);
    return;
  }
  // The record a pair names was whole before the pair was written.
  IndexPair last;
  uint64_t at = LastPair(&last) && last.aud >= kDataRecordsAt ? last.aud : kDataRecordsAt;
  AudioRecordHeader h;
  if (at > size) at = kDataRecordsAt;
  while (at <= kMaxOffset && AudioWhole(at, size, &h)) at += kAudioRecordHeaderSize + h.payloadLength;
  m_audEnd = Cap(std::min(at, size));
}

bool CRecSet::OpenSources(std::unique_ptr<IRecSource> idx, std::unique_ptr<IRecSource> vid,
                          std::unique_ptr<IRecSource> aud, const RecOpenOptions& options) {
  m_idx = std::move(idx);
  m_vid = std::move(vid);
  m_aud = std::move(aud);
  m_error = RecSetError::kNone;
  m_segments.clear();
  m_info = RecInfoBlock{};
  m_fileId = m_nextId = m_openMark = 0;
  m_lastFrame = m_lastFrameTime = 0;
  if (!m_idx || m_idx->Size() < kRecFileHeaderSize) return Fail(RecSetError::kNoIndex);
  if (!m_vid || m_vid->Size() < kRecFileHeaderSize) return Fail(RecSetError::kNoVideo);

  uint8_t raw[kIndexBlockSize];
  if (!m_idx->ReadAt(0, raw, kRecFileHeaderSize)) return Fail(RecSetError::kNoIndex);
  const RecFileHeader header = DecodeFileHeader(raw);
  if (header.magic != kRecVersionMagic) return Fail(RecSetError::kBadVersion);
  m_codec = CodecOfTag(header.tag);
  if (m_codec == RecCodec::kNone) {
    uint8_t vh[kRecFileHeaderSize];
    if (m_vid->ReadAt(0, vh, sizeof vh)) m_codec = CodecOfTag(DecodeFileHeader(vh).tag);
  }
  if (m_codec == RecCodec::kNone) return Fail(RecSetError::kUnknownTag);
  m_fileId = header.fileId;
  m_openMark = header.openMark;

  // The pairs run from 262,336 to the trailer, or to the last whole pair.
  const uint64_t idxSize = m_idx->Size();
  m_idxClosed = idxSize >= kIndexPairsAt + kRecFileHeaderSize &&
                (idxSize - kRecFileHeaderSize - kIndexPairsAt) % kIndexPairSize == 0 && HasTrailer(*m_idx);
  uint64_t pairsEnd = kIndexPairsAt;
  if (m_idxClosed) {
    uint8_t t[kRecFileHeaderSize];
    if (m_idx->ReadAt(idxSize - kRecFileHeaderSize, t, sizeof t)) m_nextId = DecodeFileHeader(t).fileId;
    pairsEnd = idxSize - kRecFileHeaderSize;
  } else if (idxSize > kIndexPairsAt) {
    pairsEnd = kIndexPairsAt + (idxSize - kIndexPairsAt) / kIndexPairSize * kIndexPairSize;
  }
  if (pairsEnd > kMaxOffset) pairsEnd = kIndexPairsAt + (kMaxOffset - kIndexPairsAt) / kIndexPairSize * kIndexPairSize;
  m_pairsEnd = uint32_t(pairsEnd);
  m_vidClosed = HasTrailer(*m_vid);
  m_audClosed = m_aud && HasTrailer(*m_aud);

  // The segments the info block counts; without one (a set never closed by
  // an older writer) the leading slots that hold index blocks.
  if (m_idx->ReadAt(kRecFileHeaderSize, raw, kRecInfoBlockSize)) m_info = DecodeInfoBlock(raw);
  uint32_t count = 0;
  if (m_info.magic == kRecInfoMagic)
    count = std::min(m_info.count, kIndexSlots);
  else if (!m_idxClosed)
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
  const uint32_t run =
      m_info.magic == kRecInfoMagic ? std::max(count, 1u) : uint32_t((kHeadBytes - kIndexBlocksAt) / kIndexBlockSize);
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
    if (po < kIndexPairsAt || (po - kIndexPairsAt) % kIndexPairSize != 0 || uint64_t(po) + kIndexPairSize > m_pairsEnd)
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
  m_segments.reserve(blocks.size());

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
    s.vidEnd = last ? m_vidEnd : blocks[i + 1].first.vid;
    if (s.vidEnd > m_vidEnd) s.vidEnd = m_vidEnd;
    FrameRecordHeader h;
    if (s.vidBegin >= s.vidEnd || !FrameWhole(s.vidBegin, s.vidEnd, &h)) continue;
    // Its pairs, without those past its readable frames (pairs ascend).
    const uint32_t nextPairs = last ? m_pairsEnd : blocks[i + 1].block.pairOffset;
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
    if (m_aud && m_audEnd >= kDataRecordsAt) {
      auto audOf = [](uint32_t a) { return a == 0 ? kDataRecordsAt : a; };
      s.audBegin = audOf(first.aud);
      s.audEnd = last ? m_audEnd : audOf(blocks[i + 1].first.aud);
      if (s.audBegin > s.audEnd || s.audEnd > m_audEnd) s.audBegin = s.audEnd = 0;
    }
    // A segment still being written when the writer stopped reaches its last
    // whole frame, which its block may not count yet.
    if (last && !m_vidClosed && m_lastFrame >= s.vidBegin && int32_t(m_lastFrameTime) > s.end)
      s.end = int32_t(m_lastFrameTime);
    if (options.heldSeconds) {
      if (!FindHeldSeconds(s, options.stop)) return Fail(RecSetError::kAbandoned);
    } else {
      s.first = std::min(s.start, s.end);
      s.last = std::max(s.start, s.end);
      s.goesBack = s.end < s.start || int64_t(s.pairCount) > int64_t(s.end) - s.start + 1;
    }
    m_segments.push_back(s);
  }
  if (m_segments.empty()) return Fail(RecSetError::kNoSegments);
  return true;
}

int32_t CRecSet::Start() const {
  int32_t v = 0;
  for (const auto& s : m_segments)
    if (v == 0 || s.first < v) v = s.first;
  return v;
}

int32_t CRecSet::End() const {
  int32_t v = 0;
  for (const auto& s : m_segments)
    if (v == 0 || s.last > v) v = s.last;
  return v;
}

bool CRecSet::PairTime(const RecSegment& s, uint32_t k, int32_t* time) const {
  IndexPair p;
  FrameRecordHeader h;
  if (!PairAt(s, k, &p) || p.vid < s.vidBegin || !FrameWhole(p.vid, s.vidEnd, &h)) return false;
  *time = int32_t(h.time);
  return true;
}

bool CRecSet::FindHeldSeconds(RecSegment& s, const RecStop& stop) const {
  s.first = std::min(s.start, s.end);
  s.last = std::max(s.start, s.end);
  // Times that only go on pair each second at most once.
  s.goesBack = s.end < s.start || int64_t(s.pairCount) > int64_t(s.end) - s.start + 1;
  if (!s.goesBack) return true;
  const std::string key = WalkKey(s);
  WalkFacts known;
  if (Memo().Find(key, &known) && known.held) {
    s.first = known.first;
    s.last = known.last;
    return true;
  }
  int32_t first = s.first, last = s.last;
  AccountedTimes times(s, [&](uint32_t, int32_t t) {
    first = std::min(first, t);
    last = std::max(last, t);
  });
  if (!WalkPairs(s, stop, [&](uint32_t k, const IndexPair&, int32_t t, bool whole) {
        times.Next(k, t, whole);
        return true;
      }))
    return false;
  times.Next(s.pairCount, 0, false);
  s.first = first;
  s.last = last;
  Memo().Note(key, [&](WalkFacts& f) {
    f.held = true;
    f.first = first;
    f.last = last;
    f.ascends = 0;
  });
  return true;
}

std::string CRecSet::WalkKey(const RecSegment& s) const {
  if (m_identity.empty()) return {};
  return m_identity + "#" + std::to_string(s.slot) + ":" + std::to_string(s.pairOffset) + ":" +
         std::to_string(s.pairCount) + ":" + std::to_string(s.vidBegin) + ":" + std::to_string(s.vidEnd);
}

// The frame records a walk looks at: those that lie close after the one
// before (the frames of a long pair table often do) come from one read of
// a window of the file, the others are read alone.
class CRecSet::WalkReader {
 public:
  static constexpr size_t kWindow = 64 * 1024;
  static constexpr uint64_t kNear = 8 * 1024;
  explicit WalkReader(const IRecSource& file) : m_file(file) {}
  bool ReadAt(uint64_t offset, uint8_t* out, size_t n) {
    const bool near = m_any && offset > m_last && offset - m_last <= kNear;
    m_any = true;
    m_last = offset;
    if (m_size && offset >= m_at && n <= m_size && offset - m_at <= m_size - n) {
      std::memcpy(out, m_bytes.data() + (offset - m_at), n);
      return true;
    }
    const uint64_t size = m_file.Size();
    if (!near || offset >= size || size - offset < n) return m_file.ReadAt(offset, out, n);
    const size_t len = size_t(std::min<uint64_t>(kWindow, size - offset));
    m_bytes.resize(kWindow);
    m_size = 0;
    if (!m_file.ReadAt(offset, m_bytes.data(), len)) return m_file.ReadAt(offset, out, n);
    m_at = offset;
    m_size = len;
    std::memcpy(out, m_bytes.data(), n);
    return true;
  }

 private:
  const IRecSource& m_file;
  std::vector<uint8_t> m_bytes;
  uint64_t m_at = 0;
  size_t m_size = 0;
  uint64_t m_last = 0;
  bool m_any = false;
};

bool CRecSet::WalkPairs(const RecSegment& s, const RecStop& stop, const PairVisit& visit) const {
  std::vector<uint8_t> table(size_t(std::min(s.pairCount, kWalkStretch)) * kIndexPairSize);
  WalkReader frames(*m_vid);
  for (uint32_t from = 0; from < s.pairCount; from += kWalkStretch) {
    if (StopAsked(stop)) return false;
    const uint32_t n = std::min(kWalkStretch, s.pairCount - from);
    const bool stretch =
        m_idx->ReadAt(s.pairOffset + uint64_t(kIndexPairSize) * from, table.data(), size_t(n) * kIndexPairSize);
    for (uint32_t i = 0; i < n; ++i) {
      IndexPair p{};
      // A stretch that cannot be read is taken pair by pair.
      bool ok = stretch;
      if (stretch)
        p = DecodeIndexPair(table.data() + size_t(kIndexPairSize) * i);
      else
        ok = PairAt(s, from + i, &p);
      int32_t t = 0;
      const bool whole = ok && p.vid >= s.vidBegin && FrameTime(frames, p.vid, s.vidEnd, &t);
      if (!visit(from + i, p, t, whole)) return true;
    }
  }
  return true;
}

bool CRecSet::FrameTime(WalkReader& frames, uint64_t offset, uint64_t limit, int32_t* time) const {
  // The header's first words: the tag, the magic, the time and the length.
  constexpr size_t kHead = 32;
  if (offset < kDataRecordsAt || offset > limit || limit - offset < kFrameRecordHeaderSize) return false;
  uint8_t raw[kHead];
  if (!frames.ReadAt(offset, raw, sizeof raw)) return false;
  if (GetBE32(raw + 16) != kFrameRecordMagic) return false;
  if (GetBE32(raw + 28) > limit - offset - kFrameRecordHeaderSize) return false;
  *time = int32_t(GetBE32(raw + 24));
  return true;
}

bool CRecSet::PairAt(const RecSegment& s, uint32_t k, IndexPair* out) const {
  if (k >= s.pairCount) return false;
  uint8_t raw[kIndexPairSize];
  if (!m_idx->ReadAt(s.pairOffset + uint64_t(kIndexPairSize) * k, raw, sizeof raw)) return false;
  *out = DecodeIndexPair(raw);
  return true;
}

int64_t CRecSet::FindSecond(const RecSegment& s, int32_t t, IndexPair* out, const RecStop& stop) const {
  if (s.pairCount == 0) return -1;
  WalkFacts known;
  const bool memo = Memo().Find(WalkKey(s), &known);
  // The times do not ascend with the pairs: each is looked at.
  if (s.goesBack || (memo && known.ascends == 0)) {
    const int64_t k = WalkSecond(s, t, stop);
    return k >= 0 && PairAt(s, uint32_t(k), out) ? k : -1;
  }
  auto timeAt = [&](int64_t k, int32_t* tm) { return PairTime(s, uint32_t(k), tm); };
  int64_t k = std::clamp<int64_t>(int64_t(t) - s.start, 0, int64_t(s.pairCount) - 1);
  int32_t tk = 0;
  const bool landed = timeAt(k, &tk);
  if (landed) {
    // Back while the pair before is still at or after t, then on while
    // this one is before it: each pair is visited at most once.
    while (tk >= t && k > 0) {
      int32_t tp;
      if (!timeAt(k - 1, &tp) || tp < t) break;
      --k;
      tk = tp;
    }
    while (tk < t && k + 1 < int64_t(s.pairCount)) {
      int32_t tn;
      if (!timeAt(k + 1, &tn)) break;
      ++k;
      tk = tn;
    }
  }
  // A landing off second t within the segment's span is a gap, or times
  // that went back without the segment saying so (fewer pairs than seconds
  // and an end after its start): unless the segment is known to ascend,
  // the pairs tell.
  if (landed && tk != t && t >= s.first && t <= s.last && !(memo && known.ascends == 1)) {
    k = WalkSecond(s, t, stop);
    if (k < 0) return -1;
    // Second t found elsewhere than where ascending times put it.
    int32_t found;
    if (timeAt(k, &found) && found == t) Memo().Note(WalkKey(s), [](WalkFacts& f) { f.ascends = 0; });
  }
  if (!PairAt(s, uint32_t(k), out)) return -1;
  return k;
}

int64_t CRecSet::WalkSecond(const RecSegment& s, int32_t t, const RecStop& stop) const {
  int64_t at = -1, before = -1;
  int32_t atTime = 0, beforeTime = 0;
  AccountedTimes times(s, [&](uint32_t k, int32_t tk) {
    if (tk >= t && (at < 0 || tk < atTime)) at = k, atTime = tk;
    if (tk < t && (before < 0 || tk > beforeTime)) before = k, beforeTime = tk;
  });
  bool ascends = true, any = false, found = false;
  int32_t lastTime = 0;
  const bool done = WalkPairs(s, stop, [&](uint32_t k, const IndexPair&, int32_t tk, bool whole) {
    if (whole) {
      if (any && tk <= lastTime) ascends = false;
      any = true;
      lastTime = tk;
    }
    times.Next(k, tk, whole);
    // The first pair of second t in recorded order ends the search.
    found = at >= 0 && atTime == t;
    return !found;
  });
  if (!done) return -2;
  if (!found) {
    times.Next(s.pairCount, 0, false);
    // Every pair was read: whether its times ascend is known.
    Memo().Note(WalkKey(s), [&](WalkFacts& f) { f.ascends = ascends ? 1 : 0; });
  }
  return at >= 0 ? at : before >= 0 ? before : 0;
}

bool CRecSet::ReadFrame(uint32_t offset, FrameRecordHeader* head, std::vector<uint8_t>* data) const {
  FrameRecordHeader h;
  if (!FrameWhole(offset, m_vidEnd, &h)) return false;
  if (data) {
    data->resize(h.dataLength);
    if (h.dataLength && !m_vid->ReadAt(uint64_t(offset) + kFrameRecordHeaderSize, data->data(), h.dataLength))
      return false;
  }
  if (head) *head = h;
  return true;
}

bool CRecSet::NextFrame(const RecSegment& s, uint32_t offset, uint32_t* next) const {
  FrameRecordHeader h;
  if (offset < s.vidBegin || !FrameWhole(offset, s.vidEnd, &h)) return false;
  const uint64_t n = uint64_t(offset) + kFrameRecordHeaderSize + h.dataLength;
  FrameRecordHeader nh;
  if (n >= s.vidEnd || !FrameWhole(n, s.vidEnd, &nh)) return false;
  *next = uint32_t(n);
  return true;
}

bool CRecSet::PrevFrame(const RecSegment& s, uint32_t offset, uint32_t* prev) const {
  FrameRecordHeader h;
  if (offset <= s.vidBegin || !FrameWhole(offset, s.vidEnd, &h)) return false;
  const uint32_t link = h.backLink;
  if (link < s.vidBegin || link >= offset) return false;
  // The record it names must end where this one starts.
  FrameRecordHeader p;
  if (!FrameWhole(link, offset, &p) || uint64_t(link) + kFrameRecordHeaderSize + p.dataLength != offset) return false;
  *prev = link;
  return true;
}

bool CRecSet::ReadAudio(uint32_t offset, AudioRecordHeader* head, std::vector<uint8_t>* blocks) const {
  AudioRecordHeader h;
  if (!AudioWhole(offset, m_audEnd, &h)) return false;
  if (blocks) {
    blocks->resize(h.payloadLength);
    if (h.payloadLength && !m_aud->ReadAt(uint64_t(offset) + kAudioRecordHeaderSize, blocks->data(), h.payloadLength))
      return false;
  }
  if (head) *head = h;
  return true;
}

bool CRecSet::NextAudio(const RecSegment& s, uint32_t offset, uint32_t* next) const {
  AudioRecordHeader h;
  if (offset < s.audBegin || !AudioWhole(offset, s.audEnd, &h)) return false;
  const uint64_t n = uint64_t(offset) + kAudioRecordHeaderSize + h.payloadLength;
  AudioRecordHeader nh;
  if (n >= s.audEnd || !AudioWhole(n, s.audEnd, &nh)) return false;
  *next = uint32_t(n);
  return true;
}

const uint8_t* CRecSet::AudioBlockOf(const AudioRecordHeader& head, const std::vector<uint8_t>& blocks, int channel) {
  const int rank = AudioBlockRank(head.mask, channel);
  if (rank < 0 || kAudioBlockSize * size_t(rank + 1) > blocks.size()) return nullptr;
  return blocks.data() + kAudioBlockSize * size_t(rank);
}

}  // namespace vidarc
