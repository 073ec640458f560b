#include "recordings/recset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "recordings/recwalk.h"

namespace vidarc {

namespace {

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

// What opening a set reads lies in a few places of each file: the header,
// info block and index blocks at the start of the .idx, each block's first
// pair, the frame that begins each segment, the trailer and the last pairs.
// Two windows of a file serve the reads near one another with one read each
// instead of one read a record (on a cold disk each read costs a request); a
// read that neither window holds fills the older one, and a long read (the
// block table) that neither holds goes straight to the file. Windows are a
// page (a request costs more the more it reads), but the read of a file's
// header takes kRecHeadBytes, as an .idx's index blocks follow it. The kernel's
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
      const uint64_t want = offset == 0 ? kRecHeadBytes : kWindow;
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

}  // namespace

std::unique_ptr<IRecSource> OpenFileSource(const std::string& path) { return OpenFile(path); }

std::unique_ptr<IRecSource> MemorySource(const uint8_t* data, size_t size) {
  return std::make_unique<BufferSource>(data, size);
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

bool CRecSet::OpenSources(std::unique_ptr<IRecSource> idx, std::unique_ptr<IRecSource> vid,
                          std::unique_ptr<IRecSource> aud, const RecOpenOptions& options) {
  m_idx = std::move(idx);
  m_vid = std::move(vid);
  m_aud = std::move(aud);
  m_error = ReadSetLayout(m_idx.get(), m_vid.get(), m_aud.get(), m_identity, options, m_l);
  return m_error == RecSetError::kNone;
}

int32_t CRecSet::Start() const {
  int32_t v = 0;
  for (const auto& s : m_l.segments)
    if (v == 0 || s.first < v) v = s.first;
  return v;
}

int32_t CRecSet::End() const {
  int32_t v = 0;
  for (const auto& s : m_l.segments)
    if (v == 0 || s.last > v) v = s.last;
  return v;
}

bool CRecSet::PairAt(const RecSegment& s, uint32_t k, IndexPair* out) const {
  return CPairWalk(*m_idx, *m_vid, m_identity).PairAt(s, k, out);
}

int64_t CRecSet::FindSecond(const RecSegment& s, int32_t t, IndexPair* out, const RecStop& stop) const {
  return CPairWalk(*m_idx, *m_vid, m_identity).FindSecond(s, t, out, stop);
}

bool CRecSet::ReadFrame(uint32_t offset, FrameRecordHeader* head, std::vector<uint8_t>* data) const {
  FrameRecordHeader h;
  if (!WholeFrameAt(*m_vid, offset, m_l.vidEnd, &h)) return false;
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
  if (offset < s.vidBegin || !WholeFrameAt(*m_vid, offset, s.vidEnd, &h)) return false;
  const uint64_t n = uint64_t(offset) + kFrameRecordHeaderSize + h.dataLength;
  FrameRecordHeader nh;
  if (n >= s.vidEnd || !WholeFrameAt(*m_vid, n, s.vidEnd, &nh)) return false;
  *next = uint32_t(n);
  return true;
}

bool CRecSet::PrevFrame(const RecSegment& s, uint32_t offset, uint32_t* prev) const {
  FrameRecordHeader h;
  if (offset <= s.vidBegin || !WholeFrameAt(*m_vid, offset, s.vidEnd, &h)) return false;
  const uint32_t link = h.backLink;
  if (link < s.vidBegin || link >= offset) return false;
  // The record it names must end where this one starts.
  FrameRecordHeader p;
  if (!WholeFrameAt(*m_vid, link, offset, &p) || uint64_t(link) + kFrameRecordHeaderSize + p.dataLength != offset)
    return false;
  *prev = link;
  return true;
}

bool CRecSet::ReadAudio(uint32_t offset, AudioRecordHeader* head, std::vector<uint8_t>* blocks) const {
  AudioRecordHeader h;
  if (!WholeAudioAt(m_aud.get(), offset, m_l.audEnd, &h)) return false;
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
  if (offset < s.audBegin || !WholeAudioAt(m_aud.get(), offset, s.audEnd, &h)) return false;
  const uint64_t n = uint64_t(offset) + kAudioRecordHeaderSize + h.payloadLength;
  AudioRecordHeader nh;
  if (n >= s.audEnd || !WholeAudioAt(m_aud.get(), n, s.audEnd, &nh)) return false;
  *next = uint32_t(n);
  return true;
}

const uint8_t* CRecSet::AudioBlockOf(const AudioRecordHeader& head, const std::vector<uint8_t>& blocks, int channel) {
  const int rank = AudioBlockRank(head.mask, channel);
  if (rank < 0 || kAudioBlockSize * size_t(rank + 1) > blocks.size()) return nullptr;
  return blocks.data() + kAudioBlockSize * size_t(rank);
}

}  // namespace vidarc
