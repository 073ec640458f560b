#pragma once
// The bookmark panel's image of BookMarkInfo.log (the record and its codec
// are the playback bar's, search/playbar.h): loading, dropping bookmarks
// whose recording is gone, deleting, renaming and saving. The file never
// shrinks: deleted bookmarks end as free records at its end.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "search/playbar.h"

namespace vidarc {

class CBookmarkTable {
 public:
  // Reads the file's records into slots 0, 1, ... (a partial last record
  // counts as one, its missing bytes zero). False, and every slot free, when
  // the file cannot be read.
  bool Load(const std::string& path);
  // Writes the slots over the file's records, as many as the file held
  // (whole records, at most 64), creating an empty file when missing. False
  // when any write failed.
  bool Save(const std::string& path) const;

  // Rows are the in-use slots in slot order.
  int Rows() const;
  const BookmarkRecord& Row(int row) const;
  // Removes a row's bookmark: later slots move up by one, the last one
  // becomes free.
  void Remove(int row);
  // A row's new name, cut at 259 bytes.
  void Rename(int row, const std::string& name);
  void Clear();
  // Drops every bookmark whose recording file is not in `downloadFolder`;
  // true when any was dropped.
  bool Prune(const std::string& downloadFolder);

  const BookmarkRecord& Slot(int slot) const { return m_slots[size_t(slot)]; }

 private:
  int SlotOfRow(int row) const;
  void RemoveSlot(int slot);
  std::array<BookmarkRecord, kBookmarkSlots> m_slots{};
};

// The file name of a stored recording path: what follows its last "/" or
// "\" (the path may come from this system or from an older one). Empty when
// that is no bare name ("", "." or "..").
std::string BookmarkFileName(const std::string& storedPath);
// The set a bookmark plays: its file name without the last four characters
// (".vid"); nothing when the path holds no bare name.
std::optional<std::string> BookmarkSetName(const BookmarkRecord& r);
// "date  time" (two blanks) by the date format: 0 year-month-day, 1
// month-day-year, 2 day-month-year; any other value gives an empty text. A
// time of 2^31 or above counts as 0.
std::string FormatBookmarkTime(uint32_t time, int dateFormat);

}  // namespace vidarc
