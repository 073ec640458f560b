/*
 * Holds the remote log panels' fixed descriptions and decides what a selected record enables.
 * OnLogItemChanged derives a panel's selection (record index, Details and Play states) from the
 * chosen record. RouteLogDetails turns that selection into a request to open a detail view, and
 * LogReturnFor maps the request's list kind back to the panel to return to. PlanLogPlay builds the
 * play request for a log entry.
 */
#include "search/logpanels.h"

namespace vidarc {

namespace {

constexpr LogButtonSpec kPrint{kLogPrintButton, 2, 5604};
constexpr uint32_t kDetailsText = 5892;
constexpr uint32_t kPlayText = 5563;

// LogPanelSpecOf picks entry int(kind), so entry i must describe the kind whose value is i.
constexpr std::array<LogPanelSpec, kLogPanelCount> kPanels = {{
    {LogPanelKind::kAll, 232, "CRemoteAllLogDlg",
     {kPrint, {kLogButton481, 205, kDetailsText}, {kLogButton482, 304, kPlayText}}, 6176, "Remote Log All", true, true},
    {LogPanelKind::kPower, 235, "CRemotePowerLogDlg", {kPrint, {}, {}}, 6180, "Remote Log Power", false, false},
    {LogPanelKind::kRecord, 237, "CRemoteRecordLogDlg", {kPrint, {}, {}}, 6181, "Remote Log Record", false, false},
    {LogPanelKind::kOperation, 233, "CRemoteOperationLogDlg", {kPrint, {kLogButton482, 304, kDetailsText}, {}}, 6179,
     "Remote Log Operation", true, false},
    {LogPanelKind::kClient, 236, "CRemoteClientLogDlg", {kPrint, {}, {}}, 6177, "Remote Log Client", false, false},
    {LogPanelKind::kEvent, 234, "CRemoteEventLogDlg", {kPrint, {kLogButton482, 304, kPlayText}, {}}, 6178,
     "Remote Log Event", false, true},
    {LogPanelKind::kArchive, 238, "CRemoteArchiveLogDlg", {kPrint, {kLogButton482, 304, kDetailsText}, {}}, 6182,
     "Remote Log Archive", true, false},
}};

// Operation sub-types (lowest set bit 0-20) that have a detail view.
bool HasDetailView(int subType) {
  return subType == kOpSetupPages || subType == kOpBackup || (subType >= kOpCameraName && subType <= kOpValueSchedule);
}

}  // namespace

std::span<const LogPanelSpec, kLogPanelCount> LogPanelSpecs() { return kPanels; }

const LogPanelSpec& LogPanelSpecOf(LogPanelKind kind) {
  const int i = int(kind);
  // A kind outside the array falls back to the first entry.
  return kPanels[size_t(i >= 0 && i < kLogPanelCount ? i : 0)];
}

bool LogEventPlayable(const RemoteLogRecord& r, bool localPlayer) {
  const int sub = LowestSetBit(r.SubtypeBits(), 4);
  // Sub-types 3 and 4 never play; any other sub-type plays only when localPlayer is false.
  if (sub == 3 || sub == 4) return false;
  return !localPlayer;
}

LogPanelSelection OnLogItemChanged(LogPanelKind panel, const LogPanelSelection& now, const RemoteLogRecord* selected,
                                   int recordIndex, bool localPlayer) {
  // Starts from the current selection, so any field a case leaves alone keeps its value. A null
  // record changes nothing, except on the event panel, which clears the record and Play.
  LogPanelSelection s = now;
  switch (panel) {
    case LogPanelKind::kAll: {
      if (selected == nullptr) return s;
      s.record = recordIndex;
      const auto type = LowestLogType(*selected);
      if (type == LogType::kOperation) {
        const int sub = LowestSetBit(selected->SubtypeBits(), 20);
        s.details = HasDetailView(sub);
        // detailSubType keeps its previous value when the new record has no detail view; in that
        // case details is false.
        if (s.details) s.detailSubType = sub;
        s.play = false;
      } else if (type == LogType::kEvent) {
        s.details = false;
        s.play = LogEventPlayable(*selected, localPlayer);
      } else {
        s.details = false;
        s.play = false;
      }
      return s;
    }
    case LogPanelKind::kOperation: {
      if (selected == nullptr) return s;
      s.record = recordIndex;
      const int sub = LowestSetBit(selected->SubtypeBits(), 20);
      s.details = LowestLogType(*selected) == LogType::kOperation && HasDetailView(sub);
      if (s.details) s.detailSubType = sub;
      return s;
    }
    case LogPanelKind::kArchive: {
      if (selected == nullptr) return s;
      s.record = recordIndex;
      // Only backup operations open details, and they always open as the backup sub-type.
      s.details = LowestLogType(*selected) == LogType::kOperation &&
                  LowestSetBit(selected->SubtypeBits(), 17) == kOpBackup;
      if (s.details) s.detailSubType = kOpBackup;
      return s;
    }
    case LogPanelKind::kEvent:
      if (selected == nullptr) {
        s.record = -1;
        s.play = false;
        return s;
      }
      s.record = recordIndex;
      s.play = HasLogType(*selected, LogType::kEvent) && LogEventPlayable(*selected, localPlayer);
      return s;
    case LogPanelKind::kPower:
    case LogPanelKind::kRecord:
    // These panels have no buttons that depend on the selection.
    case LogPanelKind::kClient: return s;
  }
  return s;
}

std::optional<LogDetailOpen> RouteLogDetails(LogPanelKind panel, const LogPanelSelection& sel,
                                             const RemoteLogRecord& record) {
  // listKind records the opening panel (0 for all, 1 for operation, 2 for archive) for
  // LogReturnFor. The two schedule sub-types are re-derived from the record and open the schedule
  // view, with third set to 1 for the value schedule and 0 for the week schedule.
  if (!sel.details || sel.record < 0) return std::nullopt;
  LogDetailOpen open;
  open.recordIndex = sel.record;
  switch (panel) {
    case LogPanelKind::kArchive:
      open.listKind = 2;
      open.third = sel.detailSubType;
      return open;
    case LogPanelKind::kAll:
    case LogPanelKind::kOperation: {
      open.listKind = panel == LogPanelKind::kAll ? 0 : 1;
      const int sub = LowestSetBit(record.SubtypeBits(), 31);
      if (LowestLogType(record) == LogType::kOperation && (sub == kOpValueSchedule || sub == kOpWeekSchedule)) {
        open.view = LogDetailView::kSchedule;
        open.third = sub == kOpValueSchedule ? 1 : 0;
      } else {
        open.third = sel.detailSubType;
      }
      return open;
    }
    default: return std::nullopt;
  }
}

LogReturn LogReturnFor(int listKind) {
  switch (listKind) {
    case 1: return {false, LogPanelKind::kOperation};
    case 2: return {false, LogPanelKind::kArchive};
    // Any list kind other than 1 or 2 returns to the all panel, with the first field true.
    default: return {true, LogPanelKind::kAll};
  }
}

PlayRequestPlan PlanLogPlay(const RemoteLogRecord& r, uint32_t windowMask, LogPanelKind panel) {
  PlayRequestPlan p;
  p.command = PLAY_ON_REQ;
  // The body's channel mask comes from the record's camera info, while the state keeps the
  // caller's window mask. Both start at the record's log time, and logOrigin is 1 only from the
  // event panel.
  p.body.channelMask = r.CamInfo();
  p.body.start = r.LogTime();
  p.state.active = 1;
  p.state.fromLog = 1;
  p.state.kind = kPlayFromGoTo;
  p.state.logOrigin = panel == LogPanelKind::kEvent ? 1 : 0;
  p.state.startTime = r.LogTime();
  p.state.channelMask = windowMask;
  p.saveTables = false;
  return p;
}

}  // namespace vidarc
