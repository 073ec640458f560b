/*
 * The base window of the System pages takes the frame's recorder at construction and turns row
 * strips into inclusive rectangles.
 */
#include "setup/system/systemview.h"

namespace vidarc {

CSystemPageDlg::CSystemPageDlg(CRemoteSetupDlg* frame, int background)
    : CSetupPageWnd(frame, background), m_recorder(SystemRecorderOf(frame)) {
  SetBackgroundFallback(kRowsPageBackground);
  SetBackground(background);
}

CSystemPageDlg::~CSystemPageDlg() = default;

void CSystemPageDlg::SetStrips(const std::vector<RowStrip>& strips) {
  std::vector<std::pair<int, QRect>> placed;
  for (const RowStrip& s : strips)
    placed.push_back({s.bitmap, QRect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1))});
  CSetupPageWnd::SetStrips(placed);
}

}  // namespace vidarc
