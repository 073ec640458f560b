#pragma once
// What the main window remembers of the local panel that made the current
// local play list, so that the local search window reopens that panel: the
// panel, the event kind, the time line's start time and a copy of its
// segments, and the played row.
#include <cstdint>
#include <utility>

namespace vidarc {

// One recorded segment of one day (made by the local calendar, drawn by the
// local time line).
struct DaySegmentNode {
  uint32_t channelMask = 0;  // bit c = channel c + 1
  uint8_t kind = 0;
  int32_t start = 0;         // seconds, as in the segment's index block
  int32_t end = 0;
  DaySegmentNode* next = nullptr;
};

// A list of DaySegmentNodes that owns them; copies copy every node in order.
// Freed node by node, never recursively, however long it is.
class DaySegmentList {
 public:
  DaySegmentList() = default;
  ~DaySegmentList() { Clear(); }
  DaySegmentList(const DaySegmentList& other);
  DaySegmentList& operator=(const DaySegmentList& other);
  DaySegmentList(DaySegmentList&& other) noexcept;
  DaySegmentList& operator=(DaySegmentList&& other) noexcept;

  // Appends a copy of the node's values.
  void Append(uint32_t channelMask, uint8_t kind, int32_t start, int32_t end);
  void Clear();
  const DaySegmentNode* Head() const { return m_pHead; }
  const DaySegmentNode* Tail() const { return m_pTail; }
  int Count() const { return m_nCount; }

 private:
  DaySegmentNode* m_pHead = nullptr;
  DaySegmentNode* m_pTail = nullptr;
  int m_nCount = 0;
};

// The panels that make local play lists.
enum LocalPlayPanel : uint8_t {
  kPlayPanelNone = 0,
  kPlayPanelEvent = 1,
  kPlayPanelTimeLine = 2,  // calendar and time line
  kPlayPanelBookmark = 3,
  kPlayPanelFileList = 4,
};

struct LocalPlayOrigin {
  uint8_t active = 0;      // 1 when a local panel made the current play list
  uint8_t panel = kPlayPanelNone;
  uint8_t eventKind = 0;   // 1, 2 or 4 (event panel)
  int32_t time = 0;        // the time line's Play start
  DaySegmentList segments; // the time line's segments at its last Play
  int32_t listRow = 0;     // the played row of the event, file list and bookmark panels
};

// Frees the origin's segments and zeroes the whole record (the main
// window's ClearPlayList).
void ClearPlayOrigin(LocalPlayOrigin* origin);

}  // namespace vidarc
