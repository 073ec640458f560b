#include "app/locallog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/paths.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {
namespace {

bool ReadAt(int fd, void* buf, size_t n, off_t off) {
  auto* p = static_cast<uint8_t*>(buf);
  while (n) {
    ssize_t r = pread(fd, p, n, off);
    if (r <= 0) return false;
    p += r; n -= size_t(r); off += r;
  }
  return true;
}

bool WriteAt(int fd, const void* buf, size_t n, off_t off) {
  auto* p = static_cast<const uint8_t*>(buf);
  while (n) {
    ssize_t r = pwrite(fd, p, n, off);
    if (r <= 0) return false;
    p += r; n -= size_t(r); off += r;
  }
  return true;
}

off_t SlotOffset(uint32_t slot) { return off_t(kLocalLogHeaderSize + size_t(slot) * kLocalLogRecordSize); }

// A header is sound when its values are in range and the file holds every
// record it claims: all 2500 once wrapped, else the slots before `next`.
// Bytes past the ring are no reason to doubt it: they are never read.
bool HeaderIsSound(const LocalLogHeader& h, uint64_t fileSize) {
  if (h.wrapped > 1 || h.next >= kLocalLogSlots) return false;
  uint64_t need = h.wrapped ? kLocalLogFileSize : uint64_t(SlotOffset(h.next));
  return fileSize >= need;
}

// Reads the header of an open file. A file shorter than the header is a
// fresh ring; an unsound header is rebuilt from the slots, so that no record
// the file holds is lost to it.
bool ReadHeader(int fd, LocalLogHeader& h) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  h = {};
  if (uint64_t(st.st_size) < kLocalLogHeaderSize) return true;
  uint8_t b[kLocalLogHeaderSize];
  if (!ReadAt(fd, b, sizeof b, 0)) return false;
  h.wrapped = GetLE32(b);
  h.next = GetLE32(b + 4);
  if (HeaderIsSound(h, uint64_t(st.st_size))) return true;
  size_t bytes = size_t(std::min<uint64_t>(uint64_t(st.st_size), kLocalLogFileSize)) - kLocalLogHeaderSize;
  std::vector<uint8_t> ring(bytes);
  if (bytes && !ReadAt(fd, ring.data(), bytes, off_t(kLocalLogHeaderSize))) return false;
  h = RebuildLocalLogHeader(ring.data(), bytes);
  return true;
}

// Callers pass zero-padded fields of the exact size or shorter C strings;
// either way nothing past the field or the text's NUL is read.
std::string Text(const char* text, size_t size) { return text ? std::string(text, strnlen(text, size)) : std::string(); }

}  // namespace

void EncodeLocalLogRecord(const LocalLogRecord& r, uint8_t out[kLocalLogRecordSize]) {
  std::memset(out, 0, kLocalLogRecordSize);
  PutLE32(out + 0, r.index);
  PutLE32(out + 4, r.size);
  PutLE32(out + 8, r.group);
  PutLE32(out + 12, r.event);
  PutLE32(out + 16, uint32_t(r.time));
  std::memcpy(out + 24, r.text128.data(), std::min(r.text128.size(), kLocalLogText128));
  std::memcpy(out + 152, r.text32.data(), std::min(r.text32.size(), kLocalLogText32));
}

LocalLogRecord DecodeLocalLogRecord(const uint8_t in[kLocalLogRecordSize]) {
  LocalLogRecord r;
  r.index = GetLE32(in + 0);
  r.size = GetLE32(in + 4);
  r.group = GetLE32(in + 8);
  r.event = GetLE32(in + 12);
  r.time = int32_t(GetLE32(in + 16));
  r.text128 = FieldToBytes(reinterpret_cast<const char*>(in + 24), kLocalLogText128);
  r.text32 = FieldToBytes(reinterpret_cast<const char*>(in + 152), kLocalLogText32);
  return r;
}

bool LocalLogRecordReadable(const uint8_t rec[kLocalLogRecordSize], uint32_t slot) {
  return GetLE32(rec) == slot && GetLE32(rec + 4) == kLocalLogRecordSize;
}

