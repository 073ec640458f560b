#pragma once
// Saved screen layouts: the arrangement of the display window (layout code,
// page and the channel of every pane) kept under a name in
// <data folder>/Log/ScreenePosInfo.log, up to 100 of them.
//
// File: an 8-byte header {full flag, next slot}, then slot n (0-99) at
// 8 + n x 340, every integer 32-bit little-endian. A record whose name is
// empty is a free slot. The rules work on the file's bytes (an image of at
// most header + 100 slots), so that they are checked without a disk;
// CScreenLayoutFile reads and writes the image on disk.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vidarc {

constexpr size_t kScreenLayoutHeaderSize = 8;
constexpr size_t kScreenLayoutRecordSize = 340;
constexpr int kMaxScreenLayouts = 100;
constexpr size_t kScreenLayoutNameField = 260;
constexpr size_t kScreenLayoutNameMax = 100;  // bytes a typed name keeps
constexpr int kScreenLayoutPanes = 16;
constexpr int kScreenLayoutCodes = 15;  // layout codes 0-14
// The whole file the store addresses.
constexpr size_t kScreenLayoutFileSize = kScreenLayoutHeaderSize + kMaxScreenLayouts * kScreenLayoutRecordSize;
constexpr const char* kScreenLayoutFileName = "ScreenePosInfo.log";

struct ScreenLayoutRecord {
  char name[kScreenLayoutNameField] = {};  // NUL-terminated
  int32_t layout = 0;                      // display layout code
  int32_t page = 0;                        // page of that layout
  int32_t paneOrder[kScreenLayoutPanes] = {};  // channel of each pane
  uint32_t time = 0;                       // UTC time of the last save or use
  int32_t slot = 0;                        // where it was written
};

struct ScreenLayoutHeader {
  uint32_t full = 0;  // 1 once 100 records were appended
  uint32_t next = 0;  // next slot to append to, 0-99
};

// Field by field, little-endian.
void EncodeScreenLayout(const ScreenLayoutRecord& rec, uint8_t out[kScreenLayoutRecordSize]);
ScreenLayoutRecord DecodeScreenLayout(const uint8_t in[kScreenLayoutRecordSize]);
void EncodeScreenLayoutHeader(const ScreenLayoutHeader& h, uint8_t out[kScreenLayoutHeaderSize]);
ScreenLayoutHeader DecodeScreenLayoutHeader(const uint8_t in[kScreenLayoutHeaderSize]);

// The name up to its NUL (the whole field when it has none).
std::string ScreenLayoutName(const ScreenLayoutRecord& rec);
// Sets the name, cut to 100 bytes.
void SetScreenLayoutName(ScreenLayoutRecord& rec, const std::string& name);
// A record the display window can take: a name terminated in its field and
// not empty, layout code 0-14, page 0-15, and a pane order that holds every
// channel 0-15 once. Anything else in the file is never listed or applied.
bool IsUsableScreenLayout(const ScreenLayoutRecord& rec);

// The name a layout saved without one gets: the local date and time of the
// UTC time `now` by the date-format setting (0 year-month-day,
// 1 month-day-year, else day-month-year). A negative time counts as 0.
std::string DateTimeLayoutName(int dateFormat, int64_t now);

// ---- The rules over the file's bytes ----

// Adds the record, or replaces the one of the same name (letter case
// ignored). Its time becomes `now` and its slot the place written. An empty
// name takes `defaultName`. A file that is full (100 appended) gives the
// least recently used slot to the new record.
void StoreScreenLayout(std::vector<uint8_t>& file, ScreenLayoutRecord rec, uint32_t now,
                       const std::string& defaultName);
// Writes the record over the first slot whose name matches without regard
// to case; false when one was replaced, true when none has that name.
bool ReplaceSameName(std::vector<uint8_t>& file, ScreenLayoutRecord& rec, uint32_t now);
// The usable records in slot order, then sorted newest first; the table
// always has 100 entries, the free ones zeroed at the end. Returns the
// number of records listed.
int ReadScreenLayouts(const std::vector<uint8_t>& file, std::vector<ScreenLayoutRecord>& table);
// Writes the table's entries from slot 0 on and clears every slot after
// them, with a header that counts them. The file keeps its length.
void RewriteFile(std::vector<uint8_t>& file, const std::vector<ScreenLayoutRecord>& table);
// The header as the rules use it: a damaged one (flag not 0 or 1, next slot
// outside 0-99, or too short to hold) is rebuilt from the slots present:
// next = the first free slot, full when there is none.
ScreenLayoutHeader UsableHeader(const std::vector<uint8_t>& file);

// ---- The file on disk ----

class CScreenLayoutFile {
 public:
  // <dataFolder>/Log/ScreenePosInfo.log.
  explicit CScreenLayoutFile(const std::string& dataFolder);
  const std::string& Path() const { return m_path; }

  // Each opens the file for itself and holds it alone while it works; a
  // file that cannot be opened (or a path over 259 bytes) means no saved
  // layouts, and a write that fails is silent.
  void Store(const ScreenLayoutRecord& rec, uint32_t now, const std::string& defaultName);
  int Read(std::vector<ScreenLayoutRecord>& table) const;
  void Rewrite(const std::vector<ScreenLayoutRecord>& table);

 private:
  // Opens (or creates) the file alone, lets `change` work on its bytes and
  // writes back what changed.
  void Change(const std::function<void(std::vector<uint8_t>&)>& change);

  std::string m_folder;
  std::string m_path;
};

}  // namespace vidarc
