#pragma once
// The playback sub-toolbar's rules: its size and place by mode, where each of
// its controls stands, how it is painted, how a dropped bar snaps to the
// display area, and the bookmark file it writes (BookMarkInfo.log: 64
// records of 528 bytes, little-endian, no header).
#include <array>
#include <cstdint>
#include <string>

#include "net/evententry.h"

namespace vidarc {

constexpr int kBarHeight = 54;
constexpr int kBarSnap = 20;  // a bar dropped nearer than this to an edge snaps to it

// Controls of the bar: Sub 01 .. Sub 07 and the bookmark name edit.
enum BarControl : int {
  kBarSlowBack = 1011,
  kBarSlowForward = 1012,
  kBarMark = 1013,
  kBarBookmark = 1014,
  kBarBookmarkList = 1015,
  kBarPrevious = 1016,
  kBarNext = 1017,
  kBarNameEdit = 530,
};
constexpr int kBarControls[] = {kBarSlowBack, kBarSlowForward, kBarMark,    kBarBookmark,
                                kBarBookmarkList, kBarPrevious, kBarNext,  kBarNameEdit};
// The skin bitmaps: left cap, middle, right cap, groove, then Sub 01 .. 07.
constexpr int kBarLeftCap = 2280, kBarMiddle = 2281, kBarRightCap = 2282, kBarGroove = 2283;
constexpr int BarButtonBitmap(int control) { return 2284 + (control - kBarSlowBack); }

struct BarRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const BarRect&) const = default;
};

struct BarFacts {
  bool local = false;     // local mode (else remote)
  bool listPlay = false;  // the playback came from an event list
  bool naming = false;    // the bookmark name edit is open (local mode)
};

// The bar's width and its left edge from the main window's client left.
int BarWidth(const BarFacts& f);
int BarLeftOffset(const BarFacts& f);
constexpr int kBarTopOffset = 606;

// Where a control stands; shown false when it is hidden.
struct BarControlPlace {
  BarRect rect;
  bool shown = false;
};
BarControlPlace PlaceBarControl(int control, const BarFacts& f);

// The painted pieces: the stretched middle (x from..to), up to two grooves
// (x; width 0 for none) and the right cap's x.
struct BarPaint {
  int middleFrom = 5, middleTo = 0;
  int groove1 = -1, groove2 = -1;  // x of each groove, -1 none
  int rightCap = 0;
};
BarPaint PaintBar(const BarFacts& f);

// A bar moved to (x, y) with size (cx, cy) over the display area (screen
// coordinates): the place it takes.
struct BarPoint {
  int x = 0, y = 0;
  bool operator==(const BarPoint&) const = default;
};
BarPoint SnapBar(int x, int y, int cx, int cy, const BarRect& area);

// Sub 06 / Sub 07 in remote mode, read from the display's event list at the
// press: nothing unless the list is set and there is a play time; otherwise
// the recorder is asked for the previous or next event of the list's kind
// (its kind byte: 1 alarm, 2 motion, 4 audio) from that time. The recorder
// finds the event: the list of a remote event playback holds no entries.
struct RemoteEventJump {
  bool send = false;
  uint32_t time = 0;
  uint8_t kind = 0;
  bool operator==(const RemoteEventJump&) const = default;
};
RemoteEventJump PlanRemoteEventJump(const DisplayEventList& events, int32_t playTime);

// ---- Bookmarks ----
constexpr size_t kBookmarkSize = 528;
constexpr int kBookmarkSlots = 64;
constexpr size_t kBookmarkFileMax = kBookmarkSize * kBookmarkSlots;  // 33,792
constexpr const char* kBookmarkFileName = "BookMarkInfo.log";

struct BookmarkRecord {
  bool inUse = false;
  uint32_t time = 0;     // recorder seconds; 0 without a playback clock
  std::string name;      // at most 259 bytes
  std::string path;      // the .vid playing; stored empty when over 259 bytes
};
std::array<uint8_t, kBookmarkSize> EncodeBookmark(const BookmarkRecord& r);
BookmarkRecord DecodeBookmark(const uint8_t* rec);

// The slot a new bookmark takes in the file at `path`.
struct SlotResult {
  int slot = -1;      // -1: the file is full (or unreadable, see error)
  bool error = false; // the file exists but could not be read
};
// A missing file gives slot 0. A partial last record counts as a record (a
// free one is taken only when its in-use byte is 0 and was read).
SlotResult FindFreeBookmarkSlot(const std::string& path);
// Writes one record at its slot, creating the folder and the file when
// missing, never truncating. False when it could not be written whole.
bool WriteBookmark(const std::string& folder, int slot, const BookmarkRecord& r);

}  // namespace vidarc
