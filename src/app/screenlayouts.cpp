#include "app/screenlayouts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/locallog.h"
#include "platform/paths.h"
#include "util/bytes.h"
#include "util/text.h"

namespace vidarc {

namespace {

constexpr size_t kOffLayout = 260;
constexpr size_t kOffPage = 264;
constexpr size_t kOffPanes = 268;
constexpr size_t kOffTime = 332;
constexpr size_t kOffSlot = 336;

size_t SlotOffset(int slot) { return kScreenLayoutHeaderSize + size_t(slot) * kScreenLayoutRecordSize; }

// Slot n as far as the file holds it whole; a short tail is no record.
bool SlotPresent(const std::vector<uint8_t>& file, int slot) {
  return file.size() >= SlotOffset(slot) + kScreenLayoutRecordSize;
}

ScreenLayoutRecord SlotRecord(const std::vector<uint8_t>& file, int slot) {
  return DecodeScreenLayout(file.data() + SlotOffset(slot));
}

void WriteSlot(std::vector<uint8_t>& file, int slot, const ScreenLayoutRecord& rec) {
  const size_t at = SlotOffset(slot);
  if (file.size() < at + kScreenLayoutRecordSize) file.resize(at + kScreenLayoutRecordSize, 0);
  EncodeScreenLayout(rec, file.data() + at);
}

void WriteHeader(std::vector<uint8_t>& file, const ScreenLayoutHeader& h) {
  if (file.size() < kScreenLayoutHeaderSize) file.resize(kScreenLayoutHeaderSize, 0);
  EncodeScreenLayoutHeader(h, file.data());
}

// A slot that holds nothing worth keeping: beyond the file, a free record
// (empty name) or one the display window could never take.
bool SlotFree(const std::vector<uint8_t>& file, int slot) {
  return !SlotPresent(file, slot) || !IsUsableScreenLayout(SlotRecord(file, slot));
}

unsigned char FoldCase(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(uint8_t(a[i])) != FoldCase(uint8_t(b[i]))) return false;
  return true;
}

}  // namespace

// ---- Records ----

void EncodeScreenLayout(const ScreenLayoutRecord& rec, uint8_t out[kScreenLayoutRecordSize]) {
  std::memcpy(out, rec.name, kScreenLayoutNameField);
  PutLE32(out + kOffLayout, uint32_t(rec.layout));
  PutLE32(out + kOffPage, uint32_t(rec.page));
  for (int i = 0; i < kScreenLayoutPanes; ++i) PutLE32(out + kOffPanes + 4 * size_t(i), uint32_t(rec.paneOrder[i]));
  PutLE32(out + kOffTime, rec.time);
  PutLE32(out + kOffSlot, uint32_t(rec.slot));
}

ScreenLayoutRecord DecodeScreenLayout(const uint8_t in[kScreenLayoutRecordSize]) {
  ScreenLayoutRecord r;
  std::memcpy(r.name, in, kScreenLayoutNameField);
  r.layout = int32_t(GetLE32(in + kOffLayout));
  r.page = int32_t(GetLE32(in + kOffPage));
  for (int i = 0; i < kScreenLayoutPanes; ++i) r.paneOrder[i] = int32_t(GetLE32(in + kOffPanes + 4 * size_t(i)));
  r.time = GetLE32(in + kOffTime);
  r.slot = int32_t(GetLE32(in + kOffSlot));
  return r;
}

void EncodeScreenLayoutHeader(const ScreenLayoutHeader& h, uint8_t out[kScreenLayoutHeaderSize]) {
  PutLE32(out, h.full);
  PutLE32(out + 4, h.next);
}

ScreenLayoutHeader DecodeScreenLayoutHeader(const uint8_t in[kScreenLayoutHeaderSize]) {
  return {GetLE32(in), GetLE32(in + 4)};
}

std::string ScreenLayoutName(const ScreenLayoutRecord& rec) { return FieldToBytes(rec.name, kScreenLayoutNameField); }

void SetScreenLayoutName(ScreenLayoutRecord& rec, const std::string& name) {
  CopyToField(rec.name, kScreenLayoutNameField, std::string_view(name).substr(0, kScreenLayoutNameMax));
}

