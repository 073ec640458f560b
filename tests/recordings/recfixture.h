#pragma once
// Shared pieces of the recording tests: a temporary folder, records typed
// byte by byte from the format tables, a file system with a fixed clock and
// a disk that fills, and whole-file reads.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/protocol.h"
#include "recordings/recfs.h"
#include "net/transrecord.h"
#include "util/bytes.h"

namespace rectest {

using Bytes = std::vector<uint8_t>;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/vidarc-rec-XXXXXX";
    m_path = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  const std::string& path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

inline Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
inline void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Big-endian words and texts written at typed offsets.
inline void Be(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  b[at] = uint8_t(v >> 24);
  b[at + 1] = uint8_t(v >> 16);
  b[at + 2] = uint8_t(v >> 8);
  b[at + 3] = uint8_t(v);
}
inline uint32_t GetBe(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
inline void Text(Bytes& b, size_t at, const char* t) {
  if (b.size() < at + std::strlen(t)) b.resize(at + std::strlen(t));
  std::memcpy(b.data() + at, t, std::strlen(t));
}
inline void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

// A frame record: 192-byte header typed from the FrameRecordHeader table
// (tag, magic, time, length, key, event mask, recorder bytes 48-51, the
// descriptor's channel byte) and `length` data bytes of `fill`.
inline Bytes FrameRecord(const char* tag, uint32_t time, uint32_t key, int channel, size_t length, uint8_t fill,
                         uint32_t eventMask = 0xFFFF, uint32_t bytes48 = 0) {
  Bytes r(192 + length, fill);
  std::memset(r.data(), 0, 192);
  Text(r, 0, tag);
  Be(r, 16, 0x20061123);
  Be(r, 24, time);
  Be(r, 28, uint32_t(length));
  Be(r, 36, 0xFFFF);
  Be(r, 40, key);
  Be(r, 44, eventMask);
  Be(r, 48, bytes48);
  Be(r, 80, time);
  r[128 + 36] = uint8_t(channel);
  return r;
}

// A QCIF (176 x 144) video frame record as the writer takes it, with its
// descriptor's size, key flag and capture time (`sec`, `usec`), `fill` as
// its data.
inline Bytes QcifFrame(int ch, uint32_t sec, uint32_t usec, bool key, uint8_t fill, uint32_t segKey = 1,
                       const char* tag = "kestra16d", size_t n = 40) {
  Bytes r = FrameRecord(tag, sec, segKey, ch, n, fill);
  uint8_t* d = r.data() + 128;
  d[0] = uint8_t(n);
  d[2] = key ? 0 : 0x40;
  d[4] = 9;   // 144
  d[5] = 11;  // 176
  vidarc::PutLE32(d + 20, sec);
  vidarc::PutLE32(d + 24, usec);
  return r;
}

// An audio record: 64-byte header (magic, time, payload length, key, the
// mask at 36 and 48) and one 48-byte block per channel of the mask, block k
// filled with fill + k.
inline Bytes AudioRecord(uint32_t time, uint32_t mask, uint8_t fill, uint32_t key = 0) {
  int n = 0;
  for (int c = 0; c < 16; ++c) n += (mask >> c) & 1;
  Bytes r(64, 0);
  Be(r, 16, 0x2518F049);
  Be(r, 24, time);
  Be(r, 28, uint32_t(48 * n));
  Be(r, 32, key);
  Be(r, 36, mask);
  Be(r, 40, time);
  Be(r, 48, mask);
  for (int k = 0; k < n; ++k) r.insert(r.end(), 48, uint8_t(fill + k));
  return r;
}

// The queued form of a record (command TRANS_DATA unless told).
inline vidarc::TransRecord Queued(const Bytes& record, uint8_t kind, uint16_t command = vidarc::TRANS_DATA) {
  const uint32_t words[4] = {0, 0, 0, 0};
  vidarc::TransRecord t;
  t.bytes = vidarc::MakeTransRecord(words, command, kind, record.data(), record.size(), nullptr, 0, &t.size);
  return t;
}
inline vidarc::TransRecord QueuedFrame(const Bytes& r) { return Queued(r, vidarc::kTransKindFrame); }
inline vidarc::TransRecord QueuedAudio(const Bytes& r) { return Queued(r, vidarc::kTransKindAudio); }
inline vidarc::TransRecord QueuedClose(uint16_t command = vidarc::TRANS_ON_DONE) { return Queued({}, 0, command); }

// The real file system with a clock of its own, a disk that can fill and a
// file size limit: a write that would grow the files by more than `budget`
// bytes in all, or a file past `fileLimit` bytes, puts down what fits and
// fails (ENOSPC, EFBIG), as a full disk or RLIMIT_FSIZE does. Writes within
// a file's present size always succeed. `writeDelayUs` slows every write.
class TestFs : public vidarc::IRecFileSystem {
 public:
  bool MakeFolder(const std::string& path) override { return m_real.MakeFolder(path); }
  int CreateNew(const std::string& path) override {
    if (failCreate) return -failCreate;
    return m_real.CreateNew(path);
  }
  bool TryLock(int fd) override { return m_real.TryLock(fd); }
  bool WriteAt(int fd, uint64_t offset, const uint8_t* a, size_t na, const uint8_t* b, size_t nb) override {
    if (writeDelayUs) ::usleep(useconds_t(writeDelayUs));
    Bytes all(a, a + na);
    if (nb) all.insert(all.end(), b, b + nb);
    const uint64_t size = uint64_t(::lseek(fd, 0, SEEK_END));
    const uint64_t end = offset + all.size();
    uint64_t allowed = end;
    int err = 0;
    if (end > size && end - size > budget) {
      allowed = size + budget;
      err = ENOSPC;
    }
    if (allowed > fileLimit) {
      allowed = fileLimit;
      err = EFBIG;
    }
    const size_t fits = allowed > offset ? size_t(std::min<uint64_t>(allowed - offset, all.size())) : 0;
    if (end > size) budget -= std::min<uint64_t>(budget, offset + fits > size ? offset + fits - size : 0);
    if (fits && !m_real.WriteAt(fd, offset, all.data(), fits)) return false;
    if (fits < all.size()) {
      ++failures;
      errno = err;
      return false;
    }
    return true;
  }
  bool Truncate(int fd, uint64_t size) override { return m_real.Truncate(fd, size); }
  bool Sync(int fd) override {
    ++syncs;
    return m_real.Sync(fd);
  }
  void Close(int fd) override { m_real.Close(fd); }
  bool Remove(const std::string& path) override { return m_real.Remove(path); }
  uint32_t Now() override { return now; }

  uint64_t budget = UINT64_MAX;
  uint64_t fileLimit = UINT64_MAX;
  int writeDelayUs = 0;
  uint32_t now = 0x5F000000;
  int failCreate = 0;
  std::atomic<int> syncs{0};
  std::atomic<int> failures{0};

 private:
  vidarc::IRecFileSystem& m_real = vidarc::RealRecFileSystem();
};

}  // namespace rectest
