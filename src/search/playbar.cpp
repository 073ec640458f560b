/*
 * Computes the play bar's width, offset, control places and painted segments from BarFacts (remote
 * or local, list play, naming), and snaps a dragged bar to an area's edges. Bookmarks are
 * fixed-size records in a file of slots: FindFreeBookmarkSlot scans for the first record whose
 * flag byte is zero, and WriteBookmark writes a record at that slot's offset. PlanRemoteEventJump
 * decides whether a remote event jump is sent and with which time and kind.
 */
#include "search/playbar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "util/bytes.h"

namespace vidarc {

namespace {

struct BarSize {
  bool local, listPlay;
  int width, left;
};
// The four entries cover every local/listPlay pair, so SizeOf's fallback to the first entry is not
// reached.
constexpr BarSize kBarSizes[] = {
    {false, false, 55, 384},
    {false, true, 202, 313},
    {true, false, 248, 286},
    {true, true, 390, 215},
};

const BarSize& SizeOf(const BarFacts& f) {
  for (const BarSize& s : kBarSizes)
    if (s.local == f.local && s.listPlay == f.listPlay) return s;
  return kBarSizes[0];
}

constexpr size_t kNameField = 260;
constexpr size_t kNameAt = 8, kPathAt = 268;

}  // namespace

int BarWidth(const BarFacts& f) {
  // Naming shrinks a list bar by 71 pixels on each side.
  if (f.local && f.naming && f.listPlay) return SizeOf(f).width - 142;
  return SizeOf(f).width;
}

int BarLeftOffset(const BarFacts& f) {
  if (f.local && f.naming && f.listPlay) return SizeOf(f).left + 71;
  return SizeOf(f).left;
}

BarControlPlace PlaceBarControl(int control, const BarFacts& f) {
  auto at = [](int x, int y, int w, int h, bool shown) { return BarControlPlace{{x, y, w, h}, shown}; };
  if (!f.local) {
    switch (control) {
      case kBarMark: return at(9, 10, 37, 36, true);
      case kBarPrevious: return at(61, 19, 62, 21, f.listPlay);
      case kBarNext: return at(123, 19, 62, 21, f.listPlay);
      default: return {};
    }
  }
  // The slow and list-navigation buttons show only when not naming; while naming, the bookmark
  // button moves from 156 to 197, the place of the bookmark-list button it hides.
  const bool idle = !f.naming;
  switch (control) {
    case kBarSlowBack: return at(18, 19, 62, 21, idle);
    case kBarSlowForward: return at(80, 19, 62, 21, idle);
    case kBarBookmark: return f.naming ? at(197, 10, 37, 36, true) : at(156, 10, 37, 36, true);
    case kBarBookmarkList: return at(197, 10, 37, 36, idle);
    case kBarNameEdit: return at(20, 16, 170, 18, f.naming);
    case kBarPrevious: return at(248, 19, 62, 21, idle && f.listPlay);
    case kBarNext: return at(310, 19, 62, 21, idle && f.listPlay);
    // Any control id not listed gets a default-constructed place.
    default: return {};
  }
}

BarPaint PaintBar(const BarFacts& f) {
  BarPaint p;
  if (!f.local) {
    if (f.listPlay) {
      p.middleTo = 197, p.groove1 = 55, p.rightCap = 197;
    } else {
      p.middleTo = 50, p.rightCap = 50;
    }
  } else if (f.naming) {
    // Fields not set in a case keep their BarPaint defaults.
    p.middleTo = 242, p.rightCap = 242;
  } else if (f.listPlay) {
    p.middleTo = 384, p.groove1 = 12, p.groove2 = 242, p.rightCap = 384;
  } else {
    p.middleTo = 242, p.groove1 = 12, p.rightCap = 242;
  }
  return p;
}

BarPoint SnapBar(int x, int y, int cx, int cy, const BarRect& a) {
  const int left = a.x, top = a.y, right = a.x + a.w, bottom = a.y + a.h;
  // An edge within kBarSnap snaps the bar to it; the right and bottom checks run last, so for a
  // bar wider than the area the right edge wins (x = right - cx).
  if (x < left + kBarSnap) x = left;
  if (y < top + kBarSnap) y = top;
  if (x + cx > right - kBarSnap) x = right - cx;
  if (y + cy > bottom - kBarSnap) y = bottom - cy;
  return {x, y};
}

std::array<uint8_t, kBookmarkSize> EncodeBookmark(const BookmarkRecord& r) {
  // Zero-filled so unused bytes stay zero; the name is cut to 259 bytes, leaving at least one zero
  // byte at the field's end.
  std::array<uint8_t, kBookmarkSize> b{};
  b[0] = r.inUse ? 1 : 0;
  PutLE32(b.data() + 4, r.time);
  std::memcpy(b.data() + kNameAt, r.name.data(), std::min(r.name.size(), kNameField - 1));
  // A path that does not fit is stored empty rather than cut: a cut path
  // would name another file.
  if (r.path.size() < kNameField) std::memcpy(b.data() + kPathAt, r.path.data(), r.path.size());
  return b;
}

BookmarkRecord DecodeBookmark(const uint8_t* rec) {
  BookmarkRecord r;
  r.inUse = rec[0] != 0;
  r.time = GetLE32(rec + 4);
  auto field = [](const uint8_t* p) {
    size_t n = 0;
    while (n < kNameField - 1 && p[n]) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
  };
  r.name = field(rec + kNameAt);
  r.path = field(rec + kPathAt);
  return r;
}

SlotResult FindFreeBookmarkSlot(const std::string& path) {
  SlotResult res;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) res.slot = 0;  // no file: every slot is free
    else res.error = true;
    return res;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    res.error = true;
    return res;
  }
  const uint64_t size = uint64_t(st.st_size);
  uint8_t rec[kBookmarkSize];
  uint64_t pos = 0;
  int index = 0;
  for (; pos < size && index < kBookmarkSlots; ++index) {
    // Cleared before each read so a short last record reads its missing bytes as zero.
    std::memset(rec, 0, sizeof rec);
    ssize_t got = ::pread(fd, rec, sizeof rec, off_t(pos));
    if (got <= 0) {
      ::close(fd);
      res.error = true;
      return res;
    }
    // The first record whose flag byte is zero is the free slot.
    if (rec[0] == 0) {
      ::close(fd);
      res.slot = index;
      return res;
    }
    pos += kBookmarkSize;
  }
  ::close(fd);
  // No free record: the slot after the last one (a partial last record
  // counts as one), unless the file holds all of them.
  const uint64_t records = (size + kBookmarkSize - 1) / kBookmarkSize;
  // E.g. a file one and a half records long counts as 2 records, giving slot 2 when there are more
  // slots than that; -1 means full.
  res.slot = records < uint64_t(kBookmarkSlots) ? int(records) : -1;
  return res;
}

bool WriteBookmark(const std::string& folder, int slot, const BookmarkRecord& r) {
  if (slot < 0 || slot >= kBookmarkSlots) return false;
  std::error_code ec;
  // A failure to create the folder is ignored here; it surfaces as the open failing below.
  std::filesystem::create_directories(folder, ec);
  const std::string path = folder + "/" + kBookmarkFileName;
  // No truncation, so the other slots are kept; writing past the end extends the file, and any gap
  // reads back as zeros, which counts as free records.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto b = EncodeBookmark(r);
  const ssize_t n = ::pwrite(fd, b.data(), b.size(), off_t(slot) * off_t(kBookmarkSize));
  // close runs first in every case, and success needs both a clean close and a full write.
  const bool ok = ::close(fd) == 0 && n == ssize_t(b.size());
  return ok;
}

RemoteEventJump PlanRemoteEventJump(const DisplayEventList& events, int32_t playTime) {
  RemoteEventJump j;
  // With the event list off or no positive play time, the plan is returned default-constructed.
  if (!events.on || playTime <= 0) return j;
  j.send = true;
  j.time = uint32_t(playTime);
  j.kind = events.kind;
  return j;
}

}  // namespace vidarc
