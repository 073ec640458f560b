/*
 * Hides the window at once and defers its deletion.
 */
#include "setup/record/closedestroy.h"

#include <QWidget>

namespace vidarc {

LRESULT OnCloseDestroy(QWidget* window) {
  if (!window) return 0;
  window->hide();
  window->deleteLater();
  return 0;
}

}  // namespace vidarc
