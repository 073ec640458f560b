#pragma once
// The models of the three download panels that size and start a download,
// each its range over the shared download cycle:
// - the time range: a start and an end on one day, over the day chart whose
//   right edge is 401;
// - the event list: one event of the event reply, listed as on the remote
//   event list;
// - the date and time: a start and an end across days (the two-ended range
//   editor).
// While a request of the search window is outstanding, no range changes and
// Calculate sends nothing: a size always belongs to the range on show.
//
// The search window's channel mask is taken when a panel opens: it changes
// only on the channel panel, which replaces these.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "search/daterange.h"
#include "search/download.h"
#include "search/eventlist.h"
#include "search/popuprequest.h"
#include "search/timeline.h"

namespace vidarc {

// What the three panels share: the cycle over the size and download
// requests of their range.
class DownloadPanelModel {
 public:
  virtual ~DownloadPanelModel() = default;

  DownloadCycle& Cycle() { return m_cycle; }
  const DownloadCycle& Cycle() const { return m_cycle; }
  uint32_t WindowMask() const { return m_nWindowMask; }

  // The two requests of the range on show (none: nothing chosen to size).
  virtual std::optional<SearchRangeBody> SizeBody() const = 0;
  virtual std::optional<SearchRangeBody> DataBody() const = 0;

  // Calculate: the TRANS_ON_REQ to send, if any (see DownloadCycle).
  std::optional<DownloadRequest> OnCalculate(bool busy);
  // The size answer handed to this panel.
  SizeOutcome OnBackupSizeInfo(uint32_t sizeKB, std::optional<uint64_t> freeBytes, bool transferOn);
  // Backup pressed, and the start once the name is known.
  BackupGate OnBackup(bool connected, bool liveBackupRuns) const;
  BackupStart StartBackup(std::string baseName, const BackupContext& ctx) const;

 protected:
  DownloadPanelModel(uint32_t windowMask, bool calculateAtOpen, bool eventPanel)
      : m_nWindowMask(windowMask), m_cycle(calculateAtOpen), m_bEventPanel(eventPanel) {}

 private:
  uint32_t m_nWindowMask;
  DownloadCycle m_cycle;
  bool m_bEventPanel;
};

// ---- Time range (the chart's right edge is 401) ----

class TimeRangeModel : public DownloadPanelModel {
 public:
  // The day the download calendar clicked (month 0-11, day 0-30); the whole
  // day is the range, the start is edited.
  TimeRangeModel(uint32_t windowMask, int year, int month, int day);

  TimeLineChart& Chart() { return m_chart; }
  const TimeLineChart& Chart() const { return m_chart; }
  int64_t DayStart() const { return DayStartTime(m_nYear, m_nMonth, m_nDay); }
  std::string DateLabel(int dateFormat) const;

  // The range in seconds of the day; the end may reach 86400 (24 : 00 : 00).
  int Start() const { return m_nTime[0]; }
  int End() const { return m_nTime[1]; }
  std::string StartLabel() const { return FormatTimeLabel(m_nTime[0]); }
  std::string EndLabel() const { return FormatTimeLabel(m_nTime[1]); }

  // Which end clicks, keys and the time popup move: 0 the start (box 490
  // checked), 1 the end (box 491 checked).
  int EditEnd() const { return m_nEditEnd; }
  void OnStartCheck() { m_nEditEnd = 0; }
  void OnEndCheck() { m_nEditEnd = 1; }
  // The time labels (816, 818): the popup of that end's time (kind 1 for
  // the start, 3 for the end) and that end becomes the edited one; nothing
  // while busy.
  std::optional<TimePopupAsk> OnStartTimeLabel(bool busy);
  std::optional<TimePopupAsk> OnEndTimeLabel(bool busy);

  // Left button down: ignored while busy; true when a drag begins (capture).
  bool PressLeft(int x, int y, bool busy);
  // Left button up: a click moves the edited end to the clicked second
  // unless it would pass the other end; a drag zooms. True when the range
  // changed.
  struct Release {
    bool rangeChanged = false;
    bool redraw = false;
  };
  Release ReleaseLeft(int x, bool busy);
  // Left (-1) and Right (+1): the edited end by one pixel's seconds, kept
  // within the day; nothing past the other end or while busy.
  bool StepRangeEnd(int direction, bool busy);
  // The time popup's answer (the edited end decides, not the kind): nothing
  // when it is the edited end's time already, passes the other end, or
  // while busy.
  bool OnTimeSelected(int kind, int hour, int minute, int second, bool busy);