bool IsUsableScreenLayout(const ScreenLayoutRecord& rec) {
  if (rec.name[0] == 0 || !std::memchr(rec.name, 0, kScreenLayoutNameField)) return false;
  if (rec.layout < 0 || rec.layout >= kScreenLayoutCodes) return false;
  if (rec.page < 0 || rec.page >= kScreenLayoutPanes) return false;
  uint32_t seen = 0;
  for (int c : rec.paneOrder) {
    if (c < 0 || c >= kScreenLayoutPanes) return false;
    seen |= 1u << c;
  }
  return seen == 0xFFFFu;
}

std::string DateTimeLayoutName(int dateFormat, int64_t now) {
  const std::time_t t = std::time_t(now < 0 ? 0 : now);
  std::tm f{};
  localtime_r(&t, &f);
  const int y = f.tm_year + 1900, mo = f.tm_mon + 1, d = f.tm_mday;
  char b[64];
  if (dateFormat == 0)
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, f.tm_hour, f.tm_min, f.tm_sec);
  else if (dateFormat == 1)
    std::snprintf(b, sizeof b, "%02d-%02d-%04d %02d:%02d:%02d", mo, d, y, f.tm_hour, f.tm_min, f.tm_sec);
  else
    std::snprintf(b, sizeof b, "%02d-%02d-%04d %02d:%02d:%02d", d, mo, y, f.tm_hour, f.tm_min, f.tm_sec);
  return b;
}

// ---- Rules ----

ScreenLayoutHeader UsableHeader(const std::vector<uint8_t>& file) {
  if (file.size() >= kScreenLayoutHeaderSize) {
    const ScreenLayoutHeader h = DecodeScreenLayoutHeader(file.data());
    if (h.full <= 1 && h.next < uint32_t(kMaxScreenLayouts)) return h;
  }
  if (file.empty()) return {};  // a new file
  // Damaged: the next slot would come from the file itself. Start from what
  // the slots hold instead.
  for (int s = 0; s < kMaxScreenLayouts; ++s)
    if (SlotFree(file, s)) return {0, uint32_t(s)};
  return {1, 0};
}

bool ReplaceSameName(std::vector<uint8_t>& file, ScreenLayoutRecord& rec, uint32_t now) {
  const std::string name = ScreenLayoutName(rec);
  for (int s = 0; s < kMaxScreenLayouts && SlotPresent(file, s); ++s) {
    const ScreenLayoutRecord old = SlotRecord(file, s);
    if (!std::memchr(old.name, 0, kScreenLayoutNameField) || old.name[0] == 0) continue;
    if (!SameNameIgnoringCase(ScreenLayoutName(old), name)) continue;
    rec.time = now;
    rec.slot = s;
    WriteSlot(file, s, rec);
    return false;
  }
  return true;
}

void StoreScreenLayout(std::vector<uint8_t>& file, ScreenLayoutRecord rec, uint32_t now,
                       const std::string& defaultName) {
  if (rec.name[0] == 0) SetScreenLayoutName(rec, defaultName);
  ScreenLayoutHeader h = UsableHeader(file);
  if (!ReplaceSameName(file, rec, now)) return;
  rec.time = now;
  if (h.full == 0) {
    rec.slot = int32_t(h.next);
    WriteSlot(file, int(h.next), rec);
    if (h.next < uint32_t(kMaxScreenLayouts - 1)) {
      ++h.next;
    } else {
      h.full = 1;
      h.next = 0;
    }
    WriteHeader(file, h);
    return;
  }
  // Full: the least recently used slot (the first of the oldest, slot 0
  // when none is older than now). A free or unusable slot reads as time 0
  // or is beyond the file, so it goes first.
  int oldest = 0;
  uint32_t best = now;
  for (int s = 0; s < kMaxScreenLayouts; ++s) {
    const uint32_t t = SlotPresent(file, s) ? SlotRecord(file, s).time : 0;
    if (t < best) {
      best = t;
      oldest = s;
    }
  }
  rec.slot = oldest;
  WriteSlot(file, oldest, rec);
  // A rebuilt header is written back so that the file is sound again.
  WriteHeader(file, h);
}

