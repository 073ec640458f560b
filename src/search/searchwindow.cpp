#include "search/searchwindow.h"

#include <QCloseEvent>
#include <QMouseEvent>

namespace vidarc {

LRESULT CSearchWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    EndWindow();
    return 0;
  }
  return CSkinDialog::OnMessage(msg, wParam, lParam);
}

void CSearchWindow::mousePressEvent(QMouseEvent* e) {
  ClosePopups();
  CSkinDialog::mousePressEvent(e);
}

void CSearchWindow::closeEvent(QCloseEvent* e) {
  // The window's frame cannot close it behind its rules.
  e->ignore();
  EndWindow();
}

}  // namespace vidarc
