#include "recordings/usbbackup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/drive.h"
#include "net/recformat.h"
#include "recordings/recscan.h"
#include "util/crc32.h"

namespace vidarc {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSetExtensions[] = {"vid", "aud", "idx"};  // rename order: the index last
constexpr const char* kTempSuffix = ".part";

uint64_t FileBytes(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return uint64_t(st.st_size);
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

class PlainWriter : public ICopyWriter {
 public:
  long Write(int fd, const uint8_t* data, size_t n) override { return long(::write(fd, data, n)); }
};

bool WriteAll(ICopyWriter& w, int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const long k = w.Write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

// Reads up to n bytes (fewer only at the end of the file); -1 on error.
long ReadBlock(int fd, uint8_t* p, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t k = ::read(fd, p + got, n - got);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return -1;
    if (k == 0) break;
    got += size_t(k);
  }
  return long(got);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool SetHeldByWriter(const std::string& idxPath) {
  const int fd = ::open(idxPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A writer holds its index with an exclusive lock; a shared one is then
  // refused. Taken and given back at once.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

std::vector<std::string> ListBackupSets(const std::string& downloadFolder) {
  std::vector<std::string> names;
  // Which sets a reader takes, not the seconds they hold: no walk of a
  // long pair table.
  RecOpenOptions look;
  look.withAudio = false;
  look.heldSeconds = false;
  for (const RecSetEntry& e : ScanRecordingSets(downloadFolder, look)) {
    if (SetHeldByWriter(e.idxPath)) continue;
    std::error_code ec;
    if (!fs::is_regular_file(downloadFolder + "/" + e.name + ".vid", ec)) continue;
    names.push_back(e.name);
  }
  std::sort(names.begin(), names.end());
  if (names.size() > kBackupEntrySlots) names.resize(kBackupEntrySlots);
  return names;
}

uint64_t SetBytes(const std::string& downloadFolder, const std::string& name) {
  uint64_t sum = 0;
  for (const char* ext : kSetExtensions) sum += FileBytes(downloadFolder + "/" + name + "." + ext);
  return sum;
}

std::string BackupSizeText(uint64_t bytes) {
  const uint64_t kb = bytes >> 10;
  char buf[64];
  if (bytes < 1024)
    std::snprintf(buf, sizeof buf, "%llu Byte", static_cast<unsigned long long>(bytes));
  else if (kb < 1024)
    std::snprintf(buf, sizeof buf, "%llu KByte", static_cast<unsigned long long>(kb));
  else
    std::snprintf(buf, sizeof buf, "%llu MByte", static_cast<unsigned long long>(kb / 1024));
  return buf;
}

bool HasRoomFor(uint64_t freeBytes, uint64_t needBytes) {
  return freeBytes >= needBytes && freeBytes - needBytes >= kCopyReserveBytes;
}

bool IsPlayerFile(const std::string& name, const std::string& programName) {
  static const char* const kSkipped[] = {".", "..", "BACKUP", "INSTALL.LOG", "UNWISE.EXE"};
  for (const char* s : kSkipped)
    if (name == s) return false;
  if (name == programName || name == kProgramFileName || name == "libH264_D1.so" || name == "VidarcRes.pack") return true;
  for (const char* ext : {"bmp", "exe", "bin", "dll"})
    if (EndsWith(name, ext)) return true;
  return false;
}

std::string RunningProgramName() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(kProgramFileName) : exe.filename().string();
}

std::vector<std::string> PlayerFiles(const std::string& programFolder, const std::string& programName) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(programFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    const std::string name = it->path().filename().string();
    if (IsPlayerFile(name, programName)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

uint64_t PlayerFilesBytes(const std::string& programFolder, const std::string& programName) {
  uint64_t sum = 0;
  for (const std::string& n : PlayerFiles(programFolder, programName)) sum += FileBytes(programFolder + "/" + n);
  return sum;
}

// ---- The worker ----

CUsbBackupThread::CUsbBackupThread(HWND owner, BackupJob job, uint32_t totalKB, ICopyWriter* writer)
    : m_owner(owner), m_job(std::move(job)), m_writer(writer) {
  PostMessage(m_owner, WM_USBCOPY_BEGIN, totalKB);
  m_nBusy = 1;
  m_thread = std::thread([this] { ThreadLoop(); });
}

CUsbBackupThread::~CUsbBackupThread() {
  m_byStop = 1;
  if (m_thread.joinable()) m_thread.join();
}

void CUsbBackupThread::ThreadLoop() {
  const CopyEnd end = Run();
  m_result = end;
  PostMessage(m_owner, WM_USBCOPY_END, WPARAM(end));
  m_byStop = 1;
  m_nBusy = 0;
}

bool CUsbBackupThread::CopyVerified(const std::string& from, const std::string& tmp, bool countKB, bool* missing) {
  *missing = false;
  PlainWriter plain;
  ICopyWriter& writer = m_writer ? *m_writer : plain;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *missing = true;
    return false;
  }
  ::unlink(tmp.c_str());
  // Read and write: the copy is read back through the same descriptor.
  const int out = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::unique_ptr<uint8_t[]> buf(new uint8_t[kCopyBlockBytes]);
  uint32_t crc = 0;
  uint64_t length = 0;
  // The copy is read back from the medium a stretch at a time, in step with
  // the writing so that reading and writing overlap: [back.length, fetched)
  // has been written out, dropped from the cache and is being fetched from
  // the medium; [fetched, started) is on its way to the medium; [started,
  // length) is only in the cache.
  ReadBack back;
  uint64_t started = 0, fetched = 0;
  bool ok = true;
  for (;;) {
    if (Stopped()) {
      ok = false;
      break;
    }
    const long n = ReadBlock(in, buf.get(), kCopyBlockBytes);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!WriteAll(writer, out, buf.get(), size_t(n))) {
      ok = false;
      break;
    }
    crc = Crc32(crc, buf.get(), size_t(n));
    length += uint64_t(n);
    if (countKB) {
      m_nBytesCopied += uint64_t(n);
      PostMessage(m_owner, WM_USBCOPY_POS, WPARAM(m_nBytesCopied >> 10));
    }
    if (length - started >= kVerifyStretchBytes) {
      ::sync_file_range(out, off_t(started), off_t(length - started), SYNC_FILE_RANGE_WRITE);
      const uint64_t ready = fetched;
      if (!FetchFromMedium(out, fetched, started) || !ReadBackTo(out, ready, buf.get(), &back)) {
        ok = false;
        break;
      }
      fetched = started;
      started = length;
    }
  }
  ::close(in);
  // The rest goes to the medium with the file's metadata; then it is read
  // back too, and the whole must match what was read from the source.
  if (ok && ::fsync(out) != 0) ok = false;
  if (ok) ok = FetchFromMedium(out, fetched, length) && ReadBackTo(out, length, buf.get(), &back);
  if (ok) {
    struct stat st {};
    ok = ::fstat(out, &st) == 0 && uint64_t(st.st_size) == length;
  }
  if (::close(out) != 0) ok = false;
  ok = ok && back.length == length && back.crc == crc;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool CUsbBackupThread::FetchFromMedium(int fd, uint64_t from, uint64_t to) {
  if (to <= from) return true;
  const off_t n = off_t(to - from);
  // Waits until the stretch is written out, drops its cached pages and asks
  // for them again, so that what is read back comes from the medium. (A file
  // system without ranged syncs flushes the whole file instead.)
  if (::sync_file_range(fd, off_t(from), n,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0 &&
      ::fdatasync(fd) != 0)
    return false;
  ::posix_fadvise(fd, off_t(from), n, POSIX_FADV_DONTNEED);
  ::posix_fadvise(fd, off_t(from), n, POSIX_FADV_WILLNEED);
  return true;
}

bool CUsbBackupThread::ReadBackTo(int fd, uint64_t to, uint8_t* buf, ReadBack* back) {
  while (back->length < to) {
    const size_t want = size_t(std::min<uint64_t>(kCopyBlockBytes, to - back->length));
    const ssize_t k = ::pread(fd, buf, want, off_t(back->length));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;  // an error, or the copy is shorter than written
    back->crc = Crc32(back->crc, buf, size_t(k));
    back->length += uint64_t(k);
  }
  return true;
}

CopyEnd CUsbBackupThread::Run() {
  const std::string target = m_job.targetRoot;
  const std::string dest = DownloadFolder(target);
  std::error_code ec;
  fs::create_directories(dest, ec);
  if (ec || !fs::is_directory(dest, ec)) return kCopyFailed;
  // Copying onto the source would replace every set by itself mid-read.
  if (SameFile(dest, m_job.sourceFolder)) return kCopySameFolder;

  uint64_t need = PlayerFilesBytes(m_job.programFolder, m_job.programName);
  for (const std::string& s : m_job.sets) need += SetBytes(m_job.sourceFolder, s);
  uint64_t freeBytes = 0;
  if (!GetFreeBytes(dest, freeBytes) || !HasRoomFor(freeBytes, need)) return kCopyNoRoom;

  // The player's own files to the target root.
  for (const std::string& name : PlayerFiles(m_job.programFolder, m_job.programName)) {
    if (Stopped()) return kCopyStopped;
    const std::string from = m_job.programFolder + "/" + name;
    const std::string to = target + "/" + name;
    if (SameFile(from, to)) continue;
    const std::string tmp = to + kTempSuffix;
    bool missing = false;
    if (!CopyVerified(from, tmp, false, &missing)) {
      if (missing) continue;  // gone meanwhile: the player is what is left
      return Stopped() ? kCopyStopped : kCopyFailed;
    }
    if (::rename(tmp.c_str(), to.c_str()) != 0) {
      ::unlink(tmp.c_str());
      return kCopyFailed;
    }
    ::chmod(to.c_str(), (name == m_job.programName) ? 0755 : 0644);
  }
  SyncFolder(target);

  bool skipped = false;
  for (const std::string& set : m_job.sets) {
    if (Stopped()) return kCopyStopped;
    // Names come from the scan of the source folder; a name that could
    // leave the Download folder is never used.
    if (set.empty() || set.find('/') != std::string::npos || set == "." || set == "..") continue;
    std::vector<std::string> temps;
    bool failed = false, gone = false;
    for (const char* ext : kSetExtensions) {
      const std::string from = m_job.sourceFolder + "/" + set + "." + ext;
      const std::string tmp = dest + "/" + set + "." + ext + kTempSuffix;
      bool missing = false;
      if (!CopyVerified(from, tmp, true, &missing)) {
        if (missing && std::string(ext) == "aud") continue;  // a set may have no sound file
        (missing ? gone : failed) = true;
        break;
      }
      temps.push_back(ext);
    }
    if (failed || gone) {
      for (const std::string& ext : temps) ::unlink((dest + "/" + set + "." + ext + kTempSuffix).c_str());
      if (gone) {
        skipped = true;
        continue;  // an older copy on the target stays as it is
      }
      return Stopped() ? kCopyStopped : kCopyFailed;
    }
    for (size_t i = 0; i < temps.size(); ++i) {
      const std::string base = dest + "/" + set + "." + temps[i];
      if (::rename((base + kTempSuffix).c_str(), base.c_str()) != 0) {
        for (size_t k = i; k < temps.size(); ++k) ::unlink((dest + "/" + set + "." + temps[k] + kTempSuffix).c_str());
        return kCopyFailed;
      }
    }
    SyncFolder(dest);
  }
  return skipped ? kCopySkipped : kCopyDone;
}

}  // namespace vidarc
