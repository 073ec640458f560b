#pragma once
// The download cycle that the three download panels share (date and time,
// event, time range): Calculate asks the recorder for the size of the chosen
// stretch, the answer is shown and, when the data folder's drive keeps room
// to spare, enables Backup; Backup asks for a base name and starts the
// download. The rules live here; the panels gather their range and act on
// the answers.
//
// A size serves only the range it was asked for: every change of the range
// forgets it, and Backup is offered only while the range is the one sized.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/protocol.h"
#include "search/calendarmodel.h"
#include "net/requests.h"

namespace vidarc {

// The download panels by their dialog numbers, and the order in which the
// size answer looks for one.
enum class DownloadPanel { kDateTime = 228, kEvent = 229, kTimeRange = 1021 };
std::optional<DownloadPanel> FirstSizePanel(bool dateTimeOpen, bool eventOpen, bool timeRangeOpen);

// Texts of the cycle.
constexpr uint32_t kTextNoRoom = 5061;              // not enough free space (status kind 13)
constexpr uint32_t kTextNeeded = 5840;
constexpr uint32_t kTextAvailable = 5841;
constexpr uint32_t kTextBaseNamePrompt = 6063;      // the name prompt's caption
constexpr uint32_t kTextLiveBackupRuns = 6104;      // the refusal box, first line
constexpr uint32_t kTextStopLiveBackup = 6103;      // and second line
constexpr uint32_t kTextNameRefused = 5958;         // a name that is no file name
constexpr uint32_t kTextNothingRecorded = 5966;     // a size of 0: nothing to back up
constexpr uint32_t kTextCalculate = 5582;
constexpr uint32_t kTextBackup = 5585;

// The status of a size answer that leaves too little room.
constexpr unsigned kNoRoomStatusKind = 13;

// ---- The recorder's answers (read on the receive thread) ----

// TRANS_ON_ACK: the size in KB, from a payload of exactly 4 bytes; any other
// length gives no size.
std::optional<uint32_t> TransOnAckSize(const uint8_t* payload, size_t length);

// TRANS_ON_NACK: the reason (from at least 4 bytes) and, only from a
// payload of exactly 12 bytes, the recorder's megabytes required and
// available (values above the int range count as its largest value).
struct SpaceFigures {
  int requiredMB = 0;
  int availableMB = 0;
};
struct TransOnRefusal {
  std::optional<int32_t> reason;
  std::optional<SpaceFigures> space;
};
TransOnRefusal ParseTransOnNack(const uint8_t* payload, size_t length);

// ---- Size text and the free-space rule ----

// "%d KByte" below 1024 KB, else "%d MByte" of the whole megabytes.
struct SizeText {
  int value = 0;      // the number shown
  int inMB = 0;       // 1 when it counts megabytes
  std::string text;
};
SizeText MakeSizeText(uint32_t sizeKB);

// What must stay free on the data folder's drive after a download.
constexpr uint64_t kMiB = 1048576;
constexpr uint64_t kKeepFreeBytes = 100 * kMiB;

// Whether a download of `sizeKB` leaves kKeepFreeBytes free. Both sides are
// counted in bytes with 64 bits. `freeBytes` is empty for an optical data
// folder or one whose space cannot be read: nothing is free there. On a
// refusal the two figures of the status box: the megabytes needed (rounded
// up) and those free beyond the reserve (negative when short of it).
struct SpaceCheck {
  bool enough = false;
  int requiredMB = 0;
  int availableMB = 0;
};
SpaceCheck CheckFreeSpace(uint32_t sizeKB, std::optional<uint64_t> freeBytes);

// ---- One panel's side of the cycle ----

// What a size answer did to the panel.
enum class SizeAnswer {
  kIgnored,   // nothing was asked: a late answer
  kStale,     // asked for a range the panel no longer has: forgotten
  kShown,     // the size is shown (Backup enabled when no download runs)
  kNothingRecorded,  // 0 is shown: nothing is recorded there (the panel says so; Backup stays off)
  kNoRoom,    // too little room: post status kind 13 with the two figures
};
struct SizeOutcome {
  SizeAnswer answer = SizeAnswer::kIgnored;
  SpaceCheck space;
};

class DownloadCycle {
 public:
  // `calculateAtOpen`: Calculate is enabled when the panel opens (the event
  // panel waits for a row).
  explicit DownloadCycle(bool calculateAtOpen);