  // Painting: the chart bitmap is copied over [highlightFrom, highlightTo)
  // (nothing when empty); the start and end lines where they fall on the
  // chart (-1 none).
  struct RangePaint {
    int highlightFrom = 0, highlightTo = 0;
    int startLineX = -1, endLineX = -1;
  };
  RangePaint Paint() const;

  // The range as both requests carry it: the shown day at the start and
  // end times (24:00:00 is the next day's 00:00:00), every record type.
  SearchRangeBody Range() const;
  std::optional<SearchRangeBody> SizeBody() const override { return Range(); }
  std::optional<SearchRangeBody> DataBody() const override { return Range(); }

  // Prev goes back to the calendar only while nothing is outstanding.
  static bool OnPrev(bool busy) { return !busy; }

 private:
  bool SetEdited(int seconds);

  TimeLineChart m_chart{kTimeRangeRight};
  int m_nYear, m_nMonth, m_nDay;
  int m_nTime[2] = {0, kDaySeconds - 1};
  int m_nEditEnd = 0;
};

// ---- Event list ----

class BackupEventModel : public DownloadPanelModel {
 public:
  BackupEventModel(std::span<const DayRecord> records, uint32_t windowMask, int dateFormat);

  // The rows for the view.
  EventListModel& List() { return m_list; }
  const EventListModel& List() const { return m_list; }

  // The opening: the first kind with entries (alarm, motion, audio; alarm
  // when there are none), no row selected, Calculate and Backup disabled.
  EventKind Open();
  // Whether the play state's remembered event row becomes 0 when the list
  // is filled: the channels changed since that playback.
  bool ResetsRememberedRow(const RemotePlayState* state) const;

  // A kind button: ignored while busy; otherwise that kind is listed with
  // no row chosen, the size forgotten and Calculate and Backup disabled.
  bool OnKindButton(EventKind kind, bool busy);
  // The list's selection: ignored while busy; a row exactly selected and
  // focused is chosen and may be sized, anything else leaves nothing to
  // size. Either way the size is forgotten.
  void OnSelectionChanged(int row, bool selectedAndFocused, bool busy);

  // The chosen event: the entry of the listed kind at the chosen row.
  const EventEntry* ChosenEvent() const { return m_list.FindPlayedEntry(); }
  // Its size request (the type mask of its kind) and its download request
  // (type mask 0), both with the window's channels and the event's times.
  std::optional<SearchRangeBody> SizeBody() const override;
  std::optional<SearchRangeBody> DataBody() const override;

 private:
  EventListModel m_list;
};

// ---- Date and time ----

class BackupDateTimeModel : public DownloadPanelModel {
 public:
  // Today's whole day, or the A-B range when the window was opened from the
  // playback's mark.
  BackupDateTimeModel(uint32_t windowMask, int dateFormat, const DateTimeFields& today,
                      std::optional<std::pair<uint32_t, uint32_t>> abRange = std::nullopt);

  const DateRangeEditor& Range() const { return m_range; }
  std::optional<PickListAsk> OnDateLabel(int kind, bool busy) const { return m_range.OnDateLabel(kind, busy); }
  std::optional<TimePopupAsk> OnTimeLabel(int kind, bool busy) const { return m_range.OnTimeLabel(kind, busy); }
  // Every answer the range editor does not ignore counts as a change, a
  // refused one too: the size is forgotten.
  RangeEdit OnListSelected(int kind, int index, bool busy);
  RangeEdit OnTimeSelected(int kind, int hour, int minute, int second, bool busy);

  // Both requests: the two ends as recorder times, every record type.
  SearchRangeBody Body() const;
  std::optional<SearchRangeBody> SizeBody() const override { return Body(); }
  std::optional<SearchRangeBody> DataBody() const override { return Body(); }

 private:
  DateRangeEditor m_range;
};

}  // namespace vidarc
