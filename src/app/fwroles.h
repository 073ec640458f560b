#pragma once
// What the firmware run (fwrun.h) calls on the dialog's other pieces: the
// rows' table, one row per part (fwrows.h), and the dialog's buttons and
// status line (fwupgradedlg.h).
//
// User-interface thread only.
#include <cstdint>

#include "net/firmware.h"

namespace vidarc {

class CFirmwareRequest;

// What a row's result column says (besides a refusal, which says why).
enum class FwRowResult { kNone, kFailed, kCancelled, kDone, kResultUnknown };

// The rows: the images the scan found, the operator's ticks, each part's
// progress and result.
class IFwRows {
 public:
  // The rows of the recorder's parts (5, or 6 with the extra part).
  virtual int Rows() const = 0;
  // The row of part type `type` (-1: none).
  virtual int RowOfPart(int type) const = 0;
  // The images found, by row; a marked one is still to send.
  virtual FwSlotTable& Slots() = 0;
  // Ticks the images marked and shows each part's last answer on the
  // connection of `request` (null: none); a part it wrote is not offered
  // again. Whether any row is offered.
  virtual bool ShowOffered(const CFirmwareRequest* request) = 0;
  // The part of a request of an earlier dialog that still waits: ticked and
  // fixed, and shown being written (its wait run out: failed) or given up.
  virtual void ShowWaiting(int row, bool writing, bool overdue) = 0;
  virtual bool Ticked(int row) const = 0;
  // Some row is ticked and its tick usable.
  virtual bool AnyTicked() const = 0;
  // Every tick unusable (an image goes, or nothing can).
  virtual void LockTicks() = 0;
  // The ticks of the images still to send usable again.
  virtual void FreeMarkedTicks() = 0;
  virtual void ShowProgress(int row, int percent) = 0;
  virtual void ShowResult(int row, FwRowResult result) = 0;
  // The recorder refused the image (`reason`: its refusal's reason).
  virtual void ShowRefusal(int row, int reason) = 0;
  virtual bool ResultShown(int row) const = 0;

 protected:
  ~IFwRows() = default;
};

// The dialog's buttons (Start and Stop share a place; Close) and its status
// line.
class IFwRunControls {
 public:
  // Start shown, usable or not (Stop is left as it is).
  virtual void ShowStart(bool usable) = 0;
  virtual void EnableStart(bool usable) = 0;
  // A request goes: Stop, usable, in Start's place.
  virtual void ShowStop() = 0;
  // Nothing goes any more: Start shown but unusable, Stop hidden, Close
  // usable.
  virtual void ShowRunEnded() = 0;
  virtual void EnableClose(bool usable) = 0;
  // The status line is drawn again.
  virtual void RedrawStatus() = 0;

 protected:
  ~IFwRunControls() = default;
};

}  // namespace vidarc
