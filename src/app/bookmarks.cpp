/*
 * Keeps up to kBookmarkSlots fixed-size bookmark records in an array of slots that mirrors the
 * file record by record, using the playback bar's codec to decode and encode them. Rows are the
 * in-use slots counted in slot order, so every row operation first maps its row to a slot.
 * Removals shift the later slots up and leave a free record at the end. The panel loads, prunes
 * against the recordings folder and saves as separate steps.
 */
#include "app/bookmarks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace vidarc {

bool CBookmarkTable::Load(const std::string& path) {
  Clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  const uint64_t size = uint64_t(st.st_size);
  uint8_t rec[kBookmarkSize];
  uint64_t pos = 0;
  // Each record is read at its own offset into a zeroed buffer, so a short last read leaves zeros
  // behind; a file of 1.5 records fills two slots, and reading stops at kBookmarkSlots even when
  // the file is longer.
  for (int slot = 0; pos < size && slot < kBookmarkSlots; ++slot, pos += kBookmarkSize) {
    std::memset(rec, 0, sizeof rec);
    const ssize_t got = ::pread(fd, rec, sizeof rec, off_t(pos));
    if (got <= 0) {
      ::close(fd);
      Clear();
      return false;
    }
    m_slots[size_t(slot)] = DecodeBookmark(rec);
  }
  ::close(fd);
  return true;
}

bool CBookmarkTable::Save(const std::string& path) const {
  // With no O_TRUNC, only record positions the file already reaches are written, a partial tail
  // counting as one and rewritten whole; a new file stays empty.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  const uint64_t length = ok ? uint64_t(st.st_size) : 0;
  uint64_t pos = 0;
  for (int slot = 0; ok && pos < length && slot < kBookmarkSlots; ++slot, pos += kBookmarkSize) {
    const auto b = EncodeBookmark(m_slots[size_t(slot)]);
    ok = ::pwrite(fd, b.data(), b.size(), off_t(pos)) == ssize_t(b.size());
  }
  // A failing close also counts as a failed save.
  if (::close(fd) != 0) ok = false;
  return ok;
}

int CBookmarkTable::Rows() const {
  int n = 0;
  for (const auto& r : m_slots) n += r.inUse ? 1 : 0;
  return n;
}

int CBookmarkTable::SlotOfRow(int row) const {
  if (row < 0) return -1;
  for (int s = 0; s < kBookmarkSlots; ++s)
    if (m_slots[size_t(s)].inUse && row-- == 0) return s;
  return -1;
}

const BookmarkRecord& CBookmarkTable::Row(int row) const {
  // An out-of-range row yields this static free record, so the returned reference stays valid
  // after the call.
  static const BookmarkRecord kNone;
  const int s = SlotOfRow(row);
  return s < 0 ? kNone : m_slots[size_t(s)];
}

void CBookmarkTable::RemoveSlot(int slot) {
  // Free slots shift along with used ones, so everything after the removed slot keeps its order.
  for (int s = slot; s + 1 < kBookmarkSlots; ++s) m_slots[size_t(s)] = m_slots[size_t(s) + 1];
  m_slots[kBookmarkSlots - 1] = BookmarkRecord{};
}

void CBookmarkTable::Remove(int row) {
  const int s = SlotOfRow(row);
  if (s >= 0) RemoveSlot(s);
}

void CBookmarkTable::Rename(int row, const std::string& name) {
  const int s = SlotOfRow(row);
  if (s >= 0) m_slots[size_t(s)].name = name.substr(0, 259);
}

void CBookmarkTable::Clear() { m_slots.fill(BookmarkRecord{}); }

bool CBookmarkTable::Prune(const std::string& downloadFolder) {
  bool any = false;
  for (int s = 0; s < kBookmarkSlots;) {
    const BookmarkRecord& r = m_slots[size_t(s)];
    if (r.inUse) {
      const std::string file = BookmarkFileName(r.path);
      struct stat st {};
      // A path with no bare name, a missing file, or anything other than a regular file all count
      // as a vanished recording.
      if (file.empty() || ::stat((downloadFolder + "/" + file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        RemoveSlot(s);
        any = true;
        continue;  // the slot holds the next record now
      }
    }
    ++s;
  }
  return any;
}

std::string BookmarkFileName(const std::string& storedPath) {
  const size_t cut = storedPath.find_last_of("/\\");
  std::string name = cut == std::string::npos ? storedPath : storedPath.substr(cut + 1);
  if (name == "." || name == "..") return {};
  return name;
}

std::optional<std::string> BookmarkSetName(const BookmarkRecord& r) {
  const std::string file = BookmarkFileName(r.path);
  // Example: "cam.vid" gives "cam", while ".vid" or an empty name gives nothing, because at least
  // one character must remain.
  if (file.size() <= 4) return std::nullopt;
  return file.substr(0, file.size() - 4);
}

std::string FormatBookmarkTime(uint32_t time, int dateFormat) {
  // Times are shown in UTC through gmtime_r; 0 shows as 1970-01-01  00:00:00 in format 0, and any
  // time at or past 2^31 shows the same.
  const std::time_t t = time >= 0x80000000u ? 0 : std::time_t(time);
  std::tm tm {};
  gmtime_r(&t, &tm);
  const int y = tm.tm_year + 1900, mo = tm.tm_mon + 1, d = tm.tm_mday;
  char buf[128] = {};
  switch (dateFormat) {
    case 0:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d  %02d:%02d:%02d", y, mo, d, tm.tm_hour, tm.tm_min, tm.tm_sec);
      break;
    case 1:
      std::snprintf(buf, sizeof buf, "%02d-%02d-%04d  %02d:%02d:%02d", mo, d, y, tm.tm_hour, tm.tm_min, tm.tm_sec);
      break;
    case 2:
      std::snprintf(buf, sizeof buf, "%02d-%02d-%04d  %02d:%02d:%02d", d, mo, y, tm.tm_hour, tm.tm_min, tm.tm_sec);
      break;
    default: break;
  }
  // An unknown format leaves the buffer zeroed, so the text is empty.
  return buf;
}

}  // namespace vidarc
