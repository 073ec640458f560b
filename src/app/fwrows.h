#pragma once
// The rows of the firmware dialog, one per part of the recorder: a tick, the
// part's name, a progress bar and a result text, over the table of images
// the scan of the Upgrade folder found for them. The dialog owns it; the
// run over the rows (fwrun.h) reaches it by its role.
//
// User-interface thread only.
#include <array>
#include <functional>

#include "app/fwroles.h"

class QWidget;

namespace vidarc {

class CSkinCheckBox;
class CSkinLabel;
class CSkinProgress;

class CFwRowTable : public IFwRows {
 public:
  // Makes the rows on `dialog` (kFwRows of them; the last carries no part
  // without the extra part); a click on a tick calls `ticked`.
  CFwRowTable(QWidget* dialog, bool extraPart, std::function<void()> ticked);
  CFwRowTable(const CFwRowTable&) = delete;
  CFwRowTable& operator=(const CFwRowTable&) = delete;

  int Rows() const override { return m_bExtraPart ? 6 : 5; }
  int RowOfPart(int type) const override;
  FwSlotTable& Slots() override { return m_slots; }
  bool ShowOffered(const CFirmwareRequest* request) override;
  void ShowWaiting(int row, bool writing, bool overdue) override;
  bool Ticked(int row) const override;
  bool AnyTicked() const override;
  void LockTicks() override;
  void FreeMarkedTicks() override;
  void ShowProgress(int row, int percent) override;
  void ShowResult(int row, FwRowResult result) override;
  void ShowRefusal(int row, int reason) override;
  bool ResultShown(int row) const override;

  // ---- What tests look at ----
  CSkinCheckBox* Check(int row) const { return m_checks[size_t(row)]; }
  CSkinLabel* Result(int row) const { return m_results[size_t(row)]; }
  CSkinProgress* Progress(int row) const { return m_progress[size_t(row)]; }

 private:
  bool m_bExtraPart;
  FwSlotTable m_slots{};
  std::array<CSkinCheckBox*, kFwRows> m_checks{};
  std::array<CSkinLabel*, kFwRows> m_labels{};
  std::array<CSkinProgress*, kFwRows> m_progress{};
  std::array<CSkinLabel*, kFwRows> m_results{};
};

}  // namespace vidarc