LocalLogHeader RebuildLocalLogHeader(const uint8_t* ring, size_t bytes) {
  LocalLogHeader h;
  size_t whole = std::min<size_t>(bytes / kLocalLogRecordSize, kLocalLogSlots);
  if (whole < kLocalLogSlots) {
    // Only a ring that has never wrapped can be short: the next record goes
    // after the last whole slot (over a torn one, if any).
    h.next = uint32_t(whole);
    return h;
  }
  auto timeAt = [ring](uint32_t slot) { return int32_t(GetLE32(ring + size_t(slot) * kLocalLogRecordSize + 16)); };
  auto readable = [ring](uint32_t slot) {
    return LocalLogRecordReadable(ring + size_t(slot) * kLocalLogRecordSize, slot);
  };
  bool any = false;
  uint32_t newest = 0;
  for (uint32_t s = 0; s < kLocalLogSlots; ++s) {
    if (!readable(s)) continue;
    if (!any || timeAt(s) > timeAt(newest)) newest = s;
    any = true;
  }
  if (!any) return h;  // nothing to keep in order: start at slot 0 as a fresh ring does
  // Records written within one second share a time: go to the end of the run
  // (in ring order, over unreadable ring), which is the one written last.
  const int32_t t = timeAt(newest);
  for (uint32_t step = 1, s = (newest + 1) % kLocalLogSlots; step < kLocalLogSlots; ++step, s = (s + 1) % kLocalLogSlots) {
    if (!readable(s)) continue;
    if (timeAt(s) != t) break;
    newest = s;
  }
  h.wrapped = 1;
  h.next = (newest + 1) % kLocalLogSlots;
  return h;
}

std::string LocalLogPath(const std::string& dataFolder) {
  return JoinPath(JoinPath(dataFolder, "Log"), "morvid16.log");
}

void CLocalLog::SetFolder(const std::string& dataFolder) {
  std::lock_guard<std::mutex> g(m_lock);
  m_folder = dataFolder;
}

void CLocalLog::SetPlayerMode(bool on) {
  std::lock_guard<std::mutex> g(m_lock);
  m_playerMode = on;
}

bool CLocalLog::Write(uint32_t recordSize, uint32_t group, uint32_t event, int32_t time, const char* text32,
                      const char* text128) {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_playerMode || m_folder.empty()) return false;
  std::string folder = JoinPath(m_folder, "Log");
  std::string path = LocalLogPath(m_folder);
  if (path.size() > kMaxDataPath) return false;
  if (!MakeDirs(folder)) return false;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Another program (or a second copy of this one) may read or write the
  // file; hold it for the whole record as the exclusive open always did.
  bool ok = false;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    LocalLogHeader h;
    if (ReadHeader(fd, h)) {
      LocalLogRecord r;
      r.index = h.next;
      r.size = recordSize;
      r.group = group;
      r.event = event;
      r.time = time;
      r.text128 = Text(text128, kLocalLogText128);
      r.text32 = Text(text32, kLocalLogText32);
      uint8_t rec[kLocalLogRecordSize];
      EncodeLocalLogRecord(r, rec);
      if (WriteAt(fd, rec, sizeof rec, SlotOffset(h.next))) {
        if (h.next >= kLocalLogSlots - 1) {
          h.next = 0;
          h.wrapped = 1;
        } else {
          ++h.next;
        }
        uint8_t hb[kLocalLogHeaderSize];
        PutLE32(hb, h.wrapped);
        PutLE32(hb + 4, h.next);
        ok = WriteAt(fd, hb, sizeof hb, 0);
      }
    }
    flock(fd, LOCK_UN);
  }
  close(fd);
  return ok;
}

bool ReadLocalLog(const std::string& path, LocalLogHeader& header, std::vector<LocalLogRecord>& records) {
  records.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ReadHeader(fd, header);
  if (ok) {
    uint32_t count = header.wrapped ? kLocalLogSlots : header.next;
    uint32_t first = header.wrapped ? header.next : 0;
    uint8_t rec[kLocalLogRecordSize];
    for (uint32_t i = 0; i < count && ok; ++i) {
      uint32_t slot = (first + i) % kLocalLogSlots;
      ok = ReadAt(fd, rec, sizeof rec, SlotOffset(slot));
      if (ok && LocalLogRecordReadable(rec, slot)) records.push_back(DecodeLocalLogRecord(rec));
    }
  }
  close(fd);
  return ok;
}

}  // namespace vidarc
