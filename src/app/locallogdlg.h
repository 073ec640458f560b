#pragma once
// The local log panel (the program's own event log, newest record first,
// and its printout on the default printer) and the information panel (the
// program's version).
#include <vector>

#include "app/localpanel.h"
#include "search/logprint.h"
#include "search/logrows.h"

namespace vidarc {

class CSkinListCtrl;

class CLocalLogDlg : public CLocalToolPanel {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 141;
  enum : int { kList = 914, kPrint = 480 };

  CLocalLogDlg(QWidget* parent, ILocalPanelHost& host);

  const std::vector<LogRow>& Rows() const { return m_rows; }
  CSkinListCtrl* List() const { return m_pList; }
  // Prints the list on the host's printer; an empty list prints nothing, a
  // missing printer or a failed job is reported.
  LogPrintResult OnPrint();

 private:
  CSkinListCtrl* m_pList;
  CSkinTextButton* m_pPrint;
  std::vector<LogRow> m_rows;
};

class CLocalInfoDlg : public CLocalToolPanel {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 142;
  enum : int { kList = 915 };

  CLocalInfoDlg(QWidget* parent, ILocalPanelHost& host);
  CSkinListCtrl* List() const { return m_pList; }

 private:
  CSkinListCtrl* m_pList;
};

}  // namespace vidarc
