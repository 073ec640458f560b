#pragma once
// Model of the daylight-saving page and of the recorder's clock that it
// asks for, and the rules both it and the city clock use.
//
// Byte 3204 is the mode: 0 off, 1 a manual rule, 2-29 a preset of the
// recorder's DST_INFO table. A manual rule has a start and an end, each by
// week ordinal and weekday (byte 3205 = 0) or by date; whichever form the
// operator edits, the other is kept in step for the current year.
//
// All times here are wall-clock values (util/calendar.h): the recorder's
// clock, the PC's local clock and the rule's dates are compared by calendar
// arithmetic, never through the PC's time zone.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/protocol.h"
#include "setup/frame/pagemodel.h"
#include "setup/frame/pages/mailpages.h"
#include "setup/frame/pages/pagetext.h"
#include "setup/system/systemblocks.h"
#include "setup/system/systempage.h"

namespace vidarc {

// ---- Rules ---------------------------------------------------------------------

constexpr int kDstOff = 0;
constexpr int kDstManual = 1;

// The period of year `year` in which daylight saving is in force, as
// wall-clock values of standard time: from the record's manual rule (the
// day of a by-week rule computed for that year) or the preset of its mode.
// False for mode 0, a mode above 29, and a rule with any field out of range
// (no shift then).
struct DstPeriod {
  int64_t start = 0, end = 0;
  int startMonth = 0, endMonth = 0;
  int offsetSeconds = 0;  // bytes 3218 and 3219
};
bool DstPeriodOfYear(const ConfigRecord& record, const DstInfoTable& presets, int year, DstPeriod& out);
// Whether `now` (standard time) lies in the period: across the new year
// when the start month is after the end month, else from start to end.
bool DstInForce(const DstPeriod& period, int64_t now);

// ---- Recorder time -----------------------------------------------------------

// DVR_TIME_REQ: the 16-byte header of command 126 and no payload
// (00 00 3F 00 and twelve zeros).
std::array<uint8_t, kNetHeaderSize> DvrTimeRequest();

// The latest recorder time taken: 2037-01-01 00:00.
constexpr uint32_t kLatestRecorderTime = 2114380800;

// The recorder's wall clock as the page knows it: the PC's local clock when
// the page asks, the recorder's answer when it comes, advanced by the tick.
class RecorderClock {
 public:
  void Start(int64_t pcWallNow, uint64_t tickMs);
  // The answer's time. 0 changes nothing (false); a time above 2037-01-01 is
  // taken as that day; one below the PC's offset to UTC as that offset.
  bool OnTimeAck(uint32_t value, int utcOffsetSeconds, uint64_t tickMs);
  int64_t Now(uint64_t tickMs) const;

 private:
  int64_t m_tRecorderTime = 0;
  uint64_t m_dwRecorderTick = 0;
};

// ---- The page ----------------------------------------------------------------

constexpr int kDstBackground = 1688;
constexpr int kDstModes = 30;
constexpr int kDstModeListWidth = 700;
constexpr int kDstTimeWidth = 358;
constexpr int kTextDstMonthFirst = 5290;
constexpr int kTextDstWeekFirst = 5305;
constexpr int kTextDstWeekdayFirst = 5313;
constexpr int kTextDstModeBase = 5249;  // mode m (1-29): text 5249 + m
constexpr int kDstByWeekButton = 550, kDstByDateButton = 570;

// Value labels 795 + k: 0 mode, 1-3 start month, week or day, weekday, 4
// start time, 5-7 the end's, 8 end time, 9 offset.
enum class DstView { kModeOnly, kByWeek, kByDate };

struct DstPageState {
  bool byWeek = false;
  bool changed = false;  // a choice was made from a list or a slider box
};

DstView DstViewOf(const ConfigRecord& record);
struct DstLayout {
  DstView view;
  std::vector<ControlPlace> captions;  // 790-794
  std::vector<int> captionTexts;
  std::vector<ControlPlace> values;    // the value labels shown
  bool buttons = false;                // 550 and 570 shown
  OnOffLooks buttonLooks{0, 0};        // on = 550 (by week), off = 570 (by date)
};
DstLayout PlanDstPage(DstView view);

// Opening the page: in manual mode the shown form's derived bytes are
// rewritten for `year` (the days of a by-week rule, the week ordinals and
// weekdays of a by-date rule).
PageChange DstOpen(ConfigRecord& record, DstPageState& state, int year);
// Buttons 550 and 570 (manual mode): the form, and its derived bytes.
PageChange DstSetForm(ConfigRecord& record, DstPageState& state, bool byWeek, int year);

// What value label 795 + k shows. A byte out of its range (a month above 11,
// an ordinal above 4, a weekday above 6, a mode above 29) shows the
// placeholder and derives nothing.
PageText DstValue(const ConfigRecord& record, const DstPageState& state, int k);
// The pick list of label k (0-3, 5-7); nullopt for a label that opens none
// (a by-date day list of a month out of range is empty).
std::optional<ListOffer> DstOffer(const ConfigRecord& record, const DstPageState& state, int year, int k);
// The slider box of label 4, 8 or 9: two rows (hour and minute), width 358.
std::optional<TimeRequest> DstTimeOffer(const ConfigRecord& record, int k);
PageChange DstListChosen(ConfigRecord& record, DstPageState& state, int year, int k, int index);
PageChange DstTimeChosen(ConfigRecord& record, DstPageState& state, int k, int hour, int minute);

// The commit step before the page goes (another page opens, or OK): ask when
// the mode is manual, something was chosen and the rule's end lies within
// the next offset period of the recorder's clock `recorderNow`.
bool IsDstEndNear(const ConfigRecord& record, int64_t recorderNow);
bool DstCommitNeeded(const ConfigRecord& record, const DstPageState& state, int64_t recorderNow);
// The box's answer: byte 3220 = 1 for OK, 0 otherwise.
PageChange DstConfirmed(ConfigRecord& record, bool ok);

// The confirmation box (template 983).
constexpr int kDstConfirmBackground = 1639;
constexpr int kDstConfirmText = 5503;
constexpr int kDstConfirmTextBitmap = 1642;
constexpr int kDstConfirmButtonBitmap = 2009;

}  // namespace vidarc