int ReadScreenLayouts(const std::vector<uint8_t>& file, std::vector<ScreenLayoutRecord>& table) {
  table.assign(size_t(kMaxScreenLayouts), ScreenLayoutRecord{});
  int n = 0;
  for (int s = 0; s < kMaxScreenLayouts && SlotPresent(file, s); ++s) {
    const ScreenLayoutRecord r = SlotRecord(file, s);
    if (IsUsableScreenLayout(r)) table[size_t(n++)] = r;
  }
  // Newest first, by exchanging every later entry that is newer (free
  // entries have time 0 and end up last).
  for (int j = 0; j < kMaxScreenLayouts - 1; ++j)
    for (int k = j + 1; k < kMaxScreenLayouts; ++k)
      if (table[size_t(j)].time < table[size_t(k)].time) std::swap(table[size_t(j)], table[size_t(k)]);
  return n;
}

void RewriteFile(std::vector<uint8_t>& file, const std::vector<ScreenLayoutRecord>& table) {
  uint32_t n = 0;
  for (size_t i = 0; i < table.size() && i < size_t(kMaxScreenLayouts); ++i) {
    const ScreenLayoutRecord& r = table[i];
    if (r.name[0] == 0) {
      // The end of the used slots. The slots after it are cleared too (the
      // file keeps its length): a file with gaps would otherwise bring a
      // deleted layout back the next time it is read.
      for (int s = int(i); s < kMaxScreenLayouts && (s == int(i) || SlotPresent(file, s)); ++s)
        WriteSlot(file, s, ScreenLayoutRecord{});
      break;
    }
    WriteSlot(file, int(i), r);
    ++n;
  }
  WriteHeader(file, n < uint32_t(kMaxScreenLayouts) ? ScreenLayoutHeader{0, n} : ScreenLayoutHeader{1, 0});
}

// ---- On disk ----

namespace {

// The file's first bytes, as far as the store addresses them.
bool ReadImage(int fd, std::vector<uint8_t>& image) {
  image.assign(kScreenLayoutFileSize, 0);
  size_t got = 0;
  while (got < image.size()) {
    const ssize_t n = pread(fd, image.data() + got, image.size() - got, off_t(got));
    if (n < 0) return false;
    if (n == 0) break;
    got += size_t(n);
  }
  image.resize(got);
  return true;
}

void WriteImage(int fd, const std::vector<uint8_t>& image, const std::vector<uint8_t>& before) {
  // Only what changed is written; the file never gets shorter.
  size_t from = 0;
  while (from < image.size() && from < before.size() && image[from] == before[from]) ++from;
  size_t to = image.size();
  if (image.size() <= before.size())
    while (to > from && image[to - 1] == before[to - 1]) --to;
  while (from < to) {
    const ssize_t n = pwrite(fd, image.data() + from, to - from, off_t(from));
    if (n <= 0) return;
    from += size_t(n);
  }
}

// Opens the file alone (a second opener waits for nothing: it fails).
int OpenAlone(const std::string& path, int flags) {
  if (path.size() > kMaxDataPath) return -1;
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

CScreenLayoutFile::CScreenLayoutFile(const std::string& dataFolder)
    : m_folder(JoinPath(dataFolder, "Log")), m_path(JoinPath(m_folder, kScreenLayoutFileName)) {}

void CScreenLayoutFile::Change(const std::function<void(std::vector<uint8_t>&)>& change) {
  if (m_path.size() > kMaxDataPath || !MakeDirs(m_folder)) return;
  const int fd = OpenAlone(m_path, O_RDWR | O_CREAT);
  if (fd < 0) return;
  std::vector<uint8_t> image;
  if (ReadImage(fd, image)) {
    const std::vector<uint8_t> before = image;
    change(image);
    WriteImage(fd, image, before);
  }
  close(fd);
}

void CScreenLayoutFile::Store(const ScreenLayoutRecord& rec, uint32_t now, const std::string& defaultName) {
  Change([&](std::vector<uint8_t>& image) { StoreScreenLayout(image, rec, now, defaultName); });
}

int CScreenLayoutFile::Read(std::vector<ScreenLayoutRecord>& table) const {
  table.assign(size_t(kMaxScreenLayouts), ScreenLayoutRecord{});
  const int fd = OpenAlone(m_path, O_RDONLY);
  if (fd < 0) return 0;
  std::vector<uint8_t> image;
  const bool ok = ReadImage(fd, image);
  close(fd);
  return ok ? ReadScreenLayouts(image, table) : 0;
}

void CScreenLayoutFile::Rewrite(const std::vector<ScreenLayoutRecord>& table) {
  Change([&](std::vector<uint8_t>& image) { RewriteFile(image, table); });
}

}  // namespace vidarc
