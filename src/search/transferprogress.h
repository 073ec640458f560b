#pragma once
// The transfer progress strip: a small frameless window over the main
// window with a progress bar (percentage shown) and Stop, while a download
// or a copy to removable media runs. It is dragged by its background and
// snaps to the display area's edges. Stop ends the strip's own job only;
// the strip closes when that job posts its END.
//
// User-interface thread only.
#include <QWidget>
#include <functional>
#include <optional>

#include "search/transferstrip.h"

namespace vidarc {

class CSkinButton;
class CSkinProgress;

class CTransferProgressDlg : public QWidget {
 public:
  // `stop`: what Stop does for this strip's job. `place`: the display
  // area in screen coordinates (none: no display window, no snapping).
  CTransferProgressDlg(QWidget* parent, TransferJob job, std::function<void()> stop,
                       std::function<std::optional<QRect>()> place = {});

  // Sized 354 x 40, centred on the parent, alpha 200.
  bool Create();
  void Show();
  void DestroyWindow();
  // The job's total and the amount done so far, in KB.
  void SetRange(uint32_t lo, uint32_t hi);
  void SetPos(uint32_t pos);

  const TransferStripState& State() const { return m_state; }
  CSkinProgress* Bar() const { return m_pBar; }
  CSkinButton* StopButton() const { return m_pStop; }
  QString PercentText() const;
  void OnStop();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  TransferStripState m_state;
  std::function<void()> m_stop;
  std::function<std::optional<QRect>()> m_place;
  CSkinProgress* m_pBar = nullptr;
  CSkinButton* m_pStop = nullptr;
  QPoint m_dragOffset;
  bool m_bSnapping = false;
};

}  // namespace vidarc
