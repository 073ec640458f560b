#pragma once
// Copying recording sets and the player to removable media: the rules the
// Backup panel asks (which sets are offered, their size and its text, room
// on the target, which program files make the player) and the copy worker.
//
// The worker copies every file to a temporary name beside its place, flushes
// it, reads it back and compares length and CRC-32 with what it read from the
// source. A set's three files take their names only once all three are
// verified (the .idx last, so that a reader never sees an index without its
// data); an older copy of the set on the target is replaced only then. A
// failed, short or stopped copy removes its temporary files and ends with a
// code of its own, never as done.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"

namespace vidarc {

// A recording set offered for copying (chosen = 1 when ticked). The Backup
// panel keeps them; the worker takes its own list of names.
struct BackupEntry {
  uint8_t chosen = 0;
  std::string name;  // the set's base name (its .idx without the extension)
};
constexpr size_t kBackupEntrySlots = 100000;

constexpr size_t kCopyBlockBytes = 2048000;
// A copy is read back in stretches of this many bytes, each once it has
// been written out, while the next one is being written.
constexpr uint64_t kVerifyStretchBytes = 8 * uint64_t(kCopyBlockBytes);
// Room the target keeps beyond the copy.
constexpr uint64_t kCopyReserveBytes = 30ull * 1048576;

// The sets of a Download folder that can be copied, by name: every readable
// set of either tag, except those a writer holds open; at most
// kBackupEntrySlots, in name order.
std::vector<std::string> ListBackupSets(const std::string& downloadFolder);
// True while a writer holds the set's index locked.
bool SetHeldByWriter(const std::string& idxPath);

// Bytes of a set's three files (a missing file adds 0).
uint64_t SetBytes(const std::string& downloadFolder, const std::string& name);
// "%d Byte" below 1 KB, "%d KByte" below 1 MB, else "%d MByte" (KB / 1024).
std::string BackupSizeText(uint64_t bytes);
// Whether a target with `freeBytes` free takes `needBytes` and keeps its
// reserve.
bool HasRoomFor(uint64_t freeBytes, uint64_t needBytes);

// Whether a file of the program's folder belongs to the copied player: the
// program file itself (kProgramFileName or `programName`), its decoder library and resource pack, and the
// names ending in "bmp", "exe", "bin" or "dll" (exactly in that case), but
// not the installer's leftovers.
bool IsPlayerFile(const std::string& name, const std::string& programName);
// The player files of a folder, in name order.
// The installed program file's name, and the running program's.
constexpr const char* kProgramFileName = "vidarc";
std::string RunningProgramName();
std::vector<std::string> PlayerFiles(const std::string& programFolder, const std::string& programName);
uint64_t PlayerFilesBytes(const std::string& programFolder, const std::string& programName);

// How a copy job ended (WM_USBCOPY_END's wParam).
enum CopyEnd : int {
  kCopyDone = 0,
  kCopyStopped = 1,     // Stop was pressed: the set being copied was dropped
  kCopyFailed = 2,      // a write, flush, read-back or rename failed
  kCopySameFolder = 3,  // the target's Download folder is the source itself
  kCopyNoRoom = 4,      // the target lacks room for the job
  kCopySkipped = 5,     // done, but sets whose files were gone were left out
};

struct BackupJob {
  std::string programFolder;  // the player's files come from here
  std::string programName;    // the program file's name
  std::string sourceFolder;   // the data folder's Download folder
  std::string targetRoot;     // the chosen drive's mount point
  std::vector<std::string> sets;
};

// The only write the copy makes, so that tests can make it fail or stop at
// a chosen byte. Returns the bytes written or -1.
class ICopyWriter {
 public:
  virtual ~ICopyWriter() = default;
  virtual long Write(int fd, const uint8_t* data, size_t n) = 0;
};

// The copy worker.
//
// Threads: the constructor (user-interface thread) posts WM_USBCOPY_BEGIN and
// starts the copy thread, which reads only its own job and posts
// WM_USBCOPY_POS (KB copied so far) and WM_USBCOPY_END (a CopyEnd) to the
// window it was given. The user-interface thread asks it to stop by setting
// m_byStop and waits until m_nBusy is 0 (the thread clears it after its last
// post); the destructor stops and joins the thread. A default-constructed
// worker copies nothing and is never busy.
class CUsbBackupThread {
 public:
  CUsbBackupThread() = default;
  // `totalKB`: the progress range; `writer` null for plain writes.
  CUsbBackupThread(HWND owner, BackupJob job, uint32_t totalKB, ICopyWriter* writer = nullptr);
  virtual ~CUsbBackupThread();
  CUsbBackupThread(const CUsbBackupThread&) = delete;
  CUsbBackupThread& operator=(const CUsbBackupThread&) = delete;

  std::atomic<uint8_t> m_byStop{0};  // set to 1 to ask the worker to stop
  std::atomic<int> m_nBusy{0};       // non-zero while the worker works

  // How the job ended (valid once m_nBusy is 0 after a start).
  CopyEnd Result() const { return m_result.load(); }

 private:
  void ThreadLoop();
  CopyEnd Run();
  // Copies `from` to `tmp`, verified; false and `tmp` removed on failure or
  // stop. `missing` tells a source that cannot be opened.
  bool CopyVerified(const std::string& from, const std::string& tmp, bool countKB, bool* missing);
  // What was read back of a copy so far, from its start.
  struct ReadBack {
    uint64_t length = 0;
    uint32_t crc = 0;
  };
  // Once [from, to) of the copy is written out, has it read again from the
  // medium in the background; false when writing it out failed.
  static bool FetchFromMedium(int fd, uint64_t from, uint64_t to);
  // Reads the copy back from where `back` stands up to `to`; false on an
  // error or a short copy.
  static bool ReadBackTo(int fd, uint64_t to, uint8_t* buf, ReadBack* back);
  bool Stopped() const { return m_byStop.load() != 0; }

  HWND m_owner = kNoWindow;
  BackupJob m_job;
  ICopyWriter* m_writer = nullptr;
  uint64_t m_nBytesCopied = 0;  // copy thread only
  std::atomic<CopyEnd> m_result{kCopyDone};
  std::thread m_thread;
};

}  // namespace vidarc
