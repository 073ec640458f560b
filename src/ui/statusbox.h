#pragma once
// The status box: every report of the program (WM_STATUS_BOX, lParam
// kind << 16 | code) becomes a small skinned box of one to three lines with
// OK and/or Cancel; some kinds ask a question and act on OK. The rules live
// here, free of the main window: the main window implements IStatusHost and
// calls ShowStatusBox from its WM_STATUS_BOX handler.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "util/session.h"
#include "platform/msgids.h"

namespace vidarc {

enum class StatusButtons { kOkCancel = 0, kOk = 1, kCancel = 2 };

// Report kinds after those of msgids.h: a copy to removable media that did
// not end as done (its CopyEnd code), and a printout (0 no default printer,
// 1 the job failed).
constexpr int kStatusCopyEnded = 22;
constexpr int kStatusPrintFailed = 23;
// A request that the recorder did not answer (whole) in its time; the code
// says which.
constexpr int kStatusNoAnswer = 24;
enum NoAnswerCode : int { kNoAnswerSetup = 0 };
// The edited setup stayed with the client: OK came after the connection or
// the setup right went (0), or the record is too large for one message (1).
constexpr int kStatusSetupNotSent = 25;
enum SetupNotSentCode : int { kSetupConnectionOrRightGone = 0, kSetupTooLarge = 1 };
// Codes of kStatusSetupDamaged: the record's CRC-32 did not hold (0), or the
// record is too short for the setup frame to open over it (1).
enum SetupDamagedCode : int { kSetupCrcFailed = 0, kSetupTooShort = 1 };
// Kind 27, kStatusRefusedReason, is in platform/msgids.h beside the
// refusal kinds, for the protocol's refusal table.
// The recorder did not say in time that it wrote a firmware image; the
// code is the wait in seconds (the local setting that sets it is named).
constexpr int kStatusFirmwareWriteWait = 28;
// The highest kind there is: a report of a higher kind is a fault of its
// sender.
constexpr int kLastStatusKind = kStatusFirmwareWriteWait;
// Codes of kStatusFirmwareResult that the firmware dialog and request post:
// the image could not be sent whole, the recorder stopped answering, the
// connection ended while the recorder had a whole image (its result will
// not be known), the recorder accepted a request that no image will
// follow (the connection ended, so that it does not wait for one), and the
// recorder has not answered a request given up before its acceptance (no
// other part goes until it does, or a new login).
enum FirmwareResultCode : int {
  kFirmwareInterrupted = 4,
  kFirmwareNoAnswer = 6,
  kFirmwareResultUnknown = 7,
  kFirmwareLateAcceptance = 8,
  kFirmwareCancelledUnanswered = 9,
};

struct StatusBoxContent {
  std::vector<QString> lines;  // 1 to 3, each cut to 259 characters
  StatusButtons buttons = StatusButtons::kOk;
};

// The sizes of the last space shortage (megabytes), as the status box takes
// them: once.
struct StatusSpace {
  int need = 0;
  int free = 0;
};

// What the status box needs of the main window: the recorder session (the
// facts it tests, asked again after a box has closed), and what only the
// main window has or does.
class IStatusHost {
 public:
  virtual ~IStatusHost() = default;
  virtual QString Text(uint32_t id) const = 0;           // resource text
  virtual const IRecorderSession& Session() const = 0;   // NoSession() while disconnected
  virtual bool RemotePlayActive() const = 0;
  virtual void ClearRemotePlayState() = 0;                // play state, saved tables and records
  // The sizes of the last space shortage; taking a report with both sizes
  // clears it.
  virtual StatusSpace TakeSpaceReport() = 0;
  virtual std::array<uint16_t, 4> FileVersion() const = 0;
  virtual bool PasswordMatches(const QString& typed) const = 0;  // exact, case-sensitive

  virtual void Disconnect() = 0;
  virtual void OpenRemoteSearch() = 0;                    // on its saved state
  virtual void SendDbUpdate() = 0;
  // Forgets a refused setup that will not be sent again.
  virtual void DropDbUpdate() = 0;
  virtual void SendReboot() = 0;
  virtual void SendDbInit() = 0;
  virtual bool HasFirmwareDialog() const = 0;
  virtual void RunFirmwareDialog() = 0;                   // modal
  virtual void DeleteFirmwareDialog() = 0;
  virtual void OnRelay() = 0;
  virtual void PostStatus(int kind, int code) = 0;        // to the main window, shown later

  // The box itself: whether one is open, and running one (true for OK).
  virtual bool BoxOpen() const = 0;
  // A report that must not be lost waits for the open box and is shown
  // after it has closed.
  virtual void ShowAfterBox(unsigned kind, unsigned code) = 0;
  virtual bool RunBox(const StatusBoxContent& box) = 0;
  // The password prompt: the typed text after OK, nothing after Cancel.
  virtual std::optional<QString> RunPasswordPrompt() = 0;
};

// What the table shows for a kind and code (no box: nothing), given the
// host's state at that moment and the space report taken for the box.
// Texts come from the host.
std::optional<StatusBoxContent> PlanStatusBox(const IStatusHost& host, unsigned kind, unsigned code,
                                              const StatusSpace& space = {});

// Whether a report that comes while another box is open waits for it
// instead of being dropped: those that tell the operator that something
// they asked for did not happen (nothing was sent, no answer came).
bool KeptBehindOpenBox(unsigned kind);

// The whole handling of one report: disconnect for kind 2, drop it while a
// box is open (or let it wait, KeptBehindOpenBox), show the box, act on the
// answer.
void ShowStatusBox(IStatusHost& host, unsigned kind, unsigned code);

}  // namespace vidarc
