/*
 * Backs IRecFileSystem with POSIX calls and the C clock. Writes are positioned, and a retry on
 * EINTR makes each call either finish or report its errno. A single instance is handed out by
 * reference to every writer.
 */
#include "recordings/recfs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/paths.h"

namespace vidarc {

namespace {

class RealFs : public IRecFileSystem {
 public:
  bool MakeFolder(const std::string& path) override { return MakeDirs(path); }
  int CreateNew(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Failure is returned as a negative errno, so any value of 0 or more is a descriptor.
    return fd >= 0 ? fd : -errno;
  }
  bool TryLock(int fd) override {
    // Only an interrupted call is retried; a lock held elsewhere fails at once because of LOCK_NB.
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
      if (errno != EINTR) return false;
    }
  }
  bool WriteAt(int fd, uint64_t offset, const uint8_t* a, size_t na, const uint8_t* b, size_t nb) override {
    iovec v[2] = {{const_cast<uint8_t*>(a), na}, {const_cast<uint8_t*>(b), nb}};
    // With no `b` only the first vector is passed.
    int count = nb ? 2 : 1;
    iovec* at = v;
    while (count > 0) {
      const ssize_t k = ::pwritev(fd, at, count, off_t(offset));
      if (k < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      // A write of nothing would loop forever, so it is reported as a full disk with errno set for
      // the caller.
      if (k == 0) {
        errno = ENOSPC;
        return false;
      }
      // A short write goes on with the rest; the next one reports the error.
      offset += uint64_t(k);
      size_t done = size_t(k);
      // Skips the vectors the write finished and trims the one it stopped in: with na=100, nb=50
      // and k=120, `a` is skipped and `b` resumes 20 bytes in with 30 left.
      while (count > 0 && done >= at->iov_len) {
        done -= at->iov_len;
        ++at;
        --count;
      }
      if (count > 0) {
        at->iov_base = static_cast<uint8_t*>(at->iov_base) + done;
        at->iov_len -= done;
      }
    }
    return true;
  }
  bool Truncate(int fd, uint64_t size) override {
    for (;;) {
      if (::ftruncate(fd, off_t(size)) == 0) return true;
      if (errno != EINTR) return false;
    }
  }
  // fdatasync flushes the data and the size, which a reader of the set needs, without every
  // metadata change.
  bool Sync(int fd) override { return ::fdatasync(fd) == 0; }
  void Close(int fd) override { ::close(fd); }
  bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }
  // Seconds are cut to 32 bits.
  uint32_t Now() override { return uint32_t(std::time(nullptr)); }
};

}  // namespace

IRecFileSystem& RealRecFileSystem() {
  // A function-local static is built once, on first call, and lives until exit.
  static RealFs fs;
  return fs;
}

}  // namespace vidarc
