#pragma once
// Printing a log list: one job runs to its end on the user-interface thread,
// on the printer it is given (the panels pass the default printer, no dialog
// is shown). Each page has the framed title, up to 33 rows of five framed
// cells and the footer "- page / pages -", laid out in twips (logpage.h):
// the twips' upward y is negated into the painter's downward y, the painter
// itself is never mirrored, so the texts read the right way.
#include <QPrinter>
#include <QString>
#include <functional>

#include "search/logpage.h"
#include "search/logrows.h"

namespace vidarc {

struct LogPrintJob {
  QString documentName;
  QString title;
  LogPageLayout layout = kRemoteLogPageLayout;
  int rowCount = 0;
  // The five texts of a list row; an empty text leaves its cell framed only.
  std::function<LogRow(int row)> row;
};

enum class LogPrintResult {
  kPrinted,
  kNothingToPrint,  // an empty list: no job is started, no blank page
  kNoPrinter,       // no default printer
  kFailed,          // the job could not start or a page could not be ended; the job is aborted
};

LogPrintResult PrintLogJob(QPrinter* printer, const LogPrintJob& job);

// The job of a remote log panel: its document name and title and the rows
// its list shows, in the list's order, with the printout's texts. The model
// must outlive the job.
LogPrintJob MakeRemoteLogPrintJob(const LogListModel& model, const LogTextLookup& text);

}  // namespace vidarc