  const std::string& SizeLabel() const { return m_label; }
  bool CalculateEnabled() const { return m_bCalculate; }
  bool BackupEnabled() const { return m_bBackup; }
  // The last size answer, as the writer is given it.
  uint32_t SizeKB() const { return m_nSizeKB; }
  int SizeValue() const { return m_nSizeValue; }
  int SizeInMB() const { return m_bSizeInMB; }

  // The range changed (or, for the event panel, the row): the size is
  // forgotten, the label emptied, Backup disabled and Calculate enabled
  // when there is something to size.
  void OnRangeChanged(bool calculable = true);
  // Calculate with the size request of the panel's range (none: nothing to
  // size). Nothing while a request is outstanding or Calculate is disabled;
  // otherwise Calculate goes off and the body to send with TRANS_ON_REQ
  // comes back (the caller sets the window busy before it sends).
  std::optional<SearchRangeBody> OnCalculate(const std::optional<SearchRangeBody>& sizeBody, bool busy);
  // The size answer, on the user-interface thread. `current`: the size
  // request of the panel's range now; `transferOn`: a download runs.
  SizeOutcome OnBackupSizeInfo(uint32_t sizeKB, const SearchRangeBody& current, std::optional<uint64_t> freeBytes,
                               bool transferOn);
  // Whether the size shown serves the range whose size request is `current`.
  bool SizeServes(const SearchRangeBody& current) const;

 private:
  std::string m_label;
  bool m_bCalculate;
  bool m_bBackup = false;
  uint32_t m_nSizeKB = 0;
  int m_nSizeValue = 0;
  int m_bSizeInMB = 0;
  std::optional<std::array<uint8_t, kSearchRangeBodySize>> m_asked;  // the range asked for
  bool m_bAnswered = false;
};

// ---- Backup ----

// The request of one step of the cycle.
struct DownloadRequest {
  NetCommand command = TRANS_ON_REQ;
  std::array<uint8_t, kSearchRangeBodySize> body{};
};
DownloadRequest SizeRequest(const SearchRangeBody& body);
DownloadRequest DataRequest(const SearchRangeBody& body);

// Backup pressed: refused with the two-line box while live backup runs;
// otherwise the base name is asked when the size serves the panel's range.
enum class BackupGate { kNothing, kLiveBackupRuns, kAskName };
BackupGate CheckBackup(const DownloadCycle& cycle, const SearchRangeBody& currentSize, bool connected,
                       bool liveBackupRuns);

// The prompt's answer: its first characters up to the base-name limit (a
// character is never split). Empty is taken (the sets are named by the
// time); another name must be a valid base name, or it is asked again.
struct BaseNameCheck {
  bool accepted = false;
  std::string name;
};
BaseNameCheck CheckBaseName(std::string_view entered);

// After the name: what the download start does. Nothing starts without a
// connection, while live backup runs, or while another download is under
// way (its writer would take both); the window closes in every case.
struct BackupStart {
  bool start = false;
  std::string baseName;
  uint32_t sizeKB = 0;  // for the writer: the expected size, the shown
  int shownSize = 0;    // value and its unit
  int unitFlag = 0;
  DownloadRequest request;  // TRANS_DATA_REQ
  int closeDelayMs = 0;     // before the window closes
};
struct BackupContext {
  bool connected = false;
  bool liveBackupRuns = false;
  bool writerExists = false;
  bool transferOn = false;
};
BackupStart PlanBackupStart(const DownloadCycle& cycle, const SearchRangeBody& dataBody, std::string baseName,
                            const BackupContext& ctx, bool eventPanel);

// ---- The download calendar ----

struct DayInfoRequest {
  NetCommand command = TRANS_INFO_DAY_REQ;
  std::array<uint8_t, kDayRequestBodySize> body{};
};
// The download calendar's day button: TRANS_INFO_DAY_REQ for a marked day
// while nothing is outstanding. Unlike the playback calendar's, it leaves
// the play state alone.
std::optional<DayInfoRequest> OnDownloadDayButton(CalendarModel& calendar, int day, bool busy);

}  // namespace vidarc
