/*
 * Builds the local log panel and the information panel on the shared tool-panel base. The log
 * panel reads the log file once, in its constructor, and turns the records into rows with the
 * newest first. It keeps those rows, so the list and any later printout show the same snapshot.
 * The Print button calls OnPrint, which prints the kept rows. The information panel shows a single
 * row with the program's four-part file version.
 */
#include "app/locallogdlg.h"

#include "app/locallog.h"
#include "app/locallogview.h"
#include "ui/statusbox.h"
#include "ui/respack.h"
#include "ui/skinbutton.h"
#include "ui/skinlist.h"

namespace vidarc {
namespace {

QString PanelText(uint32_t id) { return ResText(id); }

// Both panels' lists use this style: no header, grid lines and single selection. There is one
// column per entry of `widths`, numbered from 0 in the order given.
CSkinListCtrl* MakeList(QWidget* parent, int id, QRect r, std::initializer_list<int> widths) {
  auto* list = new CSkinListCtrl(parent, id);
  list->SetStyle(5, kLocalListTextColour, 1, 9, QStringLiteral("Arial Bold"));
  list->setGeometry(r);
  list->SetHeaderVisible(false);
  list->SetGridLines(true);
  list->SetSingleSelection(true);
  int c = 0;
  for (int w : widths) list->InsertColumn(c++, QString(), w);
  return list;
}

}  // namespace

CLocalLogDlg::CLocalLogDlg(QWidget* parent, ILocalPanelHost& host) : CLocalToolPanel(parent, host, kTemplate) {
  m_pList = MakeList(this, kList, QRect(2, 2, 399, 389), {40, 144, 120, 70, 160});
  m_pPrint = MakeButton(kPrint, kLocalLogPrintText, QRect(2, 396, 97, 22));
  connect(m_pPrint, &QAbstractButton::clicked, this, [this] { OnPrint(); });

  // The bounded reader: a damaged header or record never reaches the list.
  LocalLogHeader header;
  std::vector<LocalLogRecord> records;
  // Records read before a failing read still show.
  ReadLocalLog(LocalLogPath(m_host.DataFolder()), header, records);
  m_rows = LocalLogRows(records, m_host.DateFormat(), PanelText);
  // AppendItem fills column 0, and the other columns are set only when they hold text. A record
  // with no type text, or one that is not a connection record, leaves those cells untouched.
  for (size_t r = 0; r < m_rows.size(); ++r) {
    m_pList->AppendItem(m_rows[r][0]);
    for (int c = 1; c < kLogColumns; ++c)
      if (!m_rows[r][size_t(c)].isEmpty()) m_pList->SetItemText(int(r), c, m_rows[r][size_t(c)]);
  }
}

LogPrintResult CLocalLogDlg::OnPrint() {
  // This is checked before the host is asked for a printer, so an empty log neither looks for a
  // printer nor reports a failure.
  if (m_rows.empty()) return LogPrintResult::kNothingToPrint;
  std::unique_ptr<QPrinter> printer = m_host.DefaultPrinter();
  const LogPrintResult r = PrintLogJob(printer.get(), MakeLocalLogPrintJob(m_rows, PanelText));
  // Both failures show the same status kind and are told apart by code: 0 for no printer, 1 for a
  // failed job. Every other result reports nothing.
  if (r == LogPrintResult::kNoPrinter) m_host.Report(kStatusPrintFailed, 0);
  if (r == LogPrintResult::kFailed) m_host.Report(kStatusPrintFailed, 1);
  return r;
}

CLocalInfoDlg::CLocalInfoDlg(QWidget* parent, ILocalPanelHost& host) : CLocalToolPanel(parent, host, kTemplate) {
  m_pList = MakeList(this, kList, QRect(2, 2, 399, 413), {130, 160});
  const auto v = m_host.FileVersion();
  m_pList->AppendItem(ResText(5410));
  m_pList->SetItemText(0, 1, QString::asprintf(" %d.%d.%d.%d", v[0], v[1], v[2], v[3]));
}

}  // namespace vidarc
