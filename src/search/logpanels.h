#pragma once
// The seven log panels as data, and the rules behind their buttons: what a
// selection enables, which view Details opens, where a view returns to and
// what Play sends and leaves in the play state.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "search/logrecords.h"
#include "net/requests.h"

namespace vidarc {

// The buttons of the log panels.
constexpr int kLogPrintButton = 480;
constexpr int kLogButton481 = 481;
constexpr int kLogButton482 = 482;
constexpr int kLogListControl = 914;

struct LogButtonSpec {
  int id = 0;
  int x = 0;  // at y 396, 97 x 22
  uint32_t textId = 0;
};

struct LogPanelSpec {
  LogPanelKind kind;
  int dialog;
  const char* className;
  std::array<LogButtonSpec, 3> buttons;  // Print first; unused slots have id 0
  uint32_t printTitleId;
  const char* documentName;
  bool hasDetails;
  bool hasPlay;
};

std::span<const LogPanelSpec, kLogPanelCount> LogPanelSpecs();
const LogPanelSpec& LogPanelSpecOf(LogPanelKind kind);

// The state of a panel's Details and Play buttons and what they act on.
struct LogPanelSelection {
  int record = -1;        // index in the table of the selected record, -1 none
  int detailSubType = 0;  // the sub-type Details opens the detail list with
  bool details = false;
  bool play = false;
  bool operator==(const LogPanelSelection&) const = default;
};

// Play of an event entry: not for sub-types 3 and 4 (the lowest set bit
// among 0-4), and never while a local playback exists.
bool LogEventPlayable(const RemoteLogRecord& r, bool localPlayer);

// The list's item-changed notification. `selected` is the record of the row
// when the row became exactly selected and focused, null for any other
// notification. The Power, Record and Client panels change nothing; the
// Event panel judges Play by the event bit it lists by, and drops its
// selection on any other notification.
LogPanelSelection OnLogItemChanged(LogPanelKind panel, const LogPanelSelection& now, const RemoteLogRecord* selected,
                                   int recordIndex, bool localPlayer);

// The views behind Details, by dialog.
enum class LogDetailView : int { kList = 997, kSchedule = 1000, kRegion = 1001 };
// The three opening values every view is created with: the list it came
// from (0 All, 1 Operation, 2 Archive), the record and the sub-type (detail
// list) or the mode (schedule view: 0 on/off cells, 1 value cells).
struct LogDetailOpen {
  LogDetailView view = LogDetailView::kList;
  int listKind = 0;
  int recordIndex = -1;
  int third = 0;
  bool operator==(const LogDetailOpen&) const = default;
};
// Details of the All, Operation and Archive panels; none when the button is
// not enabled or the panel has none.
std::optional<LogDetailOpen> RouteLogDetails(LogPanelKind panel, const LogPanelSelection& sel,
                                             const RemoteLogRecord& record);

// Where Prev of a view goes back to: the All list asks the recorder again,
// the Operation and Archive lists are shown from the window's table. The
// returning record's number is selected again.
struct LogReturn {
  bool requestAll = true;
  LogPanelKind panel = LogPanelKind::kAll;
};
LogReturn LogReturnFor(int listKind);

// Play of the All (log origin 0) and Event (log origin 1) panels:
// PLAY_ON_REQ from the record's time on its cameras; the play state says it
// came from a log and keeps the window's channels.
PlayRequestPlan PlanLogPlay(const RemoteLogRecord& r, uint32_t windowMask, LogPanelKind panel);

}  // namespace vidarc
